/*
 * Checks the generator's conversion from its shared parameter values to per-block render
 * parameters, and the lookup that reads those shared values from a unit document for one generator
 * index. The first test feeds fixed values and a sample rate to computeRenderParameters and
 * compares each result field within a relative tolerance. The second sets parameters by id through
 * a test host, then reads them back with lookupSharedParameters, including its refusals.
 */
#include <gtest/gtest.h>

#include "units/DescriptionHost.h"
#include "units/comb/CombDescription.h"
#include "units/gen/GenDescription.h"
#include "units/gen/RenderParameters.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tep
{
namespace
{

constexpr float infinity = std::numeric_limits<float>::infinity();

// Relative tolerance, with an absolute floor for values near 0.
void expectClose (float actual, float expected, const char* what)
{
    // An infinite expectation is compared exactly: EXPECT_NEAR would form infinity minus infinity,
    // which is NaN, and fail even on a match.
    if (std::isinf (expected))
        EXPECT_EQ (actual, expected) << what;
    else
        EXPECT_NEAR (actual, expected, 2.0e-5f * std::max (1.0f, std::abs (expected))) << what;
}

// Across the cases, the expected reactivity fits 1 / (reactivity × sample rate): 0.05 s at 48 kHz
// gives 1/2400 = 4.1666667e-4, 0.1 s at 44.1 kHz gives 2.2675737e-4, and 0 gives infinity.
TEST (GenRenderParameters, FromTheParameterValues)
{
    struct Case
    {
        const char* name;
        float sampleRate;
        // Fields in the order pitch, gain, spread, ratio, global gain, follow, bandwidth,
        // reactivity, global spread, then four waveform gains in dB and four morphs (sine,
        // triangle, rectangle, noise), as the lookup test reads them.
        gen::SharedParameters values;
        // Expected follow is the input squared (-0.5 gives 0.25). Expected spread is spread plus
        // global spread kept within 0 to 1 (0.3 + 0.5 = 0.8, -1 + 0.5 gives 0, 0.9 + 0.5 gives 1).
        // Sine gain is 10^(dB/20) of the summed gains: -6 + 3 + 0 = -3 dB gives 0.70794579.
        gen::RenderParameters expected;
    };

    const Case cases[] = {
        // 330 Hz at 48 kHz; the phase modulation limited by its timbre.
        { "a chosen pitch",
          48000.0f,
          { 57.0f, -6.0f, 0.3f, 1.5f, 3.0f, -0.5f, 2.0f, 0.05f, 0.5f, { 0.0f, -10.0f, -20.0f, -30.0f }, { 0.5f, 0.25f, 0.75f, 0.6f } },
          { 0.006875f, 0.25f, 2.0f, 4.1666667e-4f, 0.8f, true,
            { 0.70794579f, 0.22387212f, 0.070794584f, 0.018540493f }, { 2.0f, 0.028668252f, 0.13015625f, 0.36f } } },
        // The same with full phase modulation: now limited by the frequency.
        { "phase modulation limited by the frequency",
          48000.0f,
          { 57.0f, -6.0f, 0.3f, 1.5f, 3.0f, -0.5f, 2.0f, 0.05f, 0.5f, { 0.0f, -10.0f, -20.0f, -30.0f }, { 1.0f, 0.25f, 0.75f, 0.6f } },
          { 0.006875f, 0.25f, 2.0f, 4.1666667e-4f, 0.8f, true,
            { 0.70794579f, 0.22387212f, 0.070794584f, 0.018540493f }, { 9.9621219f, 0.028668252f, 0.13015625f, 0.36f } } },
        // Far above Nyquist: f stops at 0.5, where the index is 0 and rise and width are 0.5. The
        // rectangle at -96.5 dB is below the waveforms' threshold, the noise at -93.3 dB above it.
        { "f = 0.5",
          48000.0f,
          { 132.0f, 0.0f, -1.0f, 16.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.5f, { 0.0f, -60.0f, -96.5f, -93.3f }, { 1.0f, 0.3f, 0.3f, 1.0f } },
          { 0.5f, 1.0f, 2.0f, infinity, 0.0f, false, { 1.0f, 0.001f, 0.0f, 1.0813055e-5f }, { 0.0f, 0.5f, 0.5f, 1.0f } } },
        // Ratio 0: f = 0, the timbres at their limits for f = 0, the noise louder as its band closes.
        { "ratio 0",
          44100.0f,
          { 60.0f, -12.0f, 0.9f, 0.0f, 0.0f, 0.25f, 2.0f, 0.1f, 0.5f, { 0.0f, 0.0f, -120.0f, 0.0f }, { 0.5f, 1.0f, 0.0f, 0.0f } },
          { 0.0f, 0.0625f, 2.0f, 2.2675737e-4f, 1.0f, false, { 0.25118865f, 0.25118865f, 0.0f, 12.559433f }, { 2.0f, 0.5f, 0.5f, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto p = gen::computeRenderParameters (c.values, c.sampleRate);
        const auto& e = c.expected;
        expectClose (p.frequency, e.frequency, "frequency");
        expectClose (p.follow, e.follow, "follow");
        expectClose (p.bandwidth, e.bandwidth, "bandwidth");
        expectClose (p.reactivity, e.reactivity, "reactivity");
        expectClose (p.spread, e.spread, "spread");
        EXPECT_EQ (p.duck, e.duck);
        for (size_t w = 0; w < 4; ++w)
        {
            expectClose (p.gains[w], e.gains[w], gen::waveforms[w].name.toRawUTF8());
            expectClose (p.timbres[w], e.timbres[w], gen::waveforms[w].name.toRawUTF8());
        }
    }
}

TEST (GenRenderParameters, LookupReadsTheGeneratorsSetValues)
{
    test::DescriptionHost<> host { gen::description };

    // The first 17 entries are in the same order as the read array below, so index k pairs each
    // read field with its setting. The last entry, freq_6, lies outside that range.
    const std::pair<const char*, float> settings[] = {
        { "freq_7", 50.0f },         { "gain_7", -20.0f },       { "spread_7", -0.5f },      { "ratio", 2.0f },
        { "global_gain", 6.0f },     { "envelope_follow", -0.25f }, { "bandwidth", 4.0f },  { "reactivity", 0.5f },
        { "global_spread", 0.75f },  { "gain_sine", -1.0f },     { "gain_triangle", -2.0f }, { "gain_rectangle", -3.0f },
        { "gain_noise", -4.0f },     { "morph_sine", 0.1f },     { "morph_triangle", 0.2f }, { "morph_rectangle", 0.3f },
        { "morph_noise", 0.4f },     { "freq_6", 100.0f },
    };
    for (const auto& [id, value] : settings)
        host.set (id, value);

    const auto v = gen::lookupSharedParameters (host.document, 7);
    const float read[] = { v.pitch,        v.gain,     v.spread,         v.ratio,           v.globalGain,
                           v.follow,       v.bandwidth, v.reactivity,    v.globalSpread,    v.waveformGains[0],
                           v.waveformGains[1], v.waveformGains[2], v.waveformGains[3], v.morphs[0], v.morphs[1],
                           v.morphs[2],    v.morphs[3] };
    // Iterates the read array's 17 fields, so freq_6 is checked separately below.
    for (size_t k = 0; k < std::size (read); ++k)
        EXPECT_NEAR (read[k], settings[k].second, 1.0e-4f * std::max (1.0f, std::abs (settings[k].second))) << settings[k].first;

    // Shows that each index reads its own per-generator ids: generator 6 sees its own pitch, not
    // generator 7's.
    EXPECT_NEAR (gen::lookupSharedParameters (host.document, 6).pitch, 100.0f, 1.0e-3f);
    EXPECT_THROW (gen::lookupSharedParameters (host.document, 16), std::invalid_argument);

    // A document of another unit type is refused, not read as zeros.
    test::DescriptionHost<> other { comb::description };
    EXPECT_THROW (gen::lookupSharedParameters (other.document, 0), std::invalid_argument);
}

} // namespace
} // namespace tep
