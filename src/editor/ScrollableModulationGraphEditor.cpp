/*
 * Hosts the modulation graph editor as the editor of a ModulationGraphProcessor, inside a viewport
 * with scroll bars hidden. The viewport fills the pane, and the graph gets the pane's height less
 * bottomMargin.
 */
#include "editor/ScrollableModulationGraphEditor.h"

#include <algorithm>

namespace tep::common
{

ScrollableModulationGraphEditor::ScrollableModulationGraphEditor (ModulationGraphProcessor& processor,
                                                                  WireViewManager& wireViewManager)
    : juce::AudioProcessorEditor (processor), viewport (juce::String()), graphEditor (processor, wireViewManager)
{
    viewport.setScrollBarsShown (false, false, false, false);
    // The viewport does not own the graph editor, and the destructor detaches it before the member
    // is destroyed.
    viewport.setViewedComponent (&graphEditor, false);
    addAndMakeVisible (viewport);
}

ScrollableModulationGraphEditor::~ScrollableModulationGraphEditor()
{
    viewport.setViewedComponent (nullptr, false);
}

void ScrollableModulationGraphEditor::resized()
{
    viewport.setBounds (getLocalBounds());
    // The row sets its own width from its content.
    graphEditor.setBounds (graphEditor.getX(), graphEditor.getY(), 0, std::max (getHeight() - bottomMargin, 0));
}

} // namespace tep::common
