#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModuleDescription.h"
#include "engine/ModuleRegistry.h"
#include "engine/XmlText.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tep::common
{
namespace
{

// Every parameter of a patch holding one module of each registered type, with where it lives.
struct NamedParameter
{
    juce::String where;
    juce::RangedAudioParameter* parameter;
};

class RoundTripPatch
{
public:
    RoundTripPatch()
    {
        auto& units = first->getUnitChain().getDocument().getModules();
        for (const auto* type : getUnitDescriptions())
            units.insertModule (-1, type->id, {});

        auto& sources = first->getModulationChain().getDocument().getModules();
        for (const auto* type : getModulationDescriptions())
            sources.insertModule (-1, type->id, {});

        parameters = collect (*first);
    }

    // In a fixed order: the patch's own, the stages', the sources', the units'.
    static std::vector<NamedParameter> collect (MainProcessor& processor)
    {
        std::vector<NamedParameter> result;
        const auto add = [&result] (const juce::String& where, Document& document) {
            for (auto* parameter : document.processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    result.push_back ({ where, ranged });
        };

        add ("patch", processor.getDocument());
        add ("input", processor.getInputStage().getDocument());
        add ("output", processor.getOutputStage().getDocument());
        for (auto* chain : { static_cast<ModuleGraphProcessor*> (&processor.getModulationChain()),
                             static_cast<ModuleGraphProcessor*> (&processor.getUnitChain()) })
            for (const auto& module : chain->getModules())
                add (module->getDescription().id.toString(), module->getDocument());
        return result;
    }

    // The patch as the program writes it, after the parameters' values reached it.
    static juce::MemoryBlock save (MainProcessor& processor)
    {
        processor.flushAllParameterValues();
        juce::MemoryBlock text;
        processor.getStateInformation (text);
        return text;
    }

    // Every "value" of a PARAM element in the text, keyed by its path of tags and ids.
    static std::vector<std::pair<juce::String, juce::String>> paramValues (const juce::MemoryBlock& text)
    {
        std::vector<std::pair<juce::String, juce::String>> values;
        const auto xml = readXmlText (text.getData(), text.getSize());
        if (xml != nullptr)
            walk (*xml, {}, values);
        return values;
    }

    juce::PropertySet settings;
    std::unique_ptr<MainProcessor> first = makeProcessor();
    std::unique_ptr<MainProcessor> second = makeProcessor();
    std::vector<NamedParameter> parameters;

private:
    std::unique_ptr<MainProcessor> makeProcessor()
    {
        return std::make_unique<MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                std::map<juce::Identifier, juce::var>(), nullptr);
    }

    static void walk (const juce::XmlElement& element, const juce::String& path,
                      std::vector<std::pair<juce::String, juce::String>>& values)
    {
        const auto here = path + "/" + element.getTagName() + element.getStringAttribute ("id");
        if (element.hasTagName ("PARAM"))
            values.emplace_back (here, element.getStringAttribute ("value"));

        for (const auto* child : element.getChildIterator())
            walk (*child, here, values);
    }
};

// The normalised value of parameter i in round r: the ends, then values spread over the range
// (a different one for each parameter), then values close to either end.
float normalisedValue (int round, size_t i)
{
    if (round < 2)
        return (float) round;

    if (round < 40)
    {
        const auto x = (double) round * 0.6180339887498949 + (double) i * 0.1372549;
        return (float) (x - std::floor (x));
    }

    const auto near = std::pow (10.0, -(double) (round - 40 + (int) (i % 3)) * 0.5);
    return (float) (round % 2 == 0 ? near : 1.0 - near);
}

TEST (PatchValueRoundTrip, EveryParameterOfEveryTypeIsWrittenAgainAsItWasRead)
{
    RoundTripPatch patch;
    ASSERT_EQ (patch.first->getUnitChain().getModules().size(), getUnitDescriptions().size());
    ASSERT_EQ (patch.first->getModulationChain().getModules().size(), getModulationDescriptions().size());

    int mismatches = 0;
    for (int round = 0; round < 52 && mismatches < 20; ++round)
    {
        // "randomize" stays off: it is a trigger, which would move the other values on loading.
        for (size_t i = 0; i < patch.parameters.size(); ++i)
            if (auto* parameter = patch.parameters[i].parameter; parameter->getParameterID() != "randomize")
                parameter->setValueNotifyingHost (normalisedValue (round, i));

        const auto written = RoundTripPatch::save (*patch.first);
        patch.second->setStateInformation (written.getData(), (int) written.getSize());
        const auto writtenAgain = RoundTripPatch::save (*patch.second);

        // The loaded patch holds the values that were saved.
        const auto loaded = RoundTripPatch::collect (*patch.second);
        ASSERT_EQ (loaded.size(), patch.parameters.size());
        for (size_t i = 0; i < loaded.size(); ++i)
        {
            const auto* saved = patch.parameters[i].parameter;
            const auto* read = loaded[i].parameter;
            EXPECT_EQ (read->convertFrom0to1 (read->getValue()), saved->convertFrom0to1 (saved->getValue()))
                << loaded[i].where << " " << read->getParameterID() << " (round " << round << ")";
        }

        const auto before = RoundTripPatch::paramValues (written);
        const auto after = RoundTripPatch::paramValues (writtenAgain);
        ASSERT_EQ (before.size(), after.size());
        ASSERT_GE (before.size(), patch.parameters.size());

        for (size_t k = 0; k < before.size(); ++k)
        {
            EXPECT_EQ (before[k].first, after[k].first);
            if (before[k].second != after[k].second)
            {
                ++mismatches;
                ADD_FAILURE() << before[k].first << " written as " << before[k].second << ", read and written again as "
                              << after[k].second << " (round " << round << ")";
            }
        }
    }
}

// The value of the report: a pitch unit's window saved as 0.1000000238418579 came back as
// 0.1000000461935997, and walked on with every save. A value that no normalised value of the
// window gives exactly, or one typed into a file, is written again as it was read as well.
TEST (PatchValueRoundTrip, APitchWindowReadFromAPatchIsWrittenAsItWas)
{
    RoundTripPatch patch;
    const auto saved = RoundTripPatch::save (*patch.first).toString();
    const juce::String window = "id=\"window\" value=\"";
    const auto at = saved.indexOf (window) + window.length();
    ASSERT_GE (at, window.length());

    for (const auto* given : { "0.1000000238418579", "0.1", "1.23456789" })
    {
        const auto xml = saved.substring (0, at) + given + saved.substring (saved.indexOfChar (at, '"'));
        juce::MemoryBlock text (xml.toRawUTF8(), xml.getNumBytesAsUTF8());

        for (int cycle = 0; cycle < 3; ++cycle)
        {
            patch.second->setStateInformation (text.getData(), (int) text.getSize());
            const auto again = RoundTripPatch::save (*patch.second);
            for (const auto& [path, value] : RoundTripPatch::paramValues (again))
                if (path.endsWith ("TEPPitch/PARAMwindow"))
                    EXPECT_EQ (value, juce::String (given)) << "cycle " << cycle;
            EXPECT_EQ (RoundTripPatch::paramValues (again), RoundTripPatch::paramValues (text)) << given << ", cycle " << cycle;
            text = again;
        }
    }
}

} // namespace
} // namespace tep::common
