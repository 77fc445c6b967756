#pragma once

#include "engine/Buffers.h"
#include "engine/ChannelInfos.h"
#include "model/Float.h"
#include "ui/ScopesProcessor.h"
#include "units/play/Player.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tep::play
{

// What a player plays: samples at the engine's rate with their channels' names and colours, one
// 64-sample render block per channel for the voices to add into, and the overview rings the
// editor draws. Shared by shared pointer between the message thread, the audio thread and the
// views; nothing here locks.
class Player::Source
{
public:
    // Takes over the samples and the overview. The samples either own their storage or view
    // storage that lives longer than this Source (the recording's buffer). Message thread;
    // allocates the render blocks.
    Source (ProcessorSettings settings, DynBuffer<Float>&& samples, std::unique_ptr<ScopesProcessor> overview);

    Source (const Source&) = delete;
    Source& operator= (const Source&) = delete;

    // The rate of the samples: the engine's rate when the Source was made.
    float getSampleRate() const noexcept { return settings.sampleRate; }
    const ProcessorSettings& getSettings() const noexcept { return settings; }

    // The playable length in frames. Any thread: a recording grows while it is read.
    int32_t getNumFrames() const noexcept { return numFrames.load (std::memory_order_acquire); }
    // Publishes a new length, at most the frames the samples hold; the frames below it must be
    // written before. The writer's thread.
    void setNumFrames (int32_t frames) noexcept;

    int getNumChannels() const noexcept { return samples.numChannels; }
    const Float* getChannel (int channel) const noexcept { return samples[channel]; }
    Float* const* getChannels() const noexcept { return samples.channels; }
    const ChannelInfos& getChannelInfos() const noexcept { return channelInfos; }
    ScopesProcessor* getOverview() const noexcept { return overview.get(); }

    // The 64-sample render block of a sample channel. Audio thread.
    Float* getScratch (int channel) noexcept { return scratch[channel]; }
    void clearScratch() noexcept;

private:
    // Members go in reverse: the overview, the render blocks, the channel infos, then the samples.
    ProcessorSettings settings;
    DynBuffer<Float> samples;
    std::atomic<int32_t> numFrames;
    ChannelInfos channelInfos;
    DynBuffer<Float> scratch;
    std::unique_ptr<ScopesProcessor> overview;
};

} // namespace tep::play
