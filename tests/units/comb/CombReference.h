#pragma once

#include "engine/Buffers.h"
#include "units/UnitMath.h"
#include "units/comb/CombFilter.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tep::test
{

// The comb filter's recipe as one channel state runs it alone, sample after sample: the plain
// reference that the lanes must agree with. The state's lines must have stride 1.
inline void referenceProcessBlock (comb::CombFilter::ChannelState& s, const comb::FilterParameters& p, const float* in,
                                   float* out) noexcept
{
    const auto loopGain = p.loopGain;
    const auto wa = s.preDelayWrite;
    const auto wb = s.loopWrite;
    const auto wc = s.allpassWrite;
    const auto n = (int) s.blockSize;

    for (int i = 0; i < n; ++i)
    {
        const auto u = (uint64_t) i;

        // Input high-pass and pre-delay; a pre-delay of 0 reads the sample just written.
        const auto x = in[i];
        s.highPassState += (x - s.highPassState) * s.highPassCoefficient;
        const auto hp = x - s.highPassState;

        s.preDelay += s.preDelayStep;
        const auto pn = (uint64_t) s.preDelay;
        s.preDelayLine[(wa + u + 1) & s.preDelayMask] = hp;
        const auto a = s.preDelayLine[(wa + u + 1 - pn) & s.preDelayMask];
        const auto b = s.preDelayLine[(wa + u - pn) & s.preDelayMask];
        const auto delayed = a + (float) (s.preDelay - (double) pn) * (b - a);

        // Into the loop, against the negated allpass output of the previous sample.
        s.period += s.periodStep;
        s.loopLine[(wb + u + 1) & s.loopMask] = delayed - loopGain * s.loopOutput;

        s.allpassDelay += s.allpassDelayStep;
        const auto m = (uint64_t) s.allpassDelay;
        const auto ap = interpolateCubic (s.allpassLine[(wc + u - m) & s.allpassMask],
                                          s.allpassLine[(wc + u - m - 1) & s.allpassMask],
                                          s.allpassLine[(wc + u - m - 2) & s.allpassMask],
                                          s.allpassLine[(wc + u - m - 3) & s.allpassMask],
                                          s.allpassDelay - (float) m);

        s.resonance += s.resonanceStep;
        s.k = 1.0f / s.resonance;

        const auto ln = (uint64_t) s.period;
        const auto v = interpolateCubic (s.loopLine[(wb + u - ln + 1) & s.loopMask],
                                         s.loopLine[(wb + u - ln) & s.loopMask],
                                         s.loopLine[(wb + u - ln - 1) & s.loopMask],
                                         s.loopLine[(wb + u - ln - 2) & s.loopMask],
                                         s.period - (float) ln);

        s.tapPosition += s.tapPositionStep;
        const auto q = s.tapPosition;
        const auto tn = (uint64_t) (q * s.period);
        const auto tf = std::fma (q, s.period, -(float) tn);
        const auto newestLoop = s.loopLine[(wb + u + 1 - tn) & s.loopMask];
        const auto tapLoop = newestLoop + tf * (s.loopLine[(wb + u - tn) & s.loopMask] - newestLoop);

        // Damping: a trapezoidal state-variable filter, its band-pass output normalised by k.
        s.h = 1.0f / (1.0f + s.g * (s.g + s.k));
        const auto high = (v - (s.g + s.k) * s.s1 - s.s2) * s.h;
        const auto band = s.g * high + s.s1;
        s.s1 = s.g * high + band;
        s.s2 = s.s2 + 2.0f * s.g * band;

        // Dispersion: a Schroeder allpass.
        s.allpassCoefficient += s.allpassCoefficientStep;
        const auto c = s.allpassCoefficient;
        const auto w = -s.k * band - c * ap;
        s.allpassLine[(wc + u + 1) & s.allpassMask] = w;
        s.loopOutput = c * w + ap;

        const auto an = (uint64_t) ((1.0f - q) * s.allpassDelay);
        const auto af = std::fma (1.0f - q, s.allpassDelay, -(float) an);
        const auto newestAllpass = s.allpassLine[(wc + u + 1 - an) & s.allpassMask];
        const auto tapAllpass = newestAllpass + af * (s.allpassLine[(wc + u - an) & s.allpassMask] - newestAllpass);

        s.gain += s.gainStep;
        out[i] += s.gain * (tapAllpass + 2.0f * q * tapLoop);
    }

    s.preDelayWrite += s.blockSize;
    s.loopWrite += s.blockSize;
    s.allpassWrite += s.blockSize;
}

// Filters on N channels run one after another, channel by channel, each channel state with lines
// of its own: how the comb unit ran its filters before the lanes.
class ReferenceCombBank
{
public:
    ReferenceCombBank (int numFiltersToUse, int numChannelsToUse, const comb::LineLengths& lengths)
        : numFilters (numFiltersToUse),
          numChannels (numChannelsToUse),
          lines (std::make_unique<float[]> ((std::size_t) numFilters * (std::size_t) numChannels * lengths.total())),
          states ((std::size_t) (numFilters * numChannels)),
          weights ((std::size_t) numChannels)
    {
        for (std::size_t s = 0; s < states.size(); ++s)
            states[s].attach (lines.get() + s * lengths.total(), lengths);
    }

    comb::CombFilter::ChannelState& state (int filter, int channel) { return states[(std::size_t) (filter * numChannels + channel)]; }

    // The sounding filters (index and parameters, in list order) on one block, added into out.
    void process (const std::vector<std::pair<int, comb::FilterParameters>>& sounding, const Buffer<Float, 64>* in,
                  IOBuffers<Float, 64>& out)
    {
        const auto M = (int) sounding.size();
        for (int k = 0; k < M; ++k)
        {
            const auto& [filter, p] = sounding[(std::size_t) k];
            comb::computeChannelWeights (k, M, p.spread, numChannels, weights.data());

            for (int c = 0; c < numChannels; ++c)
            {
                if (weights[(std::size_t) c] == 0.0f)
                    continue;

                auto& s = state (filter, c);
                s.prepareBlock (p, weights[(std::size_t) c]);
                referenceProcessBlock (s, p, in[c].data(), out.outputs[c]);
                s.clearIfNotFinite();
            }
        }
    }

private:
    int numFilters, numChannels;
    std::unique_ptr<float[]> lines;
    std::vector<comb::CombFilter::ChannelState> states;
    std::vector<float> weights;
};

} // namespace tep::test
