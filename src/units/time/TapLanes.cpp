/*
 * Reads each channel's tape into 64-sample rows through two cubic-interpolated heads crossfaded
 * per sample, then runs eight rows at once through band-passes and ramped gains. readTape follows
 * a ReadPlan that the caller builds with locate. run then reads and writes back the rows, filter
 * states and ramp ends through each Lane's pointers.
 */
#include "units/time/TapLanes.h"

#include "model/VectorClones.h"
#include "model/VectorLanes.h"
#include "units/UnitMath.h"

#include <algorithm>

namespace tep::time
{
namespace
{

using lanes::Floats;
using lanes::Ints;
constexpr int blockSize = TapLanes::blockSize;
constexpr int numLanes = TapLanes::numLanes;
// Rows are grouped, loaded and transposed in eights, so one vector must hold exactly eight floats.
static_assert (numLanes == lanes::width);

// The cubic read of one head for eight samples from group g on.
TEP_LANES_INLINE Floats readHead (const TapLanes::ReadPlan& plan, int head, int g, const float* data) noexcept
{
    // A start of 0 or more means the group lies inside the line without wrapping; lane k's four
    // samples are then data[start + k] down to data[start + k - 3].
    const auto start = plan.start[(size_t) head][(size_t) g];
    if (start >= 0)
    {
        // Sample n + k reads the tape k samples further on.
        const auto* at = data + start;
        return interpolateCubic (lanes::load (at), lanes::load (at - 1), lanes::load (at - 2), lanes::load (at - 3),
                                 lanes::splat (plan.fraction[(size_t) head][(size_t) g]));
    }

    // Otherwise each lane gathers its own four indices and fraction, so wraps and grain starts
    // within the group are handled.
    const auto* reads = plan.reads[(size_t) head].data() + numLanes * g;
    const auto sample = [&] (int j) TEP_LANES_LAMBDA {
        return lanes::make ([&] (int k) TEP_LANES_LAMBDA { return data[reads[k].index[(size_t) j]]; });
    };
    return interpolateCubic (sample (0), sample (1), sample (2), sample (3),
                             lanes::make ([&] (int k) TEP_LANES_LAMBDA { return reads[k].fraction; }));
}

TEP_LANES_INLINE void readRows (const TapLanes::ReadPlan& plan, const DelayLine* lines, int numChannels,
                                float* rows) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* data = lines[c].data.data();
        auto* row = rows + blockSize * c;

        // A tap's reads lie far apart on the tape, where the processor does not look ahead by
        // itself: the places the next block will read (a block further on) are fetched now.
        for (size_t head = 0; head < 2; ++head)
        {
            const auto start = plan.start[head][0];
            // Only group 0's start places the fetches; the size check keeps them inside the line,
            // and a step of 16 floats touches every 64 bytes.
            if (start >= 0 && start + 2 * blockSize + numLanes < (int64_t) lines[c].size)
                for (int64_t at = start + blockSize - 3; at < start + 2 * blockSize + numLanes; at += 16)
                    __builtin_prefetch (data + at);
        }
        for (int g = 0; g < TapLanes::numGroups; ++g)
        {
            const auto a = readHead (plan, 0, g, data);
            const auto b = readHead (plan, 1, g, data);
            // b + c (a - b) weights head 0 by the crossfade c and head 1 by 1 - c.
            lanes::store (row + numLanes * g, b + lanes::load (plan.crossfade.data() + numLanes * g) * (a - b));
        }
    }
}

// Eight lanes through one block: the band-pass of StateVariableFilter::tick, then the ramped
// output gain and feedback amount, as one row alone would have them.
TEP_LANES_INLINE void runLanes (const TapLanes::Lane* lane) noexcept
{
    const auto floats = [lane] (auto&& f) TEP_LANES_LAMBDA {
        return lanes::make ([&] (int l) TEP_LANES_LAMBDA { return f (lane[l]); });
    };

    const auto g = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.filter->g; });
    const auto k = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.filter->k; });
    const auto a1 = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.filter->a1; });
    auto s1 = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.filter->s1; });
    auto s2 = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.filter->s2; });
    const auto gainFrom = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.gain; });
    const auto gainIncrement = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.gainIncrement; });
    const auto feedbackFrom = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.feedback; });
    const auto feedbackIncrement = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.feedbackIncrement; });
    const auto outputScale = floats ([] (const auto& x) TEP_LANES_LAMBDA { return x.outputScale; });
    // -1 marks a stopping lane, whose selects below take the fall-off instead of the ramp.
    const auto stopping = lanes::make<Ints> ([lane] (int l) TEP_LANES_LAMBDA { return lane[l].stopping ? -1 : 0; });

    auto gain = gainFrom;
    auto feedback = feedbackFrom;
    // The coefficients are fixed for the block, so a1 g and g + k are formed once.
    const auto a1g = a1 * g;
    const auto gk = g + k;

    for (int first = 0; first < blockSize; first += numLanes)
    {
        Floats x[numLanes], out[numLanes], fed[numLanes];
        for (int l = 0; l < numLanes; ++l)
            x[l] = lanes::load (lane[l].row + first);
        // Now x[i] holds sample first + i of all eight rows, so each step below advances the eight
        // filters together.
        lanes::transpose (x);

        for (int i = 0; i < numLanes; ++i)
        {
            // band is the band-pass output; the states move on as s1 = 2 band - s1 and s2 = 2 low
            // - s2.
            const auto v = a1g * (x[i] - (gk * s1 + s2));
            const auto band = s1 + v;
            s1 = band + v;
            const auto low = s2 + g * band;
            s2 = low + g * band;

            // A fade-out's last block falls by 1/64 of the start per sample, to 0 on the last.
            const auto fall = (float) (blockSize - 1 - (first + i)) * (1.0f / (float) blockSize);
            // Each ramp moves before its sample uses it: sample 0 plays gainFrom + increment and
            // sample 63 plays gainFrom + 64 increments, which becomes the ramp's end.
            gain += gainIncrement;
            feedback += feedbackIncrement;
            out[i] = band * outputScale * lanes::select (stopping, gainFrom * fall, gain);
            fed[i] = band * lanes::select (stopping, feedbackFrom * fall, feedback);
        }

        lanes::transpose (out);
        lanes::transpose (fed);
        for (int l = 0; l < numLanes; ++l)
        {
            lanes::store (lane[l].row + first, out[l]);
            lanes::store (lane[l].feedbackRow + first, fed[l]);
        }
    }

    // The lanes of one tap share one feedback end and all write the same value to it, since each
    // starts from the same feedback and adds the same increment 64 times.
    for (int l = 0; l < numLanes; ++l)
    {
        auto& filter = *lane[l].filter;
        filter.s1 = s1[l];
        filter.s2 = s2[l];
        // A state that is no longer a finite number would stay so: the filter starts again.
        filter.clearIfNotFinite();
        *lane[l].gainEnd = lane[l].stopping ? 0.0f : gain[l];
        *lane[l].feedbackEnd = lane[l].stopping ? 0.0f : feedback[l];
    }
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void readTapeClones (const TapLanes::ReadPlan& plan, const DelayLine* lines,
                                                          int numChannels, float* rows) noexcept
{
    readRows (plan, lines, numChannels, rows);
}

TEP_VECTOR_CLONES TEP_VECTOR_FLATTEN void runClones (const TapLanes::Lane* lane) noexcept
{
    runLanes (lane);
}

} // namespace

TapLanes::TapeRead TapLanes::locate (int64_t position, uint32_t presentIndex, uint32_t size) noexcept
{
    // Example: 5.25 samples behind with presentIndex 10 gives whole 5, base 5, indices 5, 4, 3, 2
    // and fraction 0.25; -0.5 samples gives whole -1, base 11 and fraction 0.5.
    const auto whole = position >> 32; // a floor, also for negative positions
    auto base = (int64_t) presentIndex - whole;
    // The double modulo also maps negatives: with size 100, base -3 becomes 97 and base 105
    // becomes 5.
    if (base < 0 || base >= (int64_t) size)
        base = ((base % (int64_t) size) + (int64_t) size) % (int64_t) size;

    TapeRead read;
    auto i = (uint32_t) base;
    for (auto& index : read.index)
    {
        index = i;
        // Older samples sit at lower indices, so stepping back wraps from 0 to size - 1.
        i = i == 0 ? size - 1 : i - 1;
    }
    read.fraction = (float) (uint32_t) position * 2.3283064e-10f;
    return read;
}

// lanes is rounded up to a multiple of eight: 2 channels by 5 taps give 10 rows and 16 lanes.
TapLanes::TapLanes (int numChannels, int taps)
    : rows (std::max (numChannels * taps, 0) * blockSize),
      feedbackRows (std::max (numChannels * taps, 0) * blockSize),
      lanes ((std::max (numChannels * taps, 0) + numLanes - 1) / numLanes * numLanes)
{
}

void TapLanes::readTape (const ReadPlan& plan, const DelayLine* lines, int numChannels, float* rowsToFill) noexcept
{
    readTapeClones (plan, lines, numChannels, rowsToFill);
}

void TapLanes::run (const Lane* toRun, int count) noexcept
{
    for (int first = 0; first < count; first += numLanes)
    {
        // Example: count 10 runs a full pass of eight, then one pass of two real lanes and six
        // spare ones; count 0 runs none.
        const auto n = std::min (numLanes, count - first);
        if (n == numLanes)
        {
            runClones (toRun + first);
            continue;
        }

        // The last pass: spare lanes fill it, filtering silence into rows of their own.
        std::array<Lane, numLanes> pass;
        // The spare lanes share one filter and row, with gain, feedback and output scale of 0, and
        // write no tap's rows, state or ramps.
        std::copy_n (toRun + first, n, pass.begin());
        for (int l = n; l < numLanes; ++l)
            pass[(size_t) l] = Lane { &spareFilter, spareRow.data(), spareFeedbackRow.data(), 0.0f, 0.0f, &spareGain,
                                      0.0f, 0.0f, &spareFeedback, 0.0f, false };
        runClones (pass.data());
    }
}

} // namespace tep::time
