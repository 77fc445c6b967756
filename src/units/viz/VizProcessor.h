#pragma once

#include "engine/Buffers.h"
#include "engine/ModuleProcessor.h"
#include "model/DynArray.h"
#include "ui/Levels.h"
#include "ui/ScopesProcessor.h"
#include "units/viz/CorrelationMeterProcessor.h"
#include "units/viz/ScopeTriggerProcessor.h"
#include "units/viz/SpectrumAnalyzerProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tep
{

class Document;

namespace viz
{

// The viz unit's audio side. Per block it mutes the unit channels switched off in
// "channel_enabled_id", builds the display block (channel 0 the sum of the unit channels,
// channel i + 1 unit channel i) and, unless paused, feeds the meters, the scope rings with their
// trigger, the spectrum engine and the correlation meter. Apart from the muting the signal passes
// unchanged. Made for one sample rate and channel count and replaced when either changes.
//
// The views read, on the message thread: the level records, the scope rings and their trigger
// records (the oscilloscope chooses the trigger channel in the scope feed), the trigger's
// autocorrelation frames (the autocorrelation view hands back the period it finds), the spectrum
// engine (attaching a renderer starts its thread and its feed), the correlation results, and
// `paused`; they pause and resume through pause() and resume().
class Processor : public ModuleProcessor,
                  public juce::Value::Listener
{
public:
    // Allocates every buffer; throws std::bad_alloc when memory runs short. Message thread.
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    // Audio thread; the unit's channels in place. Never allocates, locks or waits.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

    // Message thread: "channel_enabled_id" changed.
    void valueChanged (juce::Value& value) override;

    // Message thread. Pausing freezes every display (meters, rings, spectrum, correlation) while
    // the muting goes on; resuming continues the correlation window where it stood and lets the
    // spectrum wait for a whole frame of new samples. Resuming an unpaused unit does nothing.
    void pause() noexcept;
    void resume() noexcept;

    // The mask a "channel_enabled_id" value stands for: a number as a 64-bit integer (integer
    // text included); anything else, which no view writes, enables every channel.
    static int64_t channelMaskFromVar (const juce::var& value) noexcept;

    static constexpr int numScopeLevels = 14;
    static constexpr float scopeSeconds = 10.0f;

    Document& document;
    juce::Value channelMaskValue; // DATA "channel_enabled_id"
    const int channelCount;       // unit channels, inputs and outputs alike
    // Bit i (mod 64) set: unit channel i sounds and is shown.
    std::atomic<int64_t> channelMask { -1 };
    // The rate with one channel more than the unit, for the display channels.
    const ProcessorSettings displaySettings;
    // channelCount + 1 blocks of 64 samples, the sum first; audio thread.
    DynArray<Buffer<Float, 64>> displayBlock;
    std::atomic<bool> paused { false };
    ScopeTriggerProcessor trigger;
    // One ring of ten seconds and 14 levels per display channel.
    ScopesProcessor scopes;
    // One level record per display channel.
    DynArray<Levels> levels;
    SpectrumAnalyzerProcessor spectrum;
    CorrelationMeterProcessor correlation;
};

} // namespace viz
} // namespace tep
