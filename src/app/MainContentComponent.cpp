#include "app/MainContentComponent.h"

#include "app/MainWindow.h"
#include "app/Processor.h"
#include "editor/MappingsWindow.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/LookAndFeel.h"

#include <algorithm>

namespace app
{

MainContentComponent::MuteNotification::MuteNotification (juce::Value& inputMuted)
{
    label.setText (TRANS ("Audio input is muted to avoid feedback loop"), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);

    muteButton.setButtonText (TRANS ("Mute audio input"));
    muteButton.getToggleStateValue().referTo (inputMuted);
    // Fitting the text sets the width only: the height is that of a line of the strip.
    muteButton.setSize (0, 24);
    addAndMakeVisible (muteButton);

    setSize (300, 90);
}

void MainContentComponent::MuteNotification::parentHierarchyChanged()
{
    if (findParentComponentOfClass<juce::CallOutBox>() != nullptr)
        startTimer (checkIntervalMs);
    else
        stopTimer();
}

void MainContentComponent::MuteNotification::timerCallback()
{
    auto* box = findParentComponentOfClass<juce::CallOutBox>();
    if (box == nullptr || ! box->isCurrentlyModal (false))
        return;

    // Modal components stack up: the one shown last is in front (a call-out, a menu, an alert).
    if (auto* front = juce::ModalComponentManager::getInstance()->getModalComponent (0); front != nullptr && front != box)
    {
        stopTimer();
        box->dismiss();
    }
}

void MainContentComponent::MuteNotification::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto strip = std::min (h, 35);
    muteButton.changeWidthToFitText();
    muteButton.setTopLeftPosition ((w - muteButton.getWidth()) / 2, (h - strip) + (strip - muteButton.getHeight()) / 2);
    label.setBounds (0, 0, w, h - strip);
}

//==============================================================================
MainContentComponent::MainContentComponent (MainWindow& windowToUse)
    : window (windowToUse),
      editor (window.getProcessor().createEditorIfNeeded()),
      statusBar (window.getProcessor().getGlobals().undoManager, window.getProcessorHolder())
{
    inputMuted.referTo (window.getProcessorHolder().getMuteValue());

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        fitToEditor();
        addAndMakeVisible (*editor);
    }
    else
    {
        setSize (defaultWidth, defaultHeight);
    }

    addAndMakeVisible (statusBar);

    if (static_cast<bool> (inputMuted.getValue()))
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainContentComponent> (this)] {
            if (safe != nullptr)
                safe->showMuteNotification();
        });

    window.getProcessor().getMidiControls().addLearnListener (this);
    statusBar.mappingsButton.onClick = [this] { showMappingsWindow(); };
}

MainContentComponent::~MainContentComponent()
{
    // The mappings window works in the editor and on the processor's MIDI controls: it goes now,
    // not when the top-level window it is attached to goes, after the processor.
    if (auto* box = mappingsCallOut.getComponent())
        tep::common::CallOutBoxCallback::closeNow (*box);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        window.getProcessor().editorBeingDeleted (editor.get());
        editor.reset();
    }

    window.getProcessor().getMidiControls().removeLearnListener (this);
    mappingsCallOut = nullptr;
}

void MainContentComponent::showMappingsWindow()
{
    if (mappingsCallOut != nullptr)
        return;

    auto& processor = window.getProcessor();
    // Without an editor the wires and drops have the content itself to work in.
    juce::Component& editorComponent = editor != nullptr ? static_cast<juce::Component&> (*editor) : *this;
    auto mappings = std::make_shared<tep::common::MappingsWindow> (processor.getMidiControls(), editorComponent,
                                                                   processor.getGlobals().undoManager);

    auto* top = getTopLevelComponent();
    auto& button = statusBar.mappingsButton;
    const auto area = top->getLocalArea (&button, button.getLocalBounds());

    auto& box = tep::common::launchCallOutBox (std::move (mappings), area, top);
    box.setLookAndFeel (&tep::common::getLookAndFeelInstance());
    mappingsCallOut = &box;
}

void MainContentComponent::learnStarted (tep::common::MidiControls::Learner*)
{
    showMappingsWindow();
}

void MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    fitToEditor();
}

void MainContentComponent::fitToEditor()
{
    if (editor == nullptr)
        return;

    // Through the editor's transform, when it has one (the interface zoom).
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight() + statusBar.getHeight());
}

void MainContentComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto bar = std::min (h, StatusBarComponent::height);
    statusBar.setBounds (0, h - bar, w, bar);

    if (editor == nullptr)
        return;

    const juce::Rectangle<int> rest (0, 0, w, h - bar);
    const auto size = editor->getLocalArea (this, rest.toFloat());
    const auto position = rest.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
    editor->setBoundsConstrained (juce::Rectangle<float> (position.x, position.y, size.getWidth(), size.getHeight())
                                      .toNearestInt());
    // An editor already at its limits does not change, so it does not call back: the content
    // (and with it the window) goes back to the editor's size here.
    fitToEditor();
}

void MainContentComponent::showMuteNotification()
{
    auto notification = std::make_shared<MuteNotification> (inputMuted);
    const auto target = getLocalArea (&statusBar.settingsButton, statusBar.settingsButton.getLocalBounds());
    auto& box = tep::common::launchCallOutBox (notification, target, this);
    box.setLookAndFeel (&tep::common::getLookAndFeelInstance());
    // Escape reaches the box through whatever holds the focus inside it.
    box.grabKeyboardFocus();
}

} // namespace app
