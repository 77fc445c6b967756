/*
 * Tests play::Playhead and play::Player through PlayerHost. Each test builds a fresh host, sets
 * parameters by id, hands over a synthetic source and renders 64-sample blocks. It then checks
 * envelope geometry, read positions, output samples, voice states, channel gains and the display
 * snapshot. Ramp sources make each output sample equal the frame it read, so positions can be
 * checked from the audio alone. Positions are fixed-point counts of sub-frame units, with `frame`
 * units per frame. A parameter set between blocks takes effect in the next block, because
 * PlayerHost::render advances parameters before it renders.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/play/PlayerHost.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace tep
{
namespace
{

using test::PlayerHost;
using Playhead = play::Playhead;
// Number of fixed-point position units in one source frame; every position below is a multiple or
// fraction of it.
constexpr int64_t frame = PlayerHost::frame;

// Converts a fixed-point position to frames and keeps any fraction, e.g. 3 × frame + frame / 2
// gives 3.5.
double frames (int64_t position)
{
    return (double) position / (double) frame;
}

// Plays playhead 0 from its idle position: a few blocks for the source and the switches to
// settle, then its play switch on.
void startPlaying (PlayerHost& p)
{
    // Only sets the switch; it reaches the player in the first block of the caller's next run,
    // after that block advances the parameters.
    p.run (2);
    p.set ("play_0", 1.0f);
}

//==============================================================================
TEST (Playhead, RegionSlidesInsideTheSource)
{
    // One second of source at the host's default 48 kHz.
    constexpr int N = 48000;

    struct Row
    {
        // Plain parameter values of region_position and region_duration.
        float position, duration;
        double start, end; // frames, before the end is limited to 4 frames before the source's
    };

    // The region keeps its duration and slides: it is never clipped.
    const Row rows[] = {
        { 0.5f, 1.0f, 0, N },        { 0.0f, 1.0f, 0, N },         { 0.3f, 1.0f, 0, N },
        { 1.0f, 1.0f, 0, N },        { 0.0f, 0.5f, 0, N / 2 },     { 1.0f, 0.5f, N / 2, N },
        { 0.5f, 0.5f, N / 4, 3 * N / 4 }, { 0.1f, 0.5f, 0, N / 2 }, { 0.9f, 0.25f, 0.75 * N, N },
    };

    // A new host per row, so no region, voice or smoothing state carries over between rows.
    for (const auto& row : rows)
    {
        PlayerHost p;
        p.noFades();
        p.set ("region_position", row.position);
        p.set ("region_duration", row.duration);
        p.use (p.makeRamp (1, N));
        // A single block after the handover is enough for the region and envelope to be computed
        // against the source.
        p.run (1);

        // Duration 0.5 is no exact value of its skewed range: a hundredth of a frame.
        const auto& playhead = p.playhead();
        // Tags each failure with the row's inputs.
        const auto what = juce::String (row.position) + ", " + juce::String (row.duration);
        EXPECT_NEAR (frames (playhead.getEnvelopeStart()), row.start, 0.01) << what;
        // The rows place the region's centre at position × N and shift it back inside the source.
        // For example, 0.9 with duration 0.25 gives 37200 to 49200, slid to 36000 to 48000. Only
        // the envelope end is capped at N − 4, so row {1, 1} expects 47996, while the region
        // length stays N.
        EXPECT_NEAR (frames (playhead.getEnvelopeEnd()), std::min (row.end, N - 4.0), 0.01) << what;
        EXPECT_NEAR (frames (playhead.getRegionLength()), row.end - row.start, 0.01) << what;
        // The envelope's stored length must agree with its two ends.
        EXPECT_EQ (playhead.getEnvelope().length, playhead.getEnvelopeEnd() - playhead.getEnvelopeStart()) << what;
        EXPECT_EQ (playhead.getEnvelope().period, playhead.getEnvelope().length) << what << ": without fades P = E";
    }
}

// Region 0.25 × N = 25000 frames centred in the source; each row adds fades, slant, declick and
// easing on top of it.
TEST (Playhead, EnvelopeAroundTheRegion)
{
    constexpr int N = 100000;

    struct Row
    {
        // Plain values of the four envelope parameters of the row.
        float fade, slant, declick, easing;
        // In units of the region's length L, and D (the declick time in frames).
        double start, end, fadeIn, fadeOut, period;
        // Parts of the row's positions and fade lengths that scale with D rather than with L.
        double startD, endD, fadeInD, fadeOutD;
        float exponent;
    };

    // In every row with fade, the parts outside the region sum to fade × L: 0.125 + 0.125, 0.25 +
    // 0, 0 + 0.25, 0.1875 + 0.0625. The period stays L in every row. With declick 0.01 (D = 480
    // frames), a zero fade-out becomes D long, with D/2 beyond the region. Easing 0.25 gives e =
    // 1.75 × 0.25 = 0.4375, hence 1.4375 / 0.5625.
    const Row rows[] = {
        // Envelope = region, P = E.
        { 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1.0f },
        // Slant 0: fade × L on each side, centred on the region's ends.
        { 0.25f, 0, 0, 0, -0.125, 1.125, 0.25, 0.25, 1, 0, 0, 0, 0, 1.0f },
        // Slant 1: all of it fades in; -1: all of it fades out.
        { 0.25f, 1, 0, 0, -0.25, 1, 1.25, 0, 1, 0, 0, 0, 0, 1.0f },
        { 0.25f, -1, 0, 0, 0, 1.25, 0, 1.25, 1, 0, 0, 0, 0, 1.0f },
        { 0.25f, 0.5f, 0, 0, -0.1875, 1.0625, 0.75, 0.125, 1, 0, 0, 0, 0, 1.0f },
        // The declick time lengthens shorter fades, half of it on each side.
        { 0, 0, 0.01f, 0, 0, 1, 0, 0, 1, -0.5, 0.5, 1, 1, 1.0f },
        { 0.25f, 1, 0.01f, 0, -0.25, 1, 1.25, 0, 1, 0, 0.5, 0, 1, 1.0f },
        // Easing: exponent (1 + e) / (1 - e) with e = (2 - easing) easing.
        { 0, 0, 0, 0.5f, 0, 1, 0, 0, 1, 0, 0, 0, 0, 7.0f },
        { 0, 0, 0, 0.25f, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1.4375f / 0.5625f },
    };

    for (const auto& row : rows)
    {
        const auto what = juce::String (row.fade) + ", " + juce::String (row.slant) + ", " + juce::String (row.declick) + ", "
                          + juce::String (row.easing);
        PlayerHost p;
        p.noFades();
        p.set ("region_position", 0.5f);
        p.set ("region_duration", 0.25f);
        p.use (p.makeRamp (1, N));
        // Measures the unfaded region first, so the later expectations are offsets from R0 and
        // multiples of L.
        p.run (1);

        // The region as it is without fades.
        const auto& playhead = p.playhead();
        const auto R0 = frames (playhead.getEnvelopeStart());
        const auto L = frames (playhead.getRegionLength());
        ASSERT_NEAR (L, 0.25 * N, 0.01);

        p.set ("envelope_fade", row.fade);
        p.set ("envelope_slant", row.slant);
        p.set ("envelope_declick", row.declick);
        p.set ("envelope_easing", row.easing);
        // The envelope parameters are changed together and take effect in this one block.
        p.run (1);

        // The declick's plain value is in seconds, so it is read back and scaled by the sample
        // rate. This way any rounding of the stored value does not count against the tolerance.
        const auto D = (double) p.plain ("envelope_declick") * 48000.0;
        const auto& e = playhead.getEnvelope();
        // A ten-thousandth of a frame.
        const auto tolerance = 1e-4;
        EXPECT_NEAR (frames (playhead.getEnvelopeStart()), R0 + row.start * L + row.startD * D, tolerance) << what;
        EXPECT_NEAR (frames (playhead.getEnvelopeEnd()), R0 + row.end * L + row.endD * D, tolerance) << what;
        EXPECT_NEAR (frames (e.fadeIn), row.fadeIn * L + row.fadeInD * D, tolerance) << what;
        EXPECT_NEAR (frames (e.fadeOut), row.fadeOut * L + row.fadeOutD * D, tolerance) << what;
        EXPECT_NEAR (frames (e.period), row.period * L, tolerance) << what;
        EXPECT_EQ (e.length, playhead.getEnvelopeEnd() - playhead.getEnvelopeStart()) << what;
        // The fade-out start and the loop end are not set on their own; both follow from the
        // length.
        EXPECT_EQ (e.fadeOutStart, e.length - e.fadeOut) << what;
        // The loop end lies one period before the envelope's end.
        EXPECT_EQ (e.loopEnd, e.length - e.period) << what;
        EXPECT_FLOAT_EQ (e.exponent, row.exponent) << what;
        EXPECT_NEAR (frames (playhead.getDeclickLength()), D, tolerance) << what;

        // The editor sees the same.
        const auto shown = playhead.getDisplaySnapshot();
        // The editor's copy must match the live envelope field by field, not merely approximately.
        EXPECT_EQ (shown.envelopeStart, playhead.getEnvelopeStart()) << what;
        EXPECT_EQ (shown.envelopeEnd, playhead.getEnvelopeEnd()) << what;
        EXPECT_EQ (shown.length, e.length) << what;
        EXPECT_EQ (shown.period, e.period) << what;
        EXPECT_EQ (shown.fadeIn, e.fadeIn) << what;
        EXPECT_EQ (shown.fadeOut, e.fadeOut) << what;
        EXPECT_EQ (shown.exponent, e.exponent) << what;
        EXPECT_EQ (shown.fadeInRate, e.fadeInRate) << what;
    }
}

// Source 16384 frames, region the whole source, and a fade as long as the region.
TEST (Playhead, AnEnvelopeLongerThanTheSourceIsCompressedIntoIt)
{
    constexpr int N = 16384;
    PlayerHost p;
    p.noFades();
    p.set ("region_duration", 1.0f);
    p.set ("envelope_fade", 1.0f);
    p.use (p.makeRamp (1, N));
    p.run (1);

    // 2N of envelope into N: fades and loop period halved, the end 4 frames before the source's.
    const auto& playhead = p.playhead();
    const auto& e = playhead.getEnvelope();
    // The compressed envelope starts at the source's first frame, so start and region start
    // coincide at 0.
    EXPECT_EQ (playhead.getEnvelopeStart(), 0);
    EXPECT_EQ (playhead.getEnvelopeEnd(), (N - 4) * frame);
    EXPECT_EQ (e.length, (N - 4) * frame);
    EXPECT_EQ (e.fadeIn, N / 2 * frame);
    EXPECT_EQ (e.fadeOut, N / 2 * frame);
    EXPECT_EQ (e.period, N / 2 * frame);
}

// Calls Envelope::make directly, without a player, and samples gainAt at chosen positions.
TEST (Playhead, EnvelopeGain)
{
    // E 100 frames, fade-in 40, fade-out 20.
    const auto linear = Playhead::Envelope::make (100 * frame, 80 * frame, 40 * frame, 20 * frame, 1.0f);
    // The same shape as linear, but with exponent 7.
    const auto eased = Playhead::Envelope::make (100 * frame, 80 * frame, 40 * frame, 20 * frame, 7.0f);
    // No fades, so the gain is flat over the whole length.
    const auto none = Playhead::Envelope::make (100 * frame, 100 * frame, 0, 0, 1.0f);
    // The expected curve of a linear envelope at fraction x of a fade. For example, x = 0.5 gives
    // 1.5 × 0.5 = 0.75, and x = 0.25 gives 0.4375.
    const auto shaped = [] (double x) { return (float) ((2.0 - x) * x); };

    struct Row
    {
        const Playhead::Envelope& envelope;
        int64_t t;
        float gain;
    };

    // t = 20 frames is halfway through the 40-frame fade-in, so 0.75. t = 90 frames is halfway
    // through the 20-frame fade-out, also 0.75. One unit before 0 or one unit past the length
    // gives 0, while t = length itself still gives 1 for `none`. Eased, halfway gives the shaped
    // value of 0.5⁷.
    const Row rows[] = {
        { linear, -1, 0.0f },           { linear, 0, 0.0f },
        { linear, 20 * frame, 0.75f },  { linear, 10 * frame, shaped (0.25) },
        { linear, 40 * frame, 1.0f },   { linear, 80 * frame, 1.0f },
        { linear, 90 * frame, 0.75f },  { linear, 100 * frame, 0.0f },
        { linear, 100 * frame + 1, 0.0f }, { eased, 20 * frame, shaped (std::pow (0.5, 7.0)) },
        { eased, 60 * frame, 1.0f },    { none, 0, 1.0f },
        { none, 100 * frame, 1.0f },    { none, 100 * frame + 1, 0.0f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (row.envelope.gainAt (row.t), row.gain, 1e-6f) << frames (row.t);

    // The fade-in rate is the reciprocal of the fade-in in frames: 1/40.
    EXPECT_FLOAT_EQ (linear.fadeInRate, 1.0f / 40.0f);
    // A fade-in of 100 units is under 1e-7 frames, so its rate is expected to stop at 1e7 rather
    // than follow 1/fadeIn.
    EXPECT_FLOAT_EQ (Playhead::Envelope::make (frame, frame, 100, 100, 1.0f).fadeInRate, 1.0e7f) << "under 1e-7 frames";
}

//==============================================================================
TEST (Playhead, PlaysTheSourceAtItsSpeed)
{
    // A 4096-frame ramp, with the region taking the whole source.
    constexpr int N = 4096;

    struct Row
    {
        float rate, start;
        // The output's sample i (frame k of the ramp source holds k).
        std::function<float (int)> expected;
    };

    // Rate 0.5 gives half-frame steps, so sample i = 1 reads 1.5 between frames 1 and 2. Start
    // −0.25 of the region puts the voice N/4 = 1024 frames before the envelope, so the first 1024
    // samples are silent.
    const Row rows[] = {
        // Frame j + 1 at position j.
        { 1.0f, 0.0f, [] (int i) { return (float) (i + 1); } },
        { 2.0f, 0.0f, [] (int i) { return (float) (2 * i + 1); } },
        { 0.5f, 0.0f, [] (int i) { return 0.5f * (float) i + 1.0f; } },
        // Backwards from the source's end: the four frames after the envelope's end are silent.
        { -1.0f, 1.0f, [] (int i) { return i < 4 ? 0.0f : (float) (N + 1 - i); } },
        { -2.0f, 0.75f, [] (int i) { return (float) (3 * N / 4 + 1 - 2 * i); } },
        // A start before the region: silence until the envelope.
        { 1.0f, -0.25f, [] (int i) { return i < N / 4 ? 0.0f : (float) (i - N / 4 + 1); } },
    };

    for (const auto& row : rows)
    {
        const auto what = juce::String (row.rate) + ", start " + juce::String (row.start);
        PlayerHost p;
        p.noFades();
        p.set ("rate", row.rate);
        p.set ("start_0", row.start);
        p.use (p.makeRamp (1, N));
        startPlaying (p);
        // 24 blocks give 1536 samples per channel, beginning with the block in which play is
        // switched on.
        const auto out = p.run (24);

        for (int i = 0; i < 24 * 64; ++i)
        {
            ASSERT_EQ (out[0][(size_t) i], row.expected (i)) << what << ", sample " << i;
            // With the default two outputs, a one-channel source reaches the second output sample
            // for sample the same as the first.
            ASSERT_EQ (out[1][(size_t) i], out[0][(size_t) i]) << what << ", sample " << i;
        }
    }
}

TEST (Playhead, RateZeroHoldsThePositionAndTheFade)
{
    PlayerHost p;
    // A 0.05 s declick gives a 2400-frame fade-in when a start falls inside the region.
    p.set ("envelope_declick", 0.05f);
    p.set ("region_position", 0.5f);
    p.set ("region_duration", 0.5f);
    p.set ("start_0", 0.5f);
    // Every sample is at least 1, so a silent output cannot pass for a held one.
    p.use (p.makeSource (1, 48000, [] (int, int i) { return 1.0f + (float) i / 48000.0f; }));
    startPlaying (p);
    // 2 + 3 blocks put the voice 192 frames into its 2400-frame fade-in ramp.
    p.run (3);

    // In the middle of the fade-in: position, ramp and output stand still.
    const auto& voice = p.voice();
    ASSERT_TRUE (voice.hasRamp());
    p.set ("rate", 0.0f);
    // This block lets rate 0 reach the voice before position and ramp are recorded.
    p.run (1);
    const auto position = voice.getPosition();
    const auto ramp = voice.getRampPosition();
    const auto out = p.run (10);

    EXPECT_EQ (voice.getPosition(), position);
    EXPECT_EQ (voice.getRampPosition(), ramp);
    EXPECT_TRUE (voice.isPlaying());
    for (size_t i = 1; i < out[0].size(); ++i)
        ASSERT_EQ (out[0][i], out[0][0]) << i;
    // The held value is not silence: the voice froze partway through its fade-in.
    EXPECT_GT (out[0][0], 0.0f);
}

TEST (Playhead, VoicesCloserThanFourFramesToTheEndReadSilence)
{
    PlayerHost p;
    // Region = whole 48000-frame source; start 0.75 puts the voice beyond 36000 frames.
    p.noFades();
    p.set ("start_0", 0.75f);
    p.use (p.makeRamp (1, 48000));
    startPlaying (p);
    p.run (10);
    ASSERT_GT (frames (p.voice().getPosition()), 36000.0);

    // A short new source under voices far beyond its end: they fade out reading nothing, then the
    // playhead starts again from its idle position in the new source.
    p.set ("envelope_declick", 0.002f);
    p.use (p.makeSource (1, 1000, [] (int, int) { return 1.0f; }));
    // All zero: the old voices read beyond the 1000-frame source while they fade.
    const auto fading = p.run (1);
    for (auto x : fading[0])
        ASSERT_EQ (x, 0.0f);

    const auto restarted = p.run (1);
    // Idle position 0.75 × 1000 = 750 frames, plus the one block of 64 frames played since.
    EXPECT_EQ (frames (p.voice().getPosition()), 0.75 * 1000 + 64);
    EXPECT_GT (restarted[0][63], 0.0f);
}

TEST (Playhead, SourcesShorterThanFourFramesPlaySilence)
{
    // Zero frames up to exactly four. Four frames leave no usable length once the end is capped
    // four frames before the source's end.
    for (const auto numFrames : { 0, 1, 3, 4 })
    {
        for (const auto rate : { 1.0f, -1.0f, 0.5f })
        {
            PlayerHost p;
            p.set ("rate", rate);
            // Playhead 1 rather than 0, through global_play and its own activity switch, with a
            // start of 1.5 regions.
            p.set ("global_play", 1.0f);
            p.set ("active_1", 1.0f);
            p.set ("start_1", 1.5f);
            p.use (p.makeSource (2, numFrames, [] (int, int) { return 1.0f; }));
            const auto out = p.run (20);
            for (const auto& channel : out)
                for (auto x : channel)
                    ASSERT_EQ (x, 0.0f) << numFrames << " frames at rate " << rate;
        }
    }
}

//==============================================================================
TEST (Playhead, LoopsCrossfadeIntoTheNextVoiceAtTheLoopPoint)
{
    // Constant source, so only the envelope shapes the output level.
    constexpr int N = 16384;
    PlayerHost p;
    p.set ("envelope_declick", 0.0f);
    p.set ("region_duration", 1.0f);
    p.set ("envelope_fade", 0.25f);
    p.use (p.makeSource (1, N, [] (int, int) { return 1.0f; }));
    startPlaying (p);

    auto& playhead = p.playhead();
    p.run (1);
    const auto first = playhead.getCurrentVoiceIndex();
    const auto& e = playhead.getEnvelope();
    ASSERT_GT (e.period, 0);
    ASSERT_LT (e.period, e.length);

    // Until the block in which the loop point comes.
    int64_t before = 0;
    // Runs until the current voice index changes, at most 400 blocks. `before` keeps the old
    // voice's position at the start of the block in which the loop happens.
    for (int b = 0; b < 400 && playhead.getCurrentVoiceIndex() == first; ++b)
    {
        before = playhead.getVoice (first).getPosition();
        p.run (1);
    }
    ASSERT_NE (playhead.getCurrentVoiceIndex(), first) << "no loop";

    // The next voice started at the frame where the first reached region start + P.
    const auto offset = (e.period - before + frame - 1) / frame;
    const auto& next = playhead.getVoice (playhead.getCurrentVoiceIndex());
    const auto& old = playhead.getVoice (first);
    // No envelope start is added because this envelope starts at 0.
    EXPECT_EQ (next.getPosition(), (64 - offset) * frame);
    EXPECT_EQ (old.getPosition(), before + 64 * frame);
    EXPECT_FALSE (next.hasRamp()) << "a start at the envelope's start fades in with the envelope alone";

    // Their fades overlap until the old voice reaches the envelope's end.
    const auto overlap = (int) ((e.length - old.getPosition()) / (64 * frame));
    float lastOld = old.getLevel(), lastNew = next.getLevel();
    for (int b = 0; b < overlap; ++b)
    {
        p.run (1);
        ASSERT_TRUE (old.isPlaying()) << b;
        ASSERT_TRUE (next.isPlaying()) << b;
        EXPECT_LE (old.getLevel(), lastOld) << b;
        EXPECT_GE (next.getLevel(), lastNew) << b;
        lastOld = old.getLevel();
        lastNew = next.getLevel();
    }
    // Two more blocks carry the old voice past the envelope's end.
    p.run (2);
    EXPECT_FALSE (old.isPlaying());
    EXPECT_TRUE (next.isPlaying());
}

TEST (Playhead, ResumingInsideACrossfadeStartsTwoVoices)
{
    constexpr int N = 16384;
    PlayerHost p;
    // 0.01 s declick = 480 frames. The half-source region and full slant put all of the fade into
    // the fade-in.
    p.set ("envelope_declick", 0.01f);
    p.set ("region_position", 0.5f);
    p.set ("region_duration", 0.5f);
    p.set ("envelope_fade", 0.25f);
    p.set ("envelope_slant", 1.0f);
    p.set ("loop", 0.0f);
    p.set ("start_0", 0.7f);
    p.use (p.makeSource (1, N, [] (int, int) { return 1.0f; }));
    startPlaying (p);

    // Past the loop point without a loop, then a pause: the fade-out is only the declick time.
    auto& playhead = p.playhead();
    const auto& e = playhead.getEnvelope();
    // Runs until the voice is 32 blocks, 2048 frames, past envelope start + period, at most 200
    // blocks. With the loop off, no second voice takes over there.
    for (int b = 0; b < 200 && p.voice().getPosition() - playhead.getEnvelopeStart() < e.period + 32 * 64 * frame; ++b)
        p.run (1);
    p.set ("play_0", 0.0f);
    p.run (20);
    ASSERT_FALSE (p.voice().isPlaying());
    const auto stopped = playhead.getDisplaySnapshot();
    ASSERT_TRUE (stopped.hasStoppedPosition);
    // The paused offset inside the envelope. It must lie in the crossfade zone between the period
    // and the envelope's end.
    const auto d = stopped.stoppedPosition - playhead.getEnvelopeStart();
    ASSERT_GT (d, e.period);
    ASSERT_LT (d, e.length);

    // With the loop on, playing again starts the voice at the pause and the one the crossfade
    // fades in, which becomes the current one.
    p.set ("loop", 1.0f);
    p.set ("play_0", 1.0f);
    p.run (1);
    const auto& current = p.voice();
    // The playhead's other voice slot; voices are indexed 0 and 1.
    const auto& other = playhead.getVoice (1 - playhead.getCurrentVoiceIndex());
    EXPECT_TRUE (current.isPlaying());
    EXPECT_TRUE (other.isPlaying());
    // The current voice resumes one period earlier in the envelope, at the same place in the next
    // cycle, and has played one block since.
    EXPECT_EQ (current.getPosition(), playhead.getEnvelopeStart() + d - e.period + 64 * frame);
    EXPECT_EQ (other.getPosition(), stopped.stoppedPosition + 64 * frame);
    // That voice fades in over the envelope's own fade-in rather than the declick.
    EXPECT_EQ (current.getRampLength(), e.fadeIn);
}

TEST (Playhead, AStartInsideTheRegionFadesIn)
{
    PlayerHost p;
    p.set ("envelope_declick", 0.01f);
    p.set ("region_position", 0.5f);
    p.set ("region_duration", 0.5f);
    p.set ("start_0", 0.5f);
    p.use (p.makeSource (1, 48000, [] (int, int) { return 1.0f; }));
    startPlaying (p);
    const auto out = p.run (10);

    // Fade 0: the fade-in is the declick time, 480 frames.
    const auto& voice = p.voice();
    // With no fade parameter set, the whole fade-in is the declick time.
    EXPECT_EQ (p.playhead().getEnvelope().fadeIn, p.playhead().getDeclickLength());
    EXPECT_NEAR (frames (p.playhead().getDeclickLength()), 480.0, 1e-3);
    EXPECT_LT (out[0][0], 0.01f);
    // Strictly rising over the 480-frame fade-in, then exactly 1 until the block ends at 640.
    for (int i = 1; i < 480; ++i)
        ASSERT_GT (out[0][(size_t) i], out[0][(size_t) i - 1]) << i;
    for (int i = 481; i < 640; ++i)
        ASSERT_FLOAT_EQ (out[0][(size_t) i], 1.0f) << i;
    EXPECT_FALSE (voice.hasRamp());
}

TEST (Playhead, ARegionThatLeavesALoopingVoiceBehindStartsOneAtRandomInTheNewOne)
{
    PlayerHost p;
    p.set ("envelope_declick", 0.01f);
    // The region covers frames 12000 to 24000 of a 48000-frame source before it moves.
    p.set ("region_position", 0.25f);
    p.set ("region_duration", 0.25f);
    p.use (p.makeSource (1, 48000, [] (int, int) { return 1.0f; }));
    startPlaying (p);
    p.run (10);

    auto& playhead = p.playhead();
    const auto first = playhead.getCurrentVoiceIndex();
    // The new region, 0.75, lies wholly after the old one, so the old voice's position is behind
    // the new envelope's start.
    p.set ("region_position", 0.75f);
    p.run (1);

    const auto& old = playhead.getVoice (first);
    const auto& next = p.voice();
    EXPECT_NE (playhead.getCurrentVoiceIndex(), first);
    EXPECT_TRUE (old.isFading());
    EXPECT_LT (old.getPosition(), playhead.getEnvelopeStart()) << "plays on in its old region";
    EXPECT_TRUE (next.isPlaying());
    // The new voice's starting offset in the envelope, found by removing the one block it has
    // played. It must fall within one period.
    const auto offset = next.getPosition() - 64 * frame - playhead.getEnvelopeStart();
    EXPECT_GE (offset, 0);
    EXPECT_LT (offset, playhead.getEnvelope().period);
}

//==============================================================================
TEST (Playhead, PlayStates)
{
    constexpr int N = 48000;

    // Pause and play resume at the paused position.
    {
        PlayerHost p;
        p.use (p.makeSource (1, N, [] (int, int) { return 1.0f; }));
        startPlaying (p);
        // 2 + 20 blocks of play before the pause, so the stopped position lies beyond 20 × 64
        // frames.
        p.run (20);
        p.set ("play_0", 0.0f);
        p.run (20);
        ASSERT_FALSE (p.voice().isPlaying());
        const auto shown = p.playhead().getDisplaySnapshot();
        ASSERT_TRUE (shown.hasStoppedPosition);
        EXPECT_GT (frames (shown.stoppedPosition), 20 * 64.0);

        p.set ("play_0", 1.0f);
        p.run (1);
        // Resumes from the stopped position, not the idle one, and has played one block since.
        EXPECT_EQ (p.voice().getPosition(), shown.stoppedPosition + 64 * frame);
    }

    // The activity switch off and on starts again from the idle position.
    {
        PlayerHost p;
        p.set ("start_0", 0.25f);
        p.use (p.makeSource (1, N, [] (int, int) { return 1.0f; }));
        startPlaying (p);
        p.run (20);
        const auto idle = p.playhead().getIdlePosition();
        // Start 0.25 of the 48000-frame region gives an idle position of 12000 frames.
        EXPECT_EQ (frames (idle), 0.25 * N);
        p.set ("active_0", 0.0f);
        const auto fading = p.run (20);
        ASSERT_FALSE (p.voice().isPlaying());
        // After 20 blocks the fade-out has reached zero.
        EXPECT_EQ (fading[0].back(), 0.0f);

        p.set ("active_0", 1.0f);
        p.run (1);
        EXPECT_EQ (p.voice().getPosition(), idle + 64 * frame);
    }

    // Without a loop the region plays once, then nothing until play is switched off and on.
    {
        PlayerHost p;
        p.noFades();
        p.set ("loop", 0.0f);
        p.use (p.makeRamp (1, 1000));
        startPlaying (p);
        // 30 blocks = 1920 samples. Sample i reads frame i + 1, up to frame 996 at i = 995, the
        // capped envelope end 1000 − 4. Only zeros follow.
        const auto once = p.run (30);
        EXPECT_EQ (once[0][0], 1.0f);
        EXPECT_EQ (once[0][995], 996.0f);
        for (size_t i = 996; i < once[0].size(); ++i)
            ASSERT_EQ (once[0][i], 0.0f) << i;
        EXPECT_TRUE (p.playhead().isStopped());

        p.set ("play_0", 0.0f);
        // Rendered in between, so the off state reaches the player before play is switched on
        // again.
        p.run (1);
        p.set ("play_0", 1.0f);
        const auto again = p.run (1);
        // Restarts from the region's start and reads frames 1 to 64 again.
        EXPECT_EQ (again[0][0], 1.0f);
        EXPECT_EQ (again[0][63], 64.0f);
    }

    // A new source fades every voice out over the declick time, then the playing playheads start
    // again from their idle positions.
    {
        PlayerHost p;
        p.set ("envelope_fade", 0.5f);
        p.set ("start_0", 0.5f);
        p.use (p.makeSource (1, N, [] (int, int) { return 1.0f; }));
        startPlaying (p);
        p.run (20);

        // A source half as long as the old one.
        p.use (p.makeSource (1, N / 2, [] (int, int) { return 1.0f; }));
        p.run (1);
        auto& playhead = p.playhead();
        for (int v = 0; v < 2; ++v)
        {
            const auto& voice = playhead.getVoice (v);
            if (voice.isPlaying())
            {
                EXPECT_TRUE (voice.isFading()) << v;
                // Each playing voice fades over the declick length, whatever the 0.5 fade
                // parameter is.
                EXPECT_EQ (voice.getRampLength(), playhead.getDeclickLength()) << v;
            }
        }

        p.run (1);
        EXPECT_EQ (p.voice().getPosition(), playhead.getIdlePosition() + 64 * frame);
        // The idle position is recomputed on the new source: 0.5 × 24000 = 12000 frames.
        EXPECT_EQ (frames (playhead.getIdlePosition()), 0.5 * N / 2);
        EXPECT_FALSE (playhead.getVoice (1 - playhead.getCurrentVoiceIndex()).isPlaying());
    }
}

TEST (Playhead, AMovedStartMovesTheVoicesOverOneBlock)
{
    constexpr int N = 4096;
    PlayerHost p;
    p.noFades();
    p.use (p.makeRamp (1, N));
    startPlaying (p);
    p.run (2);

    // L × Δstart = 4096 / 64 = 64 more frames in the next block, then the rate again.
    const auto before = p.voice().getPosition();
    // Moves the start by 1/64 of the 4096-frame region.
    p.set ("start_0", 1.0f / 64.0f);
    p.run (1);
    // 64 frames from the rate plus 64 from the moved start.
    EXPECT_EQ (p.voice().getPosition() - before, 128 * frame);
    p.run (1);
    // Only the rate in the next block: 128 + 64.
    EXPECT_EQ (p.voice().getPosition() - before, 192 * frame);
}

//==============================================================================
TEST (Playhead, ChannelGains)
{
    constexpr int N = 4096;
    // √0.5, the gain of each of the two or four outputs shared evenly.
    const auto h = std::sqrt (0.5f);

    struct Row
    {
        int outputs, sourceChannels, playheads;
        float spread;
        std::vector<std::vector<float>> gains; // per playhead, per output
    };

    // Playhead k owns the outputs o with k mod outputs == o mod playheads; the others get
    // spread²; the squares sum to 2.
    const Row rows[] = {
        { 4, 1, 2, 0.0f, { { 1, 0, 1, 0 }, { 0, 1, 0, 1 } } },
        { 4, 1, 2, 1.0f, { { h, h, h, h }, { h, h, h, h } } },
        { 4, 1, 1, 0.0f, { { h, h, h, h } } },
        { 2, 2, 1, 0.5f, { { 1, 1 } } },
        { 2, 1, 2, 0.5f, { { 1.3719887f, 0.34299717f }, { 0.34299717f, 1.3719887f } } },
    };

    for (const auto& row : rows)
    {
        const auto what = juce::String (row.outputs) + " outputs, " + juce::String (row.playheads) + " playheads, spread "
                          + juce::String (row.spread);
        PlayerHost p (row.outputs);
        p.noFades();
        p.set ("spread", row.spread);
        p.set ("global_play", 1.0f);
        for (int k = 0; k < row.playheads; ++k)
        {
            p.set ("active_" + juce::String (k), 1.0f);
            p.set ("start_" + juce::String (k), 0.5f * (float) k);
        }
        // Channel s of the source holds (s + 1) × the ramp.
        p.use (p.makeSource (row.sourceChannels, N, [] (int c, int i) { return (float) ((c + 1) * i); }));
        // Two blocks to settle; only the sample at the start of the third block is checked.
        p.run (2);
        const auto out = p.run (1);

        for (int o = 0; o < row.outputs; ++o)
        {
            float expected = 0.0f;
            for (int k = 0; k < row.playheads; ++k)
            {
                const auto g = row.gains[(size_t) k][(size_t) o];
                // The target and the current gain must both have reached the row's value by now.
                EXPECT_NEAR (p.playhead (k).getTargetChannelGain (o), g, 1e-6f) << what << ", playhead " << k << ", output " << o;
                EXPECT_NEAR (p.playhead (k).getChannelGain (o), g, 1e-6f) << what << ", playhead " << k << ", output " << o;

                // Source channel s reaches output o when s mod outputs == o mod source channels.
                const auto s = o % row.sourceChannels;
                // Playhead k starts k × N/2 frames in. For N = 4096, playhead 1 reads frame 64 + 1
                // + 2048 = 2113, times s + 1.
                expected += g * (float) ((s + 1) * (64 + 1 + k * N / 2));
            }
            // Relative tolerance for the large sums, plus an absolute part for outputs that expect
            // zero.
            EXPECT_NEAR (out[(size_t) o][0], expected, 1e-3f * std::abs (expected) + 1e-3f) << what << ", output " << o;
        }
    }
}

TEST (Playhead, DisplaySnapshotsAreNeverTornWhileTheAudioThreadPublishes)
{
    PlayerHost p;
    p.set ("envelope_fade", 0.3f);
    p.use (p.makeSource (1, 48000, [] (int, int) { return 1.0f; }));
    startPlaying (p);

    // Every block moves the region and the fades; a copy mixing two blocks breaks their relations.
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };
    // Reads snapshots in a loop on another thread while the main thread renders, until `done` is
    // set.
    std::thread reader ([&] {
        while (! done.load())
        {
            const auto s = p.playhead().getDisplaySnapshot();
            // These three relations hold in every block, so any mix of two blocks' fields shows up
            // as a failure.
            const auto consistent = s.length == s.envelopeEnd - s.envelopeStart && s.fadeOutStart == s.length - s.fadeOut
                                    && s.loopEnd == s.length - s.period;
            torn += consistent ? 0 : 1;
            ++reads;
        }
    });

    for (int b = 0; b < 3000; ++b)
    {
        // Sweeps the region position over [0, 1], the duration over 0.05 to 0.8 and the slant over
        // [−1, 1], so successive blocks differ.
        p.set ("region_position", (float) (b % 97) / 96.0f);
        p.set ("region_duration", 0.05f + (float) (b % 31) / 40.0f);
        p.set ("envelope_slant", (float) (b % 13) / 6.0f - 1.0f);
        p.render();
    }
    done = true;
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    // Enough reads that the reader really overlapped the rendering.
    EXPECT_GT (reads.load(), 100);
}

//==============================================================================
TEST (Player, SixteenPlayheadsWithLoopsFadesAndAHandOffNeverAllocate)
{
    // Two outputs, sixteen active playheads, each with its own start and a pitch from −8 to 7.
    PlayerHost p (2);
    p.set ("envelope_fade", 0.2f);
    p.set ("envelope_declick", 0.01f);
    p.set ("envelope_easing", 0.3f);
    p.set ("region_duration", 0.1f);
    p.set ("global_play", 1.0f);
    for (int k = 0; k < 16; ++k)
    {
        p.set ("active_" + juce::String (k), 1.0f);
        p.set ("start_" + juce::String (k), (float) k / 16.0f);
        p.set ("pitch_" + juce::String (k), (float) (k - 8));
    }
    p.use (p.makeSource (2, 48000, [] (int c, int i) { return std::sin (0.01f * (float) (i + c)); }));
    // The second source is made, and its reference kept in the host, before any measured block, so
    // creating it falls outside the checks.
    auto next = p.makeSource (1, 24000, [] (int, int i) { return std::sin (0.02f * (float) i); });
    p.sources.push_back (next);
    p.run (1);

    // Renders like PlayerHost::render, but without the per-sample finiteness assertions.
    const auto blocks = [&] (int n) {
        for (int b = 0; b < n; ++b)
        {
            p.host.advanceParameters();
            p.player->render (p.block);
        }
    };

    EXPECT_NO_ALLOCATION (blocks (200));
    p.set ("region_position", 0.8f); // every voice left behind: random starts
    // Plays backwards from here on.
    p.set ("rate", -1.0f);
    EXPECT_NO_ALLOCATION (blocks (200));
    // Hands the kept source over directly; the host already holds a reference to it.
    p.player->handOver (next);
    EXPECT_NO_ALLOCATION (blocks (200));

    // Counts playheads whose two voice slots both play, i.e. a crossfade or fade is in progress.
    int playing = 0;
    for (int k = 0; k < 16; ++k)
        playing += p.playhead (k).getVoice (0).isPlaying() && p.playhead (k).getVoice (1).isPlaying() ? 1 : 0;
    EXPECT_GT (playing, 0) << "no crossfade running";

    // Turns looping off for the final 200 measured blocks.
    p.set ("loop", 0.0f);
    EXPECT_NO_ALLOCATION (blocks (200));
}

} // namespace
} // namespace tep
