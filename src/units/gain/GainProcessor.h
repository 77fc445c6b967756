#pragma once

#include "engine/ModulatedValueReader.h"
#include "engine/ModuleProcessor.h"
#include "model/DynArray.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace tep
{

class Document;

namespace gain
{

// The 6-point, 5th-order interpolation of the direct path: s[0] .. s[5] stand at the abscissae
// -2.5 .. 2.5, t runs from -0.5 (at s[2]) to 0.5 (at s[3]). Polynomials up to the 4th degree come
// out exactly, up to rounding.
float interpolateSixPoints (const float* s, float t) noexcept;

// The gain unit's audio side: per channel a level ramp, a first-order low-pass that closes as the
// level drops, a delay that grows with it (a modulated gain bends the pitch) and a faint early
// reflection with a reverberation tail. The output is the processed signal alone: the unit has no
// dry/wet mix. Made for one sample rate and channel count (inputs and outputs alike) and replaced
// when either changes; every replacement starts from silence.
class Processor : public ModuleProcessor
{
public:
    // A Schroeder allpass over its own line, read at a whole-sample delay.
    struct Allpass
    {
        // length in samples (truncated when used). The line holds 2048 samples, or the next power
        // of two that holds the delay of length + 1.
        explicit Allpass (float length);

        // Sample i of the block. Audio thread.
        float process (float x, int i) noexcept
        {
            const auto v = line[(int) ((uint64_t) (counter + i - (int64_t) length) & mask)];
            const auto w = x - gain * v;
            line[(int) ((uint64_t) (counter + i + 1) & mask)] = w;
            return v + gain * w;
        }

        static uint32_t lineSizeFor (float length) noexcept;

        float gain = 0.6f;
        float length;
        DynArray<float> line;
        uint32_t mask;
        int64_t counter;
    };

    // One channel's readers, ramps, filters and lines. Ramped values are moved one step before each
    // sample uses them. Every buffer and state starts at zero.
    struct ChannelState
    {
        // Binds its own reader of each parameter (which must exist as ModulatedFloatParameters:
        // std::invalid_argument otherwise). Allocates its lines: std::bad_alloc when they cannot be
        // had. Message thread.
        ChannelState (ProcessorSettings settings, Document& document);

        ChannelState (const ChannelState&) = delete;
        ChannelState& operator= (const ChannelState&) = delete;

        // Reads the parameters for this block and processes the 64 samples in place. Audio thread;
        // never allocates or locks.
        void process (float* samples) noexcept;

        // The per-sample part of process, once the block's samples are in the echo line: moves
        // the ramps by their steps, reads the direct path and the reflection (whose share is q)
        // and runs the filters and the reverberation, into samples. Audio thread.
        void runPaths (float* samples, float q) noexcept;

        // Once per block: a state that is no longer finite (a NaN or infinity came in, or a
        // parameter read as one) starts again from silence. Returns whether it did. Audio thread.
        bool clearIfNotFinite() noexcept;

        static constexpr uint32_t echoLineSize = 65536;

        ProcessorSettings settings;
        ModulatedValueReader gainReader, trimReader, muffleReader, echoReader;
        // The ends of the muffle cutoff, as MIDI pitches: 1 Hz and 30 kHz.
        float cutoffPitchLow = -36.37632f;
        float cutoffPitchHigh = 142.09578f;
        // The top cutoff in Hz, where the direct low-pass is fully open.
        float openHertz = 8.175799f * std::exp2 (cutoffPitchHigh / 12.0f);
        float level = 0.0f, levelStep = 0.0f;                       // linear
        float reflectionDelay = 0.0f, reflectionDelayStep = 0.0f;   // samples
        float directDelay = 0.0f, directDelayStep = 0.0f;           // samples
        // The direct low-pass: its output and last input, and the shape of its zero (see
        // matchedShape in the source); its gain at 0 Hz is 1, so muffling never adds level.
        float directState = 0.0f, directPrevious = 0.0f;
        float directShape = 0.0f, directShapeStep = 0.0f;
        float lowpass = 0.0f, lowpassStep = 0.0f; // 1 - the pole of both low-passes
        float sendState = 0.0f;
        Allpass allpass1, allpass2;
        float highpassFeedback;
        float highpassGain;
        float highpassLastInput = 0.0f;
        float highpassLastOutput = 0.0f;
        std::array<float, echoLineSize> echoLine {};
        uint16_t echoWriteIndex = 0; // of the last sample written
        std::array<float, 64> reverbBlock {}; // the previous block's reverberation
    };

    // Throws std::bad_alloc when the lines cannot be had, std::invalid_argument when a parameter
    // is missing. Message thread.
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    // Each input channel in place with its own state; MIDI is ignored. A block without input
    // channels is left as it is. Audio thread; never allocates or locks.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

    Document& getDocument() const noexcept { return document; }
    int getNumChannels() const noexcept { return channels.size(); }
    ChannelState& getChannelState (int channel) noexcept { return channels[channel]; }

private:
    Document& document;
    DynArray<ChannelState> channels;
};

} // namespace gain
} // namespace tep
