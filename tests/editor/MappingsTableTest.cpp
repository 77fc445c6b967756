/*
 * Checks that a mappings table lists one row per MIDI-mapped parameter, sorted by long name, and
 * that the parameter column takes the width the MIDI column leaves, with a floor of 30. The sort
 * ignores case and orders numbers by value, giving "Unit 2", "unit 3", "Unit 10".
 */
#include <gtest/gtest.h>

#include "editor/MappingsTable.h"
#include "engine/Globals.h"
#include "engine/ModulationGraphProcessor.h"
#include "model/FastMath.h"
#include "model/MappedHost.h"
#include "support/MessageLoop.h"

#include <memory>

namespace tep
{
namespace
{

using common::MappingsTable;
using common::MidiControls;
using common::ModulationGraphProcessor;

TEST (MappingsTable, RowsAreSortedByLongNameWithNumbersByValueAndTheNameColumnTakesTheRest)
{
    Globals globals;
    auto& undoManager = globals.undoManager;
    ModulationGraphProcessor modulationChain (globals), unitChain (globals);
    test::MappedHost ten { &undoManager, "ten" }, two { &undoManager, "two" }, three { &undoManager, "three" };
    ten.document.setName ("Unit 10");
    two.document.setName ("Unit 2");
    three.document.setName ("unit 3");
    MidiControls controls (undoManager, unitChain, modulationChain,
                           juce::Array<MappedDocument*> { &ten.document, &two.document, &three.document });

    // Each gain gets its own controller on channel 1, CC 1 to 3, so all three become rows.
    int cc = 0;
    for (auto* host : { &ten, &two, &three })
    {
        auto node = host->param ("gain").getNode();
        node.setProperty (ids::midi, "1/cc:" + juce::String (++cc), &undoManager);
    }

    juce::Component editor;
    MappingsTable table (controls, editor, undoManager);
    ASSERT_EQ (table.getNumRows(), 3);
    EXPECT_EQ (table.getRows()[0]->getLongName(), "Gain (Unit 2)");
    EXPECT_EQ (table.getRows()[1]->getLongName(), "Gain (unit 3)");
    EXPECT_EQ (table.getRows()[2]->getLongName(), "Gain (Unit 10)");

    struct Case
    {
        int width, midiWidth, expected;
    };
    // Width minus MIDI width, floored at 30: 400 - 155 = 245 and 200 - 155 = 45. 150 - 155 would
    // be negative and 400 - 390 = 10, so both give 30.
    for (const auto& c : { Case { 400, 155, 245 }, Case { 200, 155, 45 }, Case { 150, 155, 30 }, Case { 400, 390, 30 } })
    {
        table.getHeader().setColumnWidth (MappingsTable::midiColumn, c.midiWidth);
        table.setSize (c.width, 300);
        table.resized();
        EXPECT_EQ (table.getHeader().getColumnWidth (MappingsTable::parameterColumn), c.expected) << c.width << " " << c.midiWidth;
    }
}

} // namespace
} // namespace tep
