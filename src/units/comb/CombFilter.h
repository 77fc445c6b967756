#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "model/DynArray.h"
#include "units/UnitMath.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tep
{

class ActiveParameter;
class Document;

namespace comb
{

// What one filter does during one block, read from its parameters once per block.
struct FilterParameters
{
    float gain = 0.0f;                // linear; 0 silences the filter for the block
    float spread = 0.0f;              // 0 to 1
    float loopGain = 0.0f;            // applied to the loop output before it re-enters the loop
    float period = 0.0f;              // loop-line delay in samples
    float highPassFrequency = 0.0f;   // frequency / sample rate
    float dampingFrequency = 0.0f;    // frequency / sample rate
    float resonance = 0.0f;           // of the damping filter
    float allpassCoefficient = 0.0f;
    float allpassDelay = 0.0f;        // samples
    float tapPosition = 0.0f;         // 0 to 0.4945
    float preDelay = 0.0f;            // samples
};

// Power-of-two lengths of the three lines of a channel state. They are sized for the longest
// delays the parameters allow at a sample rate (the lowest pitch, the longest pre-delay) and never
// longer than 2^18 samples: beyond that a delay wraps round its line.
//
// Behind its last sample each line has a guard that repeats its first `guard` samples, so that
// neighbouring samples can be read in one go where a read runs over the end.
struct LineLengths
{
    uint32_t preDelay = 0;
    uint32_t loop = 0;
    uint32_t allpass = 0;

    static constexpr uint32_t guard = 3;

    // Samples of all three lines with their guards.
    uint32_t total() const noexcept { return preDelay + loop + allpass + 3 * guard; }

    // lowestPitch in semitones (0 = 8.175799 Hz), longestPreDelay in seconds.
    static LineLengths forSampleRate (float sampleRate, float lowestPitch, float longestPreDelay);

    static constexpr uint32_t longest = 1u << 18;
};

// Returns d, or the whole number nearest to it when that moves the pitch by less than 0.02
// semitone. Whole-number delays need no interpolation and sound cleaner.
float snapDelay (float d) noexcept;

// The channel weights of the sounding filter at list position k of M on N channels.
using tep::computeChannelWeights;

// One comb filter: a one-pole high-pass and a pre-delay feeding a loop made of a delay line, a
// state-variable band-pass centred on the filter's frequency and a dispersion allpass, read at two
// taps inside the loop.
class CombFilter
{
public:
    // The filter on one channel. Ramped values are moved one step before each sample uses them.
    //
    // The lines of neighbouring channels may be interleaved (lineStride channels side by side,
    // this one at `lane`), so that channels that share their delays read them with one vector
    // load: sample i of a line is at line[i * lineStride].
    struct ChannelState
    {
        uint32_t blockSize = 64; // the block runs only at 64
        float* preDelayLine = nullptr;
        uint32_t preDelayMask = 0;
        uint64_t preDelayWrite = 0;
        float* loopLine = nullptr;
        uint32_t loopMask = 0;
        uint64_t loopWrite = 0;
        float g = 0.0314275f; // the damping filter's prewarped cutoff for 0.01 × the sample rate
        float k = 1.0f;
        float h = 0.9686026f;
        float s1 = 0.0f;
        float s2 = 0.0f;
        float* allpassLine = nullptr;
        uint32_t allpassMask = 0;
        uint64_t allpassWrite = 0;
        float highPassState = 0.0f;
        float highPassCoefficient = 0.0f;
        float loopOutput = 0.0f;
        float period = 100.0f, periodStep = 0.0f;
        float resonance = 1.0f, resonanceStep = 0.0f;
        float gain = 0.0f, gainStep = 0.0f;
        float allpassCoefficient = 0.0f, allpassCoefficientStep = 0.0f;
        float allpassDelay = 0.0f, allpassDelayStep = 0.0f;
        float tapPosition = 0.0f, tapPositionStep = 0.0f;
        // In double: the step, a 2048th of the distance, would stop moving a float value of
        // hundreds of thousands of samples short of its target.
        double preDelay = 0.0, preDelayStep = 0.0;
        uint32_t lineStride = 1;
        uint32_t lane = 0;

        // Points the state at its lines (zeroed, lengths as given, laid out one after another
        // with their guards, each interleaved with stride - 1 other channels' lines, this one at
        // lane) and starts each write position so that the first sample lands at index 0. stride
        // is 1, 2, 4 or 8.
        void attach (float* lines, const LineLengths& lengths, uint32_t stride = 1, uint32_t lane = 0) noexcept;

        // Sets the ramps of the next block towards p, the gain towards p.gain × weight.
        void prepareBlock (const FilterParameters& p, float weight) noexcept;
        // Runs one block of input through the filter and adds its output to out. One channel
        // alone: a block of many goes through CombLanes.
        void processBlock (const FilterParameters& p, const float* in, float* out) noexcept;
        // Once per block: when a filter memory is no longer a finite number (an overflow), clears
        // the memories and the lines, so that the filter sounds again from the next block.
        // Returns whether it had to.
        bool clearIfNotFinite() noexcept;
    };

    // The filter on all channels: their states, their lines and their weights of the block.
    // Groups of 8, 4, 2 and 1 neighbouring channels (as many of the widest as fit) share
    // interleaved lines.
    class Channels
    {
    public:
        Channels() = default;
        // Allocates the zeroed lines: std::bad_alloc when they cannot be had. Message thread.
        Channels (int numChannels, const LineLengths& lengths);

        // Computes the weights of the sounding filter at list position k of M and prepares the
        // block of every channel with a weight. Audio thread.
        void prepareBlock (const FilterParameters& p, int k, int M) noexcept;
        // Clears every channel with a weight whose filter memories overflowed. Audio thread.
        void clearIfNotFinite() noexcept;

        int size() const noexcept { return states.size(); }
        ChannelState& operator[] (int channel) noexcept { return states[channel]; }
        const ChannelState& operator[] (int channel) const noexcept { return states[channel]; }
        float getWeight (int channel) const noexcept { return weights[channel]; }
        const LineLengths& getLineLengths() const noexcept { return lengths; }

    private:
        LineLengths lengths;
        DynArray<float> lines;
        DynArray<ChannelState> states;
        DynArray<float> weights;
    };

    // The values the editor draws, rewritten every block; relaxed atomics, read on any thread.
    struct ShownValues
    {
        std::atomic<float> pitch;          // semitones, transposition included
        std::atomic<float> decay;          // seconds, decay scale included
        std::atomic<float> gain;           // dB, global gain included
        std::atomic<float> damping;
        std::atomic<float> inharmonicity;
        std::atomic<float> position;
    };

    // Looks its parameters up by identifier; they must exist with their kinds (std::invalid_argument
    // otherwise). Allocates its lines: std::bad_alloc when they cannot be had. Message thread.
    CombFilter (ProcessorSettings settings, Document& document, int index);
    ~CombFilter();

    CombFilter (const CombFilter&) = delete;
    CombFilter& operator= (const CombFilter&) = delete;

    // Switches every reader, in order. Audio thread.
    void setActive (bool on);

    const ShownValues& getShownValues() const noexcept { return shown; }
    const LineLengths& getLineLengths() const noexcept { return channels.getLineLengths(); }
    Channels& getChannels() noexcept { return channels; }
    ChannelState& getChannelState (int channel) noexcept { return channels[channel]; }
    float getWeight (int channel) const noexcept { return channels.getWeight (channel); }

private:
    friend FilterParameters readFilterParameters (CombFilter& filter);

    enum Reader
    {
        pitch,
        decay,
        gain,
        decayScale,
        transpose,
        damping,
        inharmonicity,
        position,
        spread,
        globalGain,
        preDelay,
        numReaders
    };

    float sampleRate;
    uint32_t channelCount;
    std::array<ModulatedValueReader, numReaders> readers;
    ActiveParameter* active;
    float activeNormalised = -1.0f; // no value a switch has: the first read converts
    bool activeOn = false;
    bool wasActive = false;
    ShownValues shown;
    // The last block's readings and what they gave: most blocks read the same values again.
    std::array<float, numReaders> lastReadings;
    FilterParameters lastParameters;
    bool hasLastParameters = false;
    Channels channels;
};

// The filter's parameters for the next block; switches its readers when "active_" changed.
// Audio thread.
FilterParameters readFilterParameters (CombFilter& filter);

} // namespace comb
} // namespace tep
