#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "model/DelayLine.h"
#include "model/DynArray.h"
#include "model/MinMaxRing.h"
#include "model/Notifier.h"
#include "units/pitch/GrainLanes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tep
{

class ActiveParameter;
class Document;

namespace pitch
{

// One of the pitch unit's eight granular pitch-shifting delays.
//
// It writes its (weighted, feedback-corrected) input into one long line per channel and replays
// the lines through two grains that alternate every half grain: each reads at the transposed rate
// through a Hann window, so two half-overlapping grains sum to a steady level. A new grain starts
// near the requested delay, slid to where the mono history best matches the grain that fades out.
// Freezing stops the writing at a grain boundary; the grains then replay the lines in place.
//
// Positions are delays back from the write head, signed 64-bit 32.32 fixed point (one sample is
// 2^32); window phases are unsigned 0.32 fractions.
//
// Threads: built and destroyed on the message thread with its processor, which drives it block by
// block on the audio thread (prepare; weighInput unless frozen; writeInput; windDown, or
// updateParameters and aimChannelWeights; render, which reads both grains; rotateFeedback);
// nothing there allocates, locks or waits. Other threads may only:
// read outputGain, frozen and the readers' last values; set clearRequested; subscribe to
// frozenNotifier and displayNotifier; and read displayRing's cursors while holding displayLock,
// which the audio thread only tries.
class PitchShifter
{
public:
    static constexpr int blockSize = 64;
    static constexpr int64_t one = int64_t (1) << 32;
    static constexpr int windowSize = 1024;
    // Of the correlation search, in samples.
    static constexpr int maxSearchLength = 1024;
    // What a running clear zeroes per block.
    static constexpr size_t clearSliceBytes = 128 * 1024;

    // One grain player over the shifter's lines.
    struct Grain
    {
        // The state of a grain's playback; a set with phaseIncrement 0 plays nothing.
        struct Set
        {
            int64_t position = 0;  // 32.32 samples back from the write head
            int64_t increment = one; // 32.32 added to the position per sample
            int64_t advance = 0;   // 32.32 per sample: 1.0 while the lines are written, 0 while frozen
            uint32_t phase = 0;    // 0.32 position in the window
            uint32_t phaseIncrement = 0; // 0.32 per sample

            // Plays while a step remains before the window's end (unsigned arithmetic, so an
            // increment of 0 never plays).
            bool isPlaying() const noexcept { return phase < 0u - phaseIncrement; }
        };

        // Reads the given lines without owning them; its own Hann window of windowSize points.
        explicit Grain (const DynArray<DelayLine>& lines);

        // The window at a phase, linearly interpolated.
        float windowAt (uint32_t phase) const noexcept;

        DynArray<DelayLine> buffers; // a view
        DynArray<float> window;
        Set current, pending, idle;
        // Samples into the next block after which pending replaces current; negative when no
        // switch is due.
        int switchCountdown = 0;
    };

    // What updateParameters read for this block, in the units the grains use.
    struct Drive
    {
        float rate = 1.0f;        // "rate"
        float ratio = 1.0f;       // 2^(pitch / 12)
        float delay = 0.0f;       // seconds, before the delay ratio
        float delayRatio = 1.0f;
        float detection = 1.0f;   // 0..1
        int halfGrain = 64;       // samples, at least 64
        bool freeze = false;      // global freeze XOR the shifter's own
    };

    // Shifter `index` (0 to 7) of a pitch unit's document: binds its thirteen readers and leaves
    // them inactive, advances the process-wide random seed once for its first grain countdown.
    // The parameters must exist with their kinds (std::invalid_argument otherwise); settings need
    // a sample rate of at least 1000 Hz and at least one input channel (std::invalid_argument).
    // Memory that cannot be had throws std::bad_alloc and leaves no reader registered. Message
    // thread.
    PitchShifter (ProcessorSettings settings, Document& document, int index);
    ~PitchShifter();

    PitchShifter (const PitchShifter&) = delete;
    PitchShifter& operator= (const PitchShifter&) = delete;

    // The block operations. Audio thread; none allocates, locks or waits.

    // Applies the shifter's "active_" switch (readers follow it) and returns whether the shifter
    // takes part in this block. A shifter stays in until its wind-down ends. A shifter out of the
    // blocks runs a requested clear here, a slice per call.
    bool prepare() noexcept;

    // Writes this block's input, numInputs blocks of 64 samples one after another (channel c at
    // 64 c), into the lines, the mono history and the display ring; a pending restart fades the
    // new input in over 20 ms first. Nothing is written while frozen or clearing. Non-finite
    // samples are written as silence. Call it every block the shifter takes part in.
    void writeInput (float* inputBlocks) noexcept;

    // True when this block must wind down rather than read its parameters: the shifter is
    // switched off, or a clear is requested or running.
    bool needsWindDown() const noexcept;

    // Reads the parameters for this block and starts a grain when one is due within it.
    void updateParameters() noexcept;

    // Starts a grain grainCountdown samples into this block (0 to 63), from drive.
    void scheduleGrain() noexcept;

    // Waits for the current grain to end, then either runs a requested clear (in slices of
    // clearSliceBytes per block, writing and playing nothing meanwhile; then writing restarts
    // from silence) or leaves the blocks.
    void windDown() noexcept;

    // Adds the grain's 64 samples into output (channel c at 64 c).
    void readGrain (Grain& grain, float* output) noexcept;

    // The processor's part of a block, around the operations above.

    // Builds this block's input in feedbackBlocks: each channel of the block's input (numInputs
    // blocks of 64, channel c at 64 c) times its ramped weight, less the channel's feedback
    // averaged over two samples. A non-finite feedback state is cleared first.
    void weighInput (const float* channels) noexcept;

    // Sets the weights the next blocks ramp to, for this shifter at rank k among the numRendering
    // shifters of the block, from the spread last read.
    void aimChannelWeights (int k, int numRendering) noexcept;

    // Renders both grains into outputBlocks, takes the feedback from them and applies the ramped
    // output gain.
    void render() noexcept;

    // Moves each channel's feedback towards the next channel's by the rotation amount; the last
    // channel's goes to the first.
    void rotateFeedback() noexcept;

    // Silences the current grain from the next block's first sample, starts a grain in that
    // block and fades the writing back in. The lines keep their content.
    void reset() noexcept;

    // Switches all thirteen readers; switched off, the float readers publish minus infinity.
    void setParametersActive (bool shouldBeActive);

    bool isClearing() const noexcept { return clearing; }
    int getNumChannels() const noexcept { return settings.numInputs; }

    //==============================================================================
    const ProcessorSettings settings;
    const int maxDelaySamples; // 10 s: 5 s of delay times a ratio of 2
    // 10 ms (at least 64 samples), for the processor's gain, feedback and weight ramps, which cover
    // 64 / rampLength of their remaining distance per block.
    const int rampLength;
    ActiveParameter& activeParameter;
    bool rendering = false;

    // Last values: read them from any thread with getLastValue.
    ModulatedValueReader pitchReader, rateReader, delayReader, delayRatioReader, gainReader, globalGainReader,
        feedbackReader, windowReader, detectionReader, spreadReader, rotateReader;
    // Switches, read with getBoolValue.
    ModulatedValueReader globalFreezeReader, freezeReader;

    bool lastActive = false;
    // Linear gain of the last parameters read. Any thread may read it.
    std::atomic<float> outputGain { 0.0f };
    float feedbackAmount = 0.0f;
    float spread = 0.0f;
    float rotation = 0.0f; // smootherstep of "rotate"

    bool restartPending = true;
    // Set from any thread to have the lines and the display emptied when the current grain ends.
    std::atomic<bool> clearRequested { false };
    // Raised when frozen changes.
    Notifier frozenNotifier;

    const int restartLength; // 20 ms
    DynArray<DelayLine> buffers;
    std::array<float, blockSize> monoBlock {};
    std::array<Grain, 2> grains;
    DynArray<float> monoRing;
    int64_t monoCounter; // of the newest mono sample
    int currentGrain = 0;
    int grainCountdown; // samples until the next grain starts
    // Whether the lines are frozen; changes only at grain starts. Any thread may read it.
    std::atomic<bool> frozen { false };
    const int64_t maxDelay; // 32.32: the farthest a correlation search may reach
    int displayCounter = 0;
    const int displayPeriod; // samples between display updates, about 1/30 s

    // The history of the mono input for the editor's waveform strip; its cursors are re-armed about
    // 30 times a second, each time under displayLock, then displayNotifier is raised.
    MinMaxRing displayRing;
    Notifier displayNotifier;
    juce::SpinLock displayLock;

    // The processor's per-channel work, each of numInputs entries (blocks at 64 c).
    DynArray<float> feedbackBlocks;
    DynArray<float> feedbackCarry;
    DynArray<float> outputBlocks;
    DynArray<float> channelWeights;
    struct Ramp
    {
        float current = 0.0f;
        float step = 0.0f;
    };
    DynArray<Ramp> channelWeightRamps;
    float feedbackCurrent = 0.0f, feedbackStep = 0.0f;
    float gainCurrent = 0.0f, gainStep = 0.0f;

    Drive drive;

private:
    // readGrain's scratch: where the grain reads in the block.
    GrainReads reads;

    // Zeroes the next slice of what a clear empties; true when everything is zero.
    bool clearSlice() noexcept;
    void finishClear() noexcept;

    bool clearing = false;
    int clearRegion = 0;
    size_t clearOffset = 0;
};

} // namespace pitch
} // namespace tep
