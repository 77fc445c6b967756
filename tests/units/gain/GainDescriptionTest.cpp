/*
 * Checks the gain unit's description record and its parameter layout against fixed expectations.
 * The Record test reads the description's identity, texts, editor bounds and zero output range. It
 * then builds a processor through a DescriptionHost at 48 kHz with three channels, to confirm that
 * the factory ties the processor to the host's document. The ParameterLayout test walks a table of
 * rows in the order the host lists the parameters. For each it checks the id, texts, trait kind,
 * range, default, smoothing and snap origin, and finally that no DATA child was written into the
 * document state.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "engine/ModulatedParameter.h"
#include "model/ValueTraits.h"
#include "units/DescriptionHost.h"
#include "units/gain/GainDescription.h"
#include "units/gain/GainProcessor.h"

#include <optional>

namespace tep
{
namespace
{

using GainHost = test::DescriptionHost<gain::Processor>;

TEST (GainDescription, Record)
{
    const auto& d = gain::description;
    EXPECT_EQ (d.id.toString(), "TEPGain");
    EXPECT_EQ (d.name, "TEP Gain");
    EXPECT_EQ (d.description, "Loudness control with basic simulation of physical distance (muffling, delay, reverberation)");
    EXPECT_TRUE (d.makeData().empty());
    EXPECT_TRUE (d.nonPresetIds.empty());
    EXPECT_FLOAT_EQ (d.editorAspectRatio, 0.3f);
    EXPECT_EQ (d.editorMinimumBounds, juce::Rectangle<int> (0, 0, 80, 150));
    EXPECT_EQ (d.editorMaximumBounds, juce::Rectangle<int> (0, 0, 250, 3000));
    EXPECT_EQ (d.outputRange.minimum, 0.0f);
    EXPECT_EQ (d.outputRange.maximum, 0.0f);

    // 1/1 and 4/4 run, 2/1 and no input are refused.
    test::expectMatchingMainChannels (d);

    // The factory makes the unit's processor, one state per channel (the editor's tests make the editor).
    GainHost host { d };
    auto* processor = host.make (48000.0f, 3);
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getNumChannels(), 3);
    EXPECT_EQ (&processor->getDocument(), &host.document);
    EXPECT_TRUE (static_cast<bool> (d.createEditor));
}

TEST (GainDescription, ParameterLayout)
{
    GainHost host { gain::description };
    const auto& parameters = host.getParameters();

    // Which value trait a parameter carries; the two dynamic_casts below require each parameter to
    // match exactly the one its row names.
    enum Kind
    {
        decibels,
        percent
    };

    struct Row
    {
        juce::String id, name, description;
        Kind kind;
        float start, end, skew, defaultValue, smoothing;
        std::optional<float> snap;
    };

    // Row k is paired with parameters[k], so the rows must follow the host's parameter order; an
    // empty snap means no origin and no snap values, while trim's 0 dB origin brings exactly one
    // snap value.
    const Row rows[] = {
        { "gain", "Gain", "Global loudness. Controls the volume, and the amount of muffling, delay and/or reverberation",
          decibels, -120, 0, 3.6f, 0, 0.01f, {} },
        { "trim", "Trim", "Amplify or attenuate the signal before the effect of Gain is applied", decibels, -48, 24, 1.71f,
          0, 0.01f, 0.0f },
        { "muffle", "Muffle", "Applies a mild low-pass filter as Gain is reduced", percent, 0, 1, 1, 0, 0.01f, {} },
        { "echo", "Distance",
          "Applies a delay and a subtle reverberation as Gain is reduced. When modulated, Gain will produce a Doppler "
          "effect",
          percent, 0, 1, 1, 0, 0.05f, {} },
    };

    ASSERT_EQ ((size_t) parameters.size(), std::size (rows));

    for (size_t k = 0; k < std::size (rows); ++k)
    {
        const auto& row = rows[k];
        auto* p = dynamic_cast<FloatParameter*> (parameters[(int) k]);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->getParameterID(), row.id) << k;
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        EXPECT_EQ (p->getDescription(), row.description) << row.id;

        // Both casts are tested, so a parameter with neither trait, or with the wrong one, fails
        // the expectation for its row's kind.
        const auto isDecibels = dynamic_cast<GainTrait<ModulatedFloatParameter>*> (p) != nullptr;
        const auto isPercent = dynamic_cast<PercentTrait<ModulatedFloatParameter>*> (p) != nullptr;
        EXPECT_EQ (isDecibels, row.kind == decibels) << row.id;
        EXPECT_EQ (isPercent, row.kind == percent) << row.id;

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start) << row.id;
        EXPECT_EQ (range.end, row.end) << row.id;
        EXPECT_EQ (range.interval, 0.0f) << row.id;
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        EXPECT_FALSE (range.symmetricSkew) << row.id;
        // The default is held normalised, so it is converted back into the parameter's own units
        // before comparing with the row, e.g. trim's default must come back as 0 dB.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue) << row.id;
        EXPECT_FLOAT_EQ (p->getSmoothingSeconds(), row.smoothing) << row.id;
        // The optional is compared whole: an empty snap expects no origin at all, a set one
        // expects that exact origin.
        EXPECT_EQ (p->getOrigin(), row.snap) << row.id;
        EXPECT_EQ (p->getSnapValues().size(), row.snap.has_value() ? 1u : 0u) << row.id;
    }

    // Building the host must leave no DATA child in the document state, in line with the empty
    // makeData checked in the Record test.
    EXPECT_FALSE (host.document.state.getChildWithName ("DATA").isValid());
}

} // namespace
} // namespace tep
