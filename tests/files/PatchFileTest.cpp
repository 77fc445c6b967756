#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/XmlText.h"
#include "files/FactoryPatch.h"
#include "files/FileTestSupport.h"
#include "files/PatchFile.h"
#include "model/FloatParameter.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

#include <memory>
#include <set>

namespace tep::common
{
namespace
{

juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

juce::String writtenText (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    writeXmlText (*tree.createXml(), block);
    return textOf (block);
}

TEST (PatchTextTest, LayoutEscapesAndNumbers)
{
    juce::ValueTree root ("TEPTools", { { "version", "1.0.1" }, { "minVersion", "0.9" } });
    juce::ValueTree units ("units");
    root.appendChild (units, nullptr);
    juce::ValueTree unit ("TEPBand", { { "locked", false } });
    units.appendChild (unit, nullptr);

    const auto param = [&unit] (const char* id, const juce::var& value) {
        unit.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value }, { "locked", false } }), nullptr);
    };
    param ("morph_time", (double) 1.0000003576278687f);
    param ("whole", 1.0);
    param ("zero", 0.0);
    param ("tiny", 1.430511474609375e-6);
    param ("half", 0.5f);
    param ("a_parameter_with_a_rather_long_identifier", -6.000001430511475);
    unit.appendChild (juce::ValueTree ("DATA", { { "id", "name" },
                                                 { "value", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\nline\t^`&\"<>@!#$%'()*+,-./:;=?[\\]_{|}~") } }),
                      nullptr);
    unit.appendChild (juce::ValueTree ("presets"), nullptr);

    const auto text = writtenText (root);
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

    for (int i = 0; i < text.length(); ++i)
        ASSERT_LT ((int) text[i], 128) << "at " << i;

    // Read back: the same tree, every value as text.
    juce::ValueTree read;
    const auto bytes = text.toStdString();
    ASSERT_EQ (readPatchText (bytes.data(), bytes.size(), read), std::nullopt);
    EXPECT_TRUE (read.isEquivalentTo (root));
    const auto readName = Document::findChildWithId (read.getChild (0).getChild (0), "name")["value"];
    EXPECT_TRUE (readName.isString());
    EXPECT_EQ (readName.toString(), juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\nline\t^`&\"<>@!#$%'()*+,-./:;=?[\\]_{|}~"));
    EXPECT_EQ ((float) Document::findChildWithId (read.getChild (0).getChild (0), "morph_time")["value"], 1.0000003576278687f);
}

// Elements nested n deep.
std::string nested (int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "<a x=\"1\">";
    for (int i = 0; i < n; ++i)
        text += "</a>";
    return text;
}

TEST (PatchTextTest, RefusesWhatIsNotAPatchText)
{
    struct Case
    {
        const char* what;
        std::string text;
        juce::String error;
    };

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
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree tree ("untouched");
        EXPECT_EQ (readPatchText (c.text.data(), c.text.size(), tree), std::optional<juce::String> (c.error));
        EXPECT_TRUE (tree.hasType ("untouched"));
    }

    // What the depth count passes over.
    for (const auto& text : { nested (256), std::string ("<r a=\"x>y\" b='<z>'><!-- <a><a> --><![CDATA[<a><b>]]><c/><d></d></r>") })
    {
        juce::ValueTree tree;
        EXPECT_EQ (readPatchText (text.data(), text.size(), tree), std::nullopt) << text.substr (0, 80);
        EXPECT_TRUE (tree.isValid());
    }

    // The size is refused before the bytes are looked at.
    juce::ValueTree tree;
    const char small[] = "<TEPTools/>";
    EXPECT_EQ (readPatchText (small, (size_t) maxPatchFileSize + 1, tree), std::optional<juce::String> ("File is too large to be a patch"));
    EXPECT_EQ (readPatchText (small, sizeof (small) - 1, tree), std::nullopt);
    EXPECT_TRUE (tree.hasType ("TEPTools"));
}

//==============================================================================
// The main processor with its file manager, whose dialogs are noted and answered "No".
class PatchFileRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedUnits = getUnitDescriptions();
        savedSources = getModulationDescriptions();
        processor = std::make_unique<MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                     std::map<juce::Identifier, juce::var>(), nullptr);

        auto& dialogs = manager().getDialogs();
        dialogs.showError = [this] (const juce::String& title, const juce::String& text) { errors.add (title + ": " + text); };
        dialogs.askToSave = [] (const juce::String&, std::function<void (FileManager::Dialogs::Answer)> answer) {
            answer (FileManager::Dialogs::no);
        };
        dialogs.chooseFile = [] (auto&&...) { FAIL() << "no chooser expected"; };
    }

    void TearDown() override
    {
        processor.reset();
        getUnitDescriptions() = savedUnits;
        getModulationDescriptions() = savedSources;
    }

    FileManager& manager() { return processor->getFileManager(); }

    FloatParameter& global (const char* id) { return dynamic_cast<FloatParameter&> (*processor->getDocument().getParameter (id)); }

    void insertUnit (const juce::Identifier& type) { processor->getUnitChain().getDocument().getModules().insertModule (-1, type, {}); }

    juce::MemoryBlock patchBytes()
    {
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        return bytes;
    }

    std::vector<const ModuleDescription*> savedUnits, savedSources;
    juce::PropertySet settings;
    std::unique_ptr<MainProcessor> processor;
    test::TemporaryFolder folder;
    juce::StringArray errors;
};

// Compares the structure and the text of every value.
void expectSameButForTextValues (const juce::ValueTree& written, const juce::ValueTree& read)
{
    ASSERT_EQ (read.getType(), written.getType());
    ASSERT_EQ (read.getNumProperties(), written.getNumProperties()) << written.getType().toString();
    for (int i = 0; i < written.getNumProperties(); ++i)
    {
        const auto name = written.getPropertyName (i);
        EXPECT_EQ (read.getPropertyName (i), name);
        EXPECT_TRUE (read[name].isString()) << name.toString();
        EXPECT_EQ (read[name].toString(), written[name].toString()) << name.toString();
    }
    ASSERT_EQ (read.getNumChildren(), written.getNumChildren()) << written.getType().toString();
    for (int i = 0; i < written.getNumChildren(); ++i)
        expectSameButForTextValues (written.getChild (i), read.getChild (i));
}

TEST_F (PatchFileRoadTest, ASavedPatchReadsBackTheSameButForTextValues)
{
    insertUnit (band::description.id);
    insertUnit (comb::description.id);
    auto& morph = global ("morph_time");
    morph.setValueNotifyingHost (morph.convertTo0to1 (1.0000003576278687f));
    const auto morphTime = morph.convertFrom0to1 (morph.getValue());
    auto& unit = dynamic_cast<UnitProcessorWrapper&> (*processor->getUnitChain().getModules()[1]);
    unit.getPresetController().writePreset (2);
    unit.getPresetController().writePreset (0);
    unit.getPresetController().writePreset (5);
    // Attributes enough for a line to wrap.
    auto& warp = *unit.getDocument().getParameter ("inharmonicity");
    warp.setValueNotifyingHost (0.3f);
    unit.getDocument().flushParameterValues();
    Document::findChildWithId (unit.getDocument().state, "inharmonicity").setProperty ("midi", "1/cc:7", nullptr);
    Document::findChildWithId (unit.getDocument().state, "inharmonicity").setProperty ("automation", 12, nullptr);

    const auto file = folder.file ("patch.teptools");
    ASSERT_TRUE (manager().saveStateToFile (file));
    const auto written = processor->getState().createCopy();

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TEPTools version=\"1.0.1\" minVersion=\"0.9\">\r\n"));
    EXPECT_TRUE (text.endsWith ("</TEPTools>\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";

    // Snapshots in the order they were written.
    const auto presets = text.fromFirstOccurrenceOf ("<TEPComb", false, false).fromFirstOccurrenceOf ("<presets>", false, false);
    EXPECT_LT (presets.indexOf ("<preset_2>"), presets.indexOf ("<preset_0>"));
    EXPECT_LT (presets.indexOf ("<preset_0>"), presets.indexOf ("<preset_5>"));
    EXPECT_FALSE (presets.upToFirstOccurrenceOf ("</presets>", false, false).contains ("<preset_1>"));

    // Every attribute that starts a further line stands under the element's first attribute.
    const auto lines = juce::StringArray::fromLines (text);
    int wrapped = 0;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto line = lines[i];
        if (line.trimStart().startsWithChar ('<') || line.isEmpty())
            continue;
        auto start = i - 1;
        while (! lines[start].trimStart().startsWithChar ('<'))
            --start;
        const auto firstAttribute = lines[start].indexOfChar (lines[start].indexOfChar ('<'), ' ') + 1;
        EXPECT_EQ (line.length() - line.trimStart().length(), firstAttribute) << line;
        EXPECT_GT (lines[i - 1].length(), 60) << lines[i - 1];
        ++wrapped;
    }
    EXPECT_GT (wrapped, 0);

    juce::ValueTree read;
    ASSERT_EQ (readPatchFile (file, read), std::nullopt);
    expectSameButForTextValues (written, read);

    // Loaded again, the morph time is the same float.
    morph.setValueNotifyingHost (0.9f);
    manager().loadStateFromFile (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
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
        out.setPosition ((juce::int64) 65 * 1024 * 1024 - 1);
        out.writeByte (0);
    }
    ASSERT_EQ (large.getSize(), (juce::int64) 65 * 1024 * 1024);

    // The patch as it is, with a few attributes of the root changed.
    const auto patchWith = [this] (const char* version, const char* minVersion) {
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

    const std::vector<Case> cases {
        { "over 64 MiB", large, "File is too large to be a patch" },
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

    const auto current = folder.file ("current.teptools");
    insertUnit (band::description.id);
    ASSERT_TRUE (manager().saveStateToFile (current));
    insertUnit (comb::description.id);

    for (const auto& c : cases)
    {
        for (const auto modified : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (modified ? ", unsaved changes" : ", saved"));
            errors.clear();
            processor->getDocument().setModified (modified);
            const auto before = patchBytes();
            processor->getDocument().setModified (modified);

            const auto started = juce::Time::getMillisecondCounterHiRes();
            manager().loadStateFromFile (c.file);
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);

            EXPECT_EQ (errors, juce::StringArray ("Loading error: " + c.error));
            EXPECT_EQ (manager().getCurrentFile(), current);
            EXPECT_EQ (processor->getDocument().isModified(), modified);
            EXPECT_EQ (processor->getUnitChain().getModules().size(), 2u);
            EXPECT_EQ (patchBytes(), before);
        }
    }
}

TEST_F (PatchFileRoadTest, AnOlderPatchLoadsStampedWithTheCurrentVersion)
{
    insertUnit (comb::description.id);
    auto patch = processor->getState().createCopy();
    patch.setProperty ("version", "3.99.5", nullptr);
    patch.setProperty ("minVersion", "3.99.4", nullptr);
    const auto file = folder.write ("old.teptools", writtenText (patch));
    processor->getUnitChain().getDocument().getModules().removeModule (0);

    manager().loadStateFromFile (file);

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (manager().getCurrentFile(), file);
    EXPECT_EQ (processor->getUnitChain().getModules().size(), 1u);
    EXPECT_EQ (processor->getState()["version"].toString(), "1.0.1");
    EXPECT_EQ (processor->getState()["minVersion"].toString(), "0.9");
}

// The factory snapshots are a patch file of their own in the sources, the very bytes the program
// serves: opened like any patch it gives one unit of every type with its eight snapshots, which
// are the factory snapshots, and saved again it keeps them as they were.
TEST_F (PatchFileRoadTest, TheFactoryPatchOpensAndSavesLikeAnyPatch)
{
    const juce::File source (TEP_TEST_SOURCE_DIR "/../src/resources/factory.teptools");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), getFactoryPatchText());

    const auto file = folder.file ("factory.teptools");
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
            const auto* snapshot = unit.getDocument().getUserPreset (n);
            ASSERT_NE (snapshot, nullptr);
            ++snapshots;
            const auto& factory = unit.getDocument().getFactoryPreset (n);
            EXPECT_EQ (snapshot->parameters, factory.parameters);
            EXPECT_EQ (snapshot->data, factory.data);
        }
    }
    EXPECT_EQ (types.size(), 8u);
    EXPECT_EQ (snapshots, 64);

    const auto saved = folder.file ("saved.teptools");
    ASSERT_TRUE (manager().saveStateToFile (saved));
    juce::ValueTree original, written;
    ASSERT_EQ (readPatchFile (file, original), std::nullopt);
    ASSERT_EQ (readPatchFile (saved, written), std::nullopt);
    const auto writtenUnits = written.getChildWithName ("units");
    ASSERT_EQ (writtenUnits.getNumChildren(), 8);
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
