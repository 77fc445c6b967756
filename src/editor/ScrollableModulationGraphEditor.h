#pragma once

#include "editor/ModulationGraphEditor.h"
#include "ui/Viewport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tep::common
{

// The modulation pane: the row of modulation panels in a scrolling viewport, 8 pixels shorter
// than the pane. Message thread only.
class ScrollableModulationGraphEditor : public juce::AudioProcessorEditor
{
public:
    ScrollableModulationGraphEditor (ModulationGraphProcessor& processor, WireViewManager& wireViewManager);
    ~ScrollableModulationGraphEditor() override;

    void resized() override;

    ModulationGraphEditor& getGraphEditor() noexcept { return graphEditor; }
    Viewport& getViewport() noexcept { return viewport; }

    static constexpr int bottomMargin = 8;

private:
    Viewport viewport;
    ModulationGraphEditor graphEditor;
};

} // namespace tep::common
