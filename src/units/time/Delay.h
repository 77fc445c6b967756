#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "model/DelayLine.h"
#include "model/DynArray.h"
#include "ui/ScopesProcessor.h"
#include "units/time/FilteredTap.h"
#include "units/time/InputResampler.h"
#include "units/time/TimeDescription.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace tep
{

class Document;

namespace time
{

// The feedback path's limiter: x (27 + x²) / (27 + 9 x²), which is 1 at x = 3 and kept at ±1
// beyond; about x near 0. Infinities give ±1 and NaN gives 0. Any thread.
float softClip (float x) noexcept;

// The wet path of the time unit: its input and the previous block's feedback go through one
// resampler per channel onto a tape (a DelayLine per channel) moving at the transport speed; the
// taps read the tape and leave the feedback for the next block, normalised, soft-clipped and
// rotated across the channels before it joins the input.
//
// Threads: made on the message thread; processWet and requestRewind on the audio thread;
// clearBuffers on the message thread, where it waits for `lock`, which the audio thread only
// tries. The editor reads `scopes`, `transportSpeed` and what each tap publishes (FilteredTap)
// without locks; every other member is the audio thread's (tests read them between blocks).
class Delay
{
public:
    static constexpr int blockSize = 64;

    // Buffers for settings.numOutputs channels at the rate, zeroed, with a rewind requested for
    // the first block. Throws std::bad_alloc when the memory (about 12 MB a channel at 48 kHz,
    // 46 MB at 192 kHz) cannot be had, std::invalid_argument when the document lacks one of the
    // unit's parameters; whatever was made before is released, readers included.
    Delay (ProcessorSettings settings, Document& document);
    ~Delay();

    Delay (const Delay&) = delete;
    Delay& operator= (const Delay&) = delete;

    // One block in place: reads the block's inputs, writes its outputs (wet only). While
    // clearBuffers holds the lock the wet block is silent and no state changes. Audio thread;
    // never allocates, locks or waits.
    void processWet (IOBuffers<Float, 64>& block) noexcept;

    // The next processed block rewinds the tape by rewindLength samples (a declicked restart).
    // Audio thread, between blocks.
    void requestRewind() noexcept { resetRequested.store (true, std::memory_order_release); }

    // Silences the tape, the feedback and the scope history, and requests a rewind; the taps,
    // the resamplers and the parameters are left as they are. Message thread; waits for `lock`.
    void clearBuffers();

    int getNumChannels() const noexcept { return tape.size(); }

    // 20 ms of samples: the length of a rewind.
    const int32_t rewindLength;
    // Samples per tape channel: the longest delay (12 s) plus a rewind and a margin.
    const int32_t tapeLength;
    const float blockRate;

    DynArray<InputResampler> resamplers;
    DynArray<DelayLine> tape;
    std::array<FilteredTap, numTaps> taps;
    // Running taps go through their lanes this many at a time, so that their rows fill whole
    // passes where the channels alone would not (8 / gcd (8, channels) below 8 channels, else 1).
    const int tapsPerPass;
    TapLanes tapLanes;
    // The tape samples as they are written, one ring per channel of tapeLength samples.
    ScopesProcessor scopes;
    ModulatedValueReader rotateReader;
    ModulatedValueReader transportSpeedReader;
    // Between blocks: the feedback for the next block. Channels x 64 samples.
    DynBuffer<Float> feedbackBuffer;
    std::array<float, 64> rotationScratch {};
    juce::SpinLock lock;
    // Set by requestRewind and clearBuffers, taken by the next block.
    std::atomic<bool> resetRequested { true };
    // The transport speed of the last processed block, published for the editor.
    std::atomic<float> transportSpeed { 1.0f };
    Document* const document;

private:
    // The tape's write count at the last clear (every channel has the same): clearBuffers zeroes
    // only what was written after it.
    uint64_t clearedWriteCount;

    template <size_t... I>
    static std::array<FilteredTap, numTaps> makeTaps (float sampleRate, int numChannels, Document& document,
                                                      const DynArray<DelayLine>& tape, std::index_sequence<I...>)
    {
        return { FilteredTap (sampleRate, numChannels, document, (int) I, tape.view())... };
    }

    void rotateFeedback (float amount) noexcept;
    void normaliseFeedback (float sum) noexcept;
};

} // namespace time
} // namespace tep
