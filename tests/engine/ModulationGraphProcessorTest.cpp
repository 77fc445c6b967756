/*
 * Tests for ModulationGraphProcessor, the chain of modulation sources that follows the module
 * nodes of its GraphDocument. The tests edit through GraphDocument::Modules and the shared undo
 * manager, then compare the chain's list with the tree. They cover undo names, listener order,
 * display names, lookup by id and disconnect-on-remove. They also cover ids for nodes that have
 * none, dropping loops on load, move notices, and preparing and processing. SetUp adds two test
 * types to the global modulation registry: sourceType, backed by the probe, and peakType, a copy
 * with another id and name. TearDown destroys host and chain before taking both types out again.
 */
#include <gtest/gtest.h>

#include "engine/ModulationGraphProcessor.h"
#include "engine/ModulationTestSupport.h"
#include "engine/ModuleRegistry.h"
#include "model/FastMath.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tep
{
namespace
{

using common::GraphDocument;
using common::ModulationGraphProcessor;
using common::ModuleGraphProcessor;
using test::ModulatedHost;
using test::SourceProbe;
using Events = std::vector<std::string>;

// Returns a copy with a new id and name, so two module types share one processor and probe.
ModuleDescription retyped (ModuleDescription d, const juce::Identifier& id, const juce::String& name)
{
    d.id = id;
    d.name = name;
    return d;
}

// Records what a chain listener hears, with the size of the chain's list at that moment.
class RecordingListener : public ModuleGraphProcessor::Listener
{
public:
    // By default each listener logs into own. Pointing several logs at one vector shows the order
    // in which listeners are called.
    RecordingListener (ModulationGraphProcessor& c, std::string tagToUse = {}) : chain (c), tag (std::move (tagToUse)) {}

    void moduleAdded (int index, ModuleProcessorWrapper* module) override
    {
        auto* source = dynamic_cast<ModulationSource*> (module);
        // Logs -1 as the id for a module that is not a ModulationSource.
        record ("added " + std::to_string (index) + " id " + std::to_string (source != nullptr ? source->getId() : -1));
    }

    void moduleRemoved (int index) override { record ("removed " + std::to_string (index)); }
    void moduleMoved (int from, int to) override { record ("moved " + std::to_string (from) + " " + std::to_string (to)); }

    // Appends the chain's list size at the moment of the call. This shows whether the list has
    // changed yet.
    void record (const std::string& text)
    {
        (*log).push_back (tag + text + " of " + std::to_string (chain.getModules().size()));
    }

    // Returns the log so far and empties it.
    Events take() { return std::exchange (*log, {}); }

    ModulationGraphProcessor& chain;
    std::string tag;
    Events own;
    Events* log = &own;
};

// Counts how often a parameter tells its controls that its modulations changed.
class ChangeCounter : public ModulatedParameter::Listener
{
public:
    // Listens for exactly the counter's lifetime: it registers here and unregisters in the
    // destructor.
    explicit ChangeCounter (ModulatedParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ChangeCounter() override { parameter.removeListener (this); }
    void modulationsChanged() override { ++count; }
    // Returns the count since the last call and resets it to zero.
    int take() { return std::exchange (count, 0); }

    ModulatedParameter& parameter;
    int count = 0;
};

class ModulationGraphProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& registry = common::getModulationDescriptions();
        registry.push_back (&sourceType);
        registry.push_back (&peakType);
    }

    void TearDown() override
    {
        // The host was built on *chain, so it is destroyed first.
        host.reset();
        chain.reset();

        auto& registry = common::getModulationDescriptions();
        registry.erase (std::remove_if (registry.begin(), registry.end(),
                                        [this] (auto* d) { return d == &sourceType || d == &peakType; }),
                        registry.end());
    }

    juce::ValueTree tree() const { return chain->getDocument().state; }

    // Assumes every module in the chain is a ModulationSource.
    ModulationSource& source (int index) { return static_cast<ModulationSource&> (*chain->getModules()[(size_t) index]); }

    std::vector<int> ids()
    {
        std::vector<int> result;
        for (const auto& module : chain->getModules())
            result.push_back (static_cast<ModulationSource&> (*module).getId());
        return result;
    }

    // One source per node, in order, each numbered by its place, named by the node's "id" and
    // holding the node as its state.
    void expectChainMirrorsTree()
    {
        const auto modules = chain->getModules();
        ASSERT_EQ ((int) modules.size(), tree().getNumChildren());
        for (int i = 0; i < (int) modules.size(); ++i)
        {
            auto& s = source (i);
            EXPECT_EQ (s.getIndex(), i);
            // A source's id must equal the idProperty stored on its node.
            EXPECT_EQ (s.getId(), (int) tree().getChild (i)[Document::idProperty]) << "source " << i;
            EXPECT_EQ (s.getDocument().state, tree().getChild (i)) << "source " << i;
        }
    }

    // The parameter's node, whose children are its modulation connections.
    juce::ValueTree modulationsOf (const juce::String& parameterId) { return host->node (parameterId); }

    std::vector<int> connectedIds (const juce::String& parameterId)
    {
        std::vector<int> result;
        for (const auto& child : modulationsOf (parameterId))
            result.push_back ((int) child[ids::source]);
        return result;
    }

    void connect (const juce::String& parameterId, ModulationSource& s)
    {
        auto& parameter = host->param (parameterId);
        ASSERT_TRUE (connectModulation (parameter.connections, s, parameter, true, false));
    }

    Globals globals;
    SourceProbe probe;
    ModuleDescription sourceType = test::makeTestSourceDescription (probe);
    // Declared after sourceType, so retyped copies a description that is already built.
    ModuleDescription peakType = retyped (sourceType, "TEPTestPeak", "Peak");
    std::unique_ptr<ModulationGraphProcessor> chain = std::make_unique<ModulationGraphProcessor> (globals);
    // Refers into the chain's document, so it is only usable while chain exists.
    GraphDocument::Modules& modules = chain->getDocument().getModules();
    std::unique_ptr<ModulatedHost> host = std::make_unique<ModulatedHost> (*chain, &globals.undoManager);
    juce::UndoManager& undoManager = globals.undoManager;
};

TEST_F (ModulationGraphProcessorTest, EditsAreNamedStepsThatTheChainFollowsThroughUndoAndRedo)
{
    // An index of -1 appends. The third argument is the new source's id.
    modules.insertModule (-1, sourceType.id, 0);
    modules.insertModule (-1, peakType.id, 2);
    EXPECT_EQ (undoManager.getUndoDescription(), "insert module TEPTestPeak");
    // Inserting at index 1 places id 5 between 0 and 2.
    modules.insertModule (1, sourceType.id, 5);
    EXPECT_EQ (ids(), (std::vector { 0, 5, 2 }));
    expectChainMirrorsTree();

    undoManager.undo();
    EXPECT_EQ (ids(), (std::vector { 0, 2 }));
    expectChainMirrorsTree();
    undoManager.redo();
    EXPECT_EQ (ids(), (std::vector { 0, 5, 2 }));
    expectChainMirrorsTree();

    modules.moveModule (2, 0);
    EXPECT_EQ (undoManager.getUndoDescription(), "move module TEPTestPeak");
    EXPECT_EQ (ids(), (std::vector { 2, 0, 5 }));
    expectChainMirrorsTree();
    undoManager.undo();
    EXPECT_EQ (ids(), (std::vector { 0, 5, 2 }));
    expectChainMirrorsTree();
    undoManager.redo();
    EXPECT_EQ (ids(), (std::vector { 2, 0, 5 }));

    // Without connections, too, a removal is filed under the disconnection's name.
    const auto removedNode = tree().getChild (0);
    modules.removeModule (0);
    // The source with id 2 is shown as "Modulation 3": the display number is the id plus one, as
    // the naming test also shows.
    EXPECT_EQ (undoManager.getUndoDescription(), "disconnect all modulations from Modulation 3 (Peak)");
    EXPECT_EQ (ids(), (std::vector { 0, 5 }));
    expectChainMirrorsTree();

    undoManager.undo();
    EXPECT_EQ (ids(), (std::vector { 2, 0, 5 }));
    // ValueTree == compares shared identity, so undo brings back the very node that was removed,
    // not a copy.
    EXPECT_EQ (tree().getChild (0), removedNode);
    expectChainMirrorsTree();
    // After undoing the removal, the move is next on the stack, so the removal was one
    // transaction.
    EXPECT_EQ (undoManager.getUndoDescription(), "move module TEPTestPeak");
    undoManager.redo();
    EXPECT_EQ (ids(), (std::vector { 0, 5 }));
    expectChainMirrorsTree();
}

TEST_F (ModulationGraphProcessorTest, ListenersHearEveryChangeBeforeTheListAndNewOnesGetTheChainReplayed)
{
    for (const auto id : { 3, 1, 4 })
        modules.insertModule (-1, sourceType.id, id);

    Events shared;
    RecordingListener first (*chain, "first ");
    RecordingListener second (*chain, "second ");
    first.log = second.log = &shared;

    // A new listener hears every existing source replayed as added, each with the full list size
    // of 3.
    chain->addListener (&first);
    EXPECT_EQ (first.take(), (Events { "first added 0 id 3 of 3", "first added 1 id 1 of 3", "first added 2 id 4 of 3" }));
    chain->addListener (&second);
    // second's replay is discarded so that only the edits below are compared.
    second.take();

    // In registration order; an added source is not in the list yet, a removed one still is.
    modules.insertModule (1, sourceType.id, 9);
    modules.moveModule (0, 3);
    modules.removeModule (2);
    // ids go 3,1,4 → 3,9,1,4 → 9,1,4,3 → 9,1,3. Each listener is told before the list changes: an
    // add still sees 3 entries, and a removal still sees 4.
    EXPECT_EQ (shared, (Events { "first added 1 id 9 of 3", "second added 1 id 9 of 3",  //
                                 "first moved 0 3 of 4", "second moved 0 3 of 4",        //
                                 "first removed 2 of 4", "second removed 2 of 4" }));
    shared.clear();

    chain->removeListener (&first);
    undoManager.undo();
    // Undo restores id 4 at index 2. Only second hears it, because first was removed.
    EXPECT_EQ (shared, (Events { "second added 2 id 4 of 3" }));
    shared.clear();

    // Going, the chain removes every source from the front.
    chain.reset();
    // Each removal is reported before the list shrinks, so the sizes count down from 4.
    EXPECT_EQ (shared, (Events { "second removed 0 of 4", "second removed 0 of 3", "second removed 0 of 2",
                                 "second removed 0 of 1" }));
}

TEST_F (ModulationGraphProcessorTest, SourcesAreNamedByIdAndTypeUntilTheUserNamesThem)
{
    modules.insertModule (-1, peakType.id, 2);
    modules.insertModule (-1, sourceType.id, 0);
    // A node without an id: the smallest number no other source has.
    tree().appendChild (juce::ValueTree (sourceType.id), nullptr);

    EXPECT_EQ (source (0).getDisplayName(), "Modulation 3 (Peak)");
    EXPECT_EQ (source (1).getDisplayName(), "Modulation 1 (Test Source)");
    EXPECT_EQ (source (2).getId(), 1);
    EXPECT_EQ (source (2).getDisplayName(), "Modulation 2 (Test Source)");

    // A loaded source takes its stored name, and its document shows it.
    auto loaded = tree().createCopy();
    // Renames only the copy, through the value of its name child.
    Document::findChildWithId (loaded.getChild (0), ids::name.toString()).setProperty (Document::valueProperty, "Wobble", nullptr);
    auto state = juce::ValueTree ("modulations");
    state.appendChild (loaded.getChild (0).createCopy(), nullptr);
    // setState replaces the whole chain with the one loaded node. nullopt means no error was
    // reported.
    EXPECT_EQ (chain->setState (state), std::nullopt);
    ASSERT_EQ (ids(), (std::vector { 2 }));
    EXPECT_EQ (source (0).getDisplayName(), "Wobble");
    EXPECT_EQ (source (0).getDocument().getName(), "Wobble");
    expectChainMirrorsTree();
}

TEST_F (ModulationGraphProcessorTest, FindsSourcesByIdAndNothingForAnUnknownId)
{
    // An empty chain finds nothing.
    EXPECT_EQ (chain->findSourceById (0), nullptr);

    for (const auto id : { 7, 2, 4 })
        modules.insertModule (-1, sourceType.id, id);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (chain->findSourceById (source (i).getId()), &source (i));

    // No fallback on another source: a connection to a missing source stays unwired.
    EXPECT_EQ (chain->findSourceById (3), nullptr);
    EXPECT_EQ (chain->findSourceById (-1), nullptr);
}

TEST_F (ModulationGraphProcessorTest, RemovingASourceDisconnectsItInTheSameStepAndUndoRestoresBoth)
{
    for (const auto id : { 0, 1, 2 })
        modules.insertModule (-1, sourceType.id, id);

    connect ("gain", source (1));
    connect ("gain", source (0));
    connect ("steps", source (1));
    // A source connected to another source's parameter.
    auto& level = test::TestSources::level (source (2));
    // Source 1 now has three links: gain, steps, and source 2's level.
    ASSERT_TRUE (connectModulation (level.connections, source (1), level, true, false));

    const auto gainBefore = modulationsOf ("gain").createCopy();
    const auto treeBefore = tree().createCopy();
    // The weak_ptr can only expire if nothing else keeps the removed source alive.
    std::weak_ptr<ModuleProcessorWrapper> removed = chain->getModules()[1];

    modules.removeModule (1);
    EXPECT_TRUE (removed.expired()) << "the source goes with its removal, on the message thread";
    EXPECT_EQ (undoManager.getUndoDescription(), "disconnect all modulations from Modulation 2 (Test Source)");
    EXPECT_EQ (connectedIds ("gain"), (std::vector { 0 }));
    EXPECT_EQ (connectedIds ("steps"), (std::vector<int> {}));
    // Index 1 now holds id 2, whose level lost its link from the removed source.
    EXPECT_EQ (test::TestSources::level (source (1)).getLinks().size(), 0u);
    EXPECT_EQ (host->param ("gain").getLinks().size(), 1u);
    EXPECT_EQ (ids(), (std::vector { 0, 2 }));
    expectChainMirrorsTree();

    // One step brings back the source and then its connections, wired to it by its id.
    undoManager.undo();
    // The last connection is on top again after undo, so the removal and its disconnections were
    // one step.
    EXPECT_EQ (undoManager.getUndoDescription(), "connect Modulation 2 (Test Source) to Level");
    ASSERT_EQ (ids(), (std::vector { 0, 1, 2 }));
    expectChainMirrorsTree();
    EXPECT_TRUE (modulationsOf ("gain").isEquivalentTo (gainBefore));
    EXPECT_TRUE (tree().isEquivalentTo (treeBefore));

    auto& restored = source (1);
    // All three restored links point at the new source object, found again by id 1.
    ASSERT_EQ (restored.getLinks().size(), 3u);
    for (auto* link : restored.getLinks())
        EXPECT_EQ (link->source, &restored);
    // gain keeps its original link order: the restored source first, then source 0.
    EXPECT_EQ (host->param ("gain").getLinks()[0]->source, &restored);
    EXPECT_EQ (host->param ("gain").getLinks()[1]->source, &source (0));
    EXPECT_EQ (host->param ("steps").getLinks()[0]->source, &restored);
    EXPECT_EQ (test::TestSources::level (source (2)).getLinks()[0]->source, &restored);

    undoManager.redo();
    EXPECT_EQ (ids(), (std::vector { 0, 2 }));
    EXPECT_EQ (connectedIds ("gain"), (std::vector { 0 }));
    // After redo, source(1) is id 2, which has no links of its own.
    EXPECT_TRUE (source (0).getLinks().size() == 1u && source (1).getLinks().empty());
    expectChainMirrorsTree();

    undoManager.undo();
    EXPECT_EQ (source (1).getLinks().size(), 3u);
    expectChainMirrorsTree();
}

// A source node that comes without an id is given the first free number, which its connections
// name from then on: the node must keep it, or an undo or a reload numbers the source again.
TEST_F (ModulationGraphProcessorTest, ASourceNodeWithoutAnIdKeepsTheNumberItWasGiven)
{
    struct Case
    {
        const char* what;
        std::function<void()> insertWithoutId;
    };

    const std::vector<Case> cases {
        { "inserted by an edit", [&] { modules.insertModule (-1, sourceType.id, {}); } },
        { "a stored node",
          [&] {
              auto stored = source (0).getDocument().state.createCopy();
              stored.removeProperty (Document::idProperty, nullptr);
              ASSERT_GT (stored.getNumChildren(), 0);
              undoManager.beginNewTransaction();
              tree().appendChild (stored, &undoManager);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        while (tree().getNumChildren() > 0)
            modules.removeModule (0);
        // Clearing the history limits the undo below to this case's steps.
        undoManager.clearUndoHistory();

        modules.insertModule (-1, sourceType.id, 0);
        c.insertWithoutId();
        ASSERT_EQ (ids(), (std::vector { 0, 1 }));
        // The chosen number is written back onto the node, which is what lets undo and reload
        // reuse it.
        EXPECT_EQ (tree().getChild (1)[Document::idProperty], juce::var (1));

        connect ("gain", source (1));

        // With 0 free again, the source removed last comes back as 1 all the same.
        modules.removeModule (0);
        modules.removeModule (0);
        undoManager.undo();
        ASSERT_EQ (ids(), (std::vector { 1 }));
        ASSERT_EQ (host->param ("gain").getLinks().size(), 1u);
        EXPECT_EQ (host->param ("gain").getLinks()[0]->source, &source (0));
        EXPECT_TRUE (source (0).getDocument().getDroppedConnections().isEmpty());

        // Saved and loaded again (the sources first, then the unit), nothing is dropped.
        auto savedSources = tree().createCopy();
        auto savedUnit = host->document.state.createCopy();
        ASSERT_FALSE (chain->setState (savedSources).has_value());
        ASSERT_FALSE (host->document.replaceState (savedUnit).has_value());
        EXPECT_EQ (ids(), (std::vector { 1 }));
        EXPECT_TRUE (host->document.getDroppedConnections().isEmpty()) << host->document.getDroppedConnections()[0];
        ASSERT_EQ (host->param ("gain").getLinks().size(), 1u);
        EXPECT_EQ (host->param ("gain").getLinks()[0]->source, &source (0));
    }
}

// A patch may hold a modulation loop (written by hand, or by an older version): the connection
// that closes it is dropped and reported with the other dropped connections, the rest loads, and
// nothing that reads the sources ever meets the loop.
TEST_F (ModulationGraphProcessorTest, ALoopInALoadedChainIsDroppedAndTheRestLoads)
{
    // The chain is already prepared when the patch loads, so load happens while sources have
    // processors.
    chain->setPlayConfigDetails (2, 2, 48000.0, 64);
    chain->prepare (48000.0f);

    const auto connection = [] (int from) {
        return juce::ValueTree (ids::MODULATION, { { ids::source, from }, { ids::scale, 0.5 } });
    };
    // Source 0's level is driven by 1, 1's by 0 and 2, 2's by itself.
    const std::vector<std::vector<int>> drivenBy { { 1 }, { 0, 2 }, { 2 } };

    juce::ValueTree patch ("modulations");
    for (int id = 0; id < 3; ++id)
    {
        juce::ValueTree level (ids::PARAM, { { Document::idProperty, "level" }, { "value", 0.5 } });
        for (const auto from : drivenBy[(size_t) id])
            level.appendChild (connection (from), nullptr);
        juce::ValueTree node (sourceType.id, { { Document::idProperty, id } });
        node.appendChild (level, nullptr);
        patch.appendChild (node, nullptr);
    }

    // The patch loads with no error even though it holds a loop.
    ASSERT_FALSE (chain->setState (patch).has_value());
    ASSERT_EQ (ids(), (std::vector { 0, 1, 2 }));

    // 0 <- 1 came first; then 1 <- 0 closes a loop, 1 <- 2 does not; 2 <- 2 is one.
    const auto linkedIds = [&] (int index) {
        std::vector<int> result;
        for (const auto& link : test::TestSources::level (source (index)).getLinks())
            result.push_back (link->source->getId());
        return result;
    };
    EXPECT_EQ (linkedIds (0), (std::vector { 1 }));
    EXPECT_EQ (linkedIds (1), (std::vector { 2 }));
    EXPECT_EQ (linkedIds (2), (std::vector<int> {}));

    EXPECT_TRUE (source (0).getDocument().getDroppedConnections().isEmpty());
    // A dropped connection is reported on the document of the source whose level held it.
    const auto& dropped1 = source (1).getDocument().getDroppedConnections();
    const auto& dropped2 = source (2).getDocument().getDroppedConnections();
    ASSERT_EQ (dropped1.size(), 1);
    ASSERT_EQ (dropped2.size(), 1);
    EXPECT_EQ (dropped1[0], "The modulation of Level by source 0 was dropped: it would close a modulation loop.");
    EXPECT_TRUE (dropped2[0].contains ("by source 2") && dropped2[0].contains ("loop")) << dropped2[0];
    // The dropped connections stay in the patch as they were.
    EXPECT_EQ (Document::findChildWithId (tree().getChild (1), "level").getNumChildren(), 2);

    // A unit reading every source, and a device start that makes every processor again.
    for (int i = 0; i < 3; ++i)
        connect ("gain", source (i));
    std::unique_ptr<ModulatedValueReader> reader;
    EXPECT_NO_THROW (reader = std::make_unique<ModulatedValueReader> (host->param ("gain")));
    chain->setPlayConfigDetails (2, 2, 44100.0, 64);
    // Preparing again makes every processor anew, with the loop-free connections in place.
    EXPECT_NO_THROW (chain->prepare (44100.0f));
    ASSERT_NE (reader, nullptr);
    // 689 is roughly 44100 / 64, the number of 64-sample blocks per second.
    EXPECT_TRUE (std::isfinite (reader->getValue (689.0f)));
    EXPECT_FALSE (host->param ("gain").loopDetected);
    reader.reset();
}

TEST_F (ModulationGraphProcessorTest, MovingRenumbersTheSourcesAndTellsTheParametersOfEveryOneThatMoved)
{
    for (const auto id : { 0, 1, 2 })
        modules.insertModule (-1, sourceType.id, id);

    connect ("gain", source (0));
    connect ("steps", source (1));
    connect ("drywet", source (2));
    ChangeCounter gain (host->param ("gain")), steps (host->param ("steps")), drywet (host->param ("drywet"));

    struct Case
    {
        int from, to;
        std::vector<int> order;
        std::vector<int> told; // gain, steps, drywet
    };
    const Case cases[] = {
        { 2, 0, { 2, 0, 1 }, { 1, 1, 1 } },
        { 1, 2, { 2, 1, 0 }, { 1, 1, 0 } }, // the source at 0 keeps its place
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        modules.moveModule (c.from, c.to);
        EXPECT_EQ (ids(), c.order);
        expectChainMirrorsTree();
        EXPECT_EQ ((std::vector { gain.take(), steps.take(), drywet.take() }), c.told);
    }
}

TEST_F (ModulationGraphProcessorTest, SourcesArePreparedWithTheChainsChannelsBeforeTheAudioThreadSeesThem)
{
    modules.insertModule (-1, sourceType.id, 0);
    // A source has no processor until the chain itself has been prepared.
    EXPECT_EQ (source (0).getProcessor(), nullptr) << "nothing is prepared before the chain is";

    chain->setPlayConfigDetails (3, 3, 48000.0, 64);
    chain->prepare (48000.0f);
    EXPECT_NE (source (0).getProcessor(), nullptr);
    EXPECT_EQ (source (0).getTotalNumInputChannels(), 3);
    EXPECT_EQ (source (0).getTotalNumOutputChannels(), 3);

    // A source made while running is prepared at once.
    modules.insertModule (0, peakType.id, 1);
    EXPECT_NE (source (0).getProcessor(), nullptr);
    EXPECT_EQ (source (0).getTotalNumOutputChannels(), 3);
    EXPECT_EQ (source (0).getSampleRate(), 48000.0);

    // Every source advances its parameters once per block and leaves the audio alone.
    IOBuffers<Float, 64> block (3, 3);
    for (int c = 0; c < 3; ++c)
        std::fill_n (block.all[c], 64, 0.25f * (float) (c + 1));
    juce::MidiBuffer midi;

    auto& first = test::TestSources::level (source (0));
    auto& second = test::TestSources::level (source (1));
    // Targets are set as normalized values. After one block, the smoothed values must have reached
    // them.
    first.setValue (first.convertTo0to1 (-0.5f));
    second.setValue (second.convertTo0to1 (0.75f));

    // Processing a block must advance the sources without allocating.
    EXPECT_NO_ALLOCATION (chain->process (block, midi));
    EXPECT_FLOAT_EQ (first.convertFrom0to1 (first.getSmoothedValue()), -0.5f);
    EXPECT_FLOAT_EQ (second.convertFrom0to1 (second.getSmoothedValue()), 0.75f);
    // The last sample of each channel still holds its fill value, so the audio passed through
    // untouched.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (block.all[c][63], 0.25f * (float) (c + 1));
}

} // namespace
} // namespace tep
