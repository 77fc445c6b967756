#pragma once

#include "model/DynArray.h"
#include "model/Float.h"

#include <atomic>

namespace tep::viz
{

// The correlation of every pair of unit channels and the RMS level of each channel, averaged over
// windows of about 1/30 s. The audio thread accumulates block by block and publishes at the end
// of each window; the correlation view reads the atomics on the message thread.
class CorrelationMeterProcessor
{
public:
    struct Pair
    {
        float sum = 0.0f; // audio thread
        std::atomic<float> correlation { 0.0f }; // published, -1 … 1
    };

    struct Channel
    {
        float sum = 0.0f; // audio thread
        std::atomic<float> rms { 0.0f }; // published, linear
    };

    // For numChannels unit channels (no sum) at the sample rate. Message thread.
    CorrelationMeterProcessor (int numChannels, float sampleRate);

    // Where the pair of channels i < j of n is kept: the pairs stand in the order (0, 1), (0, 2)
    // … (0, n - 1), (1, 2) … (n - 2, n - 1).
    static constexpr int pairIndex (int i, int j, int n) noexcept
    {
        return j - i - 1 + (n - 1) * n / 2 - (n - i - 1) * (n - i) / 2;
    }

    // Audio thread, once per block: numChannels() blocks of 64 samples, channel after channel.
    // Each sample adds 2 a b / (1e-16 + a^2 + b^2) to its pair (1 for equal samples, -1 for
    // opposite ones, 0 against silence) and its square to its channel. Once a window of at least
    // integrationLength samples is complete, stores every mean (release), then raises newData.
    // Never waits or allocates.
    void process (const Float* block) noexcept;

    int numChannels() const noexcept { return channels.size(); }
    int numPairs() const noexcept { return pairs.size(); }

    // Samples per published value: (int) (sampleRate / 30); the window rounds it up to whole blocks.
    const int integrationLength;
    DynArray<Pair> pairs;
    DynArray<Channel> channels;
    // Set (release) once all values of a window are stored; the view exchanges it with false.
    std::atomic<bool> newData { false };
    // Samples accumulated since the last publication; audio thread.
    int sampleCount = 0;

private:
    void publish() noexcept;

    DynArray<Float> squares; // the block's squared samples, channel after channel
};

} // namespace tep::viz
