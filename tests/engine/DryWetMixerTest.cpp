#include <gtest/gtest.h>

#include "engine/DryWetMixer.h"
#include "engine/ModulationTestSupport.h"
#include "model/FiniteGuard.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tep
{
namespace
{

using test::ModulatedHost;
using test::SourceProbe;
using test::TestSources;

class DryWetMixerTest : public ::testing::Test
{
protected:
    static constexpr int numChannels = 2;

    // One rounding each (integers, then a division): a compiler that fuses a multiply and an add
    // where it folds constants but not where it runs them would otherwise make two values.
    static float drySample (int c, int i) { return (float) (30 + i - 50 * c) / 100.0f; }
    static float wetSample (int c, int i) { return (float) (-70 + 2 * i + 25 * c) / 100.0f; }

    // Fills the inputs with the dry signal; the unit replaces the outputs by its wet signal.
    void processBlock()
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                block.inputs[c][i] = drySample (c, i);

        mixer.process (block, wet);
    }

    Globals globals;
    SourceProbe probe;
    TestSources sources { globals, probe };
    ModulatedHost host { sources, &globals.undoManager };
    ModulatedParameter& mix = host.param ("drywet");
    DryWetMixer mixer { 48000.0f, numChannels, numChannels, host.document, "drywet" };
    IOBuffers<Float, 64> block { numChannels, numChannels };
    DryWetMixer::WetProcess wet = [] (IOBuffers<Float, 64>& b) {
        for (int c = 0; c < b.outputs.numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                b.outputs[c][i] = wetSample (c, i);
    };
};

TEST_F (DryWetMixerTest, EachEndIsExactAndAJumpCrossfadesOverOneBlock)
{
    // Mix 0: the dry input, unchanged.
    for (int n = 0; n < 2; ++n)
    {
        processBlock();
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (block.outputs[c][i], drySample (c, i)) << c << " " << i;
    }

    // A jump to 1: a smoothstep crossfade that ends on the wet signal.
    test::setPlain (mix, 1.0f);
    processBlock();
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < 64; ++i)
        {
            const auto x = (float) (i + 1) / 64.0f;
            const auto w = x * x * (3.0f - 2.0f * x);
            const auto expected = wetSample (c, i) * w * (2.0f - w) + drySample (c, i) * (1.0f - w * w);
            ASSERT_NEAR (block.outputs[c][i], expected, 1.0e-6f) << c << " " << i;
        }
    EXPECT_EQ (block.outputs[0][63], wetSample (0, 63));

    // Mix 1: the wet signal, unchanged.
    processBlock();
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.outputs[c][i], wetSample (c, i)) << c << " " << i;
}

TEST_F (DryWetMixerTest, TheMiddleGivesBothThreeQuarters)
{
    // The mix reaches the middle through a modulation: 0 plus 0.5 from the source.
    auto& source = sources.add (0);
    ASSERT_TRUE (connectModulation (mix.connections, source, mix, true, false));

    struct Case
    {
        float dry;
        float wet;
    };
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.0f, 1.0f } })
    {
        DryWetMixer middle { 48000.0f, 1, 1, host.document, "drywet" };
        IOBuffers<Float, 64> one { 1, 1 };
        const DryWetMixer::WetProcess constantWet = [&c] (IOBuffers<Float, 64>& b) {
            std::fill_n (b.outputs[0], 64, c.wet);
        };

        for (int n = 0; n < 2; ++n)
        {
            std::fill_n (one.inputs[0], 64, c.dry);
            middle.process (one, constantWet);
        }

        for (int i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ (one.outputs[0][i], 0.75f) << i;
    }
}

TEST_F (DryWetMixerTest, BlocksNeverAllocate)
{
    auto& source = sources.add (0);
    ASSERT_TRUE (connectModulation (mix.connections, source, mix, true, false));
    mix.getLinks()[0]->scaleValue = 0.3;

    EXPECT_NO_ALLOCATION ({
        for (int n = 0; n < 8; ++n)
            processBlock();
    });
}

TEST_F (DryWetMixerTest, InputThatIsNoFiniteNumberReachesNeitherSide)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };

    // The wet side passes its input on: it must see the input as the dry side does.
    wet = [] (IOBuffers<Float, 64>& b) {
        for (int c = 0; c < b.outputs.numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                b.outputs[c][i] = -0.5f * b.inputs[c][i];
    };

    for (const auto mixValue : { 1.0f, 0.5f, 0.0f })
    {
        SCOPED_TRACE (mixValue);
        test::setPlain (mix, mixValue);
        for (int n = 0; n < 4; ++n)
            processBlock();

        for (const auto x : hostile)
        {
            SCOPED_TRACE (x);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    block.inputs[c][i] = i == 5 ? x : drySample (c, i);
            EXPECT_NO_ALLOCATION (mixer.process (block, wet));

            // The hostile sample as silence, or held at the engine's bound.
            const auto taken = std::isfinite (x) ? sampleLimit : 0.0f;
            const auto w = mixValue * mixValue * (3.0f - 2.0f * mixValue);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                {
                    const auto d = i == 5 ? taken : drySample (c, i);
                    ASSERT_NEAR (block.outputs[c][i], -0.5f * d * w * (2.0f - w) + d * (1.0f - w * w), 1.0e-6f * (1.0f + std::abs (d)))
                        << c << " " << i;
                }
        }
    }
}

TEST_F (DryWetMixerTest, NeedsAModulatableMixParameter)
{
    EXPECT_THROW (DryWetMixer (48000.0f, 1, 1, host.document, "plain"), std::invalid_argument);
    EXPECT_THROW (DryWetMixer (48000.0f, 1, 1, host.document, "missing"), std::invalid_argument);
}

} // namespace
} // namespace tep
