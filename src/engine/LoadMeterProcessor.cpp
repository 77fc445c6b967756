#include "engine/LoadMeterProcessor.h"

#include <algorithm>
#include <cmath>

namespace tep::common
{

namespace
{

constexpr double fixedPointOne = 2147483648.0; // 2^31

// load × 2^31, truncated and saturated to an unsigned 32-bit value.
int64_t toFixedPoint (float load) noexcept
{
    const auto scaled = (double) load * fixedPointOne;
    if (! (scaled > 0.0))
        return 0;
    return (int64_t) std::min (scaled, 4294967295.0);
}

} // namespace

int64_t LoadMeterProcessor::Averager::process (int64_t input) noexcept
{
    auto x = input;
    for (auto& comb : combs)
        x = comb.process (x);

    // Bounded by 63^4 × 2^32 < 2^56: no overflow however long it runs.
    integrators[0] += x;
    integrators[1] += integrators[0];
    integrators[2] += integrators[1];
    integrators[3] += integrators[2];

    constexpr int64_t gain = (int64_t) averageLength * averageLength * averageLength * averageLength;
    return integrators[3] / gain;
}

LoadMeterProcessor::LoadMeterProcessor (std::unique_ptr<Meter> meterToUse)
    : meter (std::move (meterToUse))
{
    jassert (meter != nullptr);
}

void LoadMeterProcessor::update() noexcept
{
    if (resetRequested.exchange (false, std::memory_order_acq_rel))
    {
        maximumLoad.store (0.0f, std::memory_order_relaxed);
        underrunBase.store (meter->getXRunCount(), std::memory_order_relaxed);
    }

    const auto load = meter->getLoad();
    if (load > maximumLoad.load (std::memory_order_relaxed))
        maximumLoad.store (load, std::memory_order_relaxed);

    // Kept in 64 bits up to the scaling: full load is 2^31, which a signed 32-bit value cannot
    // hold.
    const auto average = averager.process (toFixedPoint (load));
    averageLoad.store ((float) ((double) average / fixedPointOne), std::memory_order_relaxed);

    underruns.store (meter->getXRunCount() - underrunBase.load (std::memory_order_relaxed),
                     std::memory_order_relaxed);

    notifier.notify();
}

//==============================================================================
int MeterFromAudioDeviceManager::getXRunCount()
{
    // The manager's count is the device's own (0 without a device or when it reports none)
    // plus the overruns the manager measures itself.
    return manager.getXRunCount();
}

float MeterFromAudioDeviceManager::getLoad()
{
    return juce::jlimit (0.0f, 1.0f, (float) manager.getCpuUsage());
}

} // namespace tep::common
