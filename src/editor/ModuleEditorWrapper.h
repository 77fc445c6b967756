#pragma once

#include "engine/ChannelInfos.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/OrderedListenerList.h"
#include "ui/ResponsiveDesign.h"

#include <memory>

namespace tep
{

// The frame a module wrapper returns as its editor. It follows the wrapper: when the wrapper makes
// a new processor (new sample rate or channel count) the module's editor is dropped before the old
// processor goes and built again for the new one, with channel infos for the new channel count;
// when the module refuses the channel configuration, "Unsupported audio I/O configuration" shows
// over the whole frame. The frame takes on the size the module's editor gives itself. A module
// without an editor leaves the container empty. Message thread only.
class ModuleEditorWrapper : public juce::AudioProcessorEditor,
                            public ModuleProcessorWrapper::Listener,
                            public juce::ComponentListener
{
public:
    // Told after every rebuild of the module's editor.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void editorRebuilt (ModuleEditorWrapper& frame) = 0;
    };

    // The module's editor comes from makeEditor when given, else from the type's record (a gain
    // stage's record names none: the engine builds no panels).
    explicit ModuleEditorWrapper (ModuleProcessorWrapper& wrapper, ModuleDescription::EditorFunction makeEditor = {});
    ~ModuleEditorWrapper() override;

    void resized() override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void processorWillChange() override;
    void processorChanged (ModuleProcessor* newProcessor) override;
    void layoutUnsupported() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    ModuleProcessorWrapper& getWrapper() noexcept { return wrapper; }
    ResponsiveDesign::ContainerComponent& getContainer() noexcept { return container; }
    // The module's editor; null while there is none.
    juce::Component* getEditor() noexcept { return editor.get(); }
    const ChannelInfos* getChannelInfos() const noexcept { return channelInfos.get(); }
    const juce::Label& getUnsupportedLabel() const noexcept { return unsupportedLabel; }
    juce::Label& getUnsupportedLabel() noexcept { return unsupportedLabel; }

private:
    ModuleProcessorWrapper& wrapper;
    ModuleDescription::EditorFunction makeEditor;
    ResponsiveDesign::ContainerComponent container;
    std::unique_ptr<juce::Component> editor;
    juce::Label unsupportedLabel;
    std::unique_ptr<ChannelInfos> channelInfos;
    std::unique_ptr<OrderedListenerList<Listener>> listeners;
};

} // namespace tep
