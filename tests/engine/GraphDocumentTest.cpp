/*
 * Tests how GraphDocument keeps a chain of modules in step with its tree of module nodes, through
 * insert, remove, move and whole-state replacement. Each edit is one named undo step or, when it
 * changes nothing, no step. RecordingChain stands in as the delegate: it logs every call as a
 * string and keeps TestModules in a vector that expectChainMirrorsTree checks against the tree's
 * children. SetUp registers two unit descriptions in the global registry, inserts one module of
 * each, and then clears the undo history and the log. Every test thus starts from two modules and
 * no events, and TearDown unregisters both descriptions.
 */
#include <gtest/gtest.h>

#include "engine/GraphDocument.h"
#include "engine/ModuleRegistry.h"
#include "engine/ModuleTestSupport.h"
#include "model/FastMath.h"
#include "model/ModuleDocument.h"
#include "support/ParameterHost.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tep
{
namespace
{

using common::GraphDocument;
using Events = std::vector<std::string>;

// Finds no source by id and reports no loop, which is all these module documents need.
class NoSources : public ModulationSources
{
public:
    ModulationSource* findSourceById (int) override { return nullptr; }
    bool closesLoop (ModulationSource&, const Document*) override { return false; }
};

// A module whose document is a module document on the chain's undo manager, as the chains' are.
class TestModule : public ModuleProcessorWrapper
{
public:
    // The document is built from the description's own parameters and data, on the chain's undo
    // manager.
    TestModule (const ModuleDescription& d, juce::UndoManager& undoManager, ModulationSources& sources)
        : ModuleProcessorWrapper (d),
          document (*this, sources, &undoManager, description.id, description.makeParameters(), description.makeData())
    {
    }

    // The processor is reset in the body, so it is gone before the document member is destroyed
    // after it.
    ~TestModule() override { processor.reset(); }

    Document& getDocument() override { return document; }

    ModuleDocument document;
};

// A chain that records every call and keeps its modules in the order it is told.
class RecordingChain : public GraphDocument::Modules::Delegate
{
public:
    RecordingChain (juce::UndoManager& um, ModulationSources& s) : undoManager (um), sources (s) {}

    // Logs "create <index> <type>" plus " id <n>" when an id is given, and inserts at index so the
    // vector's order follows the tree's. The vector owns the module; the returned pointer only
    // refers to it.
    ModuleProcessorWrapper* createModule (int index, const ModuleDescription* d, std::optional<int> id) override
    {
        auto text = "create " + std::to_string (index) + " " + d->id.toString().toStdString();
        if (id.has_value())
            text += " id " + std::to_string (*id);
        events.push_back (text);

        auto module = std::make_unique<TestModule> (*d, undoManager, sources);
        auto* result = module.get();
        modules.insert (modules.begin() + index, std::move (module));
        return result;
    }

    void removeModule (int index) override
    {
        events.push_back ("remove " + std::to_string (index));
        modules.erase (modules.begin() + index);
    }

    // Erasing first and inserting at to makes to the final position: "move 0 2" on modules a, b, c
    // gives b, c, a.
    void moveModule (int from, int to) override
    {
        events.push_back ("move " + std::to_string (from) + " " + std::to_string (to));
        auto module = std::move (modules[(size_t) from]);
        modules.erase (modules.begin() + from);
        modules.insert (modules.begin() + to, std::move (module));
    }

    // Searches the global registry one entry at a time and returns nullptr for an unknown type,
    // which is how "TEPNope" is refused.
    const ModuleDescription* findModuleDescription (const juce::Identifier& type) override
    {
        for (const auto* d : common::getUnitDescriptions())
            if (d->id == type)
                return d;

        return nullptr;
    }

    // Gives the node to the module as its state and passes on the module's answer, an error text
    // or none.
    std::optional<juce::String> attachModuleState (int index, juce::ValueTree node) override
    {
        events.push_back ("attach " + std::to_string (index));
        return modules[(size_t) index]->setState (node);
    }

    // Hands back the log and leaves it empty, so each check sees only the calls since the last
    // take.
    Events take() { return std::exchange (events, {}); }

    juce::UndoManager& undoManager;
    ModulationSources& sources;
    std::vector<std::unique_ptr<TestModule>> modules;
    Events events;
};

// Takes the description by value and changes only the id, so the copy keeps the same parameters
// and data.
ModuleDescription renamed (ModuleDescription d, const juce::Identifier& id)
{
    d.id = id;
    return d;
}

class GraphDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is global, so both descriptions are added here and removed in TearDown.
        auto& registry = common::getUnitDescriptions();
        registry.push_back (&gainType);
        registry.push_back (&echoType);

        modules.insertModule (-1, gainType.id, {});
        modules.insertModule (-1, echoType.id, {});
        // The two set-up inserts leave no undo steps or events for the tests to see.
        undoManager.clearUndoHistory();
        chain.take();
    }

    void TearDown() override
    {
        auto& registry = common::getUnitDescriptions();
        // Removal is by pointer, so any other registered description stays.
        registry.erase (std::remove_if (registry.begin(), registry.end(),
                                        [this] (auto* d) { return d == &gainType || d == &echoType; }),
                        registry.end());
    }

    // ValueTree handles compare by the object they share, so comparing these lists checks node
    // identity and order, not contents.
    std::vector<juce::ValueTree> nodes() const
    {
        std::vector<juce::ValueTree> result;
        for (const auto& child : document.state)
            result.push_back (child);
        return result;
    }

    // The chain holds one module per child, in order, each with the child as its state.
    void expectChainMirrorsTree()
    {
        ASSERT_EQ (chain.modules.size(), (size_t) document.state.getNumChildren());
        for (size_t i = 0; i < chain.modules.size(); ++i)
        {
            EXPECT_EQ (chain.modules[i]->document.state, document.state.getChild ((int) i)) << "module " << i;
            EXPECT_EQ (chain.modules[i]->getDescription().id, document.state.getChild ((int) i).getType()) << i;
        }
    }

    // Reads the value property of the child with that id; a missing child gives a void var.
    static juce::var dataValue (const juce::ValueTree& node, const juce::String& id)
    {
        return Document::findChildWithId (node, id)[Document::valueProperty];
    }

    test::ModuleProbe probe;
    ModuleDescription gainType = test::makeGainModuleDescription (probe);
    // Echo is the gain description under another id, so the two types differ only by name.
    ModuleDescription echoType = renamed (gainType, "TEPTestEcho");

    juce::UndoManager undoManager;
    NoSources sources;
    test::ParameterHost host;
    RecordingChain chain { undoManager, sources };
    // Declared after the undo manager, sources and chain, so it is built after them and destroyed
    // before them.
    GraphDocument document { host, sources, &undoManager, "units", chain };
    GraphDocument::Modules& modules = document.getModules();
};

TEST_F (GraphDocumentTest, InsertFillsTheNodeWithDefaultsAsOneNamedStepThatUndoAndRedoFollow)
{
    // Index 1 places the new echo between the set-up gain and echo.
    modules.insertModule (1, echoType.id, {});

    ASSERT_EQ (document.state.getNumChildren(), 3);
    auto node = document.state.getChild (1);
    EXPECT_EQ (node.getType().toString(), "TEPTestEcho");
    EXPECT_TRUE (Document::findChildWithId (node, "gain").hasType (ids::PARAM));
    EXPECT_EQ (dataValue (node, "colour"), juce::var ("red"));
    // The defaults add a locked property; the node gets no id property when no id is given.
    EXPECT_TRUE (node.hasProperty (ids::locked));
    EXPECT_FALSE (node.hasProperty (Document::idProperty));
    // Filling the node (changes below the chain node) calls nothing more.
    EXPECT_EQ (chain.take(), (Events { "create 1 TEPTestEcho", "attach 1" }));
    expectChainMirrorsTree();
    EXPECT_EQ (undoManager.getUndoDescription(), "insert module TEPTestEcho");

    // Module edits are edits of the node: they come back with it on redo.
    Document::findChildWithId (node, "gain").setProperty (Document::valueProperty, 1.5f, nullptr);
    chain.modules[1]->document.setValueWithoutUndo ("colour", "blue");

    undoManager.undo();
    EXPECT_EQ (document.state.getNumChildren(), 2);
    EXPECT_EQ (chain.take(), (Events { "remove 1" }));
    expectChainMirrorsTree();
    // The insert was the only step; the two edits left none of their own.
    EXPECT_FALSE (undoManager.canUndo());

    undoManager.redo();
    EXPECT_EQ (document.state.getChild (1), node);
    EXPECT_EQ (chain.take(), (Events { "create 1 TEPTestEcho", "attach 1" }));
    expectChainMirrorsTree();
    auto& restored = chain.modules[1]->document;
    EXPECT_EQ (dataValue (restored.state, "colour"), juce::var ("blue"));
    auto* gain = restored.getParameter ("gain");
    EXPECT_FLOAT_EQ (gain->convertFrom0to1 (gain->getValue()), 1.5f);
}

TEST_F (GraphDocumentTest, ANodesOwnPropertiesWinOverTheDefaults)
{
    // Index -1 appends, here at index 2, and the given id 3 is written to the node and logged.
    modules.insertModule (-1, gainType.id, 3);
    auto inserted = document.state.getChild (2);
    EXPECT_EQ ((int) inserted[Document::idProperty], 3);
    EXPECT_EQ (dataValue (inserted, "colour"), juce::var ("red"));

    // A bare node written by hand is filled the same way.
    juce::ValueTree bare (gainType.id);
    bare.setProperty (ids::locked, true, nullptr);
    // Appending a node straight to the tree, not through Modules, still creates and attaches a
    // module. The defaults fill only what is missing, so the hand-set locked stays true.
    document.state.appendChild (bare, nullptr);
    EXPECT_TRUE ((bool) bare[ids::locked]);
    EXPECT_EQ (dataValue (bare, "colour"), juce::var ("red"));

    EXPECT_EQ (chain.take(), (Events { "create 2 TEPTestGain id 3", "attach 2", "create 3 TEPTestGain", "attach 3" }));
    expectChainMirrorsTree();
    EXPECT_TRUE (chain.modules[3]->document.isLocked());
}

TEST_F (GraphDocumentTest, RemoveIsOneNamedStepAndUndoBringsTheModuleBackInPlace)
{
    modules.insertModule (-1, gainType.id, {});
    undoManager.clearUndoHistory();
    chain.take();
    const auto before = nodes();

    modules.removeModule (1);
    // The middle node is gone and the other two keep their identity and order.
    EXPECT_EQ (nodes(), (std::vector { before[0], before[2] }));
    EXPECT_EQ (chain.take(), (Events { "remove 1" }));
    EXPECT_EQ (undoManager.getUndoDescription(), "remove module TEPTestEcho");
    expectChainMirrorsTree();

    undoManager.undo();
    EXPECT_EQ (nodes(), before);
    // Undo recreates the module at its old index and attaches the very node that was removed.
    EXPECT_EQ (chain.take(), (Events { "create 1 TEPTestEcho", "attach 1" }));
    expectChainMirrorsTree();
    EXPECT_FALSE (undoManager.canUndo());

    undoManager.redo();
    EXPECT_EQ (nodes(), (std::vector { before[0], before[2] }));
    EXPECT_EQ (chain.take(), (Events { "remove 1" }));
}

TEST_F (GraphDocumentTest, MoveIsOneNamedStepAndUndoRestoresTheOrder)
{
    modules.insertModule (-1, echoType.id, {});
    const auto before = nodes();

    struct Case
    {
        int from, to;
        std::vector<int> order;
        Events forward, back;
    };
    // A target of 99 is treated as the last place, so it behaves like moving 0 to 2.
    const Case cases[] = {
        { 0, 2, { 1, 2, 0 }, { "move 0 2" }, { "move 2 0" } },
        { 2, 0, { 2, 0, 1 }, { "move 2 0" }, { "move 0 2" } },
        { 0, 99, { 1, 2, 0 }, { "move 0 2" }, { "move 2 0" } }, // beyond the last: the last place
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        undoManager.clearUndoHistory();
        chain.take();

        modules.moveModule (c.from, c.to);
        EXPECT_EQ (nodes(), (std::vector { before[(size_t) c.order[0]], before[(size_t) c.order[1]], before[(size_t) c.order[2]] }));
        EXPECT_EQ (chain.take(), c.forward);
        // The step is named after the type of the moved node.
        EXPECT_EQ (undoManager.getUndoDescription(), "move module " + before[(size_t) c.from].getType().toString());
        expectChainMirrorsTree();

        undoManager.undo();
        EXPECT_EQ (nodes(), before);
        EXPECT_EQ (chain.take(), c.back);
        expectChainMirrorsTree();
        EXPECT_FALSE (undoManager.canUndo());
    }
}

TEST_F (GraphDocumentTest, EditsThatChangeNothingLeaveNoStep)
{
    const auto before = nodes();
    // An empty transaction named "before" is opened; the final check shows it is still the open
    // one after every no-op edit.
    undoManager.beginNewTransaction ("before");

    // Out-of-range indices, moves to where a node already is, and unknown types must all change
    // nothing and call nothing.
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "move to the same place", [&] { modules.moveModule (0, 0); } },
        { "move the last beyond the last", [&] { modules.moveModule (1, 5); } },
        { "move from no child", [&] { modules.moveModule (2, 0); } },
        { "move from a negative index", [&] { modules.moveModule (-1, 0); } },
        { "remove no child", [&] { modules.removeModule (2); } },
        { "remove a negative index", [&] { modules.removeModule (-1); } },
        { "insert an unknown type", [&] { modules.insertModule (0, "TEPNope", {}); } },
    };

    for (const auto& [name, edit] : cases)
    {
        SCOPED_TRACE (name);
        edit();
        EXPECT_EQ (nodes(), before);
        EXPECT_TRUE (chain.take().empty());
        EXPECT_FALSE (undoManager.canUndo());
    }

    // None of them opened a transaction that the next edit would be filed under.
    document.state.setProperty ("probe", 1, &undoManager);
    EXPECT_EQ (undoManager.getUndoDescription(), "before");
}

TEST_F (GraphDocumentTest, ReplaceStateRemovesEveryModuleThenCreatesAndAttachesTheNewOnes)
{
    auto old = document.state;

    juce::ValueTree stored (echoType.id);
    juce::ValueTree colour (ids::DATA);
    colour.setProperty (Document::idProperty, "colour", nullptr).setProperty (Document::valueProperty, "green", nullptr);
    stored.appendChild (colour, nullptr);

    juce::ValueTree incoming ("units");
    incoming.appendChild (juce::ValueTree (gainType.id).setProperty (Document::idProperty, 5, nullptr), nullptr);
    incoming.appendChild (stored, nullptr);
    incoming.appendChild (juce::ValueTree (echoType.id), nullptr);

    // No message means the new state was accepted.
    EXPECT_EQ (document.replaceState (incoming), std::nullopt);

    EXPECT_EQ (document.state, incoming);
    // Existing modules are removed from the last to the first. The new ones are then all created
    // in order before any of them is attached.
    EXPECT_EQ (chain.take(), (Events { "remove 1", "remove 0", "create 0 TEPTestGain id 5", "create 1 TEPTestEcho",
                                       "create 2 TEPTestEcho", "attach 0", "attach 1", "attach 2" }));
    expectChainMirrorsTree();
    // A stored node keeps its values; the module adds the entries it lacks.
    EXPECT_EQ (dataValue (stored, "colour"), juce::var ("green"));
    // The stored node lacked the gain entry, and it was added while its own colour was kept.
    EXPECT_TRUE (Document::findChildWithId (stored, "gain").isValid());
    EXPECT_EQ (dataValue (incoming.getChild (2), "colour"), juce::var ("red"));

    // Only the new tree is followed.
    old.appendChild (juce::ValueTree (gainType.id), nullptr);
    EXPECT_TRUE (chain.take().empty());
    modules.removeModule (0);
    EXPECT_EQ (chain.take(), (Events { "remove 0" }));
    expectChainMirrorsTree();
}

TEST_F (GraphDocumentTest, RefusedStateLeavesTreeAndChainAsTheyWere)
{
    const auto tree = document.state;
    const auto copy = tree.createCopy();

    juce::ValueTree unknown ("units");
    unknown.appendChild (juce::ValueTree (gainType.id), nullptr);
    unknown.appendChild (juce::ValueTree ("TEPNope"), nullptr);

    juce::ValueTree wrongRoot ("modulations");

    // Each refusal returns a message naming its cause: an unknown module type or a root of the
    // wrong type.
    const std::pair<juce::ValueTree, juce::String> cases[] = {
        { unknown, "module not found: TEPNope" },
        { wrongRoot, "wrong tag: modulations (expected units)" },
    };

    for (auto [incoming, expected] : cases)
    {
        SCOPED_TRACE (expected);
        EXPECT_EQ (document.replaceState (incoming), std::optional<juce::String> (expected));
        // The same tree object stays in place with unchanged contents, and the chain got no calls.
        EXPECT_EQ (document.state, tree);
        EXPECT_TRUE (document.state.isEquivalentTo (copy));
        EXPECT_TRUE (chain.take().empty());
        expectChainMirrorsTree();
    }

    EXPECT_EQ (unknown.getNumChildren(), 2);
    // The refused tree's gain node was never filled, so the whole tree is checked before anything
    // is written.
    EXPECT_EQ (unknown.getChild (0).getNumChildren(), 0);
}

TEST_F (GraphDocumentTest, ReplacingStateWithItsOwnLiveTreeKeepsEveryModule)
{
    chain.modules[1]->document.setValueWithoutUndo ("colour", "blue");
    auto live = document.state;
    const auto copy = live.createCopy();

    // Passing the document its own tree is accepted.
    EXPECT_EQ (document.replaceState (live), std::nullopt);

    EXPECT_EQ (document.state.getNumChildren(), 2);
    EXPECT_TRUE (document.state.isEquivalentTo (copy));
    EXPECT_EQ (live, document.state);
    // Even for its own tree every module is removed and recreated; the blue colour survives
    // because it lives in the node that is attached again.
    EXPECT_EQ (chain.take(), (Events { "remove 1", "remove 0", "create 0 TEPTestGain", "create 1 TEPTestEcho",
                                       "attach 0", "attach 1" }));
    expectChainMirrorsTree();
    EXPECT_EQ (dataValue (chain.modules[1]->document.state, "colour"), juce::var ("blue"));

    // After the replacement, inserts through Modules still reach the chain.
    modules.insertModule (0, echoType.id, {});
    EXPECT_EQ (chain.take(), (Events { "create 0 TEPTestEcho", "attach 0" }));
    expectChainMirrorsTree();
}

} // namespace
} // namespace tep
