#pragma once

#include "engine/Buffers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tep
{

// The signal processing of one module, made by its type's factory for one sample rate and one
// channel configuration. Its constructor is its preparation: a processor is never prepared again,
// a new one replaces it when the configuration changes.
class ModuleProcessor
{
public:
    ModuleProcessor() = default;
    ModuleProcessor (const ModuleProcessor&) = delete;
    ModuleProcessor& operator= (const ModuleProcessor&) = delete;

    // One block, in place. Audio thread.
    virtual void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) {}
    // The block while the unit is bypassed or fading; the dry signal is already in it.
    virtual void processBypassed (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) {}
    // At the end of every preparation of the wrapper, also when this processor was kept.
    virtual void afterPrepare() {}
    virtual void releaseResources() {}
    // Clears the signal state (delay lines, filter memories).
    virtual void reset() {}
    virtual int32_t getLatencySamples() { return 0; }

    virtual ~ModuleProcessor() = default;
};

} // namespace tep
