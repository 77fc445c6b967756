/*
 * Checks the Peak source's registration record, its ten parameters with their types, ranges and
 * help texts, and the text conversions of Time and Repeats. Time's shown text is the stored value
 * times the current Amplitude, and typed text is divided by it; the last test traces this with
 * three amplitudes.
 */
#include <gtest/gtest.h>

#include "model/CompositeParameters.h"
#include "model/ValueTraits.h"
#include "modulations/SourceTestSupport.h"
#include "modulations/peak/PeakDescription.h"
#include "modulations/peak/PeakProcessor.h"
#include "resources/Resources.h"

namespace tep
{
namespace
{

using test::isA;

TEST (PeakDescription, Record)
{
    test::expectSourceRecord (peak::description, "TEPPeak", "Peak",
                              "Advanced contour generator with adjustable shape, looping and probability features",
                              Resources::peakIcon(), 1.2f, 0.0f, 1.0f);
}

TEST (PeakDescription, Parameters)
{
    using Percent = PercentTrait<ModulatedFloatParameter>;
    using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;
    using Time = TimeTrait<ModulatedFloatParameter>;
    using Bool = ModulatedBoolParameter;
    // Exact type match: Repeats must be a bare ModulatedFloatParameter with no value trait around
    // it, which is why its text is a plain number.
    const auto isPlain = [] (const juce::RangedAudioParameter* p) {
        return typeid (*p) == typeid (ModulatedFloatParameter);
    };

    test::SourceFixture fixture (peak::description);
    test::expectParameters (
        fixture.source.getParameters(),
        {
            { "trigger", "Trigger",
              "Triggers the envelope, i.e. begins the _rise_ stage. If held and *Hold* on, holds at maximum value once "
              "reached.",
              isA<Bool>, 0, 1, 1, 1, 0, 0, {} },
            { "time", "Time", "Total time of the envelope, including repeats, at full amplitude.",
              isA<WithParameterMultiplied<Time>>, 0, 60, 0, 0.25f, 1, 0.01f, {} },
            { "slant", "Slant", "Ratio of the time spent going up vs. down", isA<Bipolar>, -1, 1, 0, 1, 0, 0.01f, { 0.0f } },
            { "delay", "Delay", "Delay before starting to rise, after being (re-)triggered.", isA<Time>, 0, 30, 0, 0.25f, 0,
              0.01f, {} },
            { "repeats", "Repeat", "Number of retriggers after a *Trigger* or a repetition. Keeps the total *Time* constant.",
              isPlain, 1, 16, 1, 0.5f, 1, 0, {} },
            { "ease", "Ease", "Shape of the rise and fall curves (logarithmic, sine, linear, s-shaped, exponential).",
              isA<Bipolar>, -1, 1, 0, 1, 0, 0.01f, { -0.5f, 0.0f, 0.5f } },
            { "hold", "Hold",
              "When off, envelope falls right after reaching *Amplitude* . When on, holds at maximum value until "
              "*Trigger* is released.",
              isA<Bool>, 0, 1, 1, 1, 0, 0, {} },
            { "chance", "Chance", "Probability that *Trigger* actually triggers.", isA<Percent>, 0, 1, 0, 1, 1, 0.02f, {} },
            { "inf_repeat", "Infinite repeat",
              "Loop the envelope indefinitely. When enabled, *Trigger* re-triggers or holds the envelope.", isA<Bool>, 0,
              1, 1, 1, 0, 0, {} },
            { "amplitude", "Amplitude", "Envelope starts falling or holding when this value is reached.", isA<Percent>, 0,
              1, 0, 1, 1, 0.02f, {} },
        });

    // The editor factory casts to this processor type, so a null result would mean the description
    // builds another processor.
    EXPECT_NE (dynamic_cast<peak::Processor*> (fixture.source.getProcessor()), nullptr);
}

TEST (PeakDescription, TimeShowsTheDurationAtTheAmplitudeAndRepeatsShowsPlainNumbers)
{
    test::SourceFixture fixture (peak::description);
    auto& time = fixture.parameter (peak::ids::time);
    auto& repeats = fixture.parameter (peak::ids::repeats);
    time.setValue (time.convertTo0to1 (2.0f));

    // The text is the stored time times the amplitude; typed text is divided by it.
    struct Case
    {
        float amplitude;
        float storedAfterTyping; // "4 s" typed
    };

    const Case cases[] = {
        { 1.0f, 4.0f },
        { 0.5f, 8.0f },
        { 0.0f, 2.0f }, // a zero duration is shown; typing leaves the value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        // Reset to 2 s in each case, because the previous case's typing changed it.
        time.setValue (time.convertTo0to1 (2.0f));
        fixture.set (peak::ids::amplitude, c.amplitude);
        const auto& amplitude = fixture.parameter (peak::ids::amplitude);
        const auto stored = time.convertFrom0to1 (time.getValue());
        EXPECT_EQ (time.getText (time.getValue(), 100),
                   valueTexts::timeText (stored * amplitude.convertFrom0to1 (amplitude.getValue())));
        // Typing 4 s stores 4 / amplitude: 4 at amplitude 1 and 8 at 0.5, while at 0 the stored 2
        // s stays.
        EXPECT_NEAR (time.convertFrom0to1 (time.getValueForText ("4 s")), c.storedAfterTyping, 1.0e-4f);
    }
    // The last case left Amplitude at 0, so the text is that of zero seconds.
    EXPECT_EQ (time.getText (time.getValue(), 100), valueTexts::timeText (0.0f));

    // Repeats converts both ways without units: 3 reads as "3", and "5" reads back as 5.
    EXPECT_EQ (repeats.getText (repeats.convertTo0to1 (3.0f), 100), "3");
    EXPECT_FLOAT_EQ (repeats.convertFrom0to1 (repeats.getValueForText ("5")), 5.0f);
}

} // namespace
} // namespace tep
