/*
 * Tests how the test processor turns its document's value tree into bytes and back. Each test gets
 * a fresh fixture whose processor shares an undo manager and exposes its document. Changes go in
 * through the document's values or as plain parameter values, and come out through getState,
 * getStateInformation and the fixture's data helper. Some checks wait on the message loop, because
 * the tree picks up parameter changes only after it runs; others read at once to show that
 * getState does not wait. Byte input that is rejected must leave the tree, the parameter and the
 * modified flag as they were.
 */
#include <gtest/gtest.h>

#include "files/XmlText.h"
#include "model/FastMath.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <memory>

namespace tep
{
namespace
{

// Decodes the block's bytes as UTF-8, bounded by the block's size rather than by a terminating
// zero.
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

// Concatenates text the given number of times, so a count of zero or less gives an empty string;
// used below to build 300 levels of nesting.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

class AudioProcessorStateTest : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    // Declared after undoManager because members are initialised in declaration order and the
    // processor is handed its address.
    test::TestProcessor processor { &undoManager };
    // A reference into the processor, so it stays valid for the fixture's whole life.
    Document& document = processor.document;

    // Reads the value attribute of the child with that id from the live tree, not from a copy.
    juce::var data (const juce::String& id) { return Document::findChildWithId (document.state, id)["value"]; }
};

TEST_F (AudioProcessorStateTest, GetStateClearsModifiedAndReturnsTheLiveTree)
{
    // Starts a new undo transaction, so the change below is recorded apart from anything earlier.
    undoManager.beginNewTransaction();
    document.getValueById ("count") = 5;
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return document.isModified(); }));

    const auto tree = processor.getState();
    EXPECT_FALSE (document.isModified());
    // ValueTree equality compares the shared object, so this shows the returned tree is the
    // document's own and not a copy.
    EXPECT_EQ (tree, document.state);
}

TEST_F (AudioProcessorStateTest, GetStateHoldsAParameterChangedJustBefore)
{
    // No message loop runs between the change and the read: the tree's own copy is not due yet.
    processor.setPlain ("gain", 7.5f);
    // getState has to bring the parameter's pending value into the tree itself, since no loop has
    // passed it on.
    const auto tree = processor.getState();
    EXPECT_FLOAT_EQ ((float) Document::findChildWithId (tree, "gain")["value"], 7.5f);
}

TEST_F (AudioProcessorStateTest, ByteFormRoundTrip)
{
    document.setValueWithoutUndo ("count", 42);
    document.setValueWithoutUndo ("name", juce::String::fromUTF8 ("f\xc3\xbcr \"quoted\" & <more>"));
    processor.setPlain ("gain", 7.5f);
    // Lets the parameter value reach the tree before saving, so that saved below already holds
    // 7.5.
    test::runMessageLoopUntil ([&] { return (float) data ("gain") == 7.5f; });

    // The block starts with stale text; if it stayed in front of the saved XML, the restore below
    // would not reproduce saved.
    const char leftover[] = "leftover bytes that must not survive in the block";
    juce::MemoryBlock bytes (leftover, sizeof (leftover));
    processor.getStateInformation (bytes);
    // A deep copy, so the edits that follow leave the reference unchanged.
    const auto saved = document.state.createCopy();

    document.setValueWithoutUndo ("count", 1);
    document.setValueWithoutUndo ("name", "other");
    processor.setPlain ("gain", 1.0f);

    // Restores all three values at once, with the parameter checked through getPlain as well as
    // through the tree.
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    EXPECT_TRUE (document.state.isEquivalentTo (saved)) << document.state.toXmlString();
    EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 7.5f);

    // A negative size reads up to the first zero byte.
    document.setValueWithoutUndo ("count", 1);
    // The appended bytes start with a zero, so only the saved text is read and count comes back as
    // 42 instead of staying 1.
    bytes.append ("\0garbage", 8);
    processor.setStateInformation (bytes.getData(), -1);
    EXPECT_EQ ((int) data ("count"), 42);
}

TEST_F (AudioProcessorStateTest, ByteFormLayout)
{
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    const auto text = textOf (bytes);

    // The declaration ends in a carriage return and line feed, and the loop below requires every
    // later line break to be that pair.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<TestState>"));
    EXPECT_FALSE (text.containsChar (0));
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            // i is never 0 here, because the text starts with the declaration checked above.
            EXPECT_EQ (text[i - 1], '\r') << "bare line feed at " << i;
        }
    }

    // Long attribute lists continue on further lines.
    juce::XmlElement wide ("WIDE");
    for (int i = 0; i < 10; ++i)
        wide.setAttribute ("attribute" + juce::String (i), "value number " + juce::String (i));
    juce::MemoryBlock wideBytes;
    common::writeXmlText (wide, wideBytes);
    // Four or more lines can only come from the writer breaking the ten attributes over several
    // lines.
    EXPECT_GE (juce::StringArray::fromLines (textOf (wideBytes)).size(), 4) << textOf (wideBytes);
}

TEST_F (AudioProcessorStateTest, BytesThatAreNotStateChangeNothing)
{
    // Pairs a label for failure messages with raw bytes; building std::string with an explicit
    // length keeps any embedded zero byte.
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Each case is malformed, has another root type, puts data under a parameter's id, or uses XML
    // the reader refuses: document types, entities, text after a processing instruction, or 300
    // levels of nesting.
    const Case cases[] = {
        { "empty", "" },
        { "plain text", "not xml at all" },
        { "truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TestState><DATA id=\"count\" val" },
        { "binary", std::string ("\xff\xfe\x00\x01<\x80\xc3", 7) },
        { "another state type", "<Other><DATA id=\"count\" value=\"99\"/></Other>" },
        { "data under a parameter id", "<TestState><DATA id=\"gain\" value=\"9\"/></TestState>" },
        { "a character cut off at the end", "<TestState><DATA id=\"count\" value=\"99\"/></TestState>\xe2" },
        { "a stray continuation byte", "<TestState><DATA id=\"count\" value=\"9\x80\"/></TestState>" },
        { "text after a processing instruction", "<TestState><DATA id=\"count\" value=\"99\"/><?pi?>text</TestState>" },
        { "entities", "<!DOCTYPE TestState [<!ENTITY a \"99\">]><TestState><DATA id=\"count\" value=\"&a;\"/></TestState>" },
        { "an external document type", "<!DOCTYPE TestState SYSTEM \"/etc/hostname\"><TestState><DATA id=\"count\" value=\"99\"/></TestState>" },
        { "nested too deep", "<TestState><DATA id=\"count\" value=\"99\"/>" + repeated ("<a>", 300) + repeated ("</a>", 300) + "</TestState>" },
    };

    // Set first, so a failed load that cleared the flag would be noticed.
    document.setModified (true);
    for (const auto& c : cases)
    {
        // Compared as text, so any change of attribute, order or child shows.
        const auto before = document.state.toXmlString();
        processor.setStateInformation (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ (document.state.toXmlString(), before) << c.what;
        // The gain must keep its starting value of 5.
        EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 5.0f) << c.what;
        EXPECT_TRUE (document.isModified()) << c.what;
    }

    // A null pointer of size zero is refused as well; count still holds 3, its starting value.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ ((int) data ("count"), 3);
}

} // namespace
} // namespace tep
