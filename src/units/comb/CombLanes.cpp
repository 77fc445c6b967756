#include "units/comb/CombLanes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace tep::comb
{
namespace
{

constexpr int numLanes = CombLanes::numLanes;
constexpr int blockSize = 64;
constexpr uint32_t guard = LineLengths::guard;

// Whatever takes or gives a vector is inlined, lambdas included: a call between code built for
// two instruction sets would pass the vector in another way than the callee takes it.
#define TEP_INLINE inline __attribute__ ((always_inline))
#define TEP_INLINE_LAMBDA __attribute__ ((always_inline))
#define TEP_FLATTEN __attribute__ ((flatten))

// The passes for each instruction set, the widest the processor has chosen at run time: AVX-512
// brings twice the vector registers (nothing goes to the stack), AVX2 fused multiply-adds. The
// file is built with contraction: where the set fuses a product and a sum, the lanes round once
// where the plain recipe rounds twice, which differs only in the last bits of each step.
namespace plain
{
#define TEP_LANES_LEVEL 0
#include "units/comb/CombLanesPasses.inc"
#undef TEP_LANES_LEVEL
} // namespace plain

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #if defined(__clang__)
  #pragma clang attribute push (__attribute__ ((target ("avx,avx2,fma,bmi,bmi2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target ("avx,avx2,fma,bmi,bmi2")
 #endif
namespace avx2
{
 #define TEP_LANES_LEVEL 3
 #include "units/comb/CombLanesPasses.inc"
 #undef TEP_LANES_LEVEL
} // namespace avx2
 #if defined(__clang__)
  #pragma clang attribute pop
  #pragma clang attribute push (__attribute__ ((target ("avx,avx2,fma,bmi,bmi2,avx512f,avx512vl,avx512bw,avx512dq,avx512cd"))), apply_to = function)
 #else
  #pragma GCC pop_options
  #pragma GCC push_options
  #pragma GCC target ("avx,avx2,fma,bmi,bmi2,avx512f,avx512vl,avx512bw,avx512dq,avx512cd")
 #endif
namespace avx512
{
 #define TEP_LANES_LEVEL 4
 #include "units/comb/CombLanesPasses.inc"
 #undef TEP_LANES_LEVEL
} // namespace avx512
 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif

CombLanes::PassRunner runnerFor (CombLanes::InstructionSet set) noexcept
{
    switch (set)
    {
        case CombLanes::InstructionSet::avx512: return avx512::runPassOf;
        case CombLanes::InstructionSet::avx2: return avx2::runPassOf;
        default: return plain::runPassOf;
    }
}
#else
CombLanes::PassRunner runnerFor (CombLanes::InstructionSet) noexcept
{
    return plain::runPassOf;
}
#endif

int passIndex (int width) noexcept
{
    return std::countr_zero ((unsigned) width);
}

// Whether two states of a filter read their lines at the same places all through the block.
bool sameCourse (const CombFilter::ChannelState& a, const CombFilter::ChannelState& b) noexcept
{
    const auto same = [] (auto x, auto y) { return std::memcmp (&x, &y, sizeof x) == 0; };
    return a.preDelayWrite == b.preDelayWrite && a.loopWrite == b.loopWrite && a.allpassWrite == b.allpassWrite
           && same (a.preDelay, b.preDelay) && same (a.preDelayStep, b.preDelayStep) && same (a.period, b.period)
           && same (a.periodStep, b.periodStep) && same (a.allpassDelay, b.allpassDelay)
           && same (a.allpassDelayStep, b.allpassDelayStep) && same (a.tapPosition, b.tapPosition)
           && same (a.tapPositionStep, b.tapPositionStep);
}

// Fills the pass's unused groups with the spare and runs it.
void finishAndRun (CombLanes::Pass& pass, CombLanes::Spare& spare, CombLanes::PassRunner runPass) noexcept
{
    const auto used = pass.numGroups * pass.width;

    // Lanes of a sounding group that only ride along: its writes must leave their samples be.
    bool riders = false;
    for (int l = 0; l < used; ++l)
        riders = riders || pass.target[(size_t) l] == nullptr;

    for (int l = used; l < numLanes; ++l)
    {
        pass.source[(size_t) l] = &spare.state;
        pass.target[(size_t) l] = nullptr;
        pass.loopGain[(size_t) l] = 0.0f;
        pass.input[(size_t) l] = spare.silence.data();
        pass.output[(size_t) l] = nullptr;
    }

    for (int j = pass.numGroups; j < numLanes / pass.width; ++j)
    {
        pass.preDelayLine[(size_t) j] = spare.state.preDelayLine;
        pass.loopLine[(size_t) j] = spare.state.loopLine;
        pass.allpassLine[(size_t) j] = spare.state.allpassLine;
    }

    runPass (pass, riders);
    pass.numGroups = 0;
}

} // namespace

//==============================================================================
bool CombLanes::supports (InstructionSet set) noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    const auto hasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
                         && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2");
    const auto hasAvx512 = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
                           && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq")
                           && __builtin_cpu_supports ("avx512cd");

    switch (set)
    {
        case InstructionSet::avx512: return hasAvx2 && hasAvx512;
        case InstructionSet::avx2: return hasAvx2;
        default: return true;
    }
#else
    return set == InstructionSet::plain;
#endif
}

CombLanes::InstructionSet CombLanes::widestInstructionSet() noexcept
{
    for (const auto set : { InstructionSet::avx512, InstructionSet::avx2 })
        if (supports (set))
            return set;
    return InstructionSet::plain;
}

//==============================================================================
CombLanes::Spare::Spare() noexcept
{
    // Lines of one sample (masks 0), each with room for a window of the widest group.
    state.preDelayLine = lines.data();
    state.loopLine = lines.data() + Spare::lineFloats;
    state.allpassLine = lines.data() + 2 * Spare::lineFloats;
    state.preDelayMask = state.loopMask = state.allpassMask = 0;
}

CombLanes::CombLanes (InstructionSet set) : runner (runnerFor (supports (set) ? set : InstructionSet::plain)) {}

void CombLanes::addGroup (Pass& pass, CombFilter::Channels& channels, float loopGain, int first, uint32_t keep,
                          const Buffer<Float, 64>* scratch, IOBuffers<Float, 64>& block) noexcept
{
    const auto width = (int) channels[first].lineStride;
    const auto leader = first + std::countr_zero (keep);
    const auto g = pass.numGroups;

    pass.width = width;
    pass.preDelayLine[(size_t) g] = channels[first].preDelayLine;
    pass.loopLine[(size_t) g] = channels[first].loopLine;
    pass.allpassLine[(size_t) g] = channels[first].allpassLine;

    // Lanes that ride along compute what the leader computes and keep nothing.
    for (int l = 0; l < width; ++l)
    {
        const auto lane = (size_t) (g * width + l);
        const auto kept = (keep >> l & 1u) != 0;
        const auto c = kept ? first + l : leader;
        pass.source[lane] = &channels[c];
        pass.target[lane] = kept ? &channels[c] : nullptr;
        pass.loopGain[lane] = loopGain;
        pass.input[lane] = scratch[c].data();
        pass.output[lane] = kept ? block.outputs[c] : nullptr;
    }

    ++pass.numGroups;
    if (pass.isFull())
        run (pass);
}

void CombLanes::run (Pass& pass) noexcept
{
    finishAndRun (pass, spare, runner);
}

void CombLanes::process (const Sounding* sounding, int numSounding, const Buffer<Float, 64>* scratch,
                         IOBuffers<Float, 64>& block) noexcept
{
    for (int k = 0; k < numSounding; ++k)
        sounding[k].channels->prepareBlock (sounding[k].parameters, k, numSounding);

    // Groups in filter order, so that each channel adds up the filters in that order.
    for (int k = 0; k < numSounding; ++k)
    {
        auto& channels = *sounding[k].channels;
        const auto numChannels = std::min (channels.size(), (int) block.outputs.numChannels);

        for (int first = 0; first < numChannels;)
        {
            const auto width = (int) channels[first].lineStride;

            uint32_t left = 0;
            for (int l = 0; l < width && first + l < numChannels; ++l)
                if (channels.getWeight (first + l) != 0.0f)
                    left |= 1u << l;

            while (left != 0)
            {
                const auto& leader = channels[first + std::countr_zero (left)];
                uint32_t keep = 0;
                for (int l = 0; l < width; ++l)
                    if ((left >> l & 1u) != 0 && sameCourse (leader, channels[first + l]))
                        keep |= 1u << l;

                addGroup (passes[(size_t) passIndex (width)], channels, sounding[k].parameters.loopGain, first, keep,
                          scratch, block);
                left &= ~keep;
            }

            first += width;
        }
    }

    for (auto& pass : passes)
        if (pass.numGroups > 0)
            run (pass);

    for (int k = 0; k < numSounding; ++k)
        sounding[k].channels->clearIfNotFinite();
}

void CombLanes::processOne (CombFilter::ChannelState& state, const FilterParameters& p, const float* in,
                            float* out) noexcept
{
    Spare spare;
    Pass pass;
    pass.width = (int) state.lineStride;
    pass.numGroups = 1;
    pass.preDelayLine[0] = state.preDelayLine - state.lane;
    pass.loopLine[0] = state.loopLine - state.lane;
    pass.allpassLine[0] = state.allpassLine - state.lane;

    for (int l = 0; l < pass.width; ++l)
    {
        const auto kept = l == (int) state.lane;
        pass.source[(size_t) l] = &state;
        pass.target[(size_t) l] = kept ? &state : nullptr;
        pass.loopGain[(size_t) l] = p.loopGain;
        pass.input[(size_t) l] = in;
        pass.output[(size_t) l] = kept ? out : nullptr;
    }

    finishAndRun (pass, spare, runnerFor (widestInstructionSet()));
}

} // namespace tep::comb
