#pragma once

#include "engine/Buffers.h"
#include "model/Float.h"
#include "units/play/PlayDescription.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace tep
{
class Document;
class FloatParameter;
} // namespace tep

namespace tep::play
{

class Playhead;
template <typename Object, int capacity>
class GarbageCollector;

// The play unit's playback engine: one source read by sixteen playheads, each block on the audio
// thread. A new source is handed over through a pending slot that the message thread fills under
// the player's spin lock and the audio thread takes at the start of a block, trying the lock only
// once: the audio thread never waits for the message thread. The source it replaces goes to the
// collector, so that nothing is freed on the audio thread; while the collector is full, the new
// source waits in the pending slot.
class Player
{
public:
    // The material the player reads (PlayerSource.h).
    class Source;

    static constexpr int numPlayheads = play::numPlayheads;

    // Takes the sources the audio thread lets go of, to free them on the message thread.
    using Collector = GarbageCollector<Source, 16>;

    // Builds the sixteen playheads on the document's parameters (std::invalid_argument when one
    // is missing). The collector outlives the player; without one, the audio thread drops the
    // sources it replaces itself (for callers that keep every source alive). Message thread.
    Player (ProcessorSettings settings, Document& document, Collector* collector = nullptr);
    ~Player();

    Player (const Player&) = delete;
    Player& operator= (const Player&) = delete;

    // Audio thread: clears the block's outputs, takes over a pending source and adds every
    // playhead that needs rendering. Silence without a source. Never allocates, locks or frees.
    void render (IOBuffers<Float, 64>& block) noexcept;

    // Message thread: puts the source (or none) in the pending slot under the lock and returns
    // what was pending before, for the caller to release outside the lock.
    std::shared_ptr<Source> handOver (std::shared_ptr<Source> source);
    // Audio thread: the same with one try of the lock; what was pending goes to the collector.
    // False, changing nothing, when the lock is held or the collector is full: the caller tries
    // again in a later block. Never allocates, frees or waits.
    bool tryHandOver (const std::shared_ptr<Source>& source) noexcept;
    // Message thread: the pending source if there is one, else the current one.
    std::shared_ptr<Source> getSource() const;

    juce::SpinLock& getLock() noexcept { return lock; }
    Playhead& getPlayhead (int index) noexcept { return *playheads[(size_t) index]; }
    const Playhead& getPlayhead (int index) const noexcept { return *playheads[(size_t) index]; }
    const ProcessorSettings& getSettings() const noexcept { return settings; }
    Document& getDocument() const noexcept { return document; }
    FloatParameter& getGlobalPlayParameter() const noexcept { return *globalPlay; }

private:
    // Audio thread: one try of the lock.
    void takePendingSource() noexcept;
    // Audio thread: hands the pointer to the collector, or drops it without one. False when the
    // collector is full.
    bool retire (std::shared_ptr<Source>& source) noexcept;

    const ProcessorSettings settings;
    Document& document;
    Collector* collector;
    std::shared_ptr<Source> currentSource; // the audio thread's; changed only under the lock
    mutable juce::SpinLock lock;
    std::shared_ptr<Source> pendingSource;
    FloatParameter* globalPlay;
    std::array<std::unique_ptr<Playhead>, numPlayheads> playheads;
};

} // namespace tep::play
