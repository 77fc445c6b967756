#pragma once

#include <gtest/gtest.h>

#include "model/SmoothedParameter.h"
#include "units/DescriptionHost.h"
#include "units/play/PlayDescription.h"
#include "units/play/Player.h"
#include "units/play/PlayerSource.h"
#include "units/play/Playhead.h"

#include <functional>
#include <memory>
#include <vector>

namespace tep::test
{

// A player on a play unit's document, driven block by block as the processor drives it.
class PlayerHost
{
public:
    static constexpr int64_t frame = play::Playhead::oneFrame;

    explicit PlayerHost (int numOutputs = 2, float sampleRate = 48000.0f)
        : settings { sampleRate, numOutputs, numOutputs }, block (numOutputs, numOutputs)
    {
        for (auto* p : host.getParameters())
            if (auto* smoothed = dynamic_cast<SmoothedParameter*> (p))
                smoothed->prepare (sampleRate);

        player = std::make_unique<play::Player> (settings, host.document);
    }

    // A source of numFrames frames at the engine's rate, sample (channel, frame).
    std::shared_ptr<play::Player::Source> makeSource (int numChannels, int numFrames,
                                                      const std::function<float (int, int)>& sample) const
    {
        DynBuffer<Float> samples (numChannels, numFrames);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numFrames; ++i)
                samples[c][i] = sample (c, i);
        return std::make_shared<play::Player::Source> (settings, std::move (samples), nullptr);
    }

    // Frame k holds k: the output tells which frame was read.
    std::shared_ptr<play::Player::Source> makeRamp (int numChannels, int numFrames) const
    {
        return makeSource (numChannels, numFrames, [] (int, int i) { return (float) i; });
    }

    // Hands the source over; kept here, so that the audio thread never releases the last
    // reference.
    void use (std::shared_ptr<play::Player::Source> source)
    {
        sources.push_back (source);
        player->handOver (std::move (source));
    }

    void set (const juce::String& id, float plain) { host.set (id, plain); }
    float plain (const juce::String& id) { auto& p = host.param (id); return p.convertFrom0to1 (p.getValue()); }

    // No fades at all: envelope = region, loops restart without crossfade.
    void noFades()
    {
        set ("envelope_declick", 0.0f);
        set ("envelope_fade", 0.0f);
    }

    // One block; returns output channel c's samples.
    void render()
    {
        host.advanceParameters();
        player->render (block);
        for (int c = 0; c < block.outputs.numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (block.outputs[c][i])) << "channel " << c << ", sample " << i;
    }

    // numBlocks blocks; returns each output channel's samples one after another.
    std::vector<std::vector<float>> run (int numBlocks)
    {
        std::vector<std::vector<float>> out ((size_t) block.outputs.numChannels);
        for (int b = 0; b < numBlocks; ++b)
        {
            render();
            for (int c = 0; c < block.outputs.numChannels; ++c)
                out[(size_t) c].insert (out[(size_t) c].end(), block.outputs[c], block.outputs[c] + 64);
        }
        return out;
    }

    play::Playhead& playhead (int i = 0) { return player->getPlayhead (i); }
    const play::Playhead::Voice& voice (int playheadIndex = 0) { return playhead (playheadIndex).getVoice (playhead (playheadIndex).getCurrentVoiceIndex()); }

    DescriptionHost<> host { play::description };
    ProcessorSettings settings;
    IOBuffers<Float, 64> block;
    std::unique_ptr<play::Player> player;
    std::vector<std::shared_ptr<play::Player::Source>> sources;
};

} // namespace tep::test
