#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>
#include <optional>

namespace tep
{

class Cursors;

// Layout steps the unit editors share. Message thread.
namespace UnitEditorLayout
{

// Whether the container the component lives in is at least that tall; true outside any container.
bool containerAtLeast (const juce::Component& component, int height);

// The strip of sliders under a unit editor's cursor area. In a container of at least 301 pixels
// the strip is the editor's bottom min(height, 60) pixels and the cursor area gets what lies above
// it less a gap of up to 5 pixels; otherwise the cursor area gets the whole editor, every slider
// gets no size and there is no strip.
std::optional<juce::Rectangle<int>> layOutSliderStrip (juce::Component& editor, juce::Component& cursorArea,
                                        std::initializer_list<juce::Component*> sliders);

// Where the 10-pixel gap between the two columns of a slider strip lies: centred on the middle of
// the strip's inner width, or ending at it.
enum class ColumnGap
{
    centred,
    beforeMiddle
};

// One row of a two-column slider strip.
struct SliderRow
{
    juce::Rectangle<int> left, right;
};

// The strip less its margins: up to 10 pixels on the left and up to 3 on the right.
juce::Rectangle<int> sliderStripInner (juce::Rectangle<int> strip);

// Three rows of two slider columns in the strip's inner width: each row is 20 pixels high from the
// strip's top, cut to the strip's height (a row below it is empty). The inner width is halved
// (rounded down); the left column ends 10 pixels before the right one, which takes the rest.
std::array<SliderRow, 3> sliderColumns (juce::Rectangle<int> strip, ColumnGap gap);

// The value area of the surface's first cursor (its bounds less its margins), in the coordinates
// of the surface's parent: where axes and live views go so that they line up with the cursors.
juce::Rectangle<int> cursorValueArea (const Cursors& cursors);

} // namespace UnitEditorLayout
} // namespace tep
