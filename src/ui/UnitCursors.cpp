/*
 * Builds the unit editors' cursors from four parallel lists of parameter identifiers, one Cursor
 * per index, all sharing the unit cursor settings defined here beside the surface settings.
 */
#include "ui/UnitCursors.h"

#include <optional>

namespace tep
{

const Cursor::Settings unitCursorSettings { 0, false, true, juce::Colours::white, 12.0f, 4.0f, {} };
const Cursors::Settings unitSurfaceSettings { 1, 25.0f, 39.0f };

juce::OwnedArray<Cursor> makeUnitCursors (Document& document, const juce::String& namePrefix,
                                          std::span<const juce::Identifier> x, std::span<const juce::Identifier> y,
                                          std::span<const juce::Identifier> third,
                                          std::span<const juce::Identifier> active)
{
    // Checked only in debug builds; the loop runs over x's size and indexes the other three lists
    // with the same i.
    jassert (y.size() == x.size() && third.size() == x.size() && active.size() == x.size());
    juce::OwnedArray<Cursor> cursors;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The returned array owns the cursors; the third and active identifiers go in as present
        // optionals and the last argument as absent.
        auto* cursor = cursors.add (std::make_unique<Cursor> (unitCursorSettings, document, x[i], y[i],
                                                              std::optional<juce::Identifier> (third[i]),
                                                              std::optional<juce::Identifier> (active[i]),
                                                              std::nullopt));
        // Names count from 1: the prefix "Cursor" gives "Cursor 1" for index 0.
        cursor->setName (namePrefix + " " + juce::String ((int) i + 1));
    }
    return cursors;
}

} // namespace tep
