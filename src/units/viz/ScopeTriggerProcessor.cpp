#include "units/viz/ScopeTriggerProcessor.h"

#include "model/Document.h"
#include "model/VectorClones.h"
#include "ui/ScopesProcessor.h"
#include "units/viz/VizDescription.h"

#include <algorithm>
#include <limits>

namespace tep::viz
{

namespace
{
constexpr float twoTo32 = 4294967296.0f;
constexpr float fixedScale = 16777216.0f; // 2^24
// From here on a block advances the phase by about a whole turn or more: every block triggers.
constexpr uint32_t everyBlockIncrement = 67108863;
// Without a period: a tenth of a turn per sample, so every block triggers.
constexpr uint32_t defaultPeriodIncrement = 429496729;

// A float in the unsigned 32-bit range, truncated; 0 for NaN and below.
uint32_t truncateToUint32 (float value) noexcept
{
    if (! (value > 0.0f))
        return 0;
    if (value >= twoTo32)
        return std::numeric_limits<uint32_t>::max();
    return (uint32_t) value;
}

// x 2^24, truncated toward zero; saturated from |x| = 128 on, 0 for NaN.
int32_t toFixed (float x) noexcept
{
    const auto v = x * fixedScale;
    if (v >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    if (v != v)
        return 0;
    return (int32_t) v;
}

// One block of a phase that turns once per 2^32 / increment samples. Fires when the phase wrapped
// in the block (or always, for increments of about a turn per block); the position is the time
// since the wrap.
std::optional<int64_t> advancePhase (uint32_t& phase, uint32_t increment) noexcept
{
    const auto old = phase;
    phase = old + (uint32_t) ScopeTriggerProcessor::blockSize * increment;

    if (! (old > phase || increment >= everyBlockIncrement))
        return std::nullopt;

    if (increment == 0)
        return int64_t { 0 };

    // Below 64 samples, so the float keeps it well within range.
    const auto sinceWrap = ((uint64_t) phase << 32) / increment;
    return (int64_t) (float) sinceWrap;
}

// Over `run` lags: adds the entering sample's products with the samples before it (backward[-t])
// and takes away the leaving sample's products with the samples after it (forward[t]), each floored
// to 24 fractional bits. Four lags at a time, then one by one; built for wider vectors too, the
// widest the processor has is taken at run time.
TEP_VECTOR_CLONES
void updateLags (int64_t* sums, int run, int32_t entering, const int32_t* backward, int32_t leaving,
                 const int32_t* forward) noexcept
{
    constexpr int shift = ScopeTriggerProcessor::fractionBits;
    // Products of two 32-bit numbers, which vector units form in one step.
    const auto product = [] (int32_t a, int32_t b) { return (int64_t) a * (int64_t) b; };

    int t = 0;
    for (; t + 4 <= run; t += 4)
        for (int l = 0; l < 4; ++l)
            sums[t + l] += (product (entering, backward[-(t + l)]) >> shift) - (product (leaving, forward[t + l]) >> shift);
    for (; t < run; ++t)
        sums[t] += (product (entering, backward[-t]) >> shift) - (product (leaving, forward[t]) >> shift);
}
} // namespace

ScopeTriggerProcessor::ScopeTriggerProcessor (Document& document, ProcessorSettings settings)
    : sampleRate (settings.sampleRate),
      lagRate (settings.sampleRate * 0.25f),
      listener (document,
                {
                    { ids::triggerSource.toString(),
                      [this] (float value) { mode.store ((int) truncateToUint32 (value)); } },
                    { ids::triggerFrequency.toString(),
                      [this] (float hertz) { frequencyIncrement.store (frequencyIncrementFor (hertz, sampleRate)); } },
                    { ids::triggerThreshold.toString(), [this] (float value) { threshold.store (value); } },
                })
{
}

uint32_t ScopeTriggerProcessor::frequencyIncrementFor (float frequency, float rate) noexcept
{
    return truncateToUint32 (frequency * twoTo32 / rate);
}

std::optional<int64_t> ScopeTriggerProcessor::process (const Float* block, ScopesProcessor& scopes) noexcept
{
    std::optional<int64_t> position;
    switch (mode.load (std::memory_order_relaxed))
    {
        case autocorrelationTrigger:
            position = autocorrelate (block);
            break;
        case frequencyTrigger:
            position = advancePhase (frequencyPhase, frequencyIncrement.load (std::memory_order_relaxed));
            break;
        case risingEdgeTrigger:
            position = risingEdge (block);
            break;
        default:
            break;
    }

    if (position.has_value())
        scopes.recordTrigger (*position);

    return position;
}

std::optional<int64_t> ScopeTriggerProcessor::autocorrelate (const Float* block) noexcept
{
    for (int k = 0; k < blockSize; ++k)
        fixedBlock[(size_t) k] = toFixed (block[k]);

    decimate();
    for (const auto sample : decimated)
        correlate (sample);

    acfFrames[(size_t) (frameIndex.load (std::memory_order_acquire) & 1)] = acf;

    // A phase that turns once per period: 2^30 / p per sample for p lags of 4 samples.
    const auto p = period.load (std::memory_order_relaxed);
    const auto increment = p > 0.0f ? truncateToUint32 (1073741824.0f / p) : defaultPeriodIncrement;
    periodIncrement.store (increment, std::memory_order_release);
    return advancePhase (periodPhase, increment);
}

void ScopeTriggerProcessor::decimate() noexcept
{
    // A second-order cascaded integrator-comb filter; unsigned, so that the integrators wrap as
    // the filter needs instead of overflowing.
    auto i1 = (uint64_t) integrator1, i2 = (uint64_t) integrator2;
    auto c1 = (uint64_t) comb1, c2 = (uint64_t) comb2;

    for (size_t i = 0; i < decimated.size(); ++i)
    {
        for (size_t t = 0; t < (size_t) decimation; ++t)
        {
            i1 += (uint64_t) (int64_t) fixedBlock[i * decimation + t];
            i2 += i1;
        }

        const auto y1 = i2 - c1;
        const auto y2 = y1 - c2;
        c1 = i2;
        c2 = y1;

        // The filter's gain is 16.
        decimated[i] = (int32_t) ((int64_t) y2 / 16);
    }

    integrator1 = (int64_t) i1;
    integrator2 = (int64_t) i2;
    comb1 = (int64_t) c1;
    comb2 = (int64_t) c2;
}

void ScopeTriggerProcessor::correlate (int32_t sample) noexcept
{
    const auto w = writeIndex;
    history[(size_t) ((w + 1) & historyMask)] = sample;

    // The sample windowSize places before the new one leaves the window: its pairs go as the new
    // sample's pairs come. Each pair's product is floored the same way both times, so the sums stay
    // exact.
    const auto entering = sample;
    const auto leaving = history[(size_t) ((w + 1 + historySize - windowSize) & historyMask)];

    for (int j = 0; j < numLags;)
    {
        // The new sample's partner j places back and the leaving sample's j places on: runs of
        // lags over which neither wraps around the history.
        const auto back = (uint32_t) ((w + 1 - (uint64_t) j) & historyMask);
        const auto on = (uint32_t) ((w + 1 + historySize - windowSize + (uint64_t) j) & historyMask);
        const auto run = std::min ({ numLags - j, (int) back + 1, (int) (historyMask - on) + 1 });

        updateLags (acf.data() + j, run, entering, history.data() + back, leaving, history.data() + on);
        j += run;
    }

    writeIndex = w + 1;
}

std::optional<int64_t> ScopeTriggerProcessor::risingEdge (const Float* block) noexcept
{
    for (int k = 0; k < blockSize; ++k)
    {
        const auto d = block[k] - threshold.load (std::memory_order_relaxed);
        const auto previous = previousDelta;
        previousDelta = d;

        // Strictly below, then at or above: the crossing lies between samples k - 1 and k; the
        // position is its distance to the block's last sample. The rest of the block is not looked at.
        if (previous < 0.0f && d >= 0.0f)
        {
            const auto fraction = previous * -twoTo32 / (d - previous);
            return ((int64_t) (blockSize - k) << 32) - (int64_t) fraction;
        }
    }

    return std::nullopt;
}

} // namespace tep::viz
