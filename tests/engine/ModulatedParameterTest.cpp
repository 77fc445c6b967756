/*
 * Tests that a parameter's modulation links stay in step with the MODULATION children of its node
 * in the document tree. Each child names a source and a scale and becomes one link, and each
 * reader of the parameter holds one source instance per link, which the probe counts. The tests
 * connect through connectModulation, edit the tree directly or swap in a whole new state. They
 * then compare tree children, links, the source's back-pointers, live instance counts and the undo
 * history, including across undo and redo. Further tests cover loop refusal, unknown or malformed
 * source ids and depths that are not finite.
 */
#include <gtest/gtest.h>

#include "engine/ModulationTestSupport.h"
#include "model/FastMath.h"

#include <cmath>
#include <limits>
#include <string>

namespace tep
{
namespace
{

using test::ModulatedHost;
using test::SourceProbe;
using test::TestSources;

// Members are built in declaration order: globals owns the undo manager, the sources report
// instances to probe, and host is built from both, so each member must stay below what it uses.
class ModulationConnections : public ::testing::Test
{
protected:
    // Looked up on the host each time rather than stored, so it still finds the gain node after
    // replaceState swaps the whole tree.
    juce::ValueTree gainNode() { return host.node ("gain"); }

    // The fixture owns the readers so they live for the whole test. The returned reference stays
    // valid when the vector grows, since each reader lives on the heap.
    ModulatedValueReader& addReader (ModulatedParameter& parameter)
    {
        readers.push_back (std::make_unique<ModulatedValueReader> (parameter));
        return *readers.back();
    }

    // Builds a detached MODULATION node. Tests either append it through the undo manager or place
    // it into a copied state before replaceState.
    static juce::ValueTree connectionNode (int source, double scale)
    {
        juce::ValueTree node (ids::MODULATION);
        node.setProperty (ids::source, source, nullptr);
        node.setProperty (ids::scale, scale, nullptr);
        return node;
    }

    Globals globals;
    juce::UndoManager& undoManager = globals.undoManager;
    SourceProbe probe;
    TestSources sources { globals, probe };
    ModulatedHost host { sources, &undoManager };
    // A reference into host, so it is valid only while host lives; host is declared above it.
    ModulatedParameter& gain = host.param ("gain");
    // Declared last: readers go before the parameters they read.
    std::vector<std::unique_ptr<ModulatedValueReader>> readers;
};

TEST_F (ModulationConnections, ConnectingMakesANodeALinkAndOneInstancePerReader)
{
    auto& a = sources.add (0);
    addReader (gain);
    addReader (gain);

    // The first connection is recorded with the undo manager and given the default depth. Its node
    // should carry scale 1, and the undo description names both the source and the parameter.
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, false));

    ASSERT_EQ (gainNode().getNumChildren(), 1);
    const auto child = gainNode().getChild (0);
    EXPECT_TRUE (child.hasType (ids::MODULATION));
    EXPECT_EQ ((int) child[ids::source], 0);
    EXPECT_EQ ((double) child[ids::scale], 1.0);
    EXPECT_EQ (undoManager.getUndoDescription(), "connect Modulation 1 (Test Source) to Gain");

    ASSERT_EQ (gain.getLinks().size(), 1u);
    auto* first = gain.getLinks()[0].get();
    EXPECT_EQ (first->source, &a);
    EXPECT_EQ (first->scale.load(), 1.0f);
    // The source keeps its own list of links that point at it, holding the same pointer the
    // parameter owns.
    EXPECT_EQ (a.getLinks(), std::vector<ModulationSource::ParameterLink*> { first });
    // Two readers each hold one instance for this link, so the probe counts 2.
    EXPECT_EQ (probe.liveFor (first), 2);

    // The same source again, with the depth at 0: a second node, link and instance per reader.
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, true));
    ASSERT_EQ (gain.getLinks().size(), 2u);
    auto* second = gain.getLinks()[1].get();
    EXPECT_EQ ((double) gainNode().getChild (1)[ids::scale], 0.0);
    EXPECT_EQ (second->scale.load(), 0.0f);
    EXPECT_EQ (probe.liveFor (second), 2);
    // Two links times two readers gives 4 live instances.
    EXPECT_EQ (probe.liveTotal(), 4);

    // Undo takes the node and its instances away; redo brings them back with the stored depth.
    undoManager.undo();
    EXPECT_EQ (gainNode().getNumChildren(), 1);
    ASSERT_EQ (gain.getLinks().size(), 1u);
    // Only the first link's two instances remain after undo.
    EXPECT_EQ (probe.liveTotal(), 2);

    undoManager.redo();
    ASSERT_EQ (gain.getLinks().size(), 2u);
    // Redo rebuilds the link from the restored node, so its depth comes back as 0 rather than the
    // default 1.
    EXPECT_EQ (gain.getLinks()[1]->scale.load(), 0.0f);
    EXPECT_EQ (probe.liveFor (gain.getLinks()[1].get()), 2);
    EXPECT_EQ (probe.liveTotal(), 4);
}

TEST_F (ModulationConnections, RemovingAConnectionReleasesItsInstances)
{
    auto& a = sources.add (0);
    auto& b = sources.add (1);
    addReader (gain);
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, false));
    ASSERT_TRUE (connectModulation (gain.connections, b, gain, true, false));
    auto* toB = gain.getLinks()[1].get();

    // Disconnects the first link (source a) with undo, leaving b's link.
    gain.disconnect (*gain.getLinks()[0], true);

    EXPECT_EQ (undoManager.getUndoDescription(), "disconnect Gain from Modulation 1 (Test Source)");
    ASSERT_EQ (gainNode().getNumChildren(), 1);
    EXPECT_EQ ((int) gainNode().getChild (0)[ids::source], 1);
    ASSERT_EQ (gain.getLinks().size(), 1u);
    // The surviving link is the same object, moved from index 1 to 0, not a rebuilt one.
    EXPECT_EQ (gain.getLinks()[0].get(), toB);
    EXPECT_TRUE (a.getLinks().empty());
    // One reader times one remaining link gives 1.
    EXPECT_EQ (probe.liveTotal(), 1);
    EXPECT_EQ (probe.liveFor (toB), 1);

    undoManager.undo();
    ASSERT_EQ (gain.getLinks().size(), 2u);
    // Undo puts a's link back at index 0, matching the restored child's place in the tree.
    EXPECT_EQ (gain.getLinks()[0]->source, &a);
    EXPECT_EQ (probe.liveTotal(), 2);
}

TEST_F (ModulationConnections, ConnectionsToASourceWithoutProcessorGetInstancesOnceItHasOne)
{
    // Made with false as the second argument, this source yields no instances until it is
    // prepared.
    auto& a = sources.add (0, false);
    addReader (gain);
    addReader (gain);

    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, false));
    ASSERT_EQ (gain.getLinks().size(), 1u);
    // The link exists, but no reader holds an instance yet.
    EXPECT_EQ (probe.liveTotal(), 0);

    TestSources::prepare (a, 48000.0f);
    // Preparing the source gives each of the two readers its instance for the existing link.
    EXPECT_EQ (probe.liveFor (gain.getLinks()[0].get()), 2);
}

TEST_F (ModulationConnections, ALinkFollowsItsNodesScaleThroughUndoAndRedo)
{
    auto& a = sources.add (0);
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, false));
    auto& link = *gain.getLinks()[0];

    // A separate transaction lets the depth change be undone without undoing the connection.
    undoManager.beginNewTransaction ("depth");
    // Writing scaleValue goes through the undo manager, which undo and redo then prove. The atomic
    // scale the audio side reads follows at once.
    link.scaleValue = -0.5;
    EXPECT_EQ (link.scale.load(), -0.5f);

    undoManager.undo();
    EXPECT_EQ (link.scale.load(), 1.0f);
    undoManager.redo();
    EXPECT_EQ (link.scale.load(), -0.5f);
}

TEST_F (ModulationConnections, AChildInsertedInTheMiddleGetsItsLinkAtTheSameIndex)
{
    sources.add (0);
    sources.add (1);
    sources.add (2);
    auto node = gainNode();
    node.appendChild (connectionNode (0, 1.0), &undoManager);
    node.appendChild (connectionNode (1, 1.0), &undoManager);
    // Inserting source 2's node at index 1 places it between 0 and 1, so the links must read 0, 2,
    // 1 in tree order.
    node.addChild (connectionNode (2, 1.0), 1, &undoManager);

    ASSERT_EQ (gain.getLinks().size(), 3u);
    EXPECT_EQ (gain.getLinks()[0]->source->getId(), 0);
    EXPECT_EQ (gain.getLinks()[1]->source->getId(), 2);
    EXPECT_EQ (gain.getLinks()[2]->source->getId(), 1);
}

// Source A drives B's level; B's instances (fed by A) reach the unit through its gain. Connecting
// B back to A's level would close a loop.
class ModulationLoops : public ModulationConnections,
                        public ::testing::WithParamInterface<bool>
{
};

TEST_P (ModulationLoops, ALoopIsRefusedWithoutTrace)
{
    // Whether the refused connection is attempted with undo or without it.
    const auto withUndo = GetParam();

    auto& a = sources.add (0);
    auto& b = sources.add (1);
    auto& levelA = TestSources::level (a);
    auto& levelB = TestSources::level (b);
    addReader (gain);

    // Wires b to gain and a to b's level, giving the chain a to level of b to b to gain.
    ASSERT_TRUE (connectModulation (gain.connections, b, gain, true, false));
    ASSERT_TRUE (connectModulation (levelB.connections, a, levelB, true, false));
    // gain's reader holds an instance of B, whose level reader holds an instance of A.
    ASSERT_EQ (probe.liveTotal(), 2);

    // Something to redo: a refused connection must not cost it.
    undoManager.beginNewTransaction ("other edit");
    // Setting and undoing a property leaves a redo entry, which a refused connection must not
    // clear.
    host.document.state.setProperty ("mark", 1, &undoManager);
    undoManager.undo();
    ASSERT_TRUE (undoManager.canRedo());
    const auto undoDescription = undoManager.getUndoDescription();

    // Source b onto a's level would let b drive a while a already drives b.
    EXPECT_FALSE (connectModulation (levelA.connections, b, levelA, withUndo, false));

    EXPECT_TRUE (levelA.loopDetected);
    // The level node lives in the source's own document. A refused connection must leave no child
    // there.
    EXPECT_EQ (Document::findChildWithId (a.getDocument().state, "level").getNumChildren(), 0);
    EXPECT_TRUE (levelA.getLinks().empty());
    // b keeps only its link to gain. No back-pointer to levelA is left behind.
    EXPECT_EQ (b.getLinks().size(), 1u);
    // Only the two instances of the accepted connections are left.
    EXPECT_EQ (probe.liveTotal(), 2);
    EXPECT_EQ (probe.liveFor (gain.getLinks()[0].get()), 1);
    EXPECT_EQ (probe.liveFor (levelB.getLinks()[0].get()), 1);

    if (withUndo)
    {
        // The history is unchanged on both sides: the same top undo entry and the redo still
        // available.
        EXPECT_EQ (undoManager.getUndoDescription(), undoDescription);
        EXPECT_EQ (undoManager.getRedoDescription(), "other edit");
    }

    // Nothing stays marked as connecting: new readers connect as usual.
    addReader (gain);
    // The new reader adds an instance of B and, through B's level reader, one of A: 2 + 2 = 4.
    EXPECT_EQ (probe.liveTotal(), 4);
}

// Runs the loop test once with the bool false and once with true.
INSTANTIATE_TEST_SUITE_P (WithAndWithoutUndo, ModulationLoops, ::testing::Bool());

// Sources a, b and c and the unit's gain (u), each edge "xy" a connection from source x to the
// level of y (or to the gain). A loop is told from the wiring itself: it is refused also while no
// reader exists, and a connection that closes none is never refused as one.
TEST (ModulationLoopRefusal, LoopsAreToldFromTheWiringWithOrWithoutReaders)
{
    // One attempt: the edges wired first, the edge then tried, and whether it must be refused as a
    // loop.
    struct Case
    {
        const char* name;
        std::vector<const char*> before;
        const char* edge;
        bool loop;
    };

    // Repeating an existing connection or adding a parallel path is not a loop. Only an edge that
    // leads back to a source already upstream is one.
    const std::vector<Case> cases {
        { "a source onto itself", {}, "aa", true },
        { "back along a connection", { "ab" }, "ba", true },
        { "round three sources", { "ab", "bc" }, "ca", true },
        { "back into the middle", { "ab", "bc" }, "cb", true },
        { "a second path the same way", { "ab", "bc" }, "ac", false },
        { "between two siblings", { "ab", "ac" }, "bc", false },
        { "the same connection twice", { "ab" }, "ab", false },
        { "from the end of a chain to the unit", { "ab", "bc" }, "cu", false },
        { "from the start of a chain to the unit", { "ab", "bc" }, "au", false },
    };

    // Each case runs once with nothing reading the unit's gain and once with a reader that has
    // instances of every source.
    for (const auto withReaders : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (withReaders ? ", read by the unit" : ", read by nothing"));

            // A fresh globals, probe, sources and host for every case, so no wiring or history
            // carries over.
            Globals globals;
            SourceProbe probe;
            TestSources sources (globals, probe);
            ModulatedHost host (sources, &globals.undoManager);
            std::vector<ModulationSource*> s { &sources.add (0), &sources.add (1), &sources.add (2) };
            std::vector<std::unique_ptr<ModulatedValueReader>> readers;

            // Letter 'u' selects the unit's gain. Any other letter selects the level of the source
            // at that letter's offset from 'a', so 'c' gives s[2].
            const auto target = [&] (char to) -> ModulatedParameter& {
                return to == 'u' ? host.param ("gain") : TestSources::level (*s[(size_t) (to - 'a')]);
            };
            // The first letter names the source and the second the target. For example, "ba"
            // connects source b to a's level, always with undo and default depth.
            const auto connect = [&] (const char* edge) {
                auto& parameter = target (edge[1]);
                return connectModulation (parameter.connections, *s[(size_t) (edge[0] - 'a')], parameter, true, false);
            };

            for (const auto* edge : c.before)
                ASSERT_TRUE (connect (edge)) << edge;

            if (withReaders)
            {
                // Every source then has instances, whose readers meet any loop.
                readers.push_back (std::make_unique<ModulatedValueReader> (host.param ("gain")));
                // Wiring all three sources to the gain makes each one reachable from the reader.
                for (const auto* edge : { "au", "bu", "cu" })
                    ASSERT_TRUE (connect (edge));
                ASSERT_GT (probe.liveTotal(), 0);
            }

            auto& parameter = target (c.edge[1]);
            // Snapshots taken before the attempt, so a refused edge can be checked for leaving no
            // child, undo entry or instance behind.
            const auto childrenBefore = parameter.getNode().getNumChildren();
            const auto liveBefore = probe.liveTotal();
            const auto undoBefore = globals.undoManager.getUndoDescription();

            // connect returns false exactly for the loop cases.
            EXPECT_EQ (connect (c.edge), ! c.loop);
            EXPECT_EQ (parameter.loopDetected, c.loop);

            if (c.loop)
            {
                EXPECT_EQ (parameter.getNode().getNumChildren(), childrenBefore);
                EXPECT_EQ (globals.undoManager.getUndoDescription(), undoBefore);
                EXPECT_EQ (probe.liveTotal(), liveBefore);
            }
            else
            {
                EXPECT_EQ (parameter.getNode().getNumChildren(), childrenBefore + 1);
            }

            // Whatever was accepted can be read.
            EXPECT_NO_THROW (readers.push_back (std::make_unique<ModulatedValueReader> (host.param ("gain"))));
        }
    }
}

// A loop that came in past the checks (here: a link made directly) must not escape a reader's
// constructor, which runs when a processor is made for a device start: the reader that meets it
// goes without that connection, and the parameter records the loop.
TEST_F (ModulationConnections, AReaderThatMeetsALoopGoesWithoutItInsteadOfThrowing)
{
    auto& a = sources.add (0);
    auto& b = sources.add (1);
    auto& levelA = TestSources::level (a);
    auto& levelB = TestSources::level (b);
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, false));
    ASSERT_TRUE (connectModulation (levelA.connections, b, levelA, true, false));

    // Calling connectionAdded directly with a detached node and no undo manager skips the checks
    // in connectModulation. It makes a drive b's level while b already drives a's level.
    const auto stray = connectionNode (0, 1.0);
    levelB.connectionAdded (a, { stray, nullptr }, 0);

    ModulatedValueReader* reader = nullptr;
    // Building the reader walks the loop, and it must not throw.
    EXPECT_NO_THROW (reader = &addReader (gain));
    ASSERT_NE (reader, nullptr);
    // Which of the two levels records the loop depends on where the walk meets it, so either is
    // accepted.
    EXPECT_TRUE (levelA.loopDetected || levelB.loopDetected);
    // The reader still yields a finite value with the loop left out.
    EXPECT_TRUE (std::isfinite (reader->getValue (750.0f)));

    // Taken away again, the loop leaves a reader that reads every connection.
    levelB.connectionRemoved (0);
    // Clearing the readers releases their instances, so the next count starts from the remaining
    // baseline.
    readers.clear();
    const auto before = probe.liveTotal();
    addReader (gain);
    EXPECT_EQ (probe.liveTotal() - before, 2) << "one instance of A, whose level reader holds one of B";
}

TEST_F (ModulationConnections, UnknownOrInvalidSourcesAreDroppedAndReported)
{
    struct Case
    {
        const char* name;
        bool withSource;
    };

    for (const auto& c : { Case { "no sources at all", false }, Case { "source 0 only", true } })
    {
        SCOPED_TRACE (c.name);
        // With the source list emptied, the first case has no source to wire to.
        sources.sources.clear();
        if (c.withSource)
            sources.add (0);

        // Edits a copy of the state and swaps it in. An empty optional from replaceState means it
        // succeeded.
        auto state = host.document.state.createCopy();
        auto node = Document::findChildWithId (state, "gain");
        node.removeAllChildren (nullptr);
        // Five nodes in order: source 0, unknown 7, negative -1, one with no source property, and
        // source 0 again at depth 0.5.
        node.appendChild (connectionNode (0, 1.0), nullptr);
        node.appendChild (connectionNode (7, 1.0), nullptr);
        node.appendChild (connectionNode (-1, 1.0), nullptr);
        node.appendChild (juce::ValueTree (ids::MODULATION).setProperty (ids::scale, 1.0, nullptr), nullptr);
        node.appendChild (connectionNode (0, 0.5), nullptr);

        ASSERT_FALSE (host.document.replaceState (state).has_value());

        // Never wired to another source, and the nodes stay as they were.
        EXPECT_EQ (gainNode().getNumChildren(), 5);
        const auto& dropped = host.document.getDroppedConnections();
        if (! c.withSource)
        {
            EXPECT_TRUE (gain.getLinks().empty());
            // With no sources, every one of the five nodes is dropped.
            EXPECT_EQ (dropped.size(), 5);
            continue;
        }

        ASSERT_EQ (gain.getLinks().size(), 2u);
        EXPECT_EQ (gain.getLinks()[0]->scale.load(), 1.0f);
        EXPECT_EQ (gain.getLinks()[1]->scale.load(), 0.5f);
        // Only the three bad nodes are reported, in tree order; both nodes for source 0 are wired.
        ASSERT_EQ (dropped.size(), 3);
        EXPECT_TRUE (dropped[0].contains ("Gain") && dropped[0].contains ("7")) << dropped[0];
        EXPECT_TRUE (dropped[1].contains ("-1")) << dropped[1];
        EXPECT_TRUE (dropped[2].contains ("no source")) << dropped[2];

        // Removing a dropped child leaves the links alone; removing a wired one takes its own link.
        gainNode().removeChild (1, &undoManager);
        ASSERT_EQ (gain.getLinks().size(), 2u);
        // After that removal the 0.5 node sits at index 3. Removing it takes its own link and
        // leaves the 1.0 one.
        gainNode().removeChild (3, &undoManager);
        ASSERT_EQ (gain.getLinks().size(), 1u);
        EXPECT_EQ (gain.getLinks()[0]->scale.load(), 1.0f);

        // A node made later by an edit is dropped and reported the same way.
        gainNode().appendChild (connectionNode (9, 1.0), &undoManager);
        EXPECT_EQ (gain.getLinks().size(), 1u);
        EXPECT_EQ (dropped.size(), 4);
        EXPECT_TRUE (dropped[3].contains ("9")) << dropped[3];
    }
}

// Only a whole number from 0 up names a source; anything else must not land on source 0.
TEST_F (ModulationConnections, SourceIdsThatAreNoWholeNumberAreDroppedAndReported)
{
    // Only ids 0 and 7 exist, so any id read wrongly as 0 would wire silently to source 0.
    sources.add (0);
    sources.add (7);

    // wiredTo holds the expected source id, or -1 when the node must be dropped.
    struct Case { const char* what; juce::var source; int wiredTo; };
    // Text counts only as plain digits, so "+0", "-0" and "0x" are rejected. Values beyond 32
    // bits, fractions and a bool are rejected as well.
    const Case cases[] = {
        { "a number", 7, 7 },
        { "digits", "7", 7 },
        { "zero", "0", 0 },
        { "a whole double", 7.0, 7 },
        { "a large int64", (juce::int64) 7, 7 },
        { "a word", "abc", -1 },
        { "empty", "", -1 },
        { "beyond 32 bits", "4294967296", -1 },
        { "a huge double", 1.0e30, -1 },
        { "a fraction", 0.5, -1 },
        { "a signed text", "+0", -1 },
        { "a negative text", "-0", -1 },
        { "digits then text", "0x", -1 },
        { "a switch", true, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto state = host.document.state.createCopy();
        auto node = Document::findChildWithId (state, "gain");
        node.removeAllChildren (nullptr);
        node.appendChild (juce::ValueTree (ids::MODULATION, { { ids::source, c.source }, { ids::scale, 1.0 } }), nullptr);

        // Each replaceState reports only its own drops, so the list holds at most this case's
        // single entry.
        ASSERT_FALSE (host.document.replaceState (state).has_value());
        const auto& dropped = host.document.getDroppedConnections();
        if (c.wiredTo < 0)
        {
            EXPECT_TRUE (gain.getLinks().empty());
            ASSERT_EQ (dropped.size(), 1);
            EXPECT_TRUE (dropped[0].contains ("Gain")) << dropped[0];
            EXPECT_EQ (gainNode().getNumChildren(), 1) << "the node stays as it came";
            continue;
        }

        ASSERT_EQ (gain.getLinks().size(), 1u);
        EXPECT_EQ (gain.getLinks()[0]->source, sources.findSourceById (c.wiredTo));
        EXPECT_TRUE (dropped.isEmpty()) << dropped.joinIntoString ("\n");
    }
}

// A depth that is no finite number would turn the parameter into NaN whenever its source is 0.
TEST_F (ModulationConnections, DepthsThatAreNoFiniteNumberKeepTheCurrentOneOrOne)
{
    auto& a = sources.add (0);
    sources.add (1);
    // Connected without undo and then set to 0.5, the link to source 0 has a current depth of 0.5
    // before the state is replaced.
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, false, false));
    gainNode().getChild (0).setProperty (ids::scale, 0.5, nullptr);

    auto state = host.document.state.createCopy();
    auto node = Document::findChildWithId (state, "gain");
    node.removeAllChildren (nullptr);
    node.appendChild (connectionNode (1, 0.25), nullptr);
    // A bad depth on source 0 keeps that source's current depth of 0.5. Source 1 has no current
    // depth, so "-inf" falls back to 1.
    node.appendChild (juce::ValueTree (ids::MODULATION, { { ids::source, "0" }, { ids::scale, "nan" } }), nullptr);
    node.appendChild (juce::ValueTree (ids::MODULATION, { { ids::source, 1 }, { ids::scale, "-inf" } }), nullptr);
    node.appendChild (connectionNode (0, std::numeric_limits<double>::infinity()), nullptr);

    ASSERT_FALSE (host.document.replaceState (state).has_value());

    ASSERT_EQ (gain.getLinks().size(), 4u);
    // Traced: 0.25 is valid, "nan" on source 0 gives 0.5, "-inf" on source 1 gives 1, and infinity
    // on source 0 gives 0.5.
    const float expected[] = { 0.25f, 0.5f, 1.0f, 0.5f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (gain.getLinks()[i]->scale.load(), expected[i]) << i;
        // The replacement depth is also written back into each node, so tree and link agree.
        EXPECT_EQ ((float) (double) gainNode().getChild ((int) i)[ids::scale], expected[i]) << i;
    }

    const auto& refused = host.document.getRefusedEntries();
    // The three non-finite depths are refused, while every node is still wired, so nothing counts
    // as dropped.
    ASSERT_EQ (refused.size(), 3) << refused.joinIntoString ("\n");
    EXPECT_TRUE (refused[0].contains ("nan") && refused[0].contains ("Gain") && refused[0].contains ("source 0")) << refused[0];
    EXPECT_TRUE (refused[1].contains ("-inf") && refused[1].contains ("source 1")) << refused[1];
    EXPECT_TRUE (host.document.getDroppedConnections().isEmpty());
}

TEST_F (ModulationConnections, ReplacingTheStateLeavesExactlyTheNewConnections)
{
    auto& a = sources.add (0);
    auto& b = sources.add (1);
    addReader (gain);
    addReader (gain);
    ASSERT_TRUE (connectModulation (gain.connections, a, gain, true, false));
    // Keeps the tree being replaced, to check afterwards that replaceState did not edit it.
    const auto oldState = host.document.state;
    const auto undoDescription = undoManager.getUndoDescription();

    auto state = host.document.state.createCopy();
    auto node = Document::findChildWithId (state, "gain");
    node.removeAllChildren (nullptr);
    node.appendChild (connectionNode (1, 0.5), nullptr);
    node.appendChild (connectionNode (1, 0.25), nullptr);
    // Adds a connection from source 0 to the steps parameter, which no reader reads.
    Document::findChildWithId (state, "steps").appendChild (connectionNode (0, 1.0), nullptr);

    ASSERT_FALSE (host.document.replaceState (state).has_value());

    ASSERT_EQ (gain.getLinks().size(), 2u);
    EXPECT_EQ (gain.getLinks()[0]->source, &b);
    EXPECT_EQ (gain.getLinks()[0]->scale.load(), 0.5f);
    EXPECT_EQ (gain.getLinks()[1]->scale.load(), 0.25f);
    // Both gain readers get one instance per new link. steps has no reader, so the total is 4.
    EXPECT_EQ (probe.liveFor (gain.getLinks()[0].get()), 2);
    EXPECT_EQ (probe.liveFor (gain.getLinks()[1].get()), 2);
    EXPECT_EQ (host.param ("steps").getLinks().size(), 1u);
    // a's old link to gain is gone, and its only link now is the one to steps.
    EXPECT_EQ (a.getLinks().size(), 1u);
    EXPECT_EQ (probe.liveTotal(), 4);
    EXPECT_TRUE (host.document.getDroppedConnections().isEmpty());

    // The tree that was left is not edited, and the history gains nothing.
    EXPECT_EQ (Document::findChildWithId (oldState, "gain").getNumChildren(), 1);
    EXPECT_EQ (undoManager.getUndoDescription(), undoDescription);

    // The new node is followed from now on.
    gainNode().removeChild (0, &undoManager);
    ASSERT_EQ (gain.getLinks().size(), 1u);
    EXPECT_EQ (gain.getLinks()[0]->scale.load(), 0.25f);
    EXPECT_EQ (probe.liveTotal(), 2);
}

TEST_F (ModulationConnections, ConnectionsWithoutANodeReportSuccessAndChangeNothing)
{
    auto& a = sources.add (0);
    // A default-built Connections is bound to no node.
    ModulatedDocument::Connections unbound;
    // It reports success, yet no link and no undo entry appear.
    EXPECT_TRUE (connectModulation (unbound, a, gain, true, false));
    EXPECT_TRUE (gain.getLinks().empty());
    EXPECT_FALSE (undoManager.canUndo());
}

} // namespace
} // namespace tep
