#include "units/comb/CombFilter.h"

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "units/UnitParameters.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace tep::comb
{
namespace
{

constexpr float pitchZeroHertz = 8.175799f;


uint32_t lineLengthFor (double samples)
{
    // Room for rounding in the delay computations, which use single precision.
    const auto needed = samples * 1.01 + 8.0;
    uint32_t length = 64;
    while (length < LineLengths::longest && (double) length < needed)
        length <<= 1;
    return length;
}

// 1 - e^(-2π x) through the exp2 table: the one-pole coefficient for a cutoff of x × the sample rate.
inline float onePoleCoefficient (float x) noexcept
{
    const auto u = (uint32_t) (-76040384.0f * x + 1065353216.0f);
    return 1.0f - std::bit_cast<float> ((u & 0xFF800000u) | (exp2Table[(u >> 10) & 8191u] & 0x7FFFFFu));
}

// Floats of all channels' lines; more than an array holds cannot be had.
int lineFloats (int numChannels, const LineLengths& lengths)
{
    const auto floats = (uint64_t) std::max (numChannels, 0) * lengths.total();
    if (floats > (uint64_t) std::numeric_limits<int>::max())
        throw std::bad_alloc();
    return (int) floats;
}

} // namespace

LineLengths LineLengths::forSampleRate (float sampleRate, float lowestPitch, float longestPreDelay)
{
    const auto lowestFrequency = (double) pitchZeroHertz * std::exp2 ((double) lowestPitch / 12.0);
    const auto p = std::max ((double) sampleRate / lowestFrequency - 2.0, 2.0);

    LineLengths lengths;
    // Full warp gives the allpass the whole loop; the four-point read looks up to 4 samples further.
    lengths.allpass = lineLengthFor (p + 5.0);
    // Without warp the loop line takes half of it; it starts at 100 samples.
    lengths.loop = lineLengthFor (std::max (p * 0.5, 100.0) + 4.0);
    lengths.preDelay = lineLengthFor ((double) longestPreDelay * sampleRate + 2.0);
    return lengths;
}

float snapDelay (float d) noexcept
{
    const auto r = (float) (int32_t) (d + 0.5f);
    const auto w = std::bit_cast<uint32_t> (r * 4294967296.0f / d);
    // log2(r / d) + 32 in units of 2^-23: the exponent rebased by 32 and the mantissa's log.
    const auto l = (w & 0x80000000u) | (log2Table[(w >> 13) & 1023u] & 0x7FFFFFu) | ((w + 0x40800000u) & 0x7F800000u);
    const auto distance = std::abs ((int64_t) l - (int64_t) 0x10000000);
    return distance * 12 < 167772 ? r : d;
}

//==============================================================================
void CombFilter::ChannelState::attach (float* storage, const LineLengths& lengths, uint32_t stride,
                                       uint32_t laneToUse) noexcept
{
    lineStride = stride;
    lane = laneToUse;
    preDelayLine = storage + lane;
    loopLine = preDelayLine + (std::size_t) (lengths.preDelay + LineLengths::guard) * stride;
    allpassLine = loopLine + (std::size_t) (lengths.loop + LineLengths::guard) * stride;
    preDelayMask = lengths.preDelay - 1;
    loopMask = lengths.loop - 1;
    allpassMask = lengths.allpass - 1;
    preDelayWrite = preDelayMask;
    loopWrite = loopMask;
    allpassWrite = allpassMask;
}

void CombFilter::ChannelState::prepareBlock (const FilterParameters& p, float weight) noexcept
{
    const auto n = (float) blockSize;
    gainStep = (p.gain * weight - gain) / n;

    g = prewarpedCoefficient (p.dampingFrequency);
    h = 1.0f / (1.0f + g * (g + k));

    resonanceStep = (p.resonance - resonance) / n;
    allpassDelayStep = (p.allpassDelay - allpassDelay) / n;
    allpassCoefficientStep = (p.allpassCoefficient - allpassCoefficient) / n;
    periodStep = (p.period - period) / n;

    highPassCoefficient = onePoleCoefficient (p.highPassFrequency);

    // The tap moves half of the way per block, the pre-delay a thirty-second: both sweep audibly.
    tapPositionStep = (p.tapPosition - tapPosition) / (2.0f * n);
    preDelayStep = ((double) p.preDelay - preDelay) / (32.0 * n);
}

void CombFilter::ChannelState::processBlock (const FilterParameters& p, const float* in, float* out) noexcept
{
    CombLanes::processOne (*this, p, in, out);
}

bool CombFilter::ChannelState::clearIfNotFinite() noexcept
{
    // A NaN or an infinity in any of them makes the sum one too.
    const auto sum = highPassState + s1 + s2 + loopOutput + gain + period + resonance + allpassCoefficient
                     + allpassDelay + tapPosition + (float) preDelay;
    if (std::isfinite (sum))
        return false;

    // Everything but the lines' places starts again, the gain from 0.
    const ChannelState fresh;
    g = fresh.g;
    k = fresh.k;
    h = fresh.h;
    s1 = s2 = highPassState = loopOutput = 0.0f;
    period = fresh.period;
    resonance = fresh.resonance;
    gain = fresh.gain;
    allpassCoefficient = fresh.allpassCoefficient;
    allpassDelay = fresh.allpassDelay;
    tapPosition = fresh.tapPosition;
    preDelay = fresh.preDelay;
    periodStep = resonanceStep = gainStep = allpassCoefficientStep = allpassDelayStep = tapPositionStep = 0.0f;
    preDelayStep = 0.0;

    // The lines lie one after another with their guards, interleaved with the same stride;
    // whatever they hold may have come from the fault. The other channels' samples between them
    // stay.
    if (preDelayLine != nullptr)
    {
        const auto count = (std::size_t) preDelayMask + loopMask + allpassMask + 3 + 3 * LineLengths::guard;
        for (std::size_t i = 0; i < count; ++i)
            preDelayLine[i * lineStride] = 0.0f;
    }
    return true;
}

//==============================================================================
CombFilter::Channels::Channels (int numChannels, const LineLengths& lengthsToUse)
    : lengths (lengthsToUse),
      // All channels' lines in one zeroed block, touched here rather than on the audio thread.
      lines (lineFloats (numChannels, lengths)),
      states (std::max (numChannels, 0)),
      weights (std::max (numChannels, 0))
{
    auto* group = lines.data();
    for (int c = 0; c < numChannels;)
    {
        // The widest group of 8, 4, 2 or 1 channels that the channels left fill.
        const auto stride = std::bit_floor ((uint32_t) std::min (numChannels - c, 8));
        for (uint32_t lane = 0; lane < stride; ++lane)
            states[c + (int) lane].attach (group, lengths, stride, lane);

        group += (std::size_t) stride * lengths.total();
        c += (int) stride;
    }
}

void CombFilter::Channels::prepareBlock (const FilterParameters& p, int k, int M) noexcept
{
    computeChannelWeights (k, M, p.spread, size(), weights.data());

    // A channel without weight keeps its state as it is until it has one again.
    for (int c = 0; c < size(); ++c)
        if (weights[c] != 0.0f)
            states[c].prepareBlock (p, weights[c]);
}

void CombFilter::Channels::clearIfNotFinite() noexcept
{
    for (int c = 0; c < size(); ++c)
        if (weights[c] != 0.0f)
            states[c].clearIfNotFinite();
}

//==============================================================================
CombFilter::CombFilter (ProcessorSettings settings, Document& document, int index)
    : sampleRate (settings.sampleRate),
      channelCount ((uint32_t) std::max (settings.numInputs, 0)),
      readers { makeUnitReader (document, ids::pitch[(size_t) index]),
                makeUnitReader (document, ids::decay[(size_t) index]),
                makeUnitReader (document, ids::gain[(size_t) index]),
                makeUnitReader (document, ids::decayScale),
                makeUnitReader (document, ids::transpose),
                makeUnitReader (document, ids::damping),
                makeUnitReader (document, ids::inharmonicity),
                makeUnitReader (document, ids::position),
                makeUnitReader (document, ids::spread),
                makeUnitReader (document, ids::globalGain),
                makeUnitReader (document, ids::predelay) },
      active (&findActiveParameter (document, ids::active[(size_t) index])),
      shown { -std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }
{
    wasActive = false;
    setActive (false);

    // The lines must hold the longest delays the parameter ranges allow at this rate.
    const auto& pitchRange = readers[pitch].getParameter().getNormalisableRange();
    const auto& transposeRange = readers[transpose].getParameter().getNormalisableRange();
    const auto& preDelayRange = readers[preDelay].getParameter().getNormalisableRange();
    channels = Channels ((int) channelCount, LineLengths::forSampleRate (sampleRate, pitchRange.start + transposeRange.start,
                                                                        preDelayRange.end));
}

CombFilter::~CombFilter() = default;

void CombFilter::setActive (bool on)
{
    for (auto& reader : readers)
        reader.setActive (on);
}

//==============================================================================
FilterParameters readFilterParameters (CombFilter& filter)
{
    using R = CombFilter::Reader;

    // The switch is read as set: modulation and smoothing do not reach it. Converted only when
    // its value moved.
    if (const auto normalised = filter.active->getValue(); normalised != filter.activeNormalised)
    {
        filter.activeNormalised = normalised;
        filter.activeOn = filter.active->convertFrom0to1 (normalised) > 0.0f;
    }
    const auto on = filter.activeOn;
    if (on != filter.wasActive)
    {
        filter.wasActive = on;
        filter.setActive (on);
    }

    auto pitch = 0.0f;
    auto decay = 0.0f;
    auto decibels = -std::numeric_limits<float>::infinity();
    auto damping = 0.0f;
    auto inharmonicity = 0.0f;
    auto position = 0.0f;
    auto spread = 0.0f;
    auto preDelaySeconds = 0.0f;

    std::array<float, R::numReaders> v {};
    if (on)
    {
        const auto blockRate = filter.sampleRate / 64.0f;
        for (size_t r = 0; r < v.size(); ++r)
            v[r] = filter.readers[r].getValue (blockRate);

        pitch = v[R::pitch] + v[R::transpose];
        decay = v[R::decay] * v[R::decayScale];
        decibels = v[R::gain] + v[R::globalGain];
        damping = v[R::damping];
        inharmonicity = v[R::inharmonicity];
        position = v[R::position];
        spread = v[R::spread];
        preDelaySeconds = v[R::preDelay];
    }

    auto& shown = filter.shown;
    shown.pitch.store (pitch, std::memory_order_relaxed);
    shown.decay.store (decay, std::memory_order_relaxed);
    shown.gain.store (decibels, std::memory_order_relaxed);
    shown.damping.store (damping, std::memory_order_relaxed);
    shown.inharmonicity.store (inharmonicity, std::memory_order_relaxed);
    shown.position.store (position, std::memory_order_relaxed);

    if (decibels <= -120.0f)
        return {};

    // The same readings give the same parameters (compared bit for bit, so NaN never matches):
    // most blocks read what the last one read.
    if (filter.hasLastParameters && std::memcmp (v.data(), filter.lastReadings.data(), sizeof v) == 0)
        return filter.lastParameters;

    filter.lastReadings = v;
    filter.hasLastParameters = true;
    auto& p = filter.lastParameters;
    p = {};
    p.gain = std::exp2 (decibels * 0.1660964f);
    if (p.gain < 1.5258789e-5f)
        p.gain = 0.0f;

    p.spread = spread;

    const auto frequency = pitchZeroHertz * std::exp2 (pitch / 12.0f);
    const auto x = frequency / filter.sampleRate;

    // 60 dB lost after decay seconds, that is decay × frequency round trips. A decay of 20 s or
    // more never fades; a decay of 0 lets each sample round the loop once.
    if (decay >= 20.0f)
        p.loopGain = 1.0f;
    else if (decay > 0.0f)
        p.loopGain = std::exp2 (-9.965784f / (decay * frequency));
    else
        p.loopGain = 0.0f;

    // The loop is period + allpassDelay + 4 samples long, one period of the frequency.
    const auto loopLength = std::max (1.0f / x - 2.0f, 2.0f);
    p.allpassDelay = snapDelay ((1.0f + inharmonicity) * 0.5f * loopLength);
    p.period = snapDelay (std::min (std::max (loopLength - 2.0f - p.allpassDelay, 0.5f), (float) filter.getLineLengths().loop));
    p.allpassCoefficient = 0.618f * inharmonicity;
    p.tapPosition = -0.4945f * position * (2.0f * std::sqrt (position) - 3.0f);
    p.preDelay = std::min (preDelaySeconds * filter.sampleRate, (float) filter.getLineLengths().preDelay);
    p.resonance = 0.0002f + damping * damping * damping * damping;
    p.highPassFrequency = x;
    p.dampingFrequency = x;
    return p;
}

} // namespace tep::comb
