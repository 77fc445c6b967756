#include <gtest/gtest.h>

#include "units/DescriptionHost.h"
#include "units/pitch/GrainReference.h"
#include "units/pitch/PitchDescription.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using pitch::PitchShifter;
using test::noise;
constexpr int64_t one = PitchShifter::one;

// How a grain plays in one block of the table below.
PitchShifter::Grain::Set setFor (int grain, int block)
{
    const double speeds[] = { 1.0, 0.5, 1.4983, 2.0, -1.0, 0.25, 0.0 };
    PitchShifter::Grain::Set set;
    set.increment = (int64_t) (-speeds[(size_t) ((grain + block) % 7)] * (double) one);
    set.advance = block % 5 == 3 ? 0 : one;
    // From just ahead of the write head to far back, and across the lines' end.
    set.position = (int64_t) ((grain * 977 + block * 5231) % 40000) * one + (int64_t) (block * 0x2345678u);
    set.phase = block % 4 == 1 ? 0xFFFF0000u : (uint32_t) (block * 0x1234567u);
    set.phaseIncrement = block % 6 == 2 ? 0u : 0x01000000u + (uint32_t) grain * 0x10000u;
    return set;
}

// The lanes against the plain reading, block by block from the same grain state: both grains of
// a shifter, with switches inside the block, grains that end inside it or play nothing, frozen
// and reversed playback, a restart under way and reads across the lines' end.
TEST (GrainLanes, MatchThePlainReading)
{
    for (const auto numChannels : { 1, 2, 3, 8, 16 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");

        test::DescriptionHost<> host { pitch::description };
        constexpr float rate = 8000.0f;
        PitchShifter shifter (ProcessorSettings { rate, numChannels, numChannels }, host.document, 0);

        const auto size = (int) shifter.buffers[0].getSize();
        std::vector<float> fill ((size_t) size);
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < size; ++i)
                fill[(size_t) i] = noise (c, i);
            shifter.buffers[c].write (fill.data(), size - 1000);
        }

        std::vector<float> lanesOut ((size_t) (64 * numChannels)), referenceOut ((size_t) (64 * numChannels));
        for (int b = 0; b < 80; ++b)
        {
            SCOPED_TRACE (testing::Message() << "block " << b);

            for (int c = 0; c < numChannels; ++c)
            {
                if (b % 17 == 5)
                    shifter.buffers[c].restart (300);
                for (int i = 0; i < 64; ++i)
                    fill[(size_t) i] = noise (c + 3, b * 64 + i);
                shifter.buffers[c].write (fill.data(), 64);
            }

            std::fill (lanesOut.begin(), lanesOut.end(), 0.25f);
            std::fill (referenceOut.begin(), referenceOut.end(), 0.25f);

            for (int g = 0; g < 2; ++g)
            {
                auto& grain = shifter.grains[(size_t) g];
                grain.current = setFor (g, b);
                grain.pending = setFor (g + 2, b + 1);
                const int countdowns[] = { -64, 0, 17, 63, 100 };
                grain.switchCountdown = countdowns[(size_t) ((b + g) % 5)];

                const auto current = grain.current;
                const auto pending = grain.pending;
                const auto countdown = grain.switchCountdown;
                shifter.readGrain (grain, lanesOut.data());
                const auto lanesSet = grain.current;
                const auto lanesCountdown = grain.switchCountdown;

                grain.current = current;
                grain.pending = pending;
                grain.switchCountdown = countdown;
                test::referenceReadGrain (shifter, grain, referenceOut.data());

                EXPECT_EQ (lanesSet.position, grain.current.position);
                EXPECT_EQ (lanesSet.phase, grain.current.phase);
                EXPECT_EQ (lanesCountdown, grain.switchCountdown);
            }

            for (size_t i = 0; i < lanesOut.size(); ++i)
                ASSERT_NEAR (lanesOut[i], referenceOut[i], 1.0e-6f * (1.0f + std::abs (referenceOut[i])))
                    << "channel " << i / 64 << ", sample " << i % 64;
        }
    }
}

} // namespace
} // namespace tep
