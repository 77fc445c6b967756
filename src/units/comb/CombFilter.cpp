#include "units/comb/CombFilter.h"

#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "model/ModulatedParameter.h"
#include "units/UnitParameters.h"
#include "units/comb/CombDescription.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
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
void CombFilter::ChannelState::attach (float* storage, const LineLengths& lengths) noexcept
{
    preDelayLine = storage;
    loopLine = storage + lengths.preDelay;
    allpassLine = loopLine + lengths.loop;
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
    const auto loopGain = p.loopGain;
    const auto wa = preDelayWrite;
    const auto wb = loopWrite;
    const auto wc = allpassWrite;
    const auto n = (int) blockSize;

    for (int i = 0; i < n; ++i)
    {
        const auto u = (uint64_t) i;

        // Input high-pass and pre-delay; a pre-delay of 0 reads the sample just written.
        const auto x = in[i];
        highPassState += (x - highPassState) * highPassCoefficient;
        const auto hp = x - highPassState;

        preDelay += preDelayStep;
        const auto pn = (uint64_t) preDelay;
        preDelayLine[(wa + u + 1) & preDelayMask] = hp;
        const auto a = preDelayLine[(wa + u + 1 - pn) & preDelayMask];
        const auto b = preDelayLine[(wa + u - pn) & preDelayMask];
        const auto delayed = a + (float) (preDelay - (double) pn) * (b - a);

        // Into the loop, against the negated allpass output of the previous sample.
        period += periodStep;
        loopLine[(wb + u + 1) & loopMask] = delayed - loopGain * loopOutput;

        allpassDelay += allpassDelayStep;
        const auto m = (uint64_t) allpassDelay;
        const auto ap = interpolateCubic (allpassLine[(wc + u - m) & allpassMask],
                                          allpassLine[(wc + u - m - 1) & allpassMask],
                                          allpassLine[(wc + u - m - 2) & allpassMask],
                                          allpassLine[(wc + u - m - 3) & allpassMask],
                                          allpassDelay - (float) m);

        resonance += resonanceStep;
        k = 1.0f / resonance;

        const auto ln = (uint64_t) period;
        const auto v = interpolateCubic (loopLine[(wb + u - ln + 1) & loopMask],
                                         loopLine[(wb + u - ln) & loopMask],
                                         loopLine[(wb + u - ln - 1) & loopMask],
                                         loopLine[(wb + u - ln - 2) & loopMask],
                                         period - (float) ln);

        tapPosition += tapPositionStep;
        const auto q = tapPosition;
        const auto tn = (uint64_t) (q * period);
        const auto tf = std::fma (q, period, -(float) tn);
        const auto newestLoop = loopLine[(wb + u + 1 - tn) & loopMask];
        const auto tapLoop = newestLoop + tf * (loopLine[(wb + u - tn) & loopMask] - newestLoop);

        // Damping: a trapezoidal state-variable filter, its band-pass output normalised by k.
        h = 1.0f / (1.0f + g * (g + k));
        const auto high = (v - (g + k) * s1 - s2) * h;
        const auto band = g * high + s1;
        s1 = g * high + band;
        s2 = s2 + 2.0f * g * band;

        // Dispersion: a Schroeder allpass.
        allpassCoefficient += allpassCoefficientStep;
        const auto c = allpassCoefficient;
        const auto w = -k * band - c * ap;
        allpassLine[(wc + u + 1) & allpassMask] = w;
        loopOutput = c * w + ap;

        const auto an = (uint64_t) ((1.0f - q) * allpassDelay);
        const auto af = std::fma (1.0f - q, allpassDelay, -(float) an);
        const auto newestAllpass = allpassLine[(wc + u + 1 - an) & allpassMask];
        const auto tapAllpass = newestAllpass + af * (allpassLine[(wc + u - an) & allpassMask] - newestAllpass);

        gain += gainStep;
        out[i] += gain * (tapAllpass + 2.0f * q * tapLoop);
    }

    preDelayWrite += blockSize;
    loopWrite += blockSize;
    allpassWrite += blockSize;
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

    // The lines lie one after another; whatever they hold may have come from the fault.
    if (preDelayLine != nullptr)
        std::fill_n (preDelayLine, (size_t) preDelayMask + loopMask + allpassMask + 3, 0.0f);
    return true;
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
    lengths = LineLengths::forSampleRate (sampleRate, pitchRange.start + transposeRange.start, preDelayRange.end);

    // All channels' lines in one zeroed block, touched here rather than on the audio thread.
    lines = std::make_unique<float[]> ((std::size_t) channelCount * lengths.total());
    channels = DynArray<ChannelState> ((int) channelCount);
    weights = DynArray<float> ((int) channelCount);

    for (uint32_t c = 0; c < channelCount; ++c)
        channels[(int) c].attach (lines.get() + (std::size_t) c * lengths.total(), lengths);
}

CombFilter::~CombFilter() = default;

void CombFilter::setActive (bool on)
{
    for (auto& reader : readers)
        reader.setActive (on);
}

void CombFilter::process (const FilterParameters& p, int k, int M, const Buffer<Float, 64>* scratch,
                          IOBuffers<Float, 64>& block) noexcept
{
    const auto n = (int) channelCount;
    computeChannelWeights (k, M, p.spread, n, weights.data());

    const auto numOutputs = std::min (n, (int) block.outputs.numChannels);
    for (int c = 0; c < numOutputs; ++c)
    {
        // A channel without weight keeps its state as it is until it has one again.
        if (weights[c] == 0.0f)
            continue;

        auto& state = channels[c];
        state.prepareBlock (p, weights[c]);
        state.processBlock (p, scratch[c].data(), block.outputs[c]);
        state.clearIfNotFinite();
    }
}

//==============================================================================
FilterParameters readFilterParameters (CombFilter& filter)
{
    using R = CombFilter::Reader;

    // The switch is read as set: modulation and smoothing do not reach it.
    const auto on = filter.active->convertFrom0to1 (filter.active->getValue()) > 0.0f;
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

    if (on)
    {
        const auto blockRate = filter.sampleRate / 64.0f;
        std::array<float, R::numReaders> v;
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

    FilterParameters p;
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
    p.period = snapDelay (std::min (std::max (loopLength - 2.0f - p.allpassDelay, 0.5f), (float) filter.lengths.loop));
    p.allpassCoefficient = 0.618f * inharmonicity;
    p.tapPosition = -0.4945f * position * (2.0f * std::sqrt (position) - 3.0f);
    p.preDelay = std::min (preDelaySeconds * filter.sampleRate, (float) filter.lengths.preDelay);
    p.resonance = 0.0002f + damping * damping * damping * damping;
    p.highPassFrequency = x;
    p.dampingFrequency = x;
    return p;
}

} // namespace tep::comb
