#include <gtest/gtest.h>

#include "units/UnitInChain.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"

#include <cmath>
#include <map>
#include <memory>

namespace tep
{
namespace
{

// A time unit in the chain of a main processor, as the program holds it.
class TimeUnitTest : public ::testing::Test
{
protected:
    common::UnitProcessorWrapper& unit() { return chain.unit(); }
    float plain (const juce::String& id) { return chain.plain (id); }
    time::Processor& timeProcessor() { return dynamic_cast<time::Processor&> (*unit().getProcessor()); }

    // Device blocks of a 440 Hz tone on both channels; returns the largest output magnitude.
    float run (int numBlocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < numBlocks; ++b)
        {
            chain.processBlock ([this] (int, int i) { return 0.25f * std::sin ((float) (sample + i) * 0.0576f); });
            sample += 64;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                {
                    EXPECT_TRUE (std::isfinite (chain.buffer.getSample (c, i)));
                    peak = std::max (peak, std::abs (chain.buffer.getSample (c, i)));
                }
        }
        return peak;
    }

    test::UnitInChain chain { time::description };
    int sample = 0;
};

TEST_F (TimeUnitTest, InsertedThroughTheMainProcessorItRunsTheTimeProcessor)
{
    auto* made = dynamic_cast<time::Processor*> (unit().getProcessor());
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getNumChannels(), 2);
    EXPECT_EQ (made->tapeLength, 577091);

    // One tap 10 ms late, all wet: the tone comes back after the delay.
    unit().getDocument().getParameter ("mix")->setValueNotifyingHost (1.0f);
    unit().getDocument().getParameter ("active_0")->setValueNotifyingHost (1.0f);
    auto* delay = unit().getDocument().getParameter ("delay_0");
    delay->setValueNotifyingHost (delay->convertTo0to1 (0.01f));
    EXPECT_GT (run (100), 0.2f);
    EXPECT_TRUE (made->taps[0].isRunning());
    EXPECT_FALSE (made->taps[1].isRunning());
}

TEST_F (TimeUnitTest, FactorySnapshotsRecall)
{
    chain.recallInstantly();

    std::vector<std::map<juce::String, float>> recalled;
    for (int n = 0; n < 8; ++n)
    {
        SCOPED_TRACE ("snapshot " + std::to_string (n));
        const auto& preset = unit().getDocument().getFactoryPreset (n);
        ASSERT_EQ (preset.parameters.size(), 138u) << "every parameter, so that no tap keeps a value of before";

        unit().getPresetController().loadPreset (n);
        // Past the fade of the taps the snapshot switches off.
        const auto peak = run (80);
        EXPECT_EQ (unit().getPresetController().currentIndex.load(), n);
        EXPECT_GT (peak, 0.01f);

        std::map<juce::String, float> values;
        for (const auto& [id, value] : preset.parameters)
            values[id.toString()] = value;

        int numOn = 0;
        for (const auto& [id, value] : values)
        {
            const auto& range = dynamic_cast<FloatParameter&> (*unit().getDocument().getParameter (id)).getNormalisableRange();
            EXPECT_TRUE (value >= range.start && value <= range.end) << id << " = " << value;

            const auto tap = id.fromLastOccurrenceOf ("_", false, false);
            if (id.startsWith ("active_"))
            {
                numOn += value > 0.0f ? 1 : 0;
                EXPECT_EQ (timeProcessor().taps[(size_t) tap.getIntValue()].isRunning(), value > 0.0f) << id;
            }

            // A tap the recall switches off fades its gain to the bottom and leaves its delay and
            // cutoff where they were; every other value arrives.
            const auto isTapValue = id.startsWith ("gain_") || id.startsWith ("delay_") || id.startsWith ("cutoff_");
            if (! isTapValue || values["active_" + tap] > 0.0f)
            {
                EXPECT_NEAR (plain (id), value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
            }
        }
        EXPECT_GE (numOn, 1);
        recalled.push_back (values);
    }

    for (size_t a = 0; a < recalled.size(); ++a)
        for (size_t b = a + 1; b < recalled.size(); ++b)
            EXPECT_NE (recalled[a], recalled[b]) << "snapshots " << a << " and " << b << " are the same";
}

} // namespace
} // namespace tep
