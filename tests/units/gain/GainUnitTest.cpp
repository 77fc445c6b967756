#include <gtest/gtest.h>

#include "units/UnitInChain.h"
#include "units/gain/GainDescription.h"
#include "units/gain/GainProcessor.h"

#include <cmath>
#include <memory>

namespace tep
{
namespace
{

// A gain unit in the chain of a main processor, as the program holds it.
class GainUnitTest : public ::testing::Test
{
protected:
    common::UnitProcessorWrapper& unit() { return chain.unit(); }
    float plain (const char* id) { return chain.plain (id); }
    // Device blocks of a steady 0.5 on both channels.
    void run (int numBlocks) { chain.run (numBlocks, 0.5f); }

    test::UnitInChain chain { gain::description };
    juce::AudioBuffer<float>& buffer = chain.buffer;
};

TEST_F (GainUnitTest, InsertedThroughTheMainProcessorItRunsTheGainProcessor)
{
    auto* gainProcessor = dynamic_cast<gain::Processor*> (unit().getProcessor());
    ASSERT_NE (gainProcessor, nullptr);
    EXPECT_EQ (gainProcessor->getNumChannels(), 2);

    // At 0 dB a steady input comes out unchanged.
    run (200);
    EXPECT_NEAR (buffer.getSample (0, 63), 0.5f, 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 63), 0.5f, 1.0e-4f);
}

TEST_F (GainUnitTest, FactorySnapshotsRecall)
{
    struct Row
    {
        float echo, gain, muffle, trim;
    };

    // What the program carries for the gain unit, snapshot by snapshot.
    const Row rows[] = {
        { 0.0f, -6.0f, 0.5f, 0.0f },  { 0.0f, -12.0f, 0.5f, 0.0f }, { 0.0f, -24.0f, 0.5f, 0.0f },
        { 1.0f, -24.0f, 0.0f, 0.0f }, { 1.0f, -12.0f, 0.0f, 0.0f }, { 1.0f, -6.0f, 0.0f, 0.0f },
        { 1.0f, -3.0f, 0.0f, 0.0f },  { 1.0f, -24.0f, 1.0f, 20.0f },
    };

    // Recalls land on the next block.
    chain.recallInstantly();
    auto& state = dynamic_cast<gain::Processor&> (*unit().getProcessor()).getChannelState (0);

    for (int n = 0; n < (int) std::size (rows); ++n)
    {
        SCOPED_TRACE (n);
        const auto& row = rows[(size_t) n];
        unit().getPresetController().loadPreset (n);
        run (4);

        EXPECT_EQ (unit().getPresetController().currentIndex.load(), n);
        EXPECT_NEAR (plain ("echo"), row.echo, 1.0e-4f);
        EXPECT_NEAR (plain ("gain"), row.gain, 1.0e-4f);
        EXPECT_NEAR (plain ("muffle"), row.muffle, 1.0e-4f);
        EXPECT_NEAR (plain ("trim"), row.trim, 1.0e-4f);

        // The processor plays them: its level is that of gain plus trim.
        EXPECT_NEAR (state.level, std::pow (10.0f, (row.gain + row.trim) / 20.0f), 1.0e-4f);
    }
}

} // namespace
} // namespace tep
