#include "units/play/Playhead.h"

#include "units/UnitMath.h"
#include "units/play/PlayerSource.h"
#include "units/play/RegionMath.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{
namespace
{

constexpr int blockSize = 64;
constexpr double framesPerUnit = 1.0 / 4294967296.0;

// 1 / length in frames, per frame; 10^7 for lengths under 10^-7 frames.
float ratePerFrame (int64_t length) noexcept
{
    return (double) length < 1.0e-7 / framesPerUnit ? 1.0e7f : (float) (4294967296.0 / (double) length);
}

} // namespace

//==============================================================================
Playhead::Envelope Playhead::Envelope::make (int64_t length, int64_t period, int64_t fadeIn, int64_t fadeOut,
                                             float exponent) noexcept
{
    Envelope e;
    e.length = length;
    e.period = period;
    e.fadeIn = fadeIn;
    e.fadeOut = fadeOut;
    e.exponent = exponent;
    e.fadeOutStart = length - fadeOut;
    e.loopEnd = length - period;
    e.fadeInRate = ratePerFrame (fadeIn);
    e.fadeOutRate = ratePerFrame (fadeOut);
    return e;
}

float Playhead::Envelope::gainAt (int64_t t) const noexcept
{
    if (t < 0 || t > length)
        return 0.0f;

    const auto rise = fadeIn == 0 ? 1.0f : std::clamp ((float) ((double) t * framesPerUnit * fadeInRate), 0.0f, 1.0f);
    const auto fall = fadeOut == 0
                          ? 1.0f
                          : std::clamp ((float) (1.0 - (double) (t - fadeOutStart) * framesPerUnit * fadeOutRate), 0.0f, 1.0f);
    return envelopeShape (std::min (rise, fall), exponent);
}

//==============================================================================
float Playhead::Voice::rampGain (int64_t r) const noexcept
{
    // The envelope's curve over [0, ramp length] with only a rise or only a fall.
    const auto x = (double) r * framesPerUnit * ratePerFrame (*rampLength);
    return envelopeShape (std::clamp ((float) (rampFadesOut ? 1.0 - x : x), 0.0f, 1.0f), envelope.exponent);
}

void Playhead::Voice::begin (int64_t start, int64_t newRegionStart, int64_t newRegionEnd, const Envelope& newEnvelope,
                             int blockOffset, std::optional<int64_t> fadeInRamp) noexcept
{
    regionStart = newRegionStart;
    regionEnd = newRegionEnd;
    outside = start < newRegionStart || start > newRegionEnd;
    position = start;
    envelope = newEnvelope;
    jumpPending = false;
    offset = blockOffset;
    fading = false;
    rampPosition = 0;
    rampFadesOut = false;
    rampLength = fadeInRamp.has_value() && *fadeInRamp > 0 ? fadeInRamp : std::nullopt;
    shownPosition.store (start, std::memory_order_relaxed);
    playing.store (newRegionStart < newRegionEnd, std::memory_order_relaxed);
}

void Playhead::Voice::fadeOut (int64_t length) noexcept
{
    if (! isPlaying())
        return;

    if (length < oneFrame)
    {
        stop();
        return;
    }

    if (! rampLength.has_value())
    {
        fading = true;
        rampPosition = 0;
    }
    else if (fading && *rampLength - rampPosition <= length)
    {
        return; // ends sooner as it is
    }
    else
    {
        // The same level on the new ramp.
        const auto f = (double) rampPosition / (double) *rampLength;
        rampPosition = (int64_t) ((double) length * (rampFadesOut ? f : 1.0 - f));
        fading = true;
    }

    rampLength = length;
    rampFadesOut = true;
}

void Playhead::Voice::fadeBackIn (int64_t fadeInLength) noexcept
{
    if (rampLength.has_value())
    {
        const auto f = (double) rampPosition / (double) *rampLength;
        rampPosition = (int64_t) ((double) fadeInLength * (rampFadesOut ? 1.0 - f : f));
    }
    else
    {
        rampPosition = 0;
    }

    fading = false;
    rampLength = fadeInLength > 0 ? std::optional<int64_t> (fadeInLength) : std::nullopt;
    rampFadesOut = false;
}

void Playhead::Voice::setRegion (int64_t start, int64_t end, const Envelope& newEnvelope) noexcept
{
    if (! isPlaying())
        return;

    bool take;
    if (position < start || position > end)
    {
        // Outside the new region a voice plays out where it is, unless it never was inside.
        take = outside;
    }
    else if (outside)
    {
        outside = false;
        take = true;
    }
    else
    {
        // Outside every loop crossfade, of the old envelope and of the new one.
        const auto before = position - regionStart;
        const auto after = position - start;
        take = before >= envelope.loopEnd && before <= envelope.period && after >= newEnvelope.loopEnd
               && after <= newEnvelope.period;
    }

    if (! take)
        return;

    const auto oldGain = envelope.gainAt (position - regionStart);
    const auto newGain = newEnvelope.gainAt (position - start);
    regionStart = start;
    regionEnd = end;
    envelope = newEnvelope;

    if (oldGain != newGain)
    {
        jumpPending = true;
        jumpGain = oldGain;
    }
}

int Playhead::Voice::render (Player::Source& source, float speed, float targetGain) noexcept
{
    if (! isPlaying())
        return 0;

    const auto velocity = (double) speed * 4294967296.0; // per frame
    const auto step = (int64_t) velocity;
    const auto distance = std::abs (step);
    const auto startPosition = position;
    const auto withinEnvelope = position >= playhead.envelopeStart && position <= playhead.envelopeEnd;

    auto n = blockSize - offset;
    auto end = position + (int64_t) (velocity * n);
    auto still = true;

    if (speed > 0.0f)
    {
        still = end < regionEnd;
        if (! still)
        {
            end = regionEnd;
            n = position > regionEnd ? 0 : (int) std::ceil ((double) (regionEnd - position) / velocity);
        }

        // The next loop starts when this voice reaches region start + P.
        const auto q = regionStart + envelope.period;
        if (q != position && q > position && q <= end && withinEnvelope && playhead.loop)
            playhead.startVoice (offset + (int) std::ceil ((double) (q - position) / velocity), false);
    }
    else if (speed < 0.0f)
    {
        still = regionStart < end;
        if (! still)
        {
            end = regionStart;
            n = position < regionStart ? 0 : (int) std::ceil ((double) (position - regionStart) / -velocity);
        }

        const auto q = regionStart + envelope.loopEnd;
        if (end <= q && q < position && withinEnvelope && playhead.loop)
            playhead.startVoice (offset + (int) std::ceil ((double) (q - position) / velocity), false);
    }

    n = std::clamp (n, 0, blockSize - offset);

    // A fade-out that ends within the block ends the voice.
    if (rampLength.has_value() && rampFadesOut && speed != 0.0f
        && (double) *rampLength <= (double) rampPosition + (double) distance * n)
    {
        const auto left = std::max<int64_t> (*rampLength - rampPosition, 0);
        n = std::min (n, (int) ((double) left / (double) distance));
        still = false;
    }

    // The positions and gains of the block's frames, then every channel through them.
    int64_t positions[blockSize];
    float gains[blockSize];
    auto x = position;
    auto r = rampPosition;
    auto lastGain = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        auto g = envelope.gainAt (x - regionStart);
        if (jumpPending)
            g += ((float) i / (float) n - 1.0f) * (g - jumpGain);
        if (rampLength.has_value() && r < *rampLength)
            g = std::min (g, rampGain (r));

        positions[i] = x;
        gains[i] = g;
        lastGain = g;
        x += step;
        r += distance;
    }

    // Closer than four frames to the end there is no room for the interpolation: silence.
    const auto lastReadable = ((int64_t) source.getNumFrames() - 4) * oneFrame;
    for (int c = 0; c < source.getNumChannels(); ++c)
    {
        const auto* samples = source.getChannel (c);
        auto* out = source.getScratch (c) + offset;

        for (int i = 0; i < n; ++i)
        {
            const auto p = positions[i];
            if (p < 0 || p > lastReadable)
                continue;

            const auto* s = samples + (p >> 32);
            const auto t = (float) (uint32_t) p * 2.3283064e-10f;
            out[i] += interpolateCubic (s[0], s[1], s[2], s[3], t) * gains[i];
        }
    }

    if (rampLength.has_value() && r >= *rampLength)
        rampLength.reset();
    if (startPosition >= regionStart && startPosition <= regionEnd)
        outside = false;

    jumpPending = false;
    rampPosition = r;
    position = end;
    shownPosition.store (end, std::memory_order_relaxed);
    level.store (lastGain * targetGain, std::memory_order_relaxed);
    offset = 0;
    playing.store (still, std::memory_order_relaxed);
    return n;
}

} // namespace tep::play
