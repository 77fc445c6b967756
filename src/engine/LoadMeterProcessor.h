#pragma once

#include "model/Notifier.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tep::common
{

// The load statistics of the audio callback: maximum load since the last reset, the load
// smoothed over about a second's worth of callbacks, and the underruns since the last reset.
// The audio thread updates them once per callback; the message thread reads them when the
// notifier is raised and may ask for a reset.
class LoadMeterProcessor
{
public:
    // Where the raw figures come from.
    class Meter
    {
    public:
        virtual ~Meter() = default;
        // Underruns counted so far.
        virtual int getXRunCount() = 0;
        // The current load of the callback, 0 to 1.
        virtual float getLoad() = 0;
    };

    explicit LoadMeterProcessor (std::unique_ptr<Meter> meterToUse);

    // Audio thread, once per callback: takes a pending reset, reads the meter, updates the
    // maximum, the average and the underruns and raises the notifier. Never blocks or allocates.
    void update() noexcept;

    // Message thread: the next update restarts the maximum and the underrun count.
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    float getMaximumLoad() const noexcept { return maximumLoad.load (std::memory_order_relaxed); }
    float getAverageLoad() const noexcept { return averageLoad.load (std::memory_order_relaxed); }
    int getUnderruns() const noexcept { return underruns.load (std::memory_order_relaxed); }

    Notifier& getNotifier() noexcept { return notifier; }
    Meter& getMeter() noexcept { return *meter; }

    // Every average covers this many callbacks; four of them run in series.
    static constexpr int averageLength = 63;
    static constexpr int numAverages = 4;

    LoadMeterProcessor (const LoadMeterProcessor&) = delete;
    LoadMeterProcessor& operator= (const LoadMeterProcessor&) = delete;

private:
    // Four moving averages of 63 callbacks in series, as comb stages followed by integrators,
    // on the load in fixed point (1.0 = 2^31). Integer arithmetic keeps the integrators exact,
    // so the combs cancel them for ever without drift.
    struct Averager
    {
        struct Comb
        {
            std::array<int64_t, 64> history {};
            uint32_t writeCounter = 0;

            // The input less the one received averageLength calls ago.
            int64_t process (int64_t input) noexcept
            {
                const auto slot = ++writeCounter & 63u;
                history[slot] = input;
                return input - history[(slot + 1) & 63u];
            }
        };

        std::array<Comb, numAverages> combs;
        std::array<int64_t, numAverages> integrators {};

        // The averaged load, in the same fixed point as the input.
        int64_t process (int64_t input) noexcept;
    };

    Notifier notifier;
    std::unique_ptr<Meter> meter;
    std::atomic<bool> resetRequested { false };
    Averager averager;
    std::atomic<float> maximumLoad { 0.0f };
    std::atomic<float> averageLoad { 0.0f };
    std::atomic<int32_t> underruns { 0 };
    std::atomic<int32_t> underrunBase { 0 };
};

// The meter of a device manager: its underruns (those the device reports plus those the manager
// counts itself) and its CPU usage.
class MeterFromAudioDeviceManager : public LoadMeterProcessor::Meter
{
public:
    explicit MeterFromAudioDeviceManager (juce::AudioDeviceManager& managerToUse)
        : manager (managerToUse) {}

    int getXRunCount() override;
    float getLoad() override;

private:
    juce::AudioDeviceManager& manager;
};

} // namespace tep::common
