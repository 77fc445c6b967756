#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "model/DynArray.h"
#include "model/Notifier.h"
#include "units/gen/EnvelopeFollower.h"
#include "units/gen/Oscillator.h"
#include "units/gen/RenderParameters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace tep
{

class ActiveParameter;
class Document;

namespace gen
{

// A seed for a generator's noise from the system's random device (the device named by token);
// when the device cannot be opened, from the process-wide seed instead. Message thread.
uint32_t drawNoiseSeed (const std::string& token = "/dev/urandom");

// One of the unit's sixteen oscillators: its switch and fade, its seventeen readers, its
// envelope follower, its render state and the weights with which it reaches each output channel.
// Made on the message thread with the processor; afterwards only the audio thread runs it, and
// the message thread reads the atomics (level, the readers' published values).
class Generator
{
public:
    // The readers, one per parameter the generator sounds by, in this order.
    enum Reader
    {
        ratio,
        pitch,
        gain,
        spread,
        globalGain,
        globalSpread,
        follow,
        bandwidth,
        reactivity,
        sineGain,
        triangleGain,
        rectangleGain,
        noiseGain,
        sineMorph,
        triangleMorph,
        rectangleMorph,
        noiseMorph,
        numReaders
    };

    // Generator index (0 .. 15) of a gen unit's document, at the settings' rate and output count.
    // Throws std::invalid_argument for a document of another unit type, std::bad_alloc when memory
    // runs short. Message thread.
    Generator (ProcessorSettings settings, int index, Document& document);
    ~Generator();

    Generator (const Generator&) = delete;
    Generator& operator= (const Generator&) = delete;

    // Once per block, before rendering: follows the switch, moves the fade (20 ms for a full
    // fade, in whole blocks) and, while on, reads the parameters. True when the generator sounds
    // in this block: on, or fading out (with the parameters it had when switched off) until the
    // block in which the fade reaches exactly 0. Audio thread.
    bool prepare() noexcept;

    // A block of the generator in three steps, between which the processor runs the followers
    // (EnvelopeFollower::processAll) and then the oscillators (renderAll) of all sounding
    // generators side by side. Call only after prepare returned true, the steps in this order.
    // Audio thread; they never allocate.
    //
    // beginRender: rank k among numSounding sounding generators decides the channels it owns;
    // input holds numInputs channels of the block's input, which the follower hears through the
    // output weights of the same channels. Returns the follower's job, whose gains it fills.
    EnvelopeFollower::Job beginRender (int k, int numSounding, const Buffer<Float, 64>* input, int numInputs) noexcept;
    // Publishes the level and applies the fade to the follower's gains; returns the oscillator's
    // job, which multiplies them by the waveforms.
    RenderJob shapeGains() noexcept;
    // Adds the rendered block to the output channels, each by its weight.
    void finishRender (IOBuffers<Float, 64>& block) noexcept;

    // Switches all seventeen readers; an inactive reader publishes minus infinity. Audio thread
    // (or before the processor runs).
    void setParametersActive (bool shouldBeActive);

    // The follower's gain at the first sample of the last rendered block (1 while not following),
    // republished only when it moves by 0.001 or more; then notifier is raised. Any thread.
    std::atomic<float> level { 0.0f };
    Notifier notifier;

    // The published values are the modulated parameter values read for the last block.
    const ModulatedValueReader& getReader (Reader r) const noexcept { return readers[(size_t) r]; }

    // The audio thread's state, for tests and measurements; read them while no block runs.
    bool isOn() const noexcept { return active; }
    float getFade() const noexcept { return fade; }
    const RenderParameters& getRenderParameters() const noexcept { return parameters; }
    const Oscillator& getOscillator() const noexcept { return oscillator; }
    const EnvelopeFollower& getFollower() const noexcept { return follower; }
    float getTargetWeight (int channel) const noexcept { return targetWeights[channel]; }
    float getCurrentWeight (int channel) const noexcept { return currentWeights[channel].current; }

private:
    // On switch-on the waveforms' gains and timbres start again from 0, and the fade's ramp from
    // silence; the phase and the noise go on.
    void switched (bool on) noexcept;

    float sampleRate;
    int numChannels;
    float inverseRampLength;
    float fadeStep;
    DynArray<float> targetWeights;
    DynArray<Ramp> currentWeights;
    EnvelopeFollower follower;
    Oscillator oscillator;
    float fade = 0.0f;
    float previousFade = 0.0f;
    float fadeSlope = 0.0f;
    std::array<ModulatedValueReader, numReaders> readers;
    ActiveParameter* activeParameter;
    bool active = false;
    RenderParameters parameters;
    // The block between the steps of rendering: the follower's input, then the gains (at last
    // times the waveforms).
    std::array<float, 64> followerInput;
    std::array<float, 64> gains;
};

} // namespace gen
} // namespace tep
