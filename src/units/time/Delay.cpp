#include "units/time/Delay.h"

#include "model/FastMath.h"
#include "model/FiniteGuard.h"
#include "model/ModulatedParameter.h"
#include "units/UnitParameters.h"
#include "units/time/TimeDescription.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <new>

namespace tep::time
{
namespace
{

// The longest tape delay: 1.5 s of delay times a delay scale of 8.
constexpr float longestDelaySeconds = 12.0f;
// Beyond the longest delay: the cubic read's neighbours and the tap's start offsets.
constexpr int64_t tapeMargin = 131;
constexpr int scopeLevels = 14;
// Normalisation sum before any tap adds to it: keeps 1 / √S finite without taps.
constexpr float emptyNormalisationSum = 1.0e-8f;

int32_t rewindLengthFor (float sampleRate)
{
    // Rates the device host never offers would need more memory than anything can have.
    if (! (sampleRate > 0.0f && sampleRate <= 1.0e7f))
        throw std::bad_alloc();

    return (int32_t) (sampleRate * 0.02f);
}

int32_t tapeLengthFor (float sampleRate)
{
    const auto length = (int64_t) rewindLengthFor (sampleRate) + (int64_t) std::ceil (sampleRate * longestDelaySeconds)
                        + tapeMargin;
    if (length > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();

    return (int32_t) length;
}

int tapsPerPassFor (int numChannels)
{
    return numChannels >= TapLanes::numLanes ? 1 : TapLanes::numLanes / std::gcd (TapLanes::numLanes, numChannels);
}

} // namespace

float softClip (float x) noexcept
{
    // Limiting x to ±3 first gives the same result, since the curve stays at or beyond ±1 there,
    // and keeps x² finite. Written so that NaN ends at 0.
    x = x > -3.0f ? (x < 3.0f ? x : 3.0f) : (x <= -3.0f ? -3.0f : 0.0f);
    const auto x2 = x * x;
    const auto y = x * (27.0f + x2) / (27.0f + 9.0f * x2);
    return std::clamp (y, -1.0f, 1.0f);
}

Delay::Delay (ProcessorSettings settings, Document& documentToUse)
    : rewindLength (rewindLengthFor (settings.sampleRate)),
      tapeLength (tapeLengthFor (settings.sampleRate)),
      blockRate (settings.sampleRate / (float) blockSize),
      resamplers (std::max (settings.numOutputs, 0)),
      tape (std::max (settings.numOutputs, 0), tapeLength),
      taps (makeTaps (settings.sampleRate, std::max (settings.numOutputs, 0), documentToUse, tape,
                      std::make_index_sequence<numTaps>())),
      tapsPerPass (tapsPerPassFor (std::max (settings.numOutputs, 0))),
      tapLanes (std::max (settings.numOutputs, 0), tapsPerPass),
      scopes (std::max (settings.numOutputs, 0), tapeLength, scopeLevels, settings.sampleRate),
      rotateReader (makeUnitReader (documentToUse, ids::rotate)),
      transportSpeedReader (makeUnitReader (documentToUse, ids::transportSpeed)),
      feedbackBuffer (std::max (settings.numOutputs, 0), blockSize),
      document (&documentToUse),
      clearedWriteCount ((uint64_t) tapeLength - 1)
{
    // Every buffer starts at zero and a rewind is pending: the state clearBuffers leaves.
}

Delay::~Delay() = default;

void Delay::processWet (IOBuffers<Float, 64>& block) noexcept
{
    const auto numChannels = tape.size();
    const auto numOutputs = (int) block.outputs.numChannels;

    const auto silenceOutputs = [&block, numOutputs] {
        for (int c = 0; c < numOutputs; ++c)
            std::fill_n (block.outputs[c], blockSize, 0.0f);
    };

    // A block of another size is not this processor's: nothing of it is read.
    jassert (numOutputs == numChannels);
    if (numOutputs < numChannels)
    {
        silenceOutputs();
        return;
    }

    const juce::SpinLock::ScopedTryLockType tryLock (lock);
    if (! tryLock.isLocked())
    {
        silenceOutputs();
        return;
    }

    if (resetRequested.exchange (false, std::memory_order_acq_rel))
        for (auto& line : tape)
            line.restart ((uint32_t) rewindLength);

    const auto rotation = rotateReader.getValue (blockRate);
    const auto speed = transportSpeedReader.getValue (blockRate);
    transportSpeed.store (speed, std::memory_order_release);

    rotateFeedback (smootherstep (rotation));

    // The input joins the feedback. A sample that is not finite enters as silence: it would stay
    // on the tape for as long as the tape holds it, or for good once the transport stops.
    const auto numInputs = std::min ((int) block.inputs.numChannels, numChannels);
    for (int c = 0; c < numInputs; ++c)
    {
        auto* fb = feedbackBuffer[c];
        const auto* in = block.inputs[c];
        for (int k = 0; k < blockSize; ++k)
            fb[k] = finiteOrSilence (fb[k] + in[k]);
    }

    // Transport: every channel gets the same number of tape samples.
    const auto step = InputResampler::stepFor (speed);
    int numTapeSamples = 0;
    for (int c = 0; c < numChannels; ++c)
        numTapeSamples = resamplers[c].process (feedbackBuffer[c], step);

    // Where the newest tape sample stands between two input samples, in 32.32 samples (0 or
    // negative): the taps read between tape samples by it.
    const auto fraction = numChannels > 0 ? (int64_t) ((resamplers[0].phase * -4294967296.0f) / step) : int64_t { 0 };

    scopes.push (DynBuffer<Float> (feedbackBuffer.channels, numChannels, numTapeSamples));

    for (int c = 0; c < numChannels; ++c)
        tape[c].write (feedbackBuffer[c], numTapeSamples);

    for (int c = 0; c < numChannels; ++c)
        std::fill_n (feedbackBuffer[c], blockSize, 0.0f);
    silenceOutputs();

    // The taps read the tape into the outputs and leave their feedback: every tap follows its
    // switch first, then the running ones play in index order.
    auto normalisationSum = emptyNormalisationSum;
    std::array<FilteredTap::Parameters, numTaps> parameters;
    std::array<int, numTaps> runningTaps;
    int numRunning = 0;

    for (int i = 0; i < numTaps; ++i)
        if (taps[(size_t) i].prepare (normalisationSum, parameters[(size_t) numRunning]))
            runningTaps[(size_t) numRunning++] = i;

    // A few taps at a time through the lanes; each adds its rows in index order.
    for (int first = 0; numChannels > 0 && first < numRunning; first += tapsPerPass)
    {
        const auto count = std::min (tapsPerPass, numRunning - first);
        for (int t = 0; t < count; ++t)
        {
            const auto o = first + t;
            const auto row = (size_t) (t * numChannels * blockSize);
            taps[(size_t) runningTaps[(size_t) o]].begin (parameters[(size_t) o], o, numRunning, speed, fraction,
                                                          tapLanes.lanes.data() + t * numChannels, tapLanes.rows.data() + row,
                                                          tapLanes.feedbackRows.data() + row);
        }

        tapLanes.run (tapLanes.lanes.data(), count * numChannels);

        for (int t = 0; t < count; ++t)
        {
            const auto row = (size_t) (t * numChannels * blockSize);
            taps[(size_t) runningTaps[(size_t) (first + t)]].finish (tapLanes.rows.data() + row,
                                                                     tapLanes.feedbackRows.data() + row,
                                                                     block.outputs, feedbackBuffer);
        }
    }

    normaliseFeedback (normalisationSum);
}

void Delay::rotateFeedback (float amount) noexcept
{
    const auto numChannels = tape.size();
    if (numChannels < 2 || amount == 0.0f)
        return;

    // Channel c moves towards channel c - 1, channel 0 towards the last one's old content.
    std::copy_n (feedbackBuffer[numChannels - 1], blockSize, rotationScratch.data());

    for (int c = numChannels - 1; c >= 1; --c)
    {
        auto* fb = feedbackBuffer[c];
        const auto* previous = feedbackBuffer[c - 1];
        for (int k = 0; k < blockSize; ++k)
            fb[k] += amount * (previous[k] - fb[k]);
    }

    auto* first = feedbackBuffer[0];
    for (int k = 0; k < blockSize; ++k)
        first[k] += amount * (rotationScratch[(size_t) k] - first[k]);
}

void Delay::normaliseFeedback (float sum) noexcept
{
    const auto g = fastInverseSqrt (sum);
    for (int c = 0; c < tape.size(); ++c)
    {
        auto* fb = feedbackBuffer[c];
        for (int k = 0; k < blockSize; ++k)
            fb[k] = softClip (fb[k] * g);
    }
}

void Delay::clearBuffers()
{
    const juce::SpinLock::ScopedLockType scopedLock (lock);

    // Only what was written since the last clear can differ from 0: the samples after its write
    // count and the rewinds' blends into the samples before it.
    for (auto& line : tape)
    {
        const auto size = (uint64_t) line.getSize();
        const auto written = std::min (line.writeCount - clearedWriteCount + (uint64_t) rewindLength, size);
        auto start = line.index (line.writeCount - written + 1);
        for (auto remaining = written; remaining > 0;)
        {
            const auto run = std::min (remaining, size - start);
            std::fill_n (line.data.begin() + start, run, 0.0f);
            remaining -= run;
            start = 0;
        }
    }
    if (! tape.empty())
        clearedWriteCount = tape[0].writeCount;

    for (int c = 0; c < feedbackBuffer.numChannels; ++c)
        std::fill_n (feedbackBuffer[c], blockSize, 0.0f);

    // Views that are reading now catch up with the next push instead.
    scopes.clear();

    resetRequested.store (true, std::memory_order_release);
}

} // namespace tep::time
