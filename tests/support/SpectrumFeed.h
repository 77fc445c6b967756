#pragma once

#include "ui/FftSpectrums.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace tep::test
{

// Feeds a spectrum processor block by block, as the audio thread does, from a signal given per
// channel and absolute sample index.
class Feed
{
public:
    using Signal = std::function<float (int channel, int64_t index)>;

    static constexpr int blockSize = 64;

    explicit Feed (SpectrumsProcessor& p)
        : processor (p), block ((size_t) (p.numChannels() * blockSize)) {}

    void push (int numBlocks, const Signal& signal)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < processor.numChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    block[(size_t) (c * blockSize + i)] = signal (c, next + i);
            next += blockSize;
            processor.push (block.data());
        }
    }

    // Pushes and analyses each queued update at once, as a spectrum thread that keeps up.
    void pushAndAnalyse (int numBlocks, const Signal& signal)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            push (1, signal);
            processor.processQueuedUpdates();
        }
    }

    SpectrumsProcessor& processor;
    std::vector<Float> block;
    int64_t next = 0;
};

inline Feed::Signal silence()
{
    return [] (int, int64_t) { return 0.0f; };
}

inline Feed::Signal sine (double frequency, double sampleRate, float amplitude = 1.0f)
{
    return [=] (int, int64_t n)
    {
        return amplitude * (float) std::sin (6.283185307179586 * frequency * (double) n / sampleRate);
    };
}

} // namespace tep::test
