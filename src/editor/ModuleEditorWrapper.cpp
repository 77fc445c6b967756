#include "editor/ModuleEditorWrapper.h"

namespace tep
{

ModuleEditorWrapper::ModuleEditorWrapper (ModuleProcessorWrapper& wrapperToShow,
                                          ModuleDescription::EditorFunction makeEditorToUse)
    : juce::AudioProcessorEditor (wrapperToShow),
      wrapper (wrapperToShow),
      makeEditor (makeEditorToUse ? std::move (makeEditorToUse) : wrapperToShow.getDescription().createEditor)
{
    unsupportedLabel.setText ("Unsupported audio I/O configuration", juce::dontSendNotification);
    unsupportedLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (container);
    addChildComponent (unsupportedLabel);

    // Builds the module's editor at once when the wrapper has a processor.
    wrapper.addListener (this);
}

ModuleEditorWrapper::~ModuleEditorWrapper()
{
    wrapper.removeListener (this);
    listeners.reset();
    if (editor != nullptr)
        editor->removeComponentListener (this);
    // The module's editor may refer to the channel infos: it goes first.
    editor.reset();
    channelInfos.reset();
}

void ModuleEditorWrapper::resized()
{
    container.setBounds (getLocalBounds());
    if (editor != nullptr)
        editor->setBounds (0, 0, container.getWidth(), container.getHeight());
    unsupportedLabel.setBounds (getLocalBounds());
}

void ModuleEditorWrapper::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Module editors give themselves their size: the frame follows it.
    if (&component != editor.get() || ! wasResized)
        return;

    container.setSize (editor->getWidth(), editor->getHeight());
    setSize (editor->getWidth(), editor->getHeight());
}

void ModuleEditorWrapper::processorWillChange()
{
    if (editor == nullptr)
        return;

    editor->removeComponentListener (this);
    container.removeChildComponent (editor.get());
    editor.reset();
}

void ModuleEditorWrapper::processorChanged (ModuleProcessor* newProcessor)
{
    unsupportedLabel.setVisible (false);

    // The wrapper always says processorWillChange first; an editor left over goes before its infos.
    processorWillChange();
    channelInfos = std::make_unique<ChannelInfos> (
        std::max (wrapper.getTotalNumInputChannels(), wrapper.getTotalNumOutputChannels()));

    if (newProcessor != nullptr && makeEditor)
        editor = makeEditor (*newProcessor, *channelInfos);

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        container.addAndMakeVisible (*editor);
        editor->sendLookAndFeelChange();

        // The size the editor gave itself when it was built becomes the frame's, rather than the
        // frame's old size becoming the editor's.
        if (! editor->getBounds().isEmpty())
        {
            container.setSize (editor->getWidth(), editor->getHeight());
            setSize (editor->getWidth(), editor->getHeight());
        }
    }

    resized();

    if (listeners != nullptr)
        listeners->call ([this] (Listener& l) { l.editorRebuilt (*this); });
}

void ModuleEditorWrapper::layoutUnsupported()
{
    unsupportedLabel.setVisible (true);
    resized();
}

void ModuleEditorWrapper::addListener (Listener* listener)
{
    if (listeners == nullptr)
        listeners = std::make_unique<OrderedListenerList<Listener>>();

    listeners->add (listener);
}

void ModuleEditorWrapper::removeListener (Listener* listener)
{
    if (listeners != nullptr)
        listeners->remove (listener);
}

} // namespace tep
