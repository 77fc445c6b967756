/*
 * Tests the patch text reader and writer, and the file manager's load and save path built on them.
 * The first four tests work on text directly through writeXmlText, readPatchText and readXmlText.
 * They check the exact layout and escaping, and refusal of malformed or oversized input that
 * leaves the target tree untouched. They also check agreement with juce::parseXML and how overlong
 * exponents are read. PatchFileRoadTest builds a MainProcessor for each test, with dialogs that
 * record errors, answer "No" and fail on any file chooser. PatchBuildTest swaps the comb
 * description for a counting copy that can throw on a chosen build; SetUp saves the global
 * description lists and TearDown restores them.
 */
#include <gtest/gtest.h>

#include "editor/UnitGraphEditor.h"
#include "engine/MainProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/XmlText.h"
#include "files/FactoryPatch.h"
#include "files/FileTestSupport.h"
#include "files/PatchFile.h"
#include "modulations/agitation/AgitationDescription.h"
#include "model/FloatParameter.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/gain/GainDescription.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <set>

namespace tep::common
{
namespace
{

// Decodes the block's bytes as UTF-8 with the size passed explicitly, so the block needs no
// terminating zero.
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

// Renders a tree through createXml and the program's writeXmlText, then decodes the bytes. The
// tests use it to build file texts in the same layout the expected strings show.
juce::String writtenText (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // createXml returns an owning pointer; it is dereferenced at once and freed at the end of this
    // statement.
    writeXmlText (*tree.createXml(), block);
    return textOf (block);
}

// Builds a small patch tree with numbers of several kinds and a name holding non-ASCII, control
// and punctuation characters. It checks the written bytes exactly, then reads them back.
TEST (PatchTextTest, LayoutEscapesAndNumbers)
{
    juce::ValueTree root ("TEPTools", { { "version", "1.0.1" }, { "minVersion", "0.9" } });
    juce::ValueTree units ("units");
    root.appendChild (units, nullptr);
    // A bool false is written as "0", as the expected text shows for every "locked" attribute.
    juce::ValueTree unit ("TEPBand", { { "locked", false } });
    units.appendChild (unit, nullptr);

    // Appends a PARAM child whose attributes keep the order id, value, locked, which is the order
    // they appear in the output.
    const auto param = [&unit] (const char* id, const juce::var& value) {
        unit.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value }, { "locked", false } }), nullptr);
    };
    // A float widened to double is written as "1.000000357627869". The last check of this test
    // shows these digits narrow back to the same float.
    param ("morph_time", (double) 1.0000003576278687f);
    // Whole numbers keep a fractional part: 1.0 is written "1.0" and 0.0 is written "0.0", not "1"
    // or "0".
    param ("whole", 1.0);
    param ("zero", 0.0);
    // Small magnitudes are written in exponent form, "1.430511474609375e-6".
    param ("tiny", 1.430511474609375e-6);
    param ("half", 0.5f);
    // The long id pushes the element past the wrap width. The expected text moves "locked" to a
    // new line indented 13 blanks: six of indent, then the seven characters of "<PARAM ", which
    // puts it under the id attribute.
    param ("a_parameter_with_a_rather_long_identifier", -6.000001430511475);
    // In the expected output, é, the newline and the tab become decimal character references, and
    // so do ^ and `. The characters &, ", < and > take named entities, and the other punctuation
    // stays literal.
    unit.appendChild (juce::ValueTree ("DATA", { { "id", "name" },
                                                 { "value", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\nline\t^`&\"<>@!#$%'()*+,-./:;=?[\\]_{|}~") } }),
                      nullptr);
    // An element with no attributes and no children is written self-closing, as "<presets/>".
    unit.appendChild (juce::ValueTree ("presets"), nullptr);

    const auto text = writtenText (root);
    // Every line ends in CR LF, a blank line follows the declaration, and each nesting level
    // indents by two blanks.
    EXPECT_EQ (text,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<TEPTools version=\"1.0.1\" minVersion=\"0.9\">\r\n"
               "  <units>\r\n"
               "    <TEPBand locked=\"0\">\r\n"
               "      <PARAM id=\"morph_time\" value=\"1.000000357627869\" locked=\"0\"/>\r\n"
               "      <PARAM id=\"whole\" value=\"1.0\" locked=\"0\"/>\r\n"
               "      <PARAM id=\"zero\" value=\"0.0\" locked=\"0\"/>\r\n"
               "      <PARAM id=\"tiny\" value=\"1.430511474609375e-6\" locked=\"0\"/>\r\n"
               "      <PARAM id=\"half\" value=\"0.5\" locked=\"0\"/>\r\n"
               "      <PARAM id=\"a_parameter_with_a_rather_long_identifier\" value=\"-6.000001430511475\"\r\n"
               "             locked=\"0\"/>\r\n"
               "      <DATA id=\"name\" value=\"&#233;t&#233;&#10;line&#9;&#94;&#96;&amp;&quot;&lt;&gt;@!#$%'()*+,-./:;=?[\\]_{|}~\"/>\r\n"
               "      <presets/>\r\n"
               "    </TEPBand>\r\n"
               "  </units>\r\n"
               "</TEPTools>\r\n");

    // Every character is below 128: non-ASCII text only ever appears through character references.
    for (int i = 0; i < text.length(); ++i)
        ASSERT_LT ((int) text[i], 128) << "at " << i;

    // Read back: the same tree, every value as text.
    juce::ValueTree read;
    // readPatchText takes a pointer and a byte count and returns nullopt on success, or the error
    // text to show.
    const auto bytes = text.toStdString();
    ASSERT_EQ (readPatchText (bytes.data(), bytes.size(), read), std::nullopt);
    EXPECT_TRUE (read.isEquivalentTo (root));
    // getChild (0) twice reaches units and then TEPBand; findChildWithId picks the DATA element
    // whose id is "name".
    const auto readName = Document::findChildWithId (read.getChild (0).getChild (0), "name")["value"];
    // Read values are strings whatever type was written; the name comes back with its newline, tab
    // and accents restored.
    EXPECT_TRUE (readName.isString());
    EXPECT_EQ (readName.toString(), juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\nline\t^`&\"<>@!#$%'()*+,-./:;=?[\\]_{|}~"));
    // Converting the read text to float gives exactly the float first written.
    EXPECT_EQ ((float) Document::findChildWithId (read.getChild (0).getChild (0), "morph_time")["value"], 1.0000003576278687f);
}

// n attributes named a0, a1 and so on, each with a leading blank.
std::string attributes (int n)
{
    // For example, n = 2 gives ` a0="0" a1="1"`: each attribute has a distinct name and its index
    // as value.
    std::string text;
    for (int i = 0; i < n; ++i)
        text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    return text;
}

// Elements nested n deep.
std::string nested (int n)
{
    // For example, n = 2 gives `<a x="1"><a x="1"></a></a>`: every level carries one attribute and
    // is closed in reverse order.
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "<a x=\"1\">";
    for (int i = 0; i < n; ++i)
        text += "</a>";
    return text;
}

// Each case must fail with its error and leave the target tree unassigned. Texts at the 256 limits
// must be accepted, and an oversized byte count must be refused by size alone.
TEST (PatchTextTest, RefusesWhatIsNotAPatchText)
{
    // One refused input: a label for the trace, the bytes, and the exact error readPatchText must
    // return.
    struct Case
    {
        const char* what;
        std::string text;
        juce::String error;
    };

    // Every malformed case yields the same message. The cases are document type and entity
    // declarations, undeclared or self-expanding entities, and bytes that are not UTF-8. They also
    // include one past the 256 nesting and attribute limits, constructs left open, a repeated
    // attribute, and text after the root or after a processing instruction.
    const std::vector<Case> cases {
        { "empty", "", "File is corrupted: not valid XML" },
        { "billion laughs",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE TEPTools [\n <!ENTITY a \"laugh\">\n <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
          " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n"
          "<TEPTools version=\"&d;\"/>",
          "File is corrupted: not valid XML" },
        { "a document type alone", "<!DOCTYPE TEPTools><TEPTools/>", "File is corrupted: not valid XML" },
        { "an entity in lower case", "<TEPTools><!entity a \"b\"></TEPTools>", "File is corrupted: not valid XML" },
        { "an external file", "<!DOCTYPE TEPTools SYSTEM \"/etc/passwd\"><TEPTools/>", "File is corrupted: not valid XML" },
        { "text after a processing instruction", "<TEPTools><?pi?>text</TEPTools>", "File is corrupted: not valid XML" },
        { "not UTF-8", "<TEPTools a=\"\xff\"/>", "File is corrupted: not valid XML" },
        // The parser recurses per level: a few hundred kilobytes of nesting overflowed the stack.
        { "nested 257 deep", nested (257), "File is corrupted: not valid XML" },
        { "nested a million deep", nested (1000000), "File is corrupted: not valid XML" },
        { "a tag left open", "<TEPTools><units a=\"/>", "File is corrupted: not valid XML" },
        { "a comment left open", "<TEPTools><!-- </TEPTools>", "File is corrupted: not valid XML" },
        // The framework's parser read past the end of these bytes.
        { "an entity cut short", std::string ("<?8\"midi=\"?>\r\n\r\n<lq>&\"-&&#x", 27), "File is corrupted: not valid XML" },
        { "a declaration in another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TEPTools a=\"\xe9\"/>",
          "File is corrupted: not valid XML" },
        { "text after the root", "<TEPTools/>text", "File is corrupted: not valid XML" },
        { "an attribute twice", "<TEPTools a=\"1\" a=\"2\"/>", "File is corrupted: not valid XML" },
        { "an undeclared entity", "<TEPTools a=\"&b;\"/>", "File is corrupted: not valid XML" },
        { "257 attributes", "<TEPTools" + attributes (257) + "/>", "File is corrupted: not valid XML" },
    };

    for (const auto& c : cases)
    {
        // SCOPED_TRACE labels any failure inside this iteration with the case name.
        SCOPED_TRACE (c.what);
        // The tree starts typed "untouched", so the check afterwards can see that a refused read
        // never assigned it.
        juce::ValueTree tree ("untouched");
        // Exactly as long as the text, so that a read past its end is one past the allocation.
        const std::vector<char> bytes (c.text.begin(), c.text.end());
        // The expected value is wrapped in std::optional so that the comparison also fails if the
        // read returns nullopt.
        EXPECT_EQ (readPatchText (bytes.data(), bytes.size(), tree), std::optional<juce::String> (c.error));
        EXPECT_TRUE (tree.hasType ("untouched"));
    }

    // Markup inside attribute values, comments and CDATA sections opens no element.
    for (const auto& text : { nested (256), "<r" + attributes (256) + "/>",
                              std::string ("<r a=\"x>y\" b='&lt;z>'><!-- <a><a> --><![CDATA[<a><b>]]><c/><d></d></r>") })
    {
        // A default-constructed tree is invalid; isValid afterwards shows the successful read
        // assigned a root.
        juce::ValueTree tree;
        // Exactly 256 levels and 256 attributes pass, so both limits refuse only what is beyond
        // 256. Quotes, comments and CDATA hide their '<' and '>' from element counting. On failure
        // the trace prints only the first 80 characters.
        EXPECT_EQ (readPatchText (text.data(), text.size(), tree), std::nullopt) << text.substr (0, 80);
        EXPECT_TRUE (tree.isValid());
    }

    // The size is refused before the bytes are looked at.
    juce::ValueTree tree;
    // Eleven characters plus the terminating zero.
    const char small[] = "<TEPTools/>";
    // The byte count given, not the array's real length, decides. The array is far shorter than
    // maxPatchFileSize + 1, and the size error comes back anyway.
    EXPECT_EQ (readPatchText (small, (size_t) maxPatchFileSize + 1, tree), std::optional<juce::String> ("File is too large to be a patch"));
    // sizeof minus one leaves out the terminating zero, so only the eleven characters are read.
    EXPECT_EQ (readPatchText (small, sizeof (small) - 1, tree), std::nullopt);
    // On success the tree is replaced by the document's root element.
    EXPECT_TRUE (tree.hasType ("TEPTools"));
}

// The reader builds the tree the framework's own parser builds from well-formed text: the
// factory document, and text with the parts a hand-edited file may have.
TEST (PatchTextTest, ReadsTheTreeTheFrameworksParserReads)
{
    // Two inputs: the factory text, and a hand-made text with a comment and a single-quoted
    // attribute. The hand-made text also has mixed content, decimal and hexadecimal character
    // references, &apos; and a CDATA section.
    const std::vector<juce::String> texts {
        getFactoryPatchText(),
        juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made by hand -->\r\n"
                                "<TEPTools version='1.0.1' minVersion=\"0.9\">\r\n  <units>some text &amp; more<!-- a remark -->"
                                "<TEPBand locked=\"0\" name=\"&#233;t&#xe9; &lt;&gt;&quot;&apos;\"/>\r\n"
                                "  <![CDATA[ <kept> ]]></units>\r\n</TEPTools>\r\n"),
    };

    for (const auto& text : texts)
    {
        const auto bytes = text.toStdString();
        // readXmlText returns an owning pointer, null on failure, for comparison with the
        // framework's parse of the same text.
        const auto ours = readXmlText (bytes.data(), bytes.size());
        const auto theirs = juce::parseXML (text);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (theirs, nullptr);
        // The false argument keeps attribute order significant, so the two parsers must also agree
        // on order. On failure, the first 400 characters of this reader's tree are printed.
        EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false)) << ours->toString().substring (0, 400);
        // Patches are held as ValueTrees, so the trees converted from both parses must match as
        // well.
        EXPECT_TRUE (juce::ValueTree::fromXml (*ours).isEquivalentTo (juce::ValueTree::fromXml (*theirs)));
    }
}

// Numbers whose exponents the framework's reader would overflow read as any exponent past the
// range of a double reads; any other text stays as written.
TEST (PatchTextTest, ExponentsTooLongToReadMeanInfinityOrZero)
{
    // a and b carry exponents beyond 32 bits, with b padded with zeros and led by a blank, and c
    // follows its exponent with letters. d is within range, e and f are not numbers, and g has a
    // long run of leading zeros but a value of five.
    const std::string text = "<r a=\"1e4294967297\" b=\" -2.5E-00004294967297\" c=\"0.00000E350000000000000001NSt\" d=\"1e308\" "
                             "e=\"x1e4294967297\" f=\"1.2.3e4294967297\" g=\"1e0000000000000000000000005\"/>";
    const auto xml = readXmlText (text.data(), text.size());
    ASSERT_NE (xml, nullptr);

    // a reads as infinity, and its text is rewritten to "1e999", an exponent beyond any double.
    EXPECT_EQ (xml->getDoubleAttribute ("a"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (xml->getStringAttribute ("a"), "1e999");
    // b reads as zero; its leading blank and minus sign stay, and only the exponent becomes -999.
    EXPECT_EQ (xml->getDoubleAttribute ("b"), 0.0);
    EXPECT_EQ (xml->getStringAttribute ("b"), " -2.5E-999");
    // The exponent in c is rewritten even though letters follow it.
    EXPECT_EQ (xml->getStringAttribute ("c"), "0.00000E999NSt");
    // An exponent a double can hold is left as written.
    EXPECT_EQ (xml->getStringAttribute ("d"), "1e308");
    // e starts with a letter and f has two points, so neither text is touched.
    EXPECT_EQ (xml->getStringAttribute ("e"), "x1e4294967297");
    EXPECT_EQ (xml->getStringAttribute ("f"), "1.2.3e4294967297");
    // Leading zeros alone do not make an exponent overlong: g still reads as 1e5.
    EXPECT_EQ (xml->getDoubleAttribute ("g"), 100000.0);
}

//==============================================================================
// The main processor with its file manager, whose dialogs are noted and answered "No".
class PatchFileRoadTest : public ::testing::Test
{
protected:
    // Each test gets a fresh processor whose dialogs are replaced before any load or save.
    void SetUp() override
    {
        // The global description lists are copied because PatchBuildTest replaces an entry;
        // TearDown puts them back.
        savedUnits = getUnitDescriptions();
        savedSources = getModulationDescriptions();
        // Built with the test's property set and an empty parameter layout and property map.
        processor = std::make_unique<MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                     std::map<juce::Identifier, juce::var>(), nullptr);

        auto& dialogs = manager().getDialogs();
        // Each error is kept as "title: text", so tests compare whole lines such as "Loading
        // error: Could not read file".
        dialogs.showError = [this] (const juce::String& title, const juce::String& text) { errors.add (title + ": " + text); };
        // The answer is given synchronously, inside the call, so a load over unsaved changes goes
        // on within the same loadStateFromFile call.
        dialogs.askToSave = [] (const juce::String&, std::function<void (FileManager::Dialogs::Answer)> answer) {
            answer (FileManager::Dialogs::no);
        };
        // Every load and save in these tests names its file; any chooser that opens fails the
        // test.
        dialogs.chooseFile = [] (auto&&...) { FAIL() << "no chooser expected"; };
    }

    void TearDown() override
    {
        // The processor is destroyed first, while any replaced description it was built from is
        // still installed and alive.
        processor.reset();
        getUnitDescriptions() = savedUnits;
        getModulationDescriptions() = savedSources;
    }

    FileManager& manager() { return processor->getFileManager(); }

    // The dynamic_cast on a reference throws std::bad_cast if the parameter is not a
    // FloatParameter.
    FloatParameter& global (const char* id) { return dynamic_cast<FloatParameter&> (*processor->getDocument().getParameter (id)); }

    // Index -1 appends: after inserting a band and then a comb, the comb is at index 1.
    void insertUnit (const juce::Identifier& type) { processor->getUnitChain().getDocument().getModules().insertModule (-1, type, {}); }

    // The bytes a host would store. Tests compare them before and after a refused load to show
    // that nothing in the running patch changed.
    juce::MemoryBlock patchBytes()
    {
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        return bytes;
    }

    std::vector<const ModuleDescription*> savedUnits, savedSources;
    juce::PropertySet settings;
    std::unique_ptr<MainProcessor> processor;
    // Test helper for files; tests write and read all their patch files inside it.
    test::TemporaryFolder folder;
    // Every error the dialogs reported since it was last cleared, in order.
    juce::StringArray errors;
};

// Compares the structure and the text of every value.
void expectSameButForTextValues (const juce::ValueTree& written, const juce::ValueTree& read)
{
    // An ASSERT failing here returns from this call only; the caller's checks go on.
    ASSERT_EQ (read.getType(), written.getType());
    ASSERT_EQ (read.getNumProperties(), written.getNumProperties()) << written.getType().toString();
    // Properties are compared by position, so their order must match as well as their names.
    for (int i = 0; i < written.getNumProperties(); ++i)
    {
        const auto name = written.getPropertyName (i);
        EXPECT_EQ (read.getPropertyName (i), name);
        // However a value was written, it must read back as a string with the same text.
        EXPECT_TRUE (read[name].isString()) << name.toString();
        EXPECT_EQ (read[name].toString(), written[name].toString()) << name.toString();
    }
    ASSERT_EQ (read.getNumChildren(), written.getNumChildren()) << written.getType().toString();
    // Children are compared pairwise in order, recursing to any depth.
    for (int i = 0; i < written.getNumChildren(); ++i)
        expectSameButForTextValues (written.getChild (i), read.getChild (i));
}

TEST_F (PatchFileRoadTest, ASavedPatchReadsBackTheSameButForTextValues)
{
    // The band then the comb, so the comb is module 1.
    insertUnit (band::description.id);
    insertUnit (comb::description.id);
    auto& morph = global ("morph_time");
    // The value goes through the normalised range, so the parameter may hold a slightly different
    // float.
    morph.setValueNotifyingHost (morph.convertTo0to1 (1.0000003576278687f));
    // morphTime is the value actually held after that conversion; the reload at the end must give
    // exactly this.
    const auto morphTime = morph.convertFrom0to1 (morph.getValue());
    auto& unit = dynamic_cast<UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[1]);
    // Snapshot slots 2, 0 and 5 are written in that order, and slot 1 never is.
    unit.getPresetController().writePreset (2);
    unit.getPresetController().writePreset (0);
    unit.getPresetController().writePreset (5);
    // Attributes enough for a line to wrap.
    auto& warp = *unit.getDocument().getParameter ("inharmonicity");
    warp.setValueNotifyingHost (0.3f);
    // Flushed before the two extra attributes are set on the same PARAM element and before the
    // save.
    unit.getDocument().flushParameterValues();
    // midi and automation lengthen the inharmonicity PARAM element so that its line wraps.
    Document::findChildWithId (unit.getDocument().state, "inharmonicity").setProperty ("midi", "1/cc:7", nullptr);
    Document::findChildWithId (unit.getDocument().state, "inharmonicity").setProperty ("automation", 12, nullptr);

    const auto file = folder.file ("patch.teptools");
    ASSERT_TRUE (manager().saveStateToFile (file));
    // Copied after the save, so it is the tree that was written.
    const auto written = processor->getState().createCopy();

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TEPTools version=\"1.0.1\" minVersion=\"0.9\">\r\n"));
    EXPECT_TRUE (text.endsWith ("</TEPTools>\r\n"));
    // After every CR LF pair is removed, no lone CR or LF remains.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";

    // Snapshots in the order they were written.
    const auto presets = text.fromFirstOccurrenceOf ("<TEPComb", false, false).fromFirstOccurrenceOf ("<presets>", false, false);
    EXPECT_LT (presets.indexOf ("<preset_2>"), presets.indexOf ("<preset_0>"));
    EXPECT_LT (presets.indexOf ("<preset_0>"), presets.indexOf ("<preset_5>"));
    // Only text up to the closing presets tag is searched, so a slot 1 in another element cannot
    // match.
    EXPECT_FALSE (presets.upToFirstOccurrenceOf ("</presets>", false, false).contains ("<preset_1>"));

    // Every attribute that starts a further line stands under the element's first attribute.
    const auto lines = juce::StringArray::fromLines (text);
    int wrapped = 0;
    // Any nonempty line that does not start with '<' after its indent continues a wrapped tag.
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto line = lines[i];
        if (line.trimStart().startsWithChar ('<') || line.isEmpty())
            continue;
        // Walks back to the line holding that element's start tag.
        auto start = i - 1;
        while (! lines[start].trimStart().startsWithChar ('<'))
            --start;
        // One past the first blank after '<'. For "      <PARAM id=" that is '<' at 6, the blank
        // at 12, and the result 13.
        const auto firstAttribute = lines[start].indexOfChar (lines[start].indexOfChar ('<'), ' ') + 1;
        // The continuation's indent, its length minus its trimmed length, must equal that column.
        EXPECT_EQ (line.length() - line.trimStart().length(), firstAttribute) << line;
        // A line is only wrapped after passing 60 characters.
        EXPECT_GT (lines[i - 1].length(), 60) << lines[i - 1];
        ++wrapped;
    }
    EXPECT_GT (wrapped, 0);

    juce::ValueTree read;
    // readPatchFile reads the saved file into a tree, returning nullopt on success.
    ASSERT_EQ (readPatchFile (file, read), std::nullopt);
    expectSameButForTextValues (written, read);

    // Loaded again, the morph time is the same float.
    morph.setValueNotifyingHost (0.9f);
    // With the morph time moved away to 0.9, this load must restore it.
    manager().loadStateFromFile (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    // Exact float equality: the written digits give back the same float.
    EXPECT_EQ (morph.convertFrom0to1 (morph.getValue()), morphTime);
    EXPECT_EQ (processor->getUnitChain().getModules().size(), 2u);
}

TEST_F (PatchFileRoadTest, RefusedFilesLeaveThePatchItsFileAndItsUnsavedMark)
{
    // 65 MiB whose blocks are never written.
    const auto large = folder.file ("large.teptools");
    large.create();
    {
        juce::FileOutputStream out (large);
        // Writing one byte at offset 65 MiB minus one makes the file exactly 65 MiB, one MiB over
        // the limit.
        out.setPosition ((juce::int64) 65 * 1024 * 1024 - 1);
        out.writeByte (0);
    }
    ASSERT_EQ (large.getSize(), (juce::int64) 65 * 1024 * 1024);

    // The patch as it is, with a few attributes of the root changed.
    const auto patchWith = [this] (const char* version, const char* minVersion) {
        // A copy, so the running state keeps its own version attributes.
        auto patch = processor->getState().createCopy();
        patch.setProperty ("version", version, nullptr);
        patch.setProperty ("minVersion", minVersion, nullptr);
        return writtenText (patch);
    };

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String error;
    };

    // Opening one for reading waited for a writer: at start-up, forever.
    const test::ScopedFifo fifo (folder.file ("fifo.teptools"));
    // ScopedFifo reports whether the FIFO could be made; the test stops here if not.
    ASSERT_TRUE (fifo.wasMade());

    // A FIFO and a folder give the same read error. The version cases show the message normalising
    // "1.2" to "1.2.0" and naming the program's 1.0.1.
    const std::vector<Case> cases {
        { "over 64 MiB", large, "File is too large to be a patch" },
        { "a FIFO", fifo.get(), "Could not read file" },
        { "a folder", folder.get(), "Could not read file" },
        { "billion laughs",
          folder.write ("laughs.teptools",
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE TEPTools [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>\n"
                        "<TEPTools><units><TEPBand><DATA id=\"y_axis\" value=\"&h;\"/></TEPBand></units></TEPTools>"),
          "File is corrupted: not valid XML" },
        { "unreadable version", folder.write ("beta.teptools", patchWith ("1.0.1-beta", "0.9")),
          "This patch has an unreadable version \"1.0.1-beta\"." },
        { "too new", folder.write ("new.teptools", patchWith ("1.2", "1.1")),
          "This patch was created with a newer version 1.2.0 and is not readable with this version 1.0.1. "
          "Upgrade this application to open it." },
    };

    // The file is saved with one unit, then a second is inserted. Each refused load must keep both
    // the two units and this file as current.
    const auto current = folder.file ("current.teptools");
    insertUnit (band::description.id);
    ASSERT_TRUE (manager().saveStateToFile (current));
    insertUnit (comb::description.id);

    for (const auto& c : cases)
    {
        // Each case runs with and without unsaved changes, and the flag must come out as it went
        // in.
        for (const auto modified : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (modified ? ", unsaved changes" : ", saved"));
            errors.clear();
            processor->getDocument().setModified (modified);
            const auto before = patchBytes();
            // Set again after the bytes are taken, so the load starts with the wanted flag
            // whatever getStateInformation does to it.
            processor->getDocument().setModified (modified);

            const auto started = juce::Time::getMillisecondCounterHiRes();
            manager().loadStateFromFile (c.file);
            // The load must return within a second; a FIFO with no writer must not block it.
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);

            // Exactly one error, with the case's text.
            EXPECT_EQ (errors, juce::StringArray ("Loading error: " + c.error));
            EXPECT_EQ (manager().getCurrentFile(), current);
            EXPECT_EQ (processor->getDocument().isModified(), modified);
            EXPECT_EQ (processor->getUnitChain().getModules().size(), 2u);
            // The state bytes are identical, so the refused file changed no value.
            EXPECT_EQ (patchBytes(), before);
        }
    }
}

// Unknown attributes by the ten thousand: spread over the elements they load and save back in
// time proportional to their number; on one element they are refused at once. One element's
// attributes are looked up one by one as they are added, so their number there is what costs.
TEST_F (PatchFileRoadTest, UnknownAttributesCostTimeInProportionToTheirNumber)
{
    insertUnit (band::description.id);
    insertUnit (comb::description.id);
    processor->getUnitChain().getDocument().getModules().moveModule (1, 0);
    const auto text = textOf (patchBytes());

    int total = 0;
    juce::String spread;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        // For a start tag only, this is the end of the element name: the first blank, slash or '>'
        // after '<'. For "    <TEPBand locked" that is 12; closing tags and the declaration give
        // -1.
        const auto tagEnd = line.trimStart().startsWithChar ('<') && ! line.trimStart().startsWith ("</") && ! line.trimStart().startsWith ("<?")
                                ? line.indexOfAnyOf (" />", line.indexOfChar ('<'))
                                : -1;
        if (tagEnd < 0)
        {
            spread << line << "\r\n";
            continue;
        }
        // 200 attributes named a0 to a199 go right after the name, ahead of the element's own
        // attributes.
        spread << line.substring (0, tagEnd) << attributes (200).c_str() << line.substring (tagEnd) << "\r\n";
        total += 200;
    }
    // Over 30000 means more than 150 elements each got 200.
    ASSERT_GT (total, 30000);

    const auto file = folder.write ("spread.teptools", spread);
    auto started = juce::Time::getMillisecondCounterHiRes();
    manager().loadStateFromFile (file);
    ASSERT_TRUE (manager().saveStateToFile (folder.file ("saved.teptools")));
    // The load and the save together must take under a second.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (processor->getUnitChain().getModules().size(), 2u);

    const auto before = patchBytes();
    // All of them on the root alone, far beyond 256 attributes on one element.
    const auto onOne = folder.write ("one.teptools", text.replaceFirstOccurrenceOf ("<TEPTools", "<TEPTools" + juce::String (attributes (total).c_str())));
    started = juce::Time::getMillisecondCounterHiRes();
    manager().loadStateFromFile (onOne);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
    // One element over the attribute limit is refused as invalid XML, and the running patch stays
    // as it was.
    EXPECT_EQ (errors, juce::StringArray ("Loading error: File is corrupted: not valid XML"));
    EXPECT_EQ (patchBytes(), before);
}

// The comb type, counting the processors it builds; the build numbered throwAt (counted from 1)
// fails as when memory runs out.
class PatchBuildTest : public PatchFileRoadTest
{
protected:
    void SetUp() override
    {
        PatchFileRoadTest::SetUp();
        // A copy of the comb description, with only its factory function replaced.
        countingComb = comb::description;
        // Each build increments built; the build where built equals throwAt throws std::bad_alloc,
        // and every other build delegates to the real comb. With throwAt at -1 nothing throws,
        // since built counts up from zero.
        countingComb.createProcessor = [this] (ProcessorSettings settings, Document& document, const juce::File& folder) {
            if (++built == throwAt)
                throw std::bad_alloc();
            return comb::description.createProcessor (settings, document, folder);
        };
        // The global list now points at the copy, so every comb the program builds passes through
        // the counter.
        std::replace (getUnitDescriptions().begin(), getUnitDescriptions().end(), &comb::description,
                      static_cast<const ModuleDescription*> (&countingComb));

        // Two inputs and two outputs at 48 kHz in 64-sample blocks, matching the buffer
        // expectFiniteOutput uses.
        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
    }

    // The running patch with changed values, as a file's text with its units section replaced.
    juce::String patchWithUnits (const juce::String& units)
    {
        // A copy of the running patch, so its values rather than defaults are in the file.
        auto patch = processor->getState().createCopy();
        auto section = patch.getChildWithName ("units");
        section.removeAllChildren (nullptr);
        const auto parsed = juce::parseXML ("<units>" + units + "</units>");
        // The parsed elements replace everything that was in the units section.
        section.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*parsed), nullptr);
        return writtenText (patch);
    }

    // For example, an element and 3 give three copies of it, back to back.
    juce::String repeated (const juce::String& element, int n)
    {
        juce::String text;
        for (int i = 0; i < n; ++i)
            text << element;
        return text;
    }

    void expectFiniteOutput()
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        // Four blocks, each refilled with a sine on both channels, the second offset by 17
        // samples.
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.1f * (float) (i + 17 * c)));
            // Processed in place: the buffer then holds the output.
            processor->processBlock (buffer, midi);
        }
        // Only the last block's output is checked; it must contain no NaN or infinity.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }

    ModuleDescription countingComb;
    int built = 0;
    // -1 means no build throws.
    int throwAt = -1;
};

// More units or sources than the program holds is refused at once, before any is built; up to
// the limit they load. A running patch beyond the limit is never saved.
TEST_F (PatchBuildTest, ModulesBeyondTheLimitAreRefusedBeforeAnyIsBuilt)
{
    insertUnit (band::description.id);
    const auto current = folder.file ("current.teptools");
    ASSERT_TRUE (manager().saveStateToFile (current));
    // The reference bytes every refused load must leave unchanged.
    const auto before = patchBytes();

    // maxPatchSources + 1 sources appended to the modulations element of a copy; the messages show
    // 65 against a limit of 64.
    auto withSources = processor->getState().createCopy();
    for (int i = 0; i < maxPatchSources + 1; ++i)
        withSources.getChildWithName ("modulations").appendChild (juce::ValueTree ("TEPAgitation"), nullptr);

    const struct
    {
        const char* what;
        juce::File file;
        juce::String error;
    } cases[] = {
        { "65 comb units", folder.write ("combs.teptools", patchWithUnits (repeated ("<TEPComb locked=\"0\"/>", maxPatchUnits + 1))),
          "This patch has 65 units; at most 64 can be loaded." },
        { "65 sources", folder.write ("sources.teptools", writtenText (withSources)),
          "This patch has 65 modulation sources; at most 64 can be loaded." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        errors.clear();
        // Reset per case so the check below counts only this load's builds.
        built = 0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        manager().loadStateFromFile (c.file);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
        EXPECT_EQ (errors, juce::StringArray ("Loading error: " + c.error));
        // Zero builds: the count is checked before any comb is made.
        EXPECT_EQ (built, 0);
        EXPECT_EQ (patchBytes(), before);
        EXPECT_EQ (manager().getCurrentFile(), current);
    }

    // At the limit: loaded.
    auto full = juce::ValueTree::fromXml (*juce::parseXML (patchWithUnits (repeated ("<TEPGain/>", maxPatchUnits))));
    for (int i = 0; i < maxPatchSources; ++i)
        full.getChildWithName ("modulations").appendChild (juce::ValueTree ("TEPAgitation"), nullptr);
    errors.clear();
    manager().loadStateFromFile (folder.write ("full.teptools", writtenText (full)));
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    // At exactly the limits both chains hold every module.
    EXPECT_EQ (processor->getUnitChain().getModules().size(), (size_t) maxPatchUnits);
    EXPECT_EQ (processor->getModulationChain().getModules().size(), (size_t) maxPatchSources);

    // One more unit in the running patch: saving it would write a file that does not open.
    insertUnit (band::description.id);
    // Marked modified so the test can see that a refused save keeps the mark.
    processor->getDocument().setModified (true);
    const auto saved = folder.file ("saved.teptools");
    errors.clear();
    EXPECT_FALSE (manager().saveStateToFile (saved));
    EXPECT_EQ (errors, juce::StringArray ("Saving error: This patch has 65 units; at most 64 can be loaded. It was not saved."));
    // No file is left behind by the refused save.
    EXPECT_FALSE (saved.exists());
    EXPECT_TRUE (processor->getDocument().isModified());
}

// Memory running out while the units are built refuses the patch: the running one is back, whole,
// with its file, and its panels match its units.
TEST_F (PatchBuildTest, RunningOutOfMemoryWhileBuildingKeepsTheRunningPatch)
{
    // The editor is created first so its panels follow the unit chain through the loads.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor->getUnitChain().createEditor());
    auto& panels = dynamic_cast<UnitGraphEditor&> (*editor);

    insertUnit (band::description.id);
    insertUnit (comb::description.id);
    global ("morph_time").setValueNotifyingHost (0.7f);
    const auto current = folder.file ("current.teptools");
    ASSERT_TRUE (manager().saveStateToFile (current));
    const auto before = patchBytes();

    // Four combs; throwing at build 1 fails at once, and at build 3 after two combs were built.
    const auto file = folder.write ("four combs.teptools", patchWithUnits (repeated ("<TEPComb locked=\"0\"/>", 4)));
    for (const auto at : { 1, 3 })
    {
        SCOPED_TRACE (at);
        errors.clear();
        built = 0;
        throwAt = at;
        manager().loadStateFromFile (file);
        // Reset at once, so reloading the running patch and later loads never throw.
        throwAt = -1;

        EXPECT_EQ (errors, juce::StringArray ("Loading error: There is not enough memory to load this patch."));
        // The same bytes, so the partly built patch left no trace in the state.
        EXPECT_EQ (patchBytes(), before);
        EXPECT_EQ (manager().getCurrentFile(), current);
        const auto units = processor->getUnitChain().getModules();
        ASSERT_EQ (units.size(), 2u);
        ASSERT_EQ (panels.getNumPanels(), 2);
        // Each panel shows the unit at its own index in the chain, not a unit of the refused
        // patch.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (&panels.getPanel (i).getUnit(), units[(size_t) i].get());
        expectFiniteOutput();
    }

    // Nothing stays broken: the same file loads once memory allows.
    errors.clear();
    // With throwAt at -1 the same four combs build, and four panels appear.
    manager().loadStateFromFile (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (panels.getNumPanels(), 4);
    expectFiniteOutput();
}

// Opening refuses a patch file over 64 MiB and text the reader does not take: saving never
// writes one, and says why.
TEST_F (PatchFileRoadTest, SavingNeverWritesAPatchThatOpeningWouldRefuse)
{
    // An agitation source carries a "name" DATA entry; setName writes its value.
    processor->getModulationChain().getDocument().getModules().insertModule (-1, agitation::description.id, {});
    auto& source = *processor->getModulationChain().getModules().front();
    const auto setName = [&source] (const juce::String& name) {
        Document::findChildWithId (source.getDocument().state, "name").setProperty ("value", name, nullptr);
    };

    const auto file = folder.file ("kept.teptools");
    ASSERT_TRUE (manager().saveStateToFile (file));
    // The file's text before the refused saves; it must stay byte for byte.
    const auto kept = file.loadFileAsString();
    const auto elsewhere = folder.file ("new.teptools");

    // A 70 MiB name makes the patch too large; a bell character is a control character the file
    // cannot hold.
    const struct
    {
        const char* what;
        juce::String name;
        juce::String error;
    } cases[] = {
        { "over 64 MiB", juce::String::repeatedString ("x", 70 * 1024 * 1024),
          "This patch takes 70.0 MB; a patch file of more than 64 MB cannot be opened. It was not saved." },
        { "a control character", juce::String::fromUTF8 ("bell \x07"),
          "This patch holds what a patch file cannot hold: control characters in a name or a file path, or more than 256 "
          "attributes on one element. It was not saved." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setName (c.name);
        processor->getDocument().setModified (true);

        // Both overwriting the current file and writing a new one must be refused the same way.
        for (const auto& target : { file, elsewhere })
        {
            errors.clear();
            EXPECT_FALSE (manager().saveStateToFile (target));
            EXPECT_EQ (errors, juce::StringArray ("Saving error: " + c.error));
            // A refused save leaves the current file and the modified mark as they were.
            EXPECT_EQ (manager().getCurrentFile(), file);
            EXPECT_TRUE (processor->getDocument().isModified());
        }
        EXPECT_EQ (file.loadFileAsString(), kept);
        EXPECT_FALSE (elsewhere.exists());
    }

    // A name that fits is saved and opens again.
    setName ("fits");
    // With a name that fits, the save succeeds and the file loads without errors.
    ASSERT_TRUE (manager().saveStateToFile (elsewhere));
    errors.clear();
    manager().loadStateFromFile (elsewhere);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

// Snapshots and sources follow the rules of the rest of the patch: what names nothing known is
// dropped and never saved back; what is ambiguous or not a number refuses the patch.
TEST_F (PatchFileRoadTest, SnapshotsAndSourceIdsAreValidatedLikeTheRestOfThePatch)
{
    insertUnit (comb::description.id);
    auto& unit = dynamic_cast<UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[0]);
    // Snapshot 2 exists, so the written presets element is not empty.
    unit.getPresetController().writePreset (2);
    const auto current = folder.file ("current.teptools");
    ASSERT_TRUE (manager().saveStateToFile (current));
    const auto before = patchBytes();

    // The running patch as text, with the snapshots' element and the sources replaced.
    const auto patchWith = [this] (const juce::String& presets, const juce::String& sources) {
        // Replaces the whole presets element; the running patch has one unit, so there is one such
        // element.
        auto text = textOf (patchBytes());
        const auto start = text.indexOf ("<presets>");
        const auto end = text.indexOf ("</presets>") + juce::String ("</presets>").length();
        text = text.substring (0, start) + "<presets>" + presets + "</presets>" + text.substring (end);
        // Sources go into the modulations element, which is empty in the running patch and so
        // self-closed.
        return text.replace ("<modulations/>", "<modulations>" + sources + "</modulations>");
    };
    const juce::String decay = "<PARAM id=\"decay_0\" value=\"0.25\"/>";

    // 5000 unknown entries in one snapshot, to check that dropping them stays quick.
    juce::String unknown;
    for (int i = 0; i < 5000; ++i)
        unknown << "<PARAM id=\"unknown_" << i << "\" value=\"1\"/>";

    // Dropped: loaded without them, and saved without them.
    {
        // preset_9, preset_-1, preset_x and preset_10 are dropped, and only preset_4 stays. In it
        // only decay_0 stays: the unknown ids, the DATA "nothing", the bypass PARAM and the other
        // element go. One source has no id and the next carries id 0.
        const auto file = folder.write ("dropped.teptools",
                                        patchWith ("<preset_9>" + decay + "</preset_9><preset_-1/><preset_x/><preset_10/>"
                                                       "<preset_4>" + unknown + decay
                                                       + "<DATA id=\"nothing\" value=\"1\"/><PARAM id=\"bypass\" value=\"1\"/>"
                                                         "<other id=\"decay_1\"/></preset_4>",
                                                   "<TEPAgitation/><TEPPeak id=\"0\"/>"));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        manager().loadStateFromFile (file);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

        auto& loaded = dynamic_cast<UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[0]);
        const auto presets = loaded.getDocument().state.getChildWithName ("presets");
        ASSERT_EQ (presets.getNumChildren(), 1);
        EXPECT_EQ (presets.getChild (0).getType().toString(), "preset_4");
        ASSERT_EQ (presets.getChild (0).getNumChildren(), 1);
        EXPECT_EQ (presets.getChild (0).getChild (0)["id"].toString(), "decay_0");

        // A source without an id takes none that a later one carries.
        std::set<int> ids;
        for (const auto& source : processor->getModulationChain().getModules())
            ids.insert (dynamic_cast<ModulationSource&> (*source).getId());
        // Ids {0, 1}: the source without an id takes 1, since a later source carries 0.
        EXPECT_EQ (ids, (std::set<int> { 0, 1 }));

        const auto saved = folder.file ("saved.teptools");
        ASSERT_TRUE (manager().saveStateToFile (saved));
        const auto text = saved.loadFileAsString();
        for (const auto* gone : { "preset_9", "preset_-1", "preset_x", "unknown_", "\"nothing\"", "bypass\" value=\"1", "<other" })
            EXPECT_FALSE (text.contains (gone)) << gone;
    }

    // The current file is loaded back so each refused case starts from the same patch.
    manager().loadStateFromFile (current);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // Snapshot numbers in messages count from one, so preset_1 is "Snapshot 2". Each message is
    // followed by MainProcessor::supportRequest().
    const struct
    {
        const char* what;
        juce::String presets, sources, error;
    } refused[] = {
        { "two sources with one id", "", "<TEPAgitation id=\"3\"/><TEPControl id=\"3\"/>",
          "Modulations: two modulation sources have the id 3" },
        { "a snapshot twice", "<preset_1>" + decay + "</preset_1><preset_1/>", "",
          "Units: Snapshot 2 appears more than once: only the first was kept" },
        { "an entry twice in a snapshot", "<preset_1>" + decay + decay + "</preset_1>", "",
          "Units: The parameter Decay appears more than once in snapshot 2: only the first was kept" },
        { "a value that is no number", "<preset_1><PARAM id=\"decay_0\" value=\"nan\"/></preset_1>", "",
          "Units: The value nan of Decay in snapshot 2 was not taken: it is not a finite number" },
        { "a parameter stored as data", "<preset_1><DATA id=\"decay_0\" value=\"0.5\"/></preset_1>", "",
          "Units: identifier decay_0 should be a PARAM but is a DATA in snapshot 2" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        errors.clear();
        manager().loadStateFromFile (folder.write ("refused.teptools", patchWith (c.presets, c.sources)));
        EXPECT_EQ (errors, juce::StringArray ("Loading error: " + c.error + MainProcessor::supportRequest())) << errors.joinIntoString ("\n");
        // The refused patch leaves the running one byte for byte.
        EXPECT_EQ (patchBytes(), before);
        EXPECT_EQ (manager().getCurrentFile(), current);
    }
}

TEST_F (PatchFileRoadTest, AnOlderPatchLoadsStampedWithTheCurrentVersion)
{
    insertUnit (comb::description.id);
    auto patch = processor->getState().createCopy();
    // The file states version 3.99.5 and minVersion 3.99.4.
    patch.setProperty ("version", "3.99.5", nullptr);
    patch.setProperty ("minVersion", "3.99.4", nullptr);
    const auto file = folder.write ("old.teptools", writtenText (patch));
    // Removing the unit lets the load show that it brought the unit back.
    processor->getUnitChain().getDocument().getModules().removeModule (0);

    manager().loadStateFromFile (file);

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (manager().getCurrentFile(), file);
    EXPECT_EQ (processor->getUnitChain().getModules().size(), 1u);
    // After loading, the root carries the program's own version and minVersion, not the file's.
    EXPECT_EQ (processor->getState()["version"].toString(), "1.0.1");
    EXPECT_EQ (processor->getState()["minVersion"].toString(), "0.9");
}

// The factory snapshots are a patch file of their own in the sources, the very bytes the program
// serves: opened like any patch it gives one unit of every type with its eight snapshots, which
// are the factory snapshots, and saved again it keeps them as they were.
TEST_F (PatchFileRoadTest, TheFactoryPatchOpensAndSavesLikeAnyPatch)
{
    // TEP_TEST_SOURCE_DIR is a macro giving the tests' source folder; the factory file lies beside
    // it under src/resources.
    const juce::File source (TEP_TEST_SOURCE_DIR "/../src/resources/factory.teptools");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    // The bytes in the sources equal the text getFactoryPatchText serves.
    EXPECT_EQ (bytes.toString(), getFactoryPatchText());

    const auto file = folder.file ("factory.teptools");
    // Loaded from a copy, so the later load and save never touch the source file.
    ASSERT_TRUE (source.copyFileTo (file));
    manager().loadStateFromFile (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    std::set<juce::String> types;
    int snapshots = 0;
    for (const auto& module : processor->getUnitChain().getModules())
    {
        auto& unit = dynamic_cast<UnitProcessorWrapper&> (*module);
        const auto type = unit.getDescription().id.toString();
        types.insert (type);
        for (int n = 0; n < UnitDocument::numPresets; ++n)
        {
            SCOPED_TRACE (type + " " + juce::String (n));
            // Every slot must hold a snapshot after loading; a missing one stops this iteration.
            const auto* snapshot = unit.getDocument().getUserPreset (n);
            ASSERT_NE (snapshot, nullptr);
            ++snapshots;
            const auto& factory = unit.getDocument().getFactoryPreset (n);
            // Parameters and data of each loaded snapshot equal the factory snapshot in the same
            // slot.
            EXPECT_EQ (snapshot->parameters, factory.parameters);
            EXPECT_EQ (snapshot->data, factory.data);
        }
    }
    EXPECT_EQ (types.size(), 8u);
    // Eight types and 64 snapshots: eight for each type.
    EXPECT_EQ (snapshots, 64);

    const auto saved = folder.file ("saved.teptools");
    ASSERT_TRUE (manager().saveStateToFile (saved));
    juce::ValueTree original, written;
    ASSERT_EQ (readPatchFile (file, original), std::nullopt);
    ASSERT_EQ (readPatchFile (saved, written), std::nullopt);
    const auto writtenUnits = written.getChildWithName ("units");
    ASSERT_EQ (writtenUnits.getNumChildren(), 8);
    // One unit per type, so getChildWithName by type finds the matching unit in the saved file.
    for (const auto& unit : original.getChildWithName ("units"))
    {
        SCOPED_TRACE (unit.getType().toString());
        const auto presets = unit.getChildWithName ("presets");
        EXPECT_EQ (presets.getNumChildren(), UnitDocument::numPresets);
        EXPECT_TRUE (writtenUnits.getChildWithName (unit.getType()).getChildWithName ("presets").isEquivalentTo (presets));
    }
}

} // namespace
} // namespace tep::common
