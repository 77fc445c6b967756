#include "units/play/Playhead.h"
#include "units/play/RegionMath.h"

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/RandomSeed.h"
#include "units/UnitMath.h"
#include "units/UnitParameters.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayLanes.h"
#include "units/play/PlayerSource.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{
namespace
{
constexpr int blockSize = 64;
constexpr double unitsPerFrame = 4294967296.0;
} // namespace

Playhead::Playhead (Player& playerToUse, ProcessorSettings settingsToUse, Document& document, int indexToUse)
    : player (playerToUse),
      settings (settingsToUse),
      index (indexToUse),
      activeParameter (&findActiveParameter (document, ids::active[(size_t) indexToUse])),
      readers { makeUnitReader (document, ids::start[(size_t) indexToUse]),
                makeUnitReader (document, ids::pitch[(size_t) indexToUse]),
                makeUnitReader (document, ids::gain[(size_t) indexToUse]),
                makeUnitReader (document, ids::globalGain),
                makeUnitReader (document, ids::rate),
                makeUnitReader (document, ids::regionPosition),
                makeUnitReader (document, ids::regionDuration),
                makeUnitReader (document, ids::envelopeFade),
                makeUnitReader (document, ids::envelopeDeclick),
                makeUnitReader (document, ids::envelopeSlant),
                makeUnitReader (document, ids::envelopeEasing),
                makeUnitReader (document, ids::spread),
                makeUnitReader (document, ids::globalPlay),
                makeUnitReader (document, ids::play[(size_t) indexToUse]),
                makeUnitReader (document, ids::loop) },
      voices { std::make_unique<Voice> (*this), std::make_unique<Voice> (*this) },
      mixBuffer (std::max (settingsToUse.numOutputs, 0), blockSize),
      targetChannelGains (std::max (settingsToUse.numOutputs, 0)),
      channelGains (std::max (settingsToUse.numOutputs, 0)),
      channelGainSteps (std::max (settingsToUse.numOutputs, 0)),
      mixSources (std::max (settingsToUse.numOutputs, 0)),
      mixRows (mixRowsSize (settingsToUse.numOutputs))
{
    // A playhead's readers count, and modulate, only while it is active.
    setParametersActive (false);
}

Playhead::~Playhead() = default;

void Playhead::setParametersActive (bool active) noexcept
{
    for (auto& reader : readers)
        if (reader.isActive() != active)
            reader.setActive (active);
}

void Playhead::requestRestart() noexcept
{
    reset.store (true);
    sourceChanged.store (true);
}

bool Playhead::prepare() noexcept
{
    // The switch is read as set: modulation and smoothing do not reach it.
    const auto active = activeParameter->convertFrom0to1 (activeParameter->getValue()) > 0.0f;
    if (active != lastActive)
    {
        lastActive = active;
        setParametersActive (active);
        if (active)
        {
            reset.store (true);
            needsRender = true;
        }
    }

    return needsRender;
}

void Playhead::readParameters (int64_t numFrames) noexcept
{
    const auto blockRate = settings.sampleRate / (float) blockSize;
    const auto value = [&] (Reader r) { return readers[(size_t) r].getValue (blockRate); };
    const auto state = [&] (Reader r) { return readers[(size_t) r].getBoolValue (blockRate); };

    startValue = value (startReader);
    pitch = value (pitchReader);
    levelDecibels = value (gainReader) + value (globalGainReader);
    const auto rate = value (rateReader);
    const auto position = (double) value (positionReader);
    const auto duration = (double) value (durationReader);
    const auto fade = (double) value (fadeReader);
    const auto declick = (double) value (declickReader);
    const auto slant = (double) value (slantReader);
    const auto easing = value (easingReader);
    spread = value (spreadReader);
    playing = state (globalPlayReader) != state (playReader);
    loop = state (loopReader);

    // The region keeps its duration and slides inside the source.
    const auto n = (double) numFrames;
    const auto region = placeRegion (position, duration);
    const auto regionStart = region.start * n;
    regionFrames = region.end * n - regionStart;
    const auto L = regionFrames;

    // The envelope around it: slant 0 centres fades of fade × L on the region's ends, slant 1 puts
    // the whole envelope into the fade-in, slant -1 into the fade-out.
    const auto h = fade / 2.0;
    const auto a = slant >= 0.0 ? 1.0 : 1.0 + slant;
    const auto c = std::max (slant, 0.0);
    auto fadeIn = L * (c * (1.0 - h) + h * (1.0 + slant) + a * h);
    auto fadeOut = L * ((1.0 + h * (1.0 - slant) - h * c) - (1.0 - h) * a);
    auto start = regionStart - h * (1.0 + slant) * L;
    auto end = regionStart + (1.0 + h * (1.0 - slant)) * L;

    // No fade shorter than the declick time.
    const auto D = declick * (double) settings.sampleRate;
    if (fadeIn < D)
    {
        start -= (D - fadeIn) / 2.0;
        fadeIn = D;
    }
    if (fadeOut < D)
    {
        end += (D - fadeOut) / 2.0;
        fadeOut = D;
    }

    // Into the source, compressed when longer.
    const auto T = end - start;
    if (T > n)
        end = start + n;
    if (start < 0.0)
    {
        end -= start;
        start = 0.0;
    }
    if (end > n)
    {
        start -= end - n;
        end = n;
    }
    const auto k = T > 0.0 ? (end - start) / T : 1.0;
    fadeIn *= k;
    fadeOut *= k;

    // The last four frames are never a start or an end; a source shorter than that has no room
    // at all and plays silence.
    const auto lastPosition = std::max<int64_t> (numFrames - 4, 0) * oneFrame;
    envelopeStart = std::clamp ((int64_t) (start * unitsPerFrame), int64_t { 0 }, lastPosition);
    envelopeEnd = std::clamp ((int64_t) (end * unitsPerFrame), envelopeStart, lastPosition);
    const auto E = envelopeEnd - envelopeStart;
    const auto P = std::min ((int64_t) (L * k * unitsPerFrame), E);
    regionLength = (int64_t) (L * unitsPerFrame);
    declickLength = (int64_t) (D * unitsPerFrame);
    idlePosition.store ((int64_t) ((regionStart + (double) startValue * L) * unitsPerFrame), std::memory_order_relaxed);

    speed = std::exp2 (pitch / 12.0f) * rate;
    const auto e = (2.0f - easing) * easing;
    newEnvelope = Envelope::make (E, P, (int64_t) (fadeIn * unitsPerFrame), (int64_t) (fadeOut * unitsPerFrame),
                                  (1.0f + e) / (1.0f - e));
}

int64_t Playhead::stopLength() const noexcept
{
    return speed >= 0.0f ? envelope.fadeOut : envelope.fadeIn;
}

bool Playhead::anyVoicePlaying() const noexcept
{
    return voices[0]->isPlaying() || voices[1]->isPlaying();
}

void Playhead::process (Player::Source& source, int rank, int numRendered, IOBuffers<Float, 64>& block) noexcept
{
    const auto active = lastActive;
    const auto wasPlaying = anyVoicePlaying();

    // 1. Without the switch the geometry and the play state stay as they were.
    if (active)
        readParameters (source.getNumFrames());

    // 2. What changed since the last block.
    const auto envelopeChanged = ! newEnvelope.sameShape (envelope);
    const auto regionMoved = envelopeStart != previousEnvelopeStart || envelopeEnd != previousEnvelopeEnd;
    const auto oldStart = previousEnvelopeStart, oldEnd = previousEnvelopeEnd;
    envelope = newEnvelope;
    previousEnvelopeStart = envelopeStart;
    previousEnvelopeEnd = envelopeEnd;

    // 3. A paused playhead keeps its place inside a moved region.
    if (regionMoved && stopped && ! wasPlaying && stoppedPosition.has_value())
    {
        auto low = envelopeStart, high = envelopeEnd;
        if (*stoppedPosition < oldStart || *stoppedPosition > oldEnd)
        {
            low -= envelope.length / 2;
            high += envelope.length / 2;
        }
        stoppedPosition = std::clamp (*stoppedPosition, low, std::max (low, high));
    }

    // 4. A moved start moves every voice by as much over this block.
    currentSpeed = speed;
    if (startTracked && envelope.length > 0)
    {
        const auto length = (float) ((double) envelope.length / unitsPerFrame);
        const auto delta = std::fmod ((float) regionFrames * (startValue - previousStart), length);
        currentSpeed = speed + delta / (float) blockSize;

        if (stoppedPosition.has_value())
        {
            const auto moved = *stoppedPosition + (int64_t) ((double) delta * unitsPerFrame) - envelopeStart;
            stoppedPosition = envelopeStart + ((moved % envelope.length) + envelope.length) % envelope.length;
        }
    }
    if (std::abs (currentSpeed) < 2.9802322e-8f) // 2^-25
        currentSpeed = 0.0f;
    if (! startTracked || startValue != previousStart)
    {
        displayNotifier.notify();
        startTracked = true;
    }
    previousStart = startValue;

    // 5. This playhead's share of the outputs.
    const auto numOutputs = block.outputs.numChannels;
    if (numOutputs > 0
        && (rank != weightsRank || numRendered != weightsCount || spread != weightsSpread || numOutputs != weightsOutputs))
    {
        computeChannelWeights (rank, numRendered, spread, numOutputs, targetChannelGains.data());
        weightsRank = rank;
        weightsCount = numRendered;
        weightsSpread = spread;
        weightsOutputs = numOutputs;
    }

    // 6. Play and pause.
    const auto shouldPlay = active && ! sourceChanged.load() && playing;
    if (! active)
        reset.store (true);

    if (shouldPlay != lastShouldPlay || sourceChanged.load())
    {
        if (! shouldPlay)
        {
            stoppedPosition.reset();
            if (anyVoicePlaying() || loop)
            {
                stopped = true;
                pendingStart = pendingStartIsRandom = false;
                const auto length = reset.load() ? declickLength : stopLength();
                for (auto& voice : voices)
                    voice->fadeOut (length);
            }
        }
        else
        {
            const auto restart = reset.exchange (false);
            if (restart)
            {
                stoppedPosition = idlePosition.load (std::memory_order_relaxed);
                startTracked = false;
                currentSpeed = speed;
                for (auto& voice : voices)
                    voice->stop();
                for (int o = 0; o < numOutputs; ++o)
                    channelGains[o] = targetChannelGains[o];
            }

            stopped = false;
            if (! restart && current().isPlaying() && current().isFading())
                current().fadeBackIn (envelope.fadeIn);
            else
                startVoice (0, false);
        }

        lastShouldPlay = shouldPlay;
        sourceChanged.store (false);
        stateNotifier.notify();
    }

    // 7.
    if (anyVoicePlaying() || regionMoved || envelopeChanged)
        displayNotifier.notify();

    // 8.
    auto targetGain = std::exp2 (levelDecibels * 0.1660964f);
    if (targetGain < 1.9073486e-6f)
        targetGain = 0.0f;

    // 9. The voices, the current one first.
    source.clearScratch();
    const auto first = currentVoice;
    for (const auto v : { first, 1 - first })
    {
        auto& voice = *voices[(size_t) v];

        // In a loop, a voice that the region left behind fades out and a new one starts somewhere
        // in the new region.
        if (loop && voice.isPlaying() && ! voices[(size_t) (1 - v)]->isPlaying() && ! voice.isFading() && ! voice.outside
            && (voice.position < envelopeStart || voice.position > envelopeEnd))
        {
            voice.fadeOut (stopLength());
            if (v == currentVoice && ! stopped)
                startVoice (0, true);
        }

        if (regionMoved || envelopeChanged)
            voice.setRegion (envelopeStart, envelopeEnd, envelope);

        const auto wasVoicePlaying = voice.isPlaying();
        const auto startOffset = voice.offset;
        const auto rendered = voice.render (source, currentSpeed, targetGain);

        if (wasVoicePlaying && ! voice.isPlaying())
        {
            if (v == currentVoice && voices[(size_t) (1 - v)]->isPlaying())
                currentVoice = 1 - v;

            if (pendingStart)
            {
                const auto random = pendingStartIsRandom;
                pendingStart = pendingStartIsRandom = false;
                startVoice (startOffset + rendered, random);
            }
        }
    }

    // 10.
    mix (source, block, targetGain);

    // 11. When every voice has ended.
    if (! anyVoicePlaying())
    {
        if (! active)
            needsRender = false;

        if (! stopped)
        {
            if (loop)
            {
                startVoice (0, false);
            }
            else
            {
                // The region played once: silence until the play state is switched off and on.
                reset.store (true);
                stopped = true;
            }
        }
        else if (wasPlaying)
        {
            auto& voice = current();
            stoppedPosition = voice.outside ? voice.position : std::clamp (voice.position, envelopeStart, envelopeEnd);
        }
    }

    // 12.
    if (! needsRender)
    {
        lastShouldPlay = false;
        gain = 0.0f;
        gainIncrement = 0.0f;
    }

    // 13.
    publishDisplay();
}

void Playhead::mix (Player::Source& source, IOBuffers<Float, 64>& block, float targetGain) noexcept
{
    const auto numOutputs = block.outputs.numChannels;
    const auto numSources = source.getNumChannels();
    if (numOutputs <= 0 || numSources <= 0)
        return;

    // Source channel s goes to every output o with s mod outputs == o mod sources: a mono source
    // feeds every output. With no more sources than outputs that is source o mod sources alone;
    // with more, sources o, o + outputs, ... add up.
    for (int o = 0; o < numOutputs; ++o)
    {
        if (numSources <= numOutputs || o + numOutputs >= numSources)
        {
            mixSources[o] = source.getScratch (numSources <= numOutputs ? o % numSources : o);
            continue;
        }

        auto* m = mixBuffer[o];
        std::fill_n (m, blockSize, 0.0f);
        for (int s = o; s < numSources; s += numOutputs)
        {
            const auto* scratch = source.getScratch (s);
            for (int i = 0; i < blockSize; ++i)
                m[i] += scratch[i];
        }
        mixSources[o] = m;
    }

    // The channel gain covers 1/256 of its way per sample, the step fixed for the block.
    gainIncrement = (targetGain - gain) / (float) blockSize;
    for (int o = 0; o < numOutputs; ++o)
        channelGainSteps[o] = (targetChannelGains[o] - channelGains[o]) / 256.0f;

    gain = mixPlayhead (mixSources.data(), block.outputs.samples, numOutputs, gain, gainIncrement, channelGains.data(),
                        channelGainSteps.data(), mixRows.data());
}

void Playhead::startVoice (int offset, bool random) noexcept
{
    // Both busy: the start waits until one of them ends.
    if (other().isPlaying())
    {
        pendingStart = true;
        pendingStartIsRandom = random;
        return;
    }

    auto& previous = current();
    currentVoice = 1 - currentVoice;
    auto& next = current();

    const auto forward = currentSpeed >= 0.0f;
    auto start = forward ? envelopeStart : envelopeEnd;
    if (stoppedPosition.has_value())
    {
        start = *stoppedPosition;
        stoppedPosition.reset();
    }
    if (random)
    {
        // In float, as the seed's fraction; never beyond P, which rounding could reach.
        const auto x = (float) drawRandom() * (float) envelope.period * 2.3283064e-10f;
        const auto r = x >= (float) envelope.period ? envelope.period : (int64_t) x;
        start = forward ? envelopeStart + r : envelopeStart + envelope.loopEnd + r;
    }

    // A start inside the envelope fades in; one inside a loop crossfade also starts the voice
    // that the crossfade fades in, which becomes the current one.
    const auto d = start - envelopeStart;
    std::optional<int64_t> ramp;
    auto partner = false;
    if (d != 0 && d != envelope.length)
    {
        ramp = forward ? envelope.fadeIn : envelope.fadeOut;

        const auto inCrossfade = (currentSpeed > 0.0f && d > envelope.period) || (currentSpeed < 0.0f && d < envelope.loopEnd);
        if (loop && inCrossfade && ! previous.isPlaying())
        {
            const auto wrapped = envelopeStart + (currentSpeed > 0.0f ? d - envelope.period : d + envelope.period);
            previous.begin (wrapped, envelopeStart, envelopeEnd, envelope, offset, ramp);
            partner = true;
        }
    }

    next.begin (start, envelopeStart, envelopeEnd, envelope, offset, ramp);
    if (partner)
        currentVoice = 1 - currentVoice;

    // Started while the playhead stops (a loop restart during the fade-out): fade out with the
    // voice before.
    if (stopped && ! partner && previous.isPlaying() && previous.rampLength.has_value() && next.isPlaying())
    {
        const auto length = *previous.rampLength;
        if (length < oneFrame)
        {
            next.stop();
        }
        else if (! next.rampLength.has_value())
        {
            next.fading = true;
            next.rampLength = length;
            next.rampPosition = previous.rampPosition;
            next.rampFadesOut = true;
        }
        else
        {
            next.fadeOut (length);
        }
    }
}

void Playhead::publishDisplay() noexcept
{
    DisplaySnapshot s;
    s.envelopeStart = envelopeStart;
    s.envelopeEnd = envelopeEnd;
    s.length = envelope.length;
    s.period = envelope.period;
    s.fadeIn = envelope.fadeIn;
    s.fadeOut = envelope.fadeOut;
    s.exponent = envelope.exponent;
    s.fadeOutStart = envelope.fadeOutStart;
    s.loopEnd = envelope.loopEnd;
    s.fadeInRate = envelope.fadeInRate;
    s.fadeOutRate = envelope.fadeOutRate;
    s.pitch = pitch;
    s.stoppedPosition = stoppedPosition.value_or (0);
    s.hasStoppedPosition = stoppedPosition.has_value();
    display.publish (s);
}

} // namespace tep::play
