/*
 * Tests Document, which holds a processor's juce::ValueTree state and decides whether an incoming
 * tree may replace it. The tree is refused with a message and no side effect when its root tag or
 * an entry's kind is wrong. Otherwise it is adopted as it is: missing entries are carried over,
 * unknown and id-less PARAM or DATA entries are dropped, and non-finite or repeated values are
 * reported rather than taken. The tests also check that parameters and juce::Value objects stay
 * bound to whichever tree is current, in both directions, and how listeners and the modified flag
 * are told. Each test gets a fresh TestProcessor that owns the Document and shares the fixture's
 * UndoManager, so undo history can be inspected after each step.
 */
#include <gtest/gtest.h>

#include "model/Document.h"
#include "model/FastMath.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

// Records what a document tells it, in order.
struct RecordingListener : Document::Listener
{
    // Each callback appends a fixed tag, so a test can compare the whole sequence in one check;
    // modifiedChanged records the flag it is handed and does not read the document.
    void stateAboutToBeReplaced (Document&) override { calls.push_back ("about"); }
    void stateReplaced (Document&) override { calls.push_back ("replaced"); }
    void modifiedChanged (bool m) override { calls.push_back (m ? "modified" : "unmodified"); }

    std::vector<std::string> calls;
};

// An entry is a child of the given type carrying "id" and "value" properties, the shape that
// Document::findChildWithId and replaceState look up by id.
juce::ValueTree entry (const juce::Identifier& type, const juce::String& id, const juce::var& value)
{
    return juce::ValueTree (type, { { "id", id }, { "value", value } });
}

// A complete incoming tree with the given values.
juce::ValueTree makeState (float gain, float mix, int count, const juce::String& name)
{
    // Children go in a fixed order: gain, mix, count, name. The refusal cases rely on it, since
    // child 0 is gain, child 2 is count and child 3 is name, and the unsorted entryIds checks
    // expect the same order.
    juce::ValueTree t ("TestState");
    t.appendChild (entry (ids::PARAM, "gain", gain), nullptr);
    t.appendChild (entry (ids::PARAM, "mix", mix), nullptr);
    t.appendChild (entry (ids::DATA, "count", count), nullptr);
    t.appendChild (entry (ids::DATA, "name", name), nullptr);
    return t;
}

class DocumentTest : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    // Members are built in declaration order, so the processor is built after the undo manager it
    // is given and destroyed before it. The document reference points into the processor and is
    // not used after processor.reset().
    std::unique_ptr<test::TestProcessor> processor = std::make_unique<test::TestProcessor> (&undoManager);
    Document& document = processor->document;

    // Produces "TYPE:id" for each child in tree order; a child without an id gives "TYPE:", as
    // with "SECTION:" below.
    std::vector<juce::String> entryIds (const juce::ValueTree& t)
    {
        std::vector<juce::String> result;
        for (const auto& c : t)
            result.push_back (c.getType().toString() + ":" + c.getProperty ("id").toString());
        return result;
    }
};

TEST_F (DocumentTest, ConstructionBuildsParamsThenDataInKeyOrder)
{
    // Nothing has been replaced yet, so the state is the one the document builds itself: 3 and 5.0
    // are the test processor's starting values, and neither the modified flag nor the undo manager
    // has anything to report.
    EXPECT_EQ (document.state.getType().toString(), "TestState");
    EXPECT_EQ (entryIds (document.state),
               (std::vector<juce::String> { "PARAM:gain", "PARAM:mix", "DATA:count", "DATA:name" }));
    EXPECT_EQ ((int) Document::findChildWithId (document.state, "count")["value"], 3);
    EXPECT_FLOAT_EQ ((float) Document::findChildWithId (document.state, "gain")["value"], 5.0f);
    EXPECT_FALSE (document.isModified());
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (DocumentTest, RefusedTreesLeaveTheDocumentAlone)
{
    struct Case
    {
        const char* what;
        std::function<juce::ValueTree()> make;
        juce::String expected;
    };
    const Case cases[] = {
        { "other root type", [] {
              juce::ValueTree other ("Other");
              // The children are copied under a root of another type, so only the tag is wrong.
              other.copyPropertiesAndChildrenFrom (makeState (1, 0, 0, ""), nullptr);
              return other; },
          "wrong tag: Other (expected TestState)" },
        { "invalid tree", [] { return juce::ValueTree(); }, "wrong tag:  (expected TestState)" },
        { "data under a parameter's id", [] {
              // Child 0 (the gain PARAM) is removed and a DATA entry takes its id, so the id
              // exists but as the wrong kind.
              auto s = makeState (1, 0, 0, "");
              s.removeChild (0, nullptr);
              s.appendChild (entry (ids::DATA, "gain", 2), nullptr);
              return s; },
          "identifier gain should be a PARAM but is a DATA. Please report." },
        { "parameter under a data id", [] {
              auto s = makeState (1, 0, 0, "");
              s.removeChild (3, nullptr);
              s.appendChild (entry (ids::PARAM, "name", 2), nullptr);
              return s; },
          "identifier name should be a DATA but is a PARAM. Please report." },
        { "other child type under a data id", [] {
              auto s = makeState (1, 0, 0, "");
              // The real count entry is renamed, so the only child with id count is a THING.
              s.getChild (2).setProperty ("id", "elsewhere", nullptr);
              s.appendChild (juce::ValueTree ("THING", { { "id", "count" } }), nullptr);
              return s; },
          "identifier count should be a DATA but is a THING. Please report." },
    };

    // The listener must hear nothing for a refused tree: not even "about" may be sent before the
    // check fails.
    RecordingListener listener;
    document.addListener (&listener);

    for (const auto& c : cases)
    {
        listener.calls.clear();
        // Copies of a ValueTree share one object and == compares that identity, so this check
        // proves the same tree is kept, while the XML check proves it was not edited in place.
        const auto before = document.state;
        const auto xmlBefore = document.state.toXmlString();
        auto incoming = c.make();

        EXPECT_EQ (document.replaceState (incoming), std::optional<juce::String> (c.expected)) << c.what;
        EXPECT_TRUE (listener.calls.empty()) << c.what;
        EXPECT_EQ (document.state, before) << c.what;
        EXPECT_EQ (document.state.toXmlString(), xmlBefore) << c.what;
        // Gain still reads 5.0, so no parameter was rebound to the refused tree.
        EXPECT_FLOAT_EQ (processor->getPlain ("gain"), 5.0f) << c.what;
    }

    document.removeListener (&listener);
}

TEST_F (DocumentTest, MissingEntriesAreCarriedOverAndUnknownOnesDropped)
{
    // Both count and mix get non-default values before the replacement; the incoming tree lacks
    // both, so the checks below can tell carried-over values from defaults.
    document.setValueWithoutUndo ("count", 7);
    processor->setPlain ("mix", 0.25f);

    juce::ValueTree incoming ("TestState");
    incoming.appendChild (entry (ids::PARAM, "gain", 8.0f), nullptr);
    incoming.appendChild (entry (ids::PARAM, "unknown", 1.0f), nullptr);
    incoming.appendChild (entry (ids::DATA, "name", "loaded"), nullptr);
    incoming.appendChild (entry (ids::DATA, "extra", 1), nullptr);
    // A child of a type other than PARAM or DATA is kept even though no entry is known under its
    // id, unlike "unknown" and "extra", which are dropped.
    incoming.appendChild (juce::ValueTree ("OTHER", { { "id", "kept" } }), nullptr);

    ASSERT_EQ (document.replaceState (incoming), std::nullopt);

    // The document adopts the incoming tree itself.
    EXPECT_EQ (document.state, incoming);
    auto ids = entryIds (document.state);
    // Sorted because the test does not fix where the carried-over entries are placed.
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (ids, (std::vector<juce::String> { "DATA:count", "DATA:name", "OTHER:kept", "PARAM:gain", "PARAM:mix" }));
    EXPECT_EQ ((int) Document::findChildWithId (document.state, "count")["value"], 7);
    EXPECT_EQ (Document::findChildWithId (document.state, "name")["value"].toString(), "loaded");

    // Parameters follow the new tree, the carried-over one keeps its value.
    EXPECT_FLOAT_EQ (processor->getPlain ("gain"), 8.0f);
    EXPECT_FLOAT_EQ (processor->getPlain ("mix"), 0.25f);
    EXPECT_FLOAT_EQ ((float) Document::findChildWithId (document.state, "mix")["value"], 0.25f);

    // ...and stay bound to it in both directions.
    Document::findChildWithId (document.state, "gain").setProperty ("value", 2.0f, nullptr);
    EXPECT_FLOAT_EQ (processor->getPlain ("gain"), 2.0f);
    // The other direction is not immediate: the new value reaches the tree only after messages are
    // handled, so the test spins the loop until the incoming tree shows 0.75.
    processor->setPlain ("mix", 0.75f);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] {
        return (float) Document::findChildWithId (incoming, "mix")["value"] == 0.75f;
    }));
}

// Entries without an id are dropped like unknown ones: kept, they would match the id-less
// children of every later state and refuse it.
TEST_F (DocumentTest, EntriesWithoutAnIdAreDropped)
{
    // Appends a child with no id at all, kept because its type is neither PARAM nor DATA.
    const auto withSection = [] (juce::ValueTree t) {
        t.appendChild (juce::ValueTree ("SECTION"), nullptr);
        return t;
    };

    auto first = withSection (makeState (1.0f, 0.5f, 1, "a"));
    ASSERT_EQ (document.replaceState (first), std::nullopt);

    auto incoming = withSection (makeState (2.0f, 0.5f, 2, "b"));
    // A PARAM without an id property and a DATA with an empty id; both must be dropped, so only
    // the one SECTION remains in the list below.
    incoming.appendChild (juce::ValueTree (ids::PARAM, { { "value", 1.0f } }), nullptr);
    incoming.appendChild (entry (ids::DATA, "", 3), nullptr);
    ASSERT_EQ (document.replaceState (incoming), std::nullopt);

    auto ids = entryIds (document.state);
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (ids, (std::vector<juce::String> { "DATA:count", "DATA:name", "PARAM:gain", "PARAM:mix", "SECTION:" }));

    // A third state with its own SECTION is accepted and gain follows it to 3.0, so the kept
    // id-less child caused no refusal.
    auto next = withSection (makeState (3.0f, 0.5f, 3, "c"));
    EXPECT_EQ (document.replaceState (next), std::nullopt);
    EXPECT_FLOAT_EQ (processor->getPlain ("gain"), 3.0f);
}

// A hostile patch: values that are no finite numbers, and ids given twice. The tree is still
// taken; what it could not give is reported.
TEST_F (DocumentTest, RepeatedIdsAndNonFiniteValuesAreNotTakenButReported)
{
    // A double NaN, so the number case stores a numeric var rather than text.
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> edit;
        float gain, mix;
        int count;
        std::vector<const char*> reported;
    };
    const Case cases[] = {
        { "clean", [] (juce::ValueTree&) {}, 8.0f, 0.5f, 2, {} },
        { "nan as text", [] (juce::ValueTree& t) { Document::findChildWithId (t, "gain").setProperty ("value", "nan", nullptr); },
          6.0f, 0.5f, 2, { "nan of Gain" } },
        { "nan as a number", [nan] (juce::ValueTree& t) { Document::findChildWithId (t, "mix").setProperty ("value", nan, nullptr); },
          8.0f, 0.25f, 2, { "The value nan of Mix" } },
        { "infinities", [] (juce::ValueTree& t) {
              Document::findChildWithId (t, "gain").setProperty ("value", "-inf", nullptr);
              Document::findChildWithId (t, "mix").setProperty ("value", "1e999", nullptr);
          },
          6.0f, 0.25f, 2, { "-inf of Gain", "1e999 of Mix" } },
        { "a parameter twice", [] (juce::ValueTree& t) { t.appendChild (entry (ids::PARAM, "gain", 9.0f), nullptr); },
          8.0f, 0.5f, 2, { "parameter Gain appears more than once" } },
        { "a parameter twice, the first one not a number", [] (juce::ValueTree& t) {
              Document::findChildWithId (t, "gain").setProperty ("value", "nan", nullptr);
              t.appendChild (entry (ids::PARAM, "gain", 9.0f), nullptr);
          },
          6.0f, 0.5f, 2, { "nan of Gain", "Gain appears more than once" } },
        { "a data value twice", [] (juce::ValueTree& t) { t.appendChild (entry (ids::DATA, "count", 9), nullptr); },
          8.0f, 0.5f, 2, { "entry count appears more than once" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from gain 6, mix 0.25 and count 1, so an expected 6 or 0.25 means the
        // incoming value was refused and the old one kept. In "a parameter twice" gain is 8, not
        // 9, so the first occurrence wins; in "a data value twice" count is 2, not 9.
        auto before = makeState (6.0f, 0.25f, 1, "before");
        ASSERT_EQ (document.replaceState (before), std::nullopt);

        auto incoming = makeState (8.0f, 0.5f, 2, "after");
        c.edit (incoming);
        ASSERT_EQ (document.replaceState (incoming), std::nullopt);

        EXPECT_FLOAT_EQ (processor->getPlain ("gain"), c.gain);
        EXPECT_FLOAT_EQ (processor->getPlain ("mix"), c.mix);
        EXPECT_EQ ((int) document.getValueById ("count").getValue(), c.count);
        // Exactly four entries remain, so duplicates are removed. The loop below checks every
        // non-DATA value is a finite number, so a refused value does not stay in the tree.
        EXPECT_EQ (entryIds (document.state),
                   (std::vector<juce::String> { "PARAM:gain", "PARAM:mix", "DATA:count", "DATA:name" }));
        for (const auto& child : document.state)
            EXPECT_TRUE (std::isfinite ((double) child["value"]) || child.hasType (ids::DATA)) << child.toXmlString();

        // Messages are matched by substring and in order; for "a parameter twice, the first one
        // not a number" both the NaN and the repeat are reported, and neither 6 nor 9 comes from
        // the incoming tree.
        const auto& refused = document.getRefusedEntries();
        ASSERT_EQ (refused.size(), (int) c.reported.size()) << refused.joinIntoString ("\n");
        for (size_t i = 0; i < c.reported.size(); ++i)
            EXPECT_TRUE (refused[(int) i].contains (c.reported[i])) << refused[(int) i];

        // The parameter stays bound to the entry that was kept.
        processor->setPlain ("gain", 3.0f);
        // Pushes the parameter's value into the tree so it can be read back at once, without the
        // message-loop wait used in the carried-over test.
        document.flushParameterValues();
        EXPECT_FLOAT_EQ ((float) Document::findChildWithId (document.state, "gain")["value"], 3.0f);
    }
}

TEST_F (DocumentTest, ReplacementKeepsTheUndoHistory)
{
    undoManager.beginNewTransaction ("edit");
    // Assigning through the Value inside a transaction records an undoable change in the fixture's
    // undo manager.
    document.getValueById ("count") = 11;
    ASSERT_TRUE (undoManager.canUndo());
    const auto oldState = document.state;

    auto incoming = makeState (4.0f, 0.5f, 20, "new");
    ASSERT_EQ (document.replaceState (incoming), std::nullopt);

    EXPECT_TRUE (undoManager.canUndo());
    EXPECT_EQ (undoManager.getUndoDescription(), "edit");
    // The undo acts on the old tree, still reachable through oldState, and puts its count back to
    // 3; the adopted tree keeps 20, so the history was neither cleared nor redirected.
    EXPECT_TRUE (undoManager.undo());
    EXPECT_EQ ((int) Document::findChildWithId (oldState, "count")["value"], 3);
    EXPECT_EQ ((int) Document::findChildWithId (document.state, "count")["value"], 20);
}

TEST_F (DocumentTest, ListenersAreBroughtUpToDateAndCalledInOrder)
{
    std::vector<std::string> order;
    struct Named : Document::Listener
    {
        Named (std::string n, std::vector<std::string>& o) : name (std::move (n)), order (o) {}
        void stateReplaced (Document&) override { order.push_back (name); }
        std::string name;
        std::vector<std::string>& order;
    };

    RecordingListener recorder;
    document.addListener (&recorder);
    // Adding a listener brings it up to date at once with an "about"/"replaced" pair, as if a
    // replacement had just happened.
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "about", "replaced" }));

    // Adding again brings it up to date again but does not register it twice.
    document.addListener (&recorder);
    recorder.calls.clear();
    auto incoming = makeState (1, 0, 0, "");
    document.setModified (true);
    ASSERT_EQ (document.replaceState (incoming), std::nullopt);
    // setModified gives "modified"; the replacement then gives "about" and "replaced" and finally
    // clears the flag with "unmodified". Each tag appears once, so the second addListener did not
    // register a duplicate.
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "modified", "about", "replaced", "unmodified" }));
    document.removeListener (&recorder);

    Named a ("a", order), b ("b", order), c ("c", order);
    document.addListener (&a);
    document.addListener (&b);
    document.addListener (&c);
    order.clear();

    // A listener removing a later one during the call: the removed one is not called.
    struct Remover : Document::Listener
    {
        void stateReplaced (Document& d) override
        {
            if (victim != nullptr)
            {
                d.removeListener (victim);
                d.removeListener (this);
            }
        }
        Document::Listener* victim = nullptr;
    } remover;
    // b and c are removed and added again after remover, so the call order becomes a, remover, b,
    // c.
    document.removeListener (&b);
    document.removeListener (&c);
    document.addListener (&remover);
    document.addListener (&b);
    document.addListener (&c);
    remover.victim = &b;
    order.clear();

    auto second = makeState (2, 0, 0, "");
    ASSERT_EQ (document.replaceState (second), std::nullopt);
    // During its callback remover takes out b, which comes later, and itself; b is skipped and c
    // still runs.
    EXPECT_EQ (order, (std::vector<std::string> { "a", "c" }));

    document.removeListener (&a);
    document.removeListener (&c);
}

TEST_F (DocumentTest, ModifiedFlagIsCoalescedAndFollowsUndo)
{
    struct FlagReader : Document::Listener
    {
        // Stores the flag it is handed and the flag the document reports during the call: the
        // {true, false} seen below shows listeners are told before the new flag is stored.
        void modifiedChanged (bool m) override { seen.push_back ({ m, document->isModified() }); }
        Document* document = nullptr;
        std::vector<std::pair<bool, bool>> seen; // new flag, flag read during the call
    } reader;
    reader.document = &document;
    document.addListener (&reader);

    document.setModified (true);
    document.setModified (true);
    // The second setModified(true) changes nothing and tells nobody.
    EXPECT_EQ (reader.seen, (std::vector<std::pair<bool, bool>> { { true, false } }));

    // Nothing to undo: two changes of the undo manager clear the flag once.
    document.changeListenerCallback (&undoManager);
    document.changeListenerCallback (&undoManager);
    EXPECT_EQ (reader.seen.size(), 2u);
    EXPECT_FALSE (document.isModified());

    // Another broadcaster is ignored.
    juce::ChangeBroadcaster other;
    document.setModified (true);
    // Only the undo manager's messages affect the flag; one from another broadcaster leaves it
    // set.
    document.changeListenerCallback (&other);
    EXPECT_TRUE (document.isModified());
    document.setModified (false);

    // An edit through the undo manager sets it; undoing everything clears it again.
    undoManager.beginNewTransaction ("edit");
    document.getValueById ("name") = "edited";
    // An undoable edit sets the flag only after messages are handled, so the test waits for it;
    // undoing back to an empty history clears it the same way.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return document.isModified(); }));
    undoManager.undo();
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! document.isModified(); }));

    document.removeListener (&reader);
}

TEST_F (DocumentTest, ValueFollowsItsEntryAcrossReplacement)
{
    struct Counter : juce::Value::Listener
    {
        void valueChanged (juce::Value& v) override { seen.push_back (v.getValue()); }
        std::vector<juce::var> seen;
    } counter;

    auto value = document.getValueById ("count");
    value.addListener (&counter);
    EXPECT_EQ ((int) value.getValue(), 3);

    // Setting is undoable and told at once.
    undoManager.beginNewTransaction();
    // The write reaches the tree, is undoable, and the counter already has one entry with no
    // message loop run, so the Value tells its listeners synchronously.
    value = 4;
    EXPECT_EQ ((int) Document::findChildWithId (document.state, "count")["value"], 4);
    EXPECT_TRUE (undoManager.canUndo());
    ASSERT_EQ (counter.seen.size(), 1u);

    // A new tree with another value: the value reads it and its listeners are told once.
    auto incoming = makeState (5, 0.5f, 9, "init");
    // The Value now reads 9 from the adopted tree, and its listener has been told exactly once for
    // the switch.
    ASSERT_EQ (document.replaceState (incoming), std::nullopt);
    EXPECT_EQ ((int) value.getValue(), 9);
    ASSERT_EQ (counter.seen.size(), 2u);
    EXPECT_EQ ((int) counter.seen.back(), 9);

    // The same value, even in another tree, tells nobody; a value of another type does.
    auto same = makeState (5, 0.5f, 9, "init");
    ASSERT_EQ (document.replaceState (same), std::nullopt);
    EXPECT_EQ (counter.seen.size(), 2u);
    auto otherType = makeState (5, 0.5f, 9, "init");
    // Text "9" in place of the integer 9 counts as a different value, so the listener is told even
    // though both read as 9.
    Document::findChildWithId (otherType, "count").setProperty ("value", "9", nullptr);
    ASSERT_EQ (document.replaceState (otherType), std::nullopt);
    EXPECT_EQ (counter.seen.size(), 3u);

    // Edits reach the new tree, and edits of the tree reach the value.
    value = 12;
    // The Value writes into otherType, the tree last adopted; the next call shows a write into the
    // tree reaching the Value's listeners.
    EXPECT_EQ ((int) Document::findChildWithId (otherType, "count")["value"], 12);
    document.setValueWithoutUndo ("count", 13);
    EXPECT_EQ ((int) counter.seen.back(), 13);

    value.removeListener (&counter);
}

TEST_F (DocumentTest, UnknownIdsReadAsVoidAndSetNothing)
{
    // No entry has this id: the Value reads as void, and writing through setValueWithoutUndo
    // leaves the XML unchanged.
    auto value = document.getValueById ("nothing");
    EXPECT_TRUE (value.getValue().isVoid());

    const auto before = document.state.toXmlString();
    document.setValueWithoutUndo ("nothing", 1);
    EXPECT_EQ (document.state.toXmlString(), before);
}

TEST_F (DocumentTest, SetValueWithoutUndoLeavesNoTransaction)
{
    document.setValueWithoutUndo ("name", "quiet");
    EXPECT_EQ (Document::findChildWithId (document.state, "name")["value"].toString(), "quiet");
    // The value is stored, but no undoable action is recorded.
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (DocumentTest, ValueMayOutliveItsDocument)
{
    auto value = document.getValueById ("count");
    // After the processor and its document are destroyed, the Value still reads 3, so it keeps its
    // own hold on the entry's data.
    processor.reset();
    EXPECT_EQ ((int) value.getValue(), 3);
}

} // namespace
} // namespace tep
