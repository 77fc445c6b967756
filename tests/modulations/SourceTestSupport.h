#pragma once

#include "engine/ModulatedParameter.h"
#include "engine/ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tep::test
{

// One source of a real type in a modulation setting of its own: the source, prepared at a sample
// rate, and units whose "drywet" (0..1, default 0) and "gain" (0..10, default 5) it can drive.
class SourceFixture
{
public:
    explicit SourceFixture (const ModuleDescription& type, float sampleRate = 48000.0f)
        : source (sources.add (0, type, false))
    {
        TestSources::prepare (source, sampleRate);
    }

    template <typename Processor>
    Processor& processor()
    {
        auto* p = dynamic_cast<Processor*> (source.getProcessor());
        EXPECT_NE (p, nullptr);
        return *p;
    }

    // The source's own parameter.
    FloatParameter& parameter (const juce::Identifier& id)
    {
        return dynamic_cast<FloatParameter&> (*source.getDocument().getParameter (id.toString()));
    }

    // Sets the source's parameter to a plain value for the next evaluation.
    void set (const juce::Identifier& id, float plain) { setPlain (parameter (id), plain); }

    // A new unit whose parameter (by default "drywet") the source drives with the scale.
    ModulatedParameter& connectNewUnit (double scale = 1.0, const char* id = "drywet")
    {
        units.push_back (std::make_unique<ModulatedHost> (sources, &globals.undoManager));
        auto& destination = units.back()->param (id);
        EXPECT_TRUE (connectModulation (destination.connections, source, destination, false, false));
        destination.getLinks().back()->scaleValue = scale;
        return destination;
    }

    // An instance made by the source's processor for a connection to a new unit, as a reader
    // would make it (switched on).
    std::unique_ptr<ModulationSource::Instance> makeInstance()
    {
        auto& destination = connectNewUnit();
        auto instance = source.getModulationProcessor()->createInstance (*destination.getLinks().back());
        instance->setActive (true);
        return instance;
    }

    Globals globals;
    SourceProbe probe;
    TestSources sources { globals, probe };
    ModulationSource& source;
    std::vector<std::unique_ptr<ModulatedHost>> units;
};

// One row of a source's parameter table. Named apart from the units' ParameterRow: two classes of
// one name in one namespace would share one inline copy constructor across the test binary.
struct SourceParameterRow
{
    const char* id;
    const char* name;
    const char* text;
    bool (*isKind) (const juce::RangedAudioParameter*);
    float start, end, interval, skew, defaultValue, smoothing;
    std::set<float> specialValues;
};

template <typename Kind>
bool isA (const juce::RangedAudioParameter* parameter)
{
    return dynamic_cast<const Kind*> (parameter) != nullptr;
}

// The parameters match the rows, in order.
inline void expectParameters (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                              const std::vector<SourceParameterRow>& rows)
{
    ASSERT_EQ ((size_t) parameters.size(), rows.size());

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getDescription(), juce::String::fromUTF8 (row.text));
        EXPECT_TRUE (row.isKind (p));
        EXPECT_NE (dynamic_cast<ModulatedParameter*> (p), nullptr);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (p->getSmoothingSeconds(), row.smoothing);
        EXPECT_EQ (p->getSnapValues(), row.specialValues);
    }
}

// The fields every source description shares, and its empty data.
inline void expectSourceRecord (const ModuleDescription& d, const char* tag, const char* name, const char* text,
                                const juce::Drawable& icon, float sizeFactor, float outputMinimum, float outputMaximum)
{
    EXPECT_EQ (d.id.toString(), tag);
    EXPECT_EQ (&d.icon(), &icon);
    EXPECT_EQ (d.name, name);
    EXPECT_EQ (d.description, text);
    EXPECT_TRUE (d.makeData().empty());
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, sizeFactor);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 0, 0));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 5000, 5000));
    EXPECT_EQ (d.outputRange.minimum, outputMinimum);
    EXPECT_EQ (d.outputRange.maximum, outputMaximum);

    // Any channel layout.
    for (const auto& [inputs, outputs] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 2, 16 } })
        EXPECT_TRUE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (inputs, outputs)));
}

} // namespace tep::test
