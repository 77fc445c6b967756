/*
 * Hosts the main editor below a top margin, handing it the modulation pane height read from the
 * processor's settings and writing that height back when the editor is destroyed.
 */
#include "app/Editor.h"

#include "engine/MainProcessor.h"

#include <algorithm>

namespace app
{

Editor::Editor (tep::common::MainProcessor& processor)
    : tep::Opaque<juce::AudioProcessorEditor> (processor),
      mainProcessor (processor),
      modulationPaneHeight (processor.getSettings().getValue (settingKey, {})),
      mainEditor (processor, modulationPaneHeight)
{
    addAndMakeVisible (mainEditor);
    setSize (mainEditor.getWidth(), mainEditor.getHeight());
    setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
}

Editor::~Editor()
{
    // Stored as text under the same key, so the next editor starts with this height.
    mainProcessor.getSettings().setValue (settingKey, modulationPaneHeight.toString());
}

void Editor::resized()
{
    // Clamped so the child's height is never negative when the window is shorter than the margin.
    const auto top = std::min (getHeight(), topMargin);
    mainEditor.setBounds (0, top, getWidth(), getHeight() - top);
}

} // namespace app
