/*
 * Computes a playhead's envelope gains and moves each voice through the source one block at a
 * time. Envelope::make derives the fade positions and per-frame rates that riseAt, fallAt and
 * gainAt use. A Voice is started by begin, retargeted by setRegion while it plays, ramped by
 * fadeOut and fadeBackIn, and advanced by render. render reads the owning playhead's envelope
 * bounds and loop flag, and calls back into startVoice when the voice crosses its loop point.
 * Positions and lengths count units of 2^-32 frame.
 */
#include "units/play/Playhead.h"

#include "units/UnitMath.h"
#include "units/play/PlayLanes.h"
#include "units/play/PlayerSource.h"
#include "units/play/RegionMath.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{
namespace
{

constexpr int blockSize = 64;
// The size of one position unit in frames: a length of 2^32 units is one frame.
constexpr double framesPerUnit = 1.0 / 4294967296.0;

// 1 / length in frames, per frame; 10^7 for lengths under 10^-7 frames.
float ratePerFrame (int64_t length) noexcept
{
    // The threshold 1e-7 / framesPerUnit is about 429 units. For example, a one-frame length
    // (2^32) gives 1.0, and half a frame gives 2.0.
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
    // The fade-out starts fadeOut before the end. loopEnd is negative whenever the period exceeds
    // the length.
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

    // The envelope uses whichever fade is lower, so overlapping fades never add up.
    return envelopeShape (std::min (riseAt (t), fallAt (t)), exponent);
}

float Playhead::Envelope::riseAt (int64_t t) const noexcept
{
    // Converting t to frames and multiplying by the rate gives the fraction of the fade-in done.
    // For example, with fadeIn of 4 frames, t = 1 frame gives 1 x 0.25 = 0.25.
    return fadeIn == 0 ? 1.0f : std::clamp ((float) ((double) t * framesPerUnit * fadeInRate), 0.0f, 1.0f);
}

float Playhead::Envelope::fallAt (int64_t t) const noexcept
{
    // With fadeOut of 4 frames, t one frame before the end sits 3 frames past fadeOutStart, giving
    // 1 - 3 x 0.25 = 0.25. Values before fadeOutStart clamp to 1.
    return fadeOut == 0 ? 1.0f
                        : std::clamp ((float) (1.0 - (double) (t - fadeOutStart) * framesPerUnit * fadeOutRate), 0.0f, 1.0f);
}

//==============================================================================
void Playhead::Voice::begin (int64_t start, int64_t newRegionStart, int64_t newRegionEnd, const Envelope& newEnvelope,
                             int blockOffset, std::optional<int64_t> fadeInRamp) noexcept
{
    regionStart = newRegionStart;
    regionEnd = newRegionEnd;
    // A voice started outside its region is marked so that setRegion may still move it.
    outside = start < newRegionStart || start > newRegionEnd;
    position = start;
    envelope = newEnvelope;
    jumpPending = false;
    offset = blockOffset;
    fading = false;
    rampPosition = 0;
    rampFadesOut = false;
    // A ramp of 0 or less counts as no ramp, so hasRamp stays false.
    rampLength = fadeInRamp.has_value() && *fadeInRamp > 0 ? fadeInRamp : std::nullopt;
    shownPosition.store (start, std::memory_order_relaxed);
    // An empty or inverted region never plays.
    playing.store (newRegionStart < newRegionEnd, std::memory_order_relaxed);
}

void Playhead::Voice::fadeOut (int64_t length) noexcept
{
    if (! isPlaying())
        return;

    // A fade shorter than one frame could not produce a single ramped frame.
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
        // Only an ongoing fade-out can keep its ramp, and only when it already ends no later than
        // the new one.
        return; // ends sooner as it is
    }
    else
    {
        // The same level on the new ramp.
        const auto f = (double) rampPosition / (double) *rampLength;
        // This maps the current ramp fraction onto the new fade-out. For example, a fade-in 30 of
        // 100 done (f = 0.3) becomes a fade-out at 0.7 x length, leaving 30% of the new length to
        // fall.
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
        // This is the inverse of fadeOut's mapping, so the level does not jump when direction
        // reverses.
        rampPosition = (int64_t) ((double) fadeInLength * (rampFadesOut ? 1.0 - f : f));
    }
    else
    {
        rampPosition = 0;
    }

    fading = false;
    // A zero length leaves no ramp, so the voice plays at the envelope's gain immediately.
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
        // A voice that started outside the region always takes the first region it lands in.
        take = true;
    }
    else
    {
        // Outside every loop crossfade, of the old envelope and of the new one.
        const auto before = position - regionStart;
        const auto after = position - start;
        // Requiring both the old and the new relative position to sit in [loopEnd, period] keeps
        // an ongoing loop crossfade on the envelope it began with.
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
        // When the new envelope changes the gain, render glides from the old gain to the new one
        // over its next block instead of stepping.
        jumpPending = true;
        jumpGain = oldGain;
    }
}

int Playhead::Voice::render (Player::Source& source, float speed, float targetGain) noexcept
{
    if (! isPlaying())
        return 0;

    // Speed is in frames per frame, and velocity is the same in position units.
    const auto velocity = (double) speed * 4294967296.0; // per frame
    const auto step = (int64_t) velocity;
    const auto distance = std::abs (step);
    const auto startPosition = position;
    const auto withinEnvelope = position >= playhead.envelopeStart && position <= playhead.envelopeEnd;

    // A voice started mid-block renders only the frames from its offset to the block's end.
    auto n = blockSize - offset;
    auto end = position + (int64_t) (velocity * n);
    auto still = true;

    if (speed > 0.0f)
    {
        still = end < regionEnd;
        if (! still)
        {
            end = regionEnd;
            // The ceiling counts the frame that reaches regionEnd. For example, 2.5 frames left at
            // speed 1 renders 3 frames.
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
        // Going backwards, a loop starts when the position falls through start + loopEnd. (q -
        // position) and velocity are both negative, so the frame count is positive.
        if (end <= q && q < position && withinEnvelope && playhead.loop)
            playhead.startVoice (offset + (int) std::ceil ((double) (q - position) / velocity), false);
    }

    // The clamp keeps n inside the block, whatever the ceilings above produced.
    n = std::clamp (n, 0, blockSize - offset);

    // A fade-out that ends within the block ends the voice.
    if (rampLength.has_value() && rampFadesOut && speed != 0.0f
        && (double) *rampLength <= (double) rampPosition + (double) distance * n)
    {
        const auto left = std::max<int64_t> (*rampLength - rampPosition, 0);
        // Truncation keeps the frames to those that stay within the ramp.
        n = std::min (n, (int) ((double) left / (double) distance));
        still = false;
    }

    // The gains of the block's frames: the envelope's, moved towards a jump's old gain, then
    // limited by the ramp while it runs (the ramp position only grows).
    float gains[blockSize];
    // The gains come from the voice's time in the region, advancing by step each frame.
    envelopeGains (envelope, position - regionStart, step, n, gains);

    if (jumpPending)
        for (int i = 0; i < n; ++i)
            gains[i] += ((float) i / (float) n - 1.0f) * (gains[i] - jumpGain);

    if (rampLength.has_value())
        limitByRamp (gains, n, rampPosition, distance, *rampLength, ratePerFrame (*rampLength), rampFadesOut,
                     envelope.exponent);
    // The ramp advance is computed before the reads, so it matches the frames actually rendered.
    const auto r = rampPosition + distance * n;
    const auto lastGain = n > 0 ? gains[n - 1] : 0.0f;

    // Every channel through them.
    addCubicReads (source, offset, position, step, n, gains);

    // A completed ramp is dropped. After a fade-in, only the envelope shapes the gain; a completed
    // fade-out has already set still to false.
    if (rampLength.has_value() && r >= *rampLength)
        rampLength.reset();
    if (startPosition >= regionStart && startPosition <= regionEnd)
        outside = false;

    jumpPending = false;
    rampPosition = r;
    position = end;
    shownPosition.store (end, std::memory_order_relaxed);
    level.store (lastGain * targetGain, std::memory_order_relaxed);
    // Later blocks render from frame 0.
    offset = 0;
    // The voice stops once it passes its region's edge or finishes a fade-out.
    playing.store (still, std::memory_order_relaxed);
    return n;
}

} // namespace tep::play
