/*
 * Builds the content of the mappings call-out box: the table above a band with the add-mapping
 * row, whose handle has no parameter and is centred with its hint by Centered. The window listens
 * to that handle. Starting a drag ends any learn and fades the call-out box, and ending it
 * restores the box. A drop asks the target parameter to learn MIDI.
 */
#include "editor/MappingsWindow.h"

namespace tep::common
{

MappingsWindow::AddMapping::AddMapping (juce::Component& editor)
    : handle (editor, nullptr), text (juce::String::fromUTF8 ("\xe2\x86\x90 Drag to parameter to map"), juce::Font (14.0f))
{
    addAndMakeVisible (handle);
    addAndMakeVisible (text);
}

void MappingsWindow::AddMapping::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The handle takes at most 16 px on the left.
    const auto handleWidth = juce::jmin (w, 16);
    handle.setBounds (0, 0, handleWidth, h);

    // The text box takes the width of its text at this height.
    text.setSize (text.getWidth(), 14);
    const auto t = text.getWidth();
    const auto rest = w - handleWidth;
    const auto gap = juce::jmin (rest, 5);
    const auto room = rest - gap;
    const auto shown = juce::jmin (room, t);
    // For w = 300, h = 40 and a 150-wide text, rest is 284, the gap 5 and room 279, so the text
    // sits at (21, 13) and the row shrinks to 171; a text wider than room is shifted left by half
    // the overflow, so both ends are cut equally.
    text.setTopLeftPosition (handleWidth + gap + (shown - t) / 2, (h - 14) / 2);

    // Exactly as wide as handle, gap and text: the wrapper centres it.
    setSize (w - room + shown, h);
}

//==============================================================================
MappingsWindow::MappingsWindow (MidiControls& controlsToUse, juce::Component& editor, juce::UndoManager& undoManager)
    : controls (controlsToUse), table (controlsToUse, editor, undoManager), addMapping (editor)
{
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (table);

    // 155 px per visible column plus 90; two columns give 400×300.
    setSize (155 * table.getHeader().getNumColumns (true) + 90, 300);
    // A row already selected when the window opens is scrolled into view.
    if (const auto selected = table.getSelectedRow(); selected >= 0)
        table.scrollToEnsureRowIsOnscreen (selected);

    getAddMapping().handle.addListener (this);
    addAndMakeVisible (addMapping);
}

MappingsWindow::~MappingsWindow()
{
    getAddMapping().handle.removeListener (this);
}

void MappingsWindow::resized()
{
    // The add-mapping band takes at most 40 px at the bottom and the table the rest.
    const auto band = juce::jmin (getHeight(), 40);
    addMapping.setBounds (0, getHeight() - band, getWidth(), band);
    table.setBounds (0, 0, getWidth(), getHeight() - band);
}

void MappingsWindow::mappingDragStarted()
{
    // A learn in progress ends as soon as a new mapping drag starts.
    controls.finishLearning();
    MappingsTable::fadeCallOutBox (*this, true);
}

void MappingsWindow::mappingDragEnded()
{
    MappingsTable::fadeCallOutBox (*this, false);
}

void MappingsWindow::parameterDropped (MappableParameter& target)
{
    target.learnMidi();
}

} // namespace tep::common
