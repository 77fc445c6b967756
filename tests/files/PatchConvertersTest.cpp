#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModulationSource.h"
#include "engine/ModulationTestSupport.h"
#include "engine/ModuleRegistry.h"
#include "files/DocumentVersionController.h"
#include "files/PatchConverters.h"
#include "units/comb/CombDescription.h"

#include <functional>
#include <memory>
#include <vector>

namespace tep::common
{
namespace
{

// EXPECT rather than ASSERT, so a fixture that fails to parse is reported with its text and the
// test carries on with the invalid tree.
juce::ValueTree parse (const char* xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    EXPECT_TRUE (tree.isValid()) << xml;
    return tree;
}

// The tree as the patch file writes it, on one line: values compare by their written text.
juce::String text (const juce::ValueTree& tree)
{
    // Without a header and on one line, the whitespace between elements in the raw-string fixtures
    // plays no part, while a value such as 3.0 still differs from 3.
    return tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// One fixture: "what" labels the failure through SCOPED_TRACE, "before" is the tree handed to the
// step and "after" is the tree it must become.
struct Case
{
    const char* what;
    const char* before;
    const char* after;
};

// Runs the step on each fixture; the result must read as the expected tree.
void expectConversions (DocumentVersionController::Converter& (*make)(), const std::vector<Case>& cases)
{
    // An empty optional from performConversion means the step reported no problem; the tree is
    // then compared whole, so any element a step adds, drops or moves shows up.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tree = parse (c.before);
        EXPECT_EQ (make().performConversion (tree), std::nullopt);
        EXPECT_EQ (text (tree), text (parse (c.after)));
    }
}

// The step lives in a static so that a plain function pointer can hand back a reference without
// any capture; it stays valid until the next call for the same Step type.
template <typename Step>
DocumentVersionController::Converter& makeStep()
{
    static std::unique_ptr<Step> step;
    // Assigning replaces and destroys the step made for the previous fixture.
    step = std::make_unique<Step>(); // each fixture has a step of its own
    return *step;
}

// In the first modulations section only, the ids direction_freq_0 to direction_freq_15 become
// direction_smooth_N with the value kept; index 16 and the agitation ids stay as they are.
TEST (PatchConvertersTest, From_0_1_Direction_Frequencies_Become_Smoothing)
{
    expectConversions (makeStep<Version_0_1_to_0_2_Converter>, {
        { "the sixteen direction frequencies, values unchanged",
          R"(<r><modulations><PARAM id="direction_freq_0" value="0.25"/><PARAM id="direction_freq_15" value="3"/>
             <PARAM id="direction_freq_16" value="4"/><PARAM id="agitation_freq_0" value="5"/></modulations></r>)",
          R"(<r><modulations><PARAM id="direction_smooth_0" value="0.25"/><PARAM id="direction_smooth_15" value="3"/>
             <PARAM id="direction_freq_16" value="4"/><PARAM id="agitation_freq_0" value="5"/></modulations></r>)" },
        { "only the first child with an id, of any type, and only in the first section",
          R"(<r><modulations><DATA id="direction_freq_3" value="1"/><PARAM id="direction_freq_3" value="2"/></modulations>
             <modulations><PARAM id="direction_freq_3" value="3"/></modulations></r>)",
          R"(<r><modulations><DATA id="direction_smooth_3" value="1"/><PARAM id="direction_freq_3" value="2"/></modulations>
             <modulations><PARAM id="direction_freq_3" value="3"/></modulations></r>)" },
        { "no modulations", R"(<r><units><PARAM id="direction_freq_0" value="1"/></units></r>)",
          R"(<r><units><PARAM id="direction_freq_0" value="1"/></units></r>)" },
    });
}

// The parameters of the first agitation and the first direction in the old list of sources.
#define OLD_SOURCES                                                                                                       \
    R"(<PARAM id="agitation_amp_0" value="0.1"/><PARAM id="agitation_freq_0" value="0.2"/>)"                              \
    R"(<PARAM id="agitation_step_0" value="0.3"/><PARAM id="agitation_periodicity_0" value="0.4"/>)"                      \
    R"(<PARAM id="agitation_slant_0" value="0.5"/><PARAM id="agitation_jitter_0" value="0.6"/>)"                          \
    R"(<PARAM id="direction_amp_0" value="0.7"/><PARAM id="direction_delay_0" value="0.8"/>)"                             \
    R"(<PARAM id="direction_smooth_0" value="0.9"/><PARAM id="direction_skew_0" value="1.1"/>)"                           \
    R"(<PARAM id="direction_loop_0" value="1"/><PARAM id="agitation_amp_1" value="2.1"/>)"

// The expected new agitation element, holding the index-0 agitation values from OLD_SOURCES under
// their short ids, plus a name.
#define NEW_AGITATION(ID, NAME)                                                                                          \
    R"(<TEPAgitation id=")" ID R"("><PARAM id="amp" value="0.1"/><PARAM id="freq" value="0.2"/><PARAM id="step" value="0.3"/>)" \
    R"(<PARAM id="periodicity" value="0.4"/><PARAM id="slant" value="0.5"/><PARAM id="jitter" value="0.6"/>)"              \
    R"(<DATA id="name" value=")" NAME R"("/></TEPAgitation>)"

// The expected new control element, holding the index-0 direction values from OLD_SOURCES under
// their short ids, plus a name.
#define NEW_CONTROL(ID, NAME)                                                                                            \
    R"(<TEPControl id=")" ID R"("><PARAM id="amp" value="0.7"/><PARAM id="delay" value="0.8"/><PARAM id="smooth" value="0.9"/>)" \
    R"(<PARAM id="skew" value="1.1"/><PARAM id="loop" value="1"/><DATA id="name" value=")" NAME R"("/></TEPControl>)"

// The 0.2 step renames the root to TEPTools and "patch" to "units", puts a new modulations section
// first and drops the bypass switches. It turns every piece of active_modulations into an element
// whose id is the piece's position, and rewrites each MODULATION source from its old key to that
// id. In the third fixture the empty piece yields no element yet still uses id 1, and "Agitation
// 2x" reads index 2, so its amplitude comes from agitation_amp_1, which is 2.1.
TEST (PatchConvertersTest, From_0_2_TheListOfSourcesBecomesOneElementPerSource)
{
    expectConversions (makeStep<Version_0_2_to_0_3_Converter>, {
        { "two sources, the sections renamed and the bypass switches gone",
          R"(<Old version="0.3.0" look="x"><input><PARAM id="bypass" value="1"/><PARAM id="gain" value="-3"/></input>
             <output><PARAM id="gain" value="0"/><PARAM id="bypass" value="0"/></output>
             <modulations><PARAM id="active_modulations" value="Agitation 1=Drift,Direction 1=Hand"/>)" OLD_SOURCES R"(</modulations>
             <patch><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="Direction 1" scale="0.5"/>
             <MODULATION source="Agitation 1" scale="0.25"/></PARAM></TEPComb></patch></Old>)",
          R"(<TEPTools version="0.3.0" look="x"><modulations>)" NEW_AGITATION ("0", "Drift") NEW_CONTROL ("1", "Hand") R"(</modulations>
             <input><PARAM id="gain" value="-3"/></input><output><PARAM id="gain" value="0"/></output>
             <units><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="1" scale="0.5"/>
             <MODULATION source="0" scale="0.25"/></PARAM></TEPComb></units></TEPTools>)" },
        { "a space after the comma: the second piece has no type word, yet its number and key",
          R"(<r><modulations><PARAM id="active_modulations" value="Agitation 1=Drift, Direction 1=Hand"/>)" OLD_SOURCES R"(</modulations>
             <patch><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="Direction 1" scale="0.5"/>
             <MODULATION source=" Direction 1" scale="0.75"/></PARAM></TEPComb></patch></r>)",
          R"(<TEPTools><modulations>)" NEW_AGITATION ("0", "Drift") R"(</modulations>
             <units><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="1" scale="0.75"/></PARAM></TEPComb></units></TEPTools>)" },
        { "the index read as atoi reads it; missing parameters left out; pieces without '=' or with more",
          R"(<r><modulations><PARAM id="active_modulations" value="Agitation 2x=Two=extra,,Direction,Agitation"/>)" OLD_SOURCES R"(</modulations></r>)",
          R"(<TEPTools><modulations><TEPAgitation id="0"><PARAM id="amp" value="2.1"/><DATA id="name" value="Two"/></TEPAgitation>
             <TEPControl id="2"><DATA id="name" value=""/></TEPControl>
             <TEPAgitation id="3"><DATA id="name" value=""/></TEPAgitation></modulations></TEPTools>)" },
        { "a connection from a source the list does not name is removed, wherever it is; a key again takes its later number",
          R"(<r><modulations><PARAM id="active_modulations" value="Direction 2=Hand,Direction 1=Again,Direction 1=Third"/>)" OLD_SOURCES
          R"(<PARAM id="direction_amp_1" value="0.25"><MODULATION source="Direction 1" scale="1"/>
             <MODULATION source="Agitation 1" scale="1"/></PARAM></modulations>
             <patch><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="Agitation 1" scale="0.5"/>
             <MODULATION source="direction 1" scale="0.5"/><MODULATION source="Direction 1" scale="0.5"/>
             <MODULATION scale="0.5"/></PARAM></TEPComb></patch></r>)",
          R"(<TEPTools><modulations><TEPControl id="0"><PARAM id="amp" value="0.25"><MODULATION source="2" scale="1"/></PARAM>
             <DATA id="name" value="Hand"/></TEPControl>)" NEW_CONTROL ("1", "Again") NEW_CONTROL ("2", "Third") R"(</modulations>
             <units><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="2" scale="0.5"/></PARAM></TEPComb></units></TEPTools>)" },
        { "no list: an empty first section, and no connection left",
          R"(<r><units/><modulations><PARAM id="agitation_amp_0" value="1"/></modulations>
             <patch><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="Agitation 1" scale="0.5"/></PARAM></TEPComb></patch></r>)",
          R"(<TEPTools><modulations/><units/><units><TEPComb><PARAM id="damping" value="0.5"/></TEPComb></units></TEPTools>)" },
        { "no old section at all", R"(<r><input/></r>)", R"(<TEPTools><modulations/><input/></TEPTools>)" },
    });
}

// The 0.3 step renames agitation "step" to "ease". In TEPTime only, it halves delay_0 to delay_31
// and doubles delay_scale, in the unit and in every preset. The value 0.1 halved in single
// precision and written as a double reads 0.05000000074505806, while delay_32 and the unit's own
// "step" are left alone.
TEST (PatchConvertersTest, From_0_3_AgitationEasesAndTimeDelaysHalveInTheUnitAndItsSnapshots)
{
    expectConversions (makeStep<Version_0_3_to_0_4_Converter>, {
        { "step becomes ease; delays halved and the scale doubled in single precision",
          R"(<r><modulations><TEPAgitation><PARAM id="step" value="0.3"/></TEPAgitation></modulations><units>
             <TEPTime><PARAM id="delay_0" value="0.1"/><PARAM id="delay_7" value="0.5"/><PARAM id="delay_31" value="3"/>
             <PARAM id="delay_32" value="1"/><PARAM id="delay_scale" value="1.5"/><PARAM id="step" value="1"/>
             <presets><preset_2><PARAM id="delay_7" value="0.5"/><PARAM id="delay_scale" value="1.5"/></preset_2>
             <preset_0><PARAM id="delay_0" value="1"/></preset_0></presets></TEPTime></units></r>)",
          R"(<r><modulations><TEPAgitation><PARAM id="ease" value="0.3"/></TEPAgitation></modulations><units>
             <TEPTime><PARAM id="delay_0" value="0.05000000074505806"/><PARAM id="delay_7" value="0.25"/><PARAM id="delay_31" value="1.5"/>
             <PARAM id="delay_32" value="1"/><PARAM id="delay_scale" value="3.0"/><PARAM id="step" value="1"/>
             <presets><preset_2><PARAM id="delay_7" value="0.25"/><PARAM id="delay_scale" value="3.0"/></preset_2>
             <preset_0><PARAM id="delay_0" value="0.5"/></preset_0></presets></TEPTime></units></r>)" },
        { "other units keep their delays", R"(<r><TEPComb><PARAM id="delay_0" value="1"/></TEPComb></r>)",
          R"(<r><TEPComb><PARAM id="delay_0" value="1"/></TEPComb></r>)" },
    });
}

// In TEPPlay the 0.5 step renames start_positionN to start_N and removes
// overview_separator_position. It flips play_0 to play_15 only in an element whose own global_play
// is 1, so play_3 goes from 1 to 0 in the unit, stays 1 in preset_1 where global_play is 0, and
// stays 1 in preset_4 where global_play is missing; play_16 is never touched.
TEST (PatchConvertersTest, From_0_5_PlayerStartsRenamedAndPlaySwitchesInvertedUnderGlobalPlay)
{
    expectConversions (makeStep<Version_0_5_to_0_6_Converter>, {
        { "global play on in the unit, off in one snapshot, missing in another",
          R"(<r><units><TEPPlay><PARAM id="global_play" value="1"/><PARAM id="start_position3" value="0.5"/>
             <PARAM id="play_3" value="1"/><PARAM id="play_4" value="0"/><PARAM id="play_16" value="0"/>
             <PARAM id="overview_separator_position" value="0.3"/><DATA id="source" value="a.wav"/>
             <presets><preset_1><PARAM id="global_play" value="0"/><PARAM id="start_position15" value="0.1"/><PARAM id="play_3" value="1"/>
             <PARAM id="overview_separator_position" value="0.3"/></preset_1>
             <preset_4><PARAM id="play_0" value="1"/><PARAM id="start_position0" value="0.2"/></preset_4>
             <preset_5><PARAM id="global_play" value="1"/><PARAM id="play_0" value="0"/></preset_5></presets></TEPPlay></units></r>)",
          R"(<r><units><TEPPlay><PARAM id="global_play" value="1"/><PARAM id="start_3" value="0.5"/>
             <PARAM id="play_3" value="0"/><PARAM id="play_4" value="1"/><PARAM id="play_16" value="0"/>
             <DATA id="source" value="a.wav"/>
             <presets><preset_1><PARAM id="global_play" value="0"/><PARAM id="start_15" value="0.1"/><PARAM id="play_3" value="1"/></preset_1>
             <preset_4><PARAM id="play_0" value="1"/><PARAM id="start_0" value="0.2"/></preset_4>
             <preset_5><PARAM id="global_play" value="1"/><PARAM id="play_0" value="1"/></preset_5></presets></TEPPlay></units></r>)" },
        { "other units keep theirs", R"(<r><TEPGen><PARAM id="global_play" value="1"/><PARAM id="play_0" value="1"/></TEPGen></r>)",
          R"(<r><TEPGen><PARAM id="global_play" value="1"/><PARAM id="play_0" value="1"/></TEPGen></r>)" },
    });
}

// "free" becomes "multiplicity" only inside TEPAgitation, while every interpolator element is
// removed together with its children wherever it sits, including top-level siblings and nested
// ones.
TEST (PatchConvertersTest, From_0_7_FreeBecomesMultiplicityAndInterpolatorsGo)
{
    expectConversions (makeStep<Version_0_7_to_0_8_Converter>, {
        { "siblings, nested ones and their contents",
          R"(<r><modulations><TEPAgitation><PARAM id="free" value="1"/><interpolator/></TEPAgitation></modulations>
             <interpolator><interpolator/><PARAM id="x" value="1"/></interpolator><interpolator/>
             <units><TEPComb><interpolator/><PARAM id="free" value="1"/><interpolator/></TEPComb></units></r>)",
          R"(<r><modulations><TEPAgitation><PARAM id="multiplicity" value="1"/></TEPAgitation></modulations>
             <units><TEPComb><PARAM id="free" value="1"/></TEPComb></units></r>)" },
    });
}

// One tree carries something for each step to change, so the expected result shows which steps ran
// for a given starting version.
TEST (PatchConvertersTest, TheChainRunsTheStepsFromThePatchVersion)
{
    // Something for every step to change.
    const auto patch = [] (const char* version) {
        // The version under test goes into the root's version attribute; all the rest of the tree
        // is the same in every row.
        return parse ((juce::String (R"(<Old version=")") + version + R"("><modulations>
            <PARAM id="active_modulations" value="Agitation 1=Drift,Direction 1=Hand"/><PARAM id="direction_freq_0" value="0.9"/>
            <PARAM id="agitation_step_0" value="0.3"/><PARAM id="agitation_free_0" value="1"/></modulations>
            <TEPTools><TEPAgitation><PARAM id="step" value="0.3"/><PARAM id="free" value="1"/></TEPAgitation></TEPTools>
            <patch><TEPTime><PARAM id="delay_scale" value="1.5"/></TEPTime>
            <TEPPlay><PARAM id="global_play" value="1"/><PARAM id="play_0" value="1"/></TEPPlay><interpolator/></patch></Old>)")
                          .toRawUTF8());
    };

    struct Row
    {
        const char* version;
        const char* after;
    };

    // From 0.1, every step runs, including the root rename and the halving and doubling. For
    // 3.99.5, the expected tree keeps the old sections, "step" and the 1.5 scale, yet it still
    // inverts play_0, renames "free" and drops the interpolator. Both results are stamped version
    // 1.0.1 with minVersion 0.9.
    const Row rows[] {
        { "0.1",
          R"(<TEPTools version="1.0.1" minVersion="0.9"><modulations><TEPAgitation id="0"><PARAM id="ease" value="0.3"/>
             <DATA id="name" value="Drift"/></TEPAgitation><TEPControl id="1"><PARAM id="smooth" value="0.9"/>
             <DATA id="name" value="Hand"/></TEPControl></modulations>
             <TEPTools><TEPAgitation><PARAM id="ease" value="0.3"/><PARAM id="multiplicity" value="1"/></TEPAgitation></TEPTools>
             <units><TEPTime><PARAM id="delay_scale" value="3.0"/></TEPTime>
             <TEPPlay><PARAM id="global_play" value="1"/><PARAM id="play_0" value="0"/></TEPPlay></units></TEPTools>)" },
        { "3.99.5",
          R"(<Old version="1.0.1" minVersion="0.9"><modulations>
             <PARAM id="active_modulations" value="Agitation 1=Drift,Direction 1=Hand"/><PARAM id="direction_freq_0" value="0.9"/>
             <PARAM id="agitation_step_0" value="0.3"/><PARAM id="agitation_free_0" value="1"/></modulations>
             <TEPTools><TEPAgitation><PARAM id="step" value="0.3"/><PARAM id="multiplicity" value="1"/></TEPAgitation></TEPTools>
             <patch><TEPTime><PARAM id="delay_scale" value="1.5"/></TEPTime>
             <TEPPlay><PARAM id="global_play" value="1"/><PARAM id="play_0" value="0"/></TEPPlay></patch></Old>)" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.version);
        auto tree = patch (row.version);
        // An empty optional means the whole chain reported no problem.
        EXPECT_EQ (DocumentVersionController::convert (tree), std::nullopt);
        EXPECT_EQ (text (tree), text (parse (row.after)));
    }
}

// A 0.2 patch with two sources and a comb whose damping follows "Direction 1" loads with the
// connection on the control source.
TEST (PatchConvertersTest, AnOldPatchLoadsWithItsConnectionOnTheControlSource)
{
    const auto savedUnits = getUnitDescriptions();
    const auto savedSources = getModulationDescriptions();

    // Stand-ins for the two source types: each has only a level, so the converted parameters are
    // dropped as unknown.
    test::SourceProbe probe;
    auto agitation = test::makeTestSourceDescription (probe);
    agitation.id = "TEPAgitation";
    auto control = test::makeTestSourceDescription (probe);
    control.id = "TEPControl";

    {
        juce::PropertySet settings;
        MainProcessor processor (settings, {}, {}, nullptr);
        getModulationDescriptions().push_back (&agitation);
        getModulationDescriptions().push_back (&control);

        auto patch = parse (R"(<TEPToolsPatch version="0.2"><input><PARAM id="bypass" value="1"/><PARAM id="gain" value="-3"/></input>
            <modulations><PARAM id="active_modulations" value="Agitation 1=Drift,Direction 1=Hand"/>
            <PARAM id="agitation_amp_0" value="0.5"/><PARAM id="direction_amp_0" value="0.5"/></modulations>
            <patch><TEPComb><PARAM id="damping" value="0.5"><MODULATION source="Direction 1" scale="0.5"/></PARAM></TEPComb></patch>
            </TEPToolsPatch>)");

        // The version 0.2 in the root makes setState run the conversion steps before the modules
        // are built from the tree.
        ASSERT_EQ (processor.setState (patch), std::nullopt);

        const auto sources = processor.getModulationChain().getModules();
        ASSERT_EQ (sources.size(), 2u);
        EXPECT_EQ (sources[0]->getDescription().id.toString(), "TEPAgitation");
        EXPECT_EQ (sources[1]->getDescription().id.toString(), "TEPControl");
        // "Direction 1" is the second piece in active_modulations, so its source takes id 1, and
        // the name comes from the text after '='.
        EXPECT_EQ (dynamic_cast<ModulationSource&> (*sources[1]).getId(), 1);
        EXPECT_EQ (sources[1]->getDocument().getValueById ("name").getValue().toString(), "Hand");

        const auto units = processor.getUnitChain().getModules();
        ASSERT_EQ (units.size(), 1u);
        // The comb's damping must keep exactly one connection, the one that followed "Direction 1"
        // in the old patch.
        const auto damping = Document::findChildWithId (units[0]->getDocument().state, comb::ids::damping.toString());
        ASSERT_EQ (damping.getNumChildren(), 1);
        // Source 1 is the control source, which shows the old key was mapped to its new numeric
        // id.
        EXPECT_EQ ((int) damping.getChild (0)["source"], 1);
        EXPECT_FLOAT_EQ ((float) damping.getChild (0)["scale"], 0.5f);
        EXPECT_EQ (processor.getState()["version"].toString(), "1.0.1");
        // The bypass switch in the input section was removed by the 0.2 step, and the state now
        // carries the current version.
        EXPECT_EQ (Document::findChildWithId (processor.getState().getChildWithName ("input"), "bypass").isValid(), false);
    }

    getUnitDescriptions() = savedUnits;
    getModulationDescriptions() = savedSources;
}

} // namespace
} // namespace tep::common
