#pragma once

#include "engine/Buffers.h"
#include "units/comb/CombFilter.h"

#include <array>
#include <cstdint>

namespace tep::comb
{

// Runs the sounding comb filters of a block sixteen channel states at a time, one per vector lane,
// with the same arithmetic as one state alone, so the result does not depend on which states
// share a pass.
//
// A pass holds groups of states of one width (8, 4, 2 or 1): each group is one filter on the
// channels of one group of interleaved lines, so a read of the group is one load of neighbouring
// floats. Its states must agree on their write positions and delay ramps; the channels of a
// group that do not (one that kept still while it had no weight) go into groups of their own,
// and channels without weight ride along without keeping anything. The passes are built for
// several instruction sets; the widest the processor has is chosen at run time.
class CombLanes
{
public:
    static constexpr int numLanes = 8;

    // One sounding filter of the block.
    struct Sounding
    {
        CombFilter::Channels* channels = nullptr;
        FilterParameters parameters;
    };

    // The instruction sets the passes are built for (x86-64 alone has more than the plain one).
    enum class InstructionSet
    {
        plain,
        avx2,   // with fused multiply-add
        avx512
    };

    // Whether this processor runs the set. Any thread.
    static bool supports (InstructionSet set) noexcept;
    static InstructionSet widestInstructionSet() noexcept;

    // Runs its passes with the set, or with the plain one where the processor lacks it: all give
    // the same results. Message thread.
    explicit CombLanes (InstructionSet set = widestInstructionSet());

    // Runs the sounding filters, given in list order, on every channel where they have a weight,
    // adding into the outputs (at most as many channels as the filters have). scratch holds one
    // input buffer per channel and must not share memory with the outputs. Audio thread; never
    // allocates.
    void process (const Sounding* sounding, int numSounding, const Buffer<Float, 64>* scratch,
                  IOBuffers<Float, 64>& block) noexcept;

    // One channel state alone through one block (the work of ChannelState::processBlock).
    static void processOne (CombFilter::ChannelState& state, const FilterParameters& p, const float* in,
                            float* out) noexcept;

    // What fills a pass's unused places: a state that reads and writes a few samples of its own.
    struct Spare
    {
        Spare() noexcept;

        // A line of one sample and its guard, as wide as the widest group.
        static constexpr int lineFloats = (1 + (int) LineLengths::guard) * numLanes;

        std::array<float, 3 * lineFloats> lines {};
        std::array<float, 64> silence {};
        CombFilter::ChannelState state;
    };

    // One pass: per lane, the state it computes with, the state that keeps the result (null for a
    // lane that only rides along), the loop gain, its input and its output; per group, the first
    // lane of its lines.
    struct Pass
    {
        int width = 1;
        int numGroups = 0;
        std::array<const CombFilter::ChannelState*, numLanes> source {};
        std::array<CombFilter::ChannelState*, numLanes> target {};
        std::array<float, numLanes> loopGain {};
        std::array<const float*, numLanes> input {};
        std::array<float*, numLanes> output {};
        std::array<float*, numLanes> preDelayLine {};
        std::array<float*, numLanes> loopLine {};
        std::array<float*, numLanes> allpassLine {};

        bool isFull() const noexcept { return numGroups * width == numLanes; }
    };

    // Runs a pass (with riders: some lanes only ride along), built for one instruction set.
    using PassRunner = void (*) (const Pass& pass, bool riders) noexcept;

private:
    void addGroup (Pass& pass, CombFilter::Channels& channels, float loopGain, int first, uint32_t keep,
                   const Buffer<Float, 64>* scratch, IOBuffers<Float, 64>& block) noexcept;
    void run (Pass& pass) noexcept;

    Spare spare;
    // One pass in the making per width (1, 2, 4, 8).
    std::array<Pass, 4> passes;
    PassRunner runner;
};

} // namespace tep::comb
