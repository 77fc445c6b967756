#pragma once

#include "ui/Cursor.h"
#include "ui/Cursors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>

namespace tep
{

class Document;

// The look of the unit editors' cursors (white, 12-pixel thumbs) and of their surfaces.
extern const Cursor::Settings unitCursorSettings;
extern const Cursors::Settings unitSurfaceSettings;

// One cursor per entry of x, named "<namePrefix> n" from 1, on the x, y and third parameters and
// shown by its active switch, in the unit cursor look. The four lists are as long as each other.
juce::OwnedArray<Cursor> makeUnitCursors (Document& document, const juce::String& namePrefix,
                                          std::span<const juce::Identifier> x, std::span<const juce::Identifier> y,
                                          std::span<const juce::Identifier> third,
                                          std::span<const juce::Identifier> active);

} // namespace tep
