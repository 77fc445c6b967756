/*
 * Runs the play unit's playback. The message thread puts a source into a pending slot under the
 * spin lock. Each audio block tries that lock once, moves any pending source into the current slot
 * and flags every playhead to fade out and restart. Playheads that ask for rendering then add into
 * the cleared outputs.
 */
#include "units/play/Player.h"

#include "model/Document.h"
#include "model/FloatParameter.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayerSource.h"
#include "units/play/Playhead.h"

#include <stdexcept>

namespace tep::play
{

Player::Player (ProcessorSettings settingsToUse, Document& documentToUse)
    : settings (settingsToUse),
      document (documentToUse),
      globalPlay (dynamic_cast<FloatParameter*> (documentToUse.getParameter (ids::globalPlay.toString())))
{
    if (globalPlay == nullptr)
        throw std::invalid_argument ("play unit parameter missing: global_play");

    for (int i = 0; i < numPlayheads; ++i)
        playheads[(size_t) i] = std::make_unique<Playhead> (*this, settings, document, i);
}

// The playheads go from the last to the first, then the sources.
Player::~Player()
{
    // Counts down from numPlayheads - 1 to 0.
    for (auto i = numPlayheads; --i >= 0;)
        playheads[(size_t) i].reset();
}

std::shared_ptr<Player::Source> Player::handOver (std::shared_ptr<Source> source)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // The swap leaves the previous pending source in the parameter, so the caller frees it after
    // the lock is released.
    std::swap (pendingSource, source);
    return source;
}

std::shared_ptr<Player::Source> Player::getSource() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return pendingSource != nullptr ? pendingSource : currentSource;
}

void Player::takePendingSource() noexcept
{
    // If the lock is busy, this block skips the take-over, and the pending source waits for a
    // later block.
    if (! lock.tryEnter())
        return;

    if (pendingSource != nullptr)
    {
        // Every playhead fades out and starts again, if it plays, from its idle position.
        for (auto& playhead : playheads)
        {
            playhead->reset.store (true);
            playhead->sourceChanged.store (true);
            playhead->displayNotifier.notify();
        }

        // This assignment drops the replaced current source on the audio thread.
        currentSource = std::move (pendingSource);
        pendingSource = nullptr;
    }

    lock.exit();
}

void Player::render (IOBuffers<Float, 64>& block) noexcept
{
    // Outputs are zeroed because playheads only add into them. Without a source, this silence is
    // the block.
    for (int o = 0; o < block.outputs.numChannels; ++o)
        std::fill_n (block.outputs[o], 64, 0.0f);

    takePendingSource();

    if (currentSource == nullptr)
        return;

    // Playheads are gathered first so each one learns its rank k among numRendered, and its share
    // of the outputs depends on both.
    std::array<Playhead*, numPlayheads> rendered;
    int numRendered = 0;
    for (auto& playhead : playheads)
        if (playhead->prepare())
            rendered[(size_t) numRendered++] = playhead.get();

    for (int k = 0; k < numRendered; ++k)
        rendered[(size_t) k]->process (*currentSource, k, numRendered, block);
}

} // namespace tep::play
