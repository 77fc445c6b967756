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

// The play unit's playback engine: one source read by sixteen playheads, each block on the audio
// thread. A new source is handed over through a pending slot that the message thread fills under
// the player's spin lock and the audio thread takes at the start of a block, trying the lock only
// once: the audio thread never waits for the message thread. The source it replaces is released
// on the audio thread, so sources must be made with a deleter that frees nothing there.
class Player
{
public:
    // The material the player reads (PlayerSource.h).
    class Source;

    static constexpr int numPlayheads = play::numPlayheads;

    // Builds the sixteen playheads on the document's parameters (std::invalid_argument when one
    // is missing). Message thread.
    Player (ProcessorSettings settings, Document& document);
    ~Player();

    Player (const Player&) = delete;
    Player& operator= (const Player&) = delete;

    // Audio thread: clears the block's outputs, takes over a pending source and adds every
    // playhead that needs rendering. Silence without a source. Never allocates, locks or frees.
    void render (IOBuffers<Float, 64>& block) noexcept;

    // Message thread: puts the source (or none) in the pending slot under the lock and returns
    // what was pending before, for the caller to release outside the lock.
    std::shared_ptr<Source> handOver (std::shared_ptr<Source> source);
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

    const ProcessorSettings settings;
    Document& document;
    std::shared_ptr<Source> currentSource; // the audio thread's; changed only under the lock
    mutable juce::SpinLock lock;
    std::shared_ptr<Source> pendingSource;
    FloatParameter* globalPlay;
    std::array<std::unique_ptr<Playhead>, numPlayheads> playheads;
};

} // namespace tep::play
