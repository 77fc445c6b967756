/*
 * Wraps moved-in samples and an overview. It allocates one 64-frame scratch block per sample
 * channel and starts with every frame playable.
 */
#include "units/play/PlayerSource.h"

#include <algorithm>

namespace tep::play
{

Player::Source::Source (ProcessorSettings settingsToUse, DynBuffer<Float>&& samplesToUse,
                        std::unique_ptr<ScopesProcessor> overviewToUse)
    : settings (settingsToUse),
      samples (std::move (samplesToUse)),
      numFrames (samples.numFrames),
      channelInfos (samples.numChannels),
      scratch (samples.numChannels, 64),
      overview (std::move (overviewToUse))
{
}

void Player::Source::setNumFrames (int32_t frames) noexcept
{
    // Out-of-range lengths are clamped to 0..held frames. The release store pairs with
    // getNumFrames's acquire load.
    numFrames.store (std::clamp (frames, 0, samples.numFrames), std::memory_order_release);
}

void Player::Source::clearScratch() noexcept
{
    for (int c = 0; c < scratch.numChannels; ++c)
        std::fill_n (scratch[c], 64, 0.0f);
}

} // namespace tep::play
