/*
 * Drives LoadMeterProcessor through a fake meter whose xrun count and load the tests set directly,
 * with one update() per simulated audio callback, then reads back the average, maximum and
 * underrun figures. The average tests check a strict rise over riseCallbacks callbacks and then an
 * exact settled value. The reset tests show that requestReset() only takes effect in the next
 * update(). One test checks that update() raises the processor's notifier without allocating, and
 * one reads an AudioDeviceManager that has no device open.
 */
#include <gtest/gtest.h>

#include "engine/LoadMeterProcessor.h"
#include "support/AllocationGuard.h"

#include <cmath>

namespace tep::common
{
namespace
{

// Meter whose readings are plain fields, so each test sets exactly what the next update() will
// see; the processor owns it while the test keeps a raw pointer to it.
struct FakeMeter : LoadMeterProcessor::Meter
{
    int getXRunCount() override { return xruns; }
    float getLoad() override { return load; }

    int xruns = 0;
    float load = 0.0f;
};

// Listener that does nothing when called back; the tests learn whether the notifier was raised
// through poll() instead.
class PolledListener : public Notifier::ListenerBase
{
public:
    explicit PolledListener (Notifier& notifier) { subscribe (notifier, false); }
    void notifierCallback() override {}
};

// A processor on a fake meter the test keeps a hand on.
struct MeteredProcessor
{
    // The raw pointer is taken before the unique_ptr is moved into the processor, which then owns
    // the meter; the pointer stays valid as long as processor lives.
    MeteredProcessor()
    {
        auto fake = std::make_unique<FakeMeter>();
        meter = fake.get();
        processor = std::make_unique<LoadMeterProcessor> (std::move (fake));
    }

    FakeMeter* meter = nullptr;
    std::unique_ptr<LoadMeterProcessor> processor;
};

class LoadMeterProcessorTest : public ::testing::Test
{
protected:
    // Declared before meter and processor, so it is built first; the two pointer members below
    // copy from it in their initialisers and would read nulls if this order changed.
    MeteredProcessor metered;
    FakeMeter* meter = metered.meter;
    LoadMeterProcessor* processor = metered.processor.get();
};

// The load as the averager holds it: truncated to 31 fractional bits.
float truncated (float load)
{
    // Scales by 2^31, floors and scales back in double. A float of at least 2^-8 has no bits below
    // 2^-31, so for every load used here (0.37 to 1.0) the result equals the load itself.
    return (float) (std::floor ((double) load * 0x1p31) * 0x1p-31);
}

// Four averages of 63 callbacks in series fill after 4 × 62 callbacks past the first.
constexpr int riseCallbacks = 4 * 62;

// Each load gets a fresh processor starting from zero: for 248 callbacks the average must strictly
// increase yet stay below the load, and for the 500 after that it must equal the truncated load
// exactly.
TEST (LoadMeterProcessor, AverageRisesToAConstantLoadAndStaysThere)
{
    for (const float load : { 0.37f, 0.5f, 0.999f, 1.0f })
    {
        SCOPED_TRACE (load);
        MeteredProcessor fresh;
        auto& p = *fresh.processor;
        fresh.meter->load = load;

        float previous = 0.0f;
        for (int i = 0; i < riseCallbacks; ++i)
        {
            p.update();
            const auto average = p.getAverageLoad();
            EXPECT_GT (average, previous) << "callback " << i;
            EXPECT_LT (average, load) << "callback " << i;
            previous = average;
        }

        // Once the averages have filled there may be no drift or wobble: exact equality on every
        // callback.
        for (int i = 0; i < 500; ++i)
        {
            p.update();
            ASSERT_EQ (p.getAverageLoad(), truncated (load)) << "callback " << riseCallbacks + i;
        }
    }
}

// After 200000 callbacks at full load the average is still exactly 1.0. A step down to 0.25 then
// stays above 0.25 for 248 callbacks and lands exactly on it with the next one.
TEST_F (LoadMeterProcessorTest, FullLoadReadsOneForeverAndAChangeSettlesAgain)
{
    meter->load = 1.0f;
    for (int i = 0; i < 200000; ++i)
        processor->update();
    EXPECT_EQ (processor->getAverageLoad(), 1.0f);

    // The integrators cancel exactly: the old load leaves no trace.
    meter->load = 0.25f;
    for (int i = 0; i < riseCallbacks; ++i)
    {
        processor->update();
        EXPECT_GT (processor->getAverageLoad(), 0.25f);
    }
    processor->update();
    EXPECT_EQ (processor->getAverageLoad(), 0.25f);

    meter->load = 0.0f;
    // The loop runs riseCallbacks + 1 times (<=), the same 248 plus one step that the 0.25 case
    // takes.
    for (int i = 0; i <= riseCallbacks; ++i)
        processor->update();
    EXPECT_EQ (processor->getAverageLoad(), 0.0f);
}

// Of 0.2, 0.7 and 0.4 the maximum is 0.7. requestReset() alone leaves it there; the next update()
// restarts it from the current load of 0.3, and later loads only raise it.
TEST_F (LoadMeterProcessorTest, MaximumHoldsTheLargestLoadUntilAReset)
{
    for (const float load : { 0.2f, 0.7f, 0.4f })
    {
        meter->load = load;
        processor->update();
    }
    EXPECT_EQ (processor->getMaximumLoad(), 0.7f);

    processor->requestReset();
    EXPECT_EQ (processor->getMaximumLoad(), 0.7f) << "taken by the next callback";

    meter->load = 0.3f;
    processor->update();
    EXPECT_EQ (processor->getMaximumLoad(), 0.3f) << "restarts from the current load";

    meter->load = 0.1f;
    processor->update();
    EXPECT_EQ (processor->getMaximumLoad(), 0.3f);
    meter->load = 0.5f;
    processor->update();
    EXPECT_EQ (processor->getMaximumLoad(), 0.5f);
}

// Underruns read relative to the meter's total at the last reset. The reset's update takes the
// total of 5 as its base, so a total of 8 then reads 3.
TEST_F (LoadMeterProcessorTest, UnderrunsCountFromTheLastReset)
{
    meter->xruns = 5;
    processor->update();
    EXPECT_EQ (processor->getUnderruns(), 5);

    processor->requestReset();
    processor->update();
    EXPECT_EQ (processor->getUnderruns(), 0);

    meter->xruns = 8;
    processor->update();
    EXPECT_EQ (processor->getUnderruns(), 3);

    // One reset per request.
    processor->update();
    EXPECT_EQ (processor->getUnderruns(), 3);
}

// The reset is requested before the first callback, so the reset path also runs under the
// allocation check; the maximum then reads 0.6, the only load seen since.
TEST_F (LoadMeterProcessorTest, EveryCallbackRaisesTheNotifierWithoutAllocating)
{
    PolledListener listener (processor->getNotifier());
    meter->load = 0.6f;
    meter->xruns = 2;
    processor->requestReset();

    // This update also carries out the pending reset.
    EXPECT_NO_ALLOCATION (processor->update());
    EXPECT_TRUE (listener.poll());
    EXPECT_EQ (processor->getMaximumLoad(), 0.6f);

    EXPECT_NO_ALLOCATION (processor->update());
    EXPECT_TRUE (listener.poll());
}

// A manager with no device open gives zero xruns and zero load rather than failing.
TEST (MeterFromAudioDeviceManager, WithoutADeviceReadsNoLoadAndNoUnderruns)
{
    juce::AudioDeviceManager manager;
    MeterFromAudioDeviceManager meter (manager);
    EXPECT_EQ (meter.getXRunCount(), 0);
    EXPECT_EQ (meter.getLoad(), 0.0f);
}

} // namespace
} // namespace tep::common
