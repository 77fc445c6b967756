/*
 * Tests a modulation source connected to a host unit's parameters. The display name falls back
 * from the user's name to the source's number and type. Re-preparing rebuilds every instance, and
 * connections outlive a source destroyed before them. The fixture builds a probe, the test sources
 * that count into it and a host whose "gain" the tests connect to. Members are declared in the
 * order they depend on one another.
 */
#include <gtest/gtest.h>

#include "engine/ModulationTestSupport.h"
#include "model/FastMath.h"

namespace tep
{
namespace
{

using test::ModulatedHost;
using test::SourceProbe;
using test::TestInstance;
using test::TestSources;

class ModulationSourceTest : public ::testing::Test
{
protected:
    Globals globals;
    SourceProbe probe;
    TestSources sources { globals, probe };
    ModulatedHost host { sources, &globals.undoManager };
    ModulatedParameter& gain = host.param ("gain");
};

TEST_F (ModulationSourceTest, ShowsItsNumberAndTypeUntilTheUserNamesIt)
{
    // Id 2 is shown as "Modulation 3", the id plus one, and the source is left unprepared here.
    auto& source = sources.add (2, false);
    EXPECT_EQ (source.getDisplayName(), "Modulation 3 (Test Source)");
    EXPECT_EQ (source.getIndex(), -1);
    EXPECT_EQ (source.getOutputRange().minimum, -1.0f);
    ASSERT_EQ (source.getFloatParameters().size(), 1u);
    EXPECT_EQ (source.getFloatParameters()[0]->getName (100), "Level");

    auto name = source.getDocument().getValueById (ids::name.toString());
    EXPECT_EQ (name.toString(), "");

    // Assigning through the juce::Value writes the document's name property, which both the
    // display name and the document name then follow.
    name = "Wobble";
    EXPECT_EQ (source.getDisplayName(), "Wobble");
    EXPECT_EQ (source.getDocument().getName(), "Wobble");

    // An empty name brings back the generated number-and-type name.
    name = "";
    EXPECT_EQ (source.getDisplayName(), "Modulation 3 (Test Source)");
}

TEST_F (ModulationSourceTest, ANewProcessorReplacesEveryInstanceExactlyOnce)
{
    auto& source = sources.add (0);
    // Two readers on gain and one on steps: each link gets one instance per reader of its
    // parameter, so 2 links × 2 readers + 1 link × 1 reader = 5.
    ModulatedValueReader first (gain);
    ModulatedValueReader second (gain);
    ModulatedValueReader steps (host.param ("steps"));

    // Twice to the same parameter and once to another: three links, five instances.
    ASSERT_TRUE (connectModulation (gain.connections, source, gain, true, false));
    ASSERT_TRUE (connectModulation (gain.connections, source, gain, true, false));
    ASSERT_TRUE (connectModulation (host.param ("steps").connections, source, host.param ("steps"), true, false));
    ASSERT_EQ (probe.liveTotal(), 5);
    ASSERT_EQ (probe.processors, 1);

    const auto madeBefore = probe.instancesMade;
    // Preparing at another rate builds a second processor, which makes all five instances anew;
    // the live total staying at 5 shows the old instances were destroyed.
    TestSources::prepare (source, 96000.0f);

    EXPECT_EQ (probe.processors, 2);
    EXPECT_EQ (probe.instancesMade - madeBefore, 5);
    for (auto* link : source.getLinks())
        EXPECT_EQ (probe.liveFor (link), link->parameter == &gain ? 2 : 1);
    EXPECT_EQ (probe.liveTotal(), 5);
}

TEST_F (ModulationSourceTest, ASourceThatGoesFirstLeavesItsConnectionsInert)
{
    auto& source = sources.add (0);
    {
        ModulatedValueReader reader (gain);
        ASSERT_TRUE (connectModulation (gain.connections, source, gain, true, false));
        ASSERT_EQ (probe.liveTotal(), 1);

        // Destroying the source while the reader still exists removes its instances but keeps the
        // link, now with a null source, and the reader falls back to gain's default of 5.
        sources.sources.clear();
        EXPECT_EQ (probe.liveTotal(), 0);
        ASSERT_EQ (gain.getLinks().size(), 1u);
        EXPECT_EQ (gain.getLinks()[0]->source, nullptr);
        EXPECT_FLOAT_EQ (reader.getValue (750.0f), 5.0f);
    }

    // Removing the connection later is still safe.
    gain.disconnect (*gain.getLinks()[0], true);
    EXPECT_TRUE (gain.getLinks().empty());
}

} // namespace
} // namespace tep
