/*
 * Runs one pitch shifter block by block. Input is written into per-channel delay lines, a mono
 * history ring and a display ring. Two Grain players then read the lines back into outputBlocks,
 * and scheduleGrain hands each new grain its start and speed through the grains' pending sets and
 * switchCountdown. render derives the feedback that weighInput subtracts on the next block, and
 * rotateFeedback mixes it across channels in between. The flags restartPending, frozen, clearing
 * and rendering carry decisions from one call to the next, so the processor must call the
 * operations in their fixed order every block.
 */
#include "units/pitch/PitchShifter.h"

#include "engine/GainMeterAudioProcessor.h"
#include "model/BoolParameter.h"
#include "model/FastMath.h"
#include "model/FiniteGuard.h"
#include "model/ModulatedParameter.h"
#include "model/RandomSeed.h"
#include "units/UnitMath.h"
#include "units/UnitParameters.h"
#include "units/pitch/GrainSearch.h"
#include "units/pitch/PitchDescription.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace tep::pitch
{
namespace
{

constexpr int blockSize = PitchShifter::blockSize;
constexpr int64_t one = PitchShifter::one;

ProcessorSettings checked (ProcessorSettings settings)
{
    // Written as a negated comparison so that a NaN sample rate is rejected too.
    if (! (settings.sampleRate >= 1000.0f) || settings.numInputs < 1)
        throw std::invalid_argument ("a pitch shifter needs at least 1000 Hz and one channel");
    return settings;
}

const juce::Identifier& at (const std::array<juce::Identifier, numShifters>& ids, int index)
{
    // Checked before indexing, so a bad index throws instead of reading past the identifier
    // arrays.
    if (index < 0 || index >= numShifters)
        throw std::invalid_argument ("pitch shifter index out of range");
    return ids[(size_t) index];
}

// The smallest whole number of samples not below a 32.32 position.
int64_t ceilSamples (int64_t position) noexcept
{
    // Adding one less than a whole sample rounds up: 1.25 samples (0x1'4000'0000) becomes
    // 0x2'3FFF'FFFF, which shifts to 2; an exact 3.0 stays 3.
    return (position + (one - 1)) >> 32;
}

} // namespace

//==============================================================================
PitchShifter::Grain::Grain (const DynArray<DelayLine>& lines)
    : buffers (lines.view()),
      window (windowSize)
{
    // Divided by windowSize - 1 so that both the first and the last point are exactly 0, with 1.0
    // in the middle.
    for (int k = 0; k < windowSize; ++k)
        window[k] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * k / (windowSize - 1)));
}

float PitchShifter::Grain::windowAt (uint32_t phase) const noexcept
{
    // phase < 2^32, so the high word is at most 1022 and i + 1 stays inside the window; phase
    // 0x80000000 gives i = 511 and fraction 0.5.
    const auto scaled = (uint64_t) phase * (uint64_t) (windowSize - 1);
    const auto i = (int) (scaled >> 32);
    const auto fraction = (float) (uint32_t) scaled * 2.3283064e-10f;
    return window[i] + fraction * (window[i + 1] - window[i]);
}

//==============================================================================
PitchShifter::PitchShifter (ProcessorSettings settingsToUse, Document& document, int index)
    : settings (checked (settingsToUse)),
      maxDelaySamples ((int) (10.0f * settings.sampleRate)),
      rampLength (std::max ((int) (0.01f * settings.sampleRate), blockSize)),
      activeParameter (findActiveParameter (document, at (ids::active, index))),
      pitchReader (makeUnitReader (document, at (ids::pitch, index))),
      rateReader (makeUnitReader (document, ids::rate)),
      delayReader (makeUnitReader (document, at (ids::delay, index))),
      delayRatioReader (makeUnitReader (document, ids::delayRatio)),
      gainReader (makeUnitReader (document, at (ids::gain, index))),
      globalGainReader (makeUnitReader (document, ids::globalGain)),
      feedbackReader (makeUnitReader (document, ids::feedback)),
      windowReader (makeUnitReader (document, ids::window)),
      detectionReader (makeUnitReader (document, ids::detection)),
      spreadReader (makeUnitReader (document, ids::spread)),
      rotateReader (makeUnitReader (document, ids::rotate)),
      globalFreezeReader (makeUnitReader (document, ids::globalFreeze)),
      freezeReader (makeUnitReader (document, at (ids::freeze, index))),
      restartLength ((int) (0.02f * settings.sampleRate)),
      buffers (settings.numInputs, maxDelaySamples + restartLength),
      grains { Grain (buffers), Grain (buffers) },
      monoRing (maxDelaySamples + maxSearchLength),
      monoCounter ((int64_t) maxDelaySamples + maxSearchLength - 1),
      maxDelay ((int64_t) (maxDelaySamples - 131) * one),
      displayPeriod ((int) (settings.sampleRate * 0.033333335f)),
      displayRing (maxDelaySamples, 12),
      feedbackBlocks (settings.numInputs * blockSize),
      feedbackCarry (settings.numInputs),
      outputBlocks (settings.numInputs * blockSize),
      channelWeights (settings.numInputs),
      channelWeightRamps (settings.numInputs)
{
    // The readers start inactive; prepare switches them on once it sees the shifter active, since
    // lastActive starts false.
    setParametersActive (false);
    // The shifters of a unit start their grains at unrelated times.
    grainCountdown = (int) (drawRandom() & 0x1fffu);
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::setParametersActive (bool shouldBeActive)
{
    for (auto* reader : { &pitchReader, &rateReader, &delayReader, &delayRatioReader, &gainReader, &globalGainReader,
                          &feedbackReader, &windowReader, &detectionReader, &spreadReader, &rotateReader,
                          &globalFreezeReader, &freezeReader })
        reader->setActive (shouldBeActive);
}

//==============================================================================
bool PitchShifter::prepare() noexcept
{
    // Only a switch-on sets rendering here; a switch-off leaves it set until windDown lets the
    // last grain end.
    const auto active = activeParameter.convertFrom0to1 (activeParameter.getValue()) > 0.0f;
    if (active != lastActive)
    {
        lastActive = active;
        setParametersActive (active);
        if (active)
            rendering = true;
    }

    // Out of the blocks no grain plays: a requested clear can run at once.
    if (! rendering && (clearing || clearRequested.load()))
    {
        if (! clearing)
        {
            clearRequested.store (false);
            clearing = true;
        }
        if (clearSlice())
            finishClear();
    }

    return rendering;
}

void PitchShifter::writeInput (float* inputBlocks) noexcept
{
    if (! frozen.load() && ! clearing)
    {
        const auto numChannels = settings.numInputs;

        // Non-finite samples would stay in the lines for ten seconds, or for good while frozen.
        for (int i = 0; i < blockSize * numChannels; ++i)
            inputBlocks[i] = finiteOrSilence (inputBlocks[i]);

        if (restartPending)
        {
            restartPending = false;
            for (auto& line : buffers)
                line.restart ((uint32_t) restartLength);
            // The present moves back by the restart; the grain that fades out keeps its place.
            grains[(size_t) (1 - currentGrain)].current.position -= (int64_t) restartLength * one;
        }

        // The channels are summed, not averaged, so a stereo input of two equal channels gives
        // twice the level.
        std::copy_n (inputBlocks, blockSize, monoBlock.data());
        for (int c = 1; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                monoBlock[(size_t) i] += inputBlocks[blockSize * c + i];

        const auto ringSize = (int64_t) monoRing.size();
        // monoCounter counts every sample ever written, so the slot after the newest one is found
        // by modulo; it starts at ringSize - 1, so the first sample lands in slot 0.
        auto next = (monoCounter + 1) % ringSize;
        for (int i = 0; i < blockSize; ++i)
        {
            monoRing[(int) next] = monoBlock[(size_t) i];
            if (++next == ringSize)
                next = 0;
        }
        monoCounter += blockSize;

        for (int c = 0; c < numChannels; ++c)
            buffers[c].write (inputBlocks + blockSize * c, blockSize);

        displayRing.pushBlock (monoBlock.data());
        displayCounter += blockSize;
        // With a 1600-sample period at 48 kHz, this fires after 26 blocks (1664 samples) and keeps
        // 64 toward the next period.
        if (displayCounter - displayPeriod > 0)
        {
            displayCounter -= displayPeriod;
            // When another thread holds the lock, this update is skipped rather than waited for,
            // and the notifier is raised only after a snapshot.
            if (displayLock.tryEnter())
            {
                displayRing.snapshotCursors();
                displayLock.exit();
                displayNotifier.notify();
            }
        }
    }

    // A frozen shifter fades the writing back in when it resumes.
    restartPending = frozen.load();
}

bool PitchShifter::needsWindDown() const noexcept
{
    return ! lastActive || clearing || clearRequested.load();
}

void PitchShifter::updateParameters() noexcept
{
    // The block rate, 750 Hz at 48 kHz, which the readers are given.
    const auto br = settings.sampleRate / (float) blockSize;

    const auto p = pitchReader.getValue (br);
    drive.rate = rateReader.getValue (br);
    // 12 semitones give a ratio of 2, -12 give 0.5, and 7 give about 1.498.
    drive.ratio = std::exp2 (p / 12.0f);
    drive.halfGrain = std::max ((int) (0.5f * settings.sampleRate * windowReader.getValue (br)), blockSize);
    drive.delay = delayReader.getValue (br);
    drive.delayRatio = delayRatioReader.getValue (br);
    drive.detection = detectionReader.getValue (br);
    // Two active freezes cancel out.
    drive.freeze = globalFreezeReader.getBoolValue (br) != freezeReader.getBoolValue (br);

    const auto g = gainReader.getValue (br);
    const auto globalGain = globalGainReader.getValue (br);
    outputGain.store (common::GainMeterModuleProcessor::decibelsToGain (g + globalGain));

    feedbackAmount = feedbackReader.getValue (br);
    spread = spreadReader.getValue (br);
    rotation = smootherstep (rotateReader.getValue (br));

    // grainCountdown stays at or above 0 (scheduling adds halfGrain, which is at least 64), so the
    // grain starts 0 to 63 samples into this block. For example, 30 makes the grain start at
    // sample 30, and with halfGrain 2400 the countdown becomes 2366.
    if (grainCountdown < blockSize)
    {
        scheduleGrain();
        grainCountdown += drive.halfGrain;
    }
    grainCountdown -= blockSize;
}

void PitchShifter::scheduleGrain() noexcept
{
    const auto sr = (double) settings.sampleRate;
    const auto C = (int64_t) grainCountdown;
    const auto H = (int64_t) drive.halfGrain;
    const auto F = drive.freeze;

    const auto L = (int) (drive.detection * (float) maxSearchLength);
    // The position grows by advance and increment each sample: at ratio 2 and rate 1 it moves by 1
    // - 2 = -1 sample per sample, so the delay shrinks.
    const auto adv = F ? int64_t (0) : one;
    const auto inc = (int64_t) (-(double) (drive.rate * drive.ratio) * (double) one);
    const auto G = 2 * H;

    // The grain's delay range over its length is centred on the requested delay D and kept
    // between 0 and M, so that the search, reaching up to maxSearchLength further, stays below
    // maxDelay.
    const auto drift = (adv + inc) * G;
    const auto D = (int64_t) ((double) drive.delay * sr * (double) drive.delayRatio * (double) one);
    const auto spanned = std::abs (drift);
    const auto M = maxDelay - (int64_t) maxSearchLength * one;
    // Example with H = 2400 and ratio 2 (drift -4800 samples) and D = 4800: upper 7200 and lower
    // 2400. The grain starts at 7200 and ends at 2400, centred on D. When the span would push
    // upper past M, lower moves down by the same amount.
    auto upper = D - spanned / 2 < 0 ? spanned : D + spanned / 2;
    const auto overflow = std::min (M - upper, int64_t (0));
    upper = std::min (upper, M);
    const auto lower = std::max (D - spanned / 2, int64_t (0)) + overflow;
    // A drift longer than the whole line pushes the lower end below 0, ahead of the write head:
    // the start is held inside the line.
    const auto start = std::clamp (drift > 0 ? lower : upper, int64_t (0), M);

    auto& old = grains[(size_t) currentGrain];
    auto choice = start;
    if (L > 0)
    {
        // Where the fading grain will be when the new one starts.
        const auto reference = old.current.position + (old.current.increment + old.current.advance) * C;
        const auto W = (int) std::min (H, (int64_t) L);
        choice = findGrainStart (monoRing.data(), monoRing.size(), monoCounter, start >> 32, L, ceilSamples (reference), W)
                 * one;
    }

    const auto wasFrozen = frozen.load();
    const auto offset = (! wasFrozen && F) ? blockSize * one : ((wasFrozen && ! F) ? -blockSize * one : int64_t (0));

    if (old.current.isPlaying())
    {
        // The old grain fades out over the second half of its window, faster when it would
        // otherwise cross the write head.
        old.switchCountdown = (int) C;
        auto& set = old.pending;
        set = old.current;
        set.position = old.current.position + offset + (old.current.increment + adv) * C;
        set.advance = adv;
        // Half phase is the window's peak, so the old grain plays only the falling half.
        set.phase = 0x80000000u;

        const auto speed = set.increment + adv;
        auto n = H;
        // True when the grain would pass delay 0 within H samples. It then fades over the samples
        // left until it reaches the head, and over none (increment 0, silent at once) when it
        // cannot move away.
        if (speed * H < -set.position)
            n = speed < 0 ? set.position / -speed : 0;
        // 2^31 / n in 0.32: half the window over n samples, e.g. about 894784 per sample for n =
        // 2400.
        set.phaseIncrement = n > 0 ? (uint32_t) ((uint64_t (1) << 63) / (uint64_t) n >> 32) : 0u;
    }

    currentGrain = 1 - currentGrain;
    auto& next = grains[(size_t) currentGrain];
    next.switchCountdown = (int) C;
    next.pending.position = choice;
    next.pending.increment = inc;
    next.pending.advance = adv;
    next.pending.phase = 0;
    // About (2^32 - 1) / G per sample, so the whole window spans G = 2 * halfGrain samples.
    next.pending.phaseIncrement = (uint32_t) (0xFFFFFFFF00000000ull / (uint64_t) G >> 32);

    // The freeze takes effect only here, at a grain start, and listeners hear only of real
    // changes.
    if (frozen.exchange (F) != F)
        frozenNotifier.notify();
}

void PitchShifter::windDown() noexcept
{
    if (clearing)
    {
        if (clearSlice())
            finishClear();
        return;
    }

    auto& grain = grains[(size_t) currentGrain];
    // The fading grain is not waited for; only the current one must end.
    if (grain.current.isPlaying())
        return;

    // switchCountdown 0 makes readGrain take the idle set at the next block's first sample, and
    // grainCountdown 0 has a grain start at once when the shifter comes back.
    grain.pending = grain.idle;
    grain.switchCountdown = 0;
    grainCountdown = 0;

    // exchange consumes the request, so a request made while this clear runs starts another one
    // later.
    if (clearRequested.exchange (false))
    {
        clearing = true;
        if (clearSlice())
            finishClear();
    }
    else
    {
        rendering = false;
        // The shifter leaves the blocks; writing fades in again when it returns.
        restartPending = true;
    }
}

bool PitchShifter::clearSlice() noexcept
{
    // The regions in order: the lines, the mono history, the display ring's levels.
    const auto region = [this] (int r) -> std::pair<void*, size_t> {
        if (r < buffers.size())
            return { buffers[r].data.data(), (size_t) buffers[r].data.size() * sizeof (float) };
        r -= buffers.size();
        if (r == 0)
            return { monoRing.data(), (size_t) monoRing.size() * sizeof (float) };
        r -= 1;
        if (r < displayRing.levels.size())
        {
            auto& pairs = displayRing.levels[r].pairs;
            return { pairs.data(), (size_t) pairs.size() * sizeof (MinMaxRing::Pair) };
        }
        // A null pointer marks the end of the regions.
        return { nullptr, 0 };
    };

    auto budget = clearSliceBytes;
    while (budget > 0)
    {
        const auto [data, bytes] = region (clearRegion);
        if (data == nullptr)
            return true;

        // An empty region takes no budget and is passed at once; a 1 MB region takes eight calls.
        const auto n = std::min (budget, bytes - clearOffset);
        std::memset (static_cast<char*> (data) + clearOffset, 0, n);
        budget -= n;
        clearOffset += n;
        if (clearOffset == bytes)
        {
            ++clearRegion;
            clearOffset = 0;
        }
    }

    return region (clearRegion).first == nullptr;
}

void PitchShifter::finishClear() noexcept
{
    clearing = false;
    clearRegion = 0;
    clearOffset = 0;
    // The lines now hold silence, and the next write fades in against it.
    restartPending = true;
    displayNotifier.notify();
}

void PitchShifter::readGrain (Grain& grain, float* output) noexcept
{
    const auto numChannels = std::min (grain.buffers.size(), settings.numInputs);
    // Every line is written and restarted alike: one line gives the read position for all.
    const auto& first = grain.buffers[0];
    const auto size = first.getSize();
    const auto present = first.writeCount;
    const auto lag = (int64_t) first.restartRemaining * one;

    // Within a block, a position is measured from the head after this block's write. The stored
    // position lags by one block of advance, so a frozen set (advance 0) keeps its position.
    auto set = grain.current;
    if (set.isPlaying())
        set.position += set.advance * blockSize;

    auto& r = reads;
    r.first = blockSize;
    r.last = 0;

    for (int k = 0; k < blockSize; ++k)
    {
        if (grain.switchCountdown == k)
        {
            set = grain.pending;
            // Pending was stored as if advance moved it every sample up to k, so the rest of the
            // block's advance is added here. For a grain scheduled at C = 30 this gives the old
            // position plus 64 advances and 30 increments, as for the current set.
            set.position += set.advance * (blockSize - k);
        }

        if (! set.isPlaying())
        {
            // Reads that weigh nothing, of the line's first samples.
            r.weight[(size_t) k] = 0.0f;
            r.fraction[(size_t) k] = 0.0f;
            for (auto& index : r.index)
                index[(size_t) k] = 0;
            continue;
        }

        r.first = std::min (r.first, k);
        r.last = k + 1;
        r.weight[(size_t) k] = grain.windowAt (set.phase);
        const auto base = set.position + lag;
        r.fraction[(size_t) k] = (float) (uint32_t) base * 2.3283064e-10f;
        // i0 is the tap at the whole delay, and i1 to i3 are one, two and three samples older,
        // each wrapping from 0 to size - 1.
        const auto i0 = first.index (present - (uint64_t) (base >> 32));
        const auto i1 = i0 == 0 ? size - 1 : i0 - 1;
        const auto i2 = i1 == 0 ? size - 1 : i1 - 1;
        r.index[0][(size_t) k] = i0;
        r.index[1][(size_t) k] = i1;
        r.index[2][(size_t) k] = i2;
        r.index[3][(size_t) k] = i2 == 0 ? size - 1 : i2 - 1;

        set.position += set.increment;
        set.phase += set.phaseIncrement;
    }

    addGrainReads (r, grain.buffers.data(), numChannels, output);

    // The next block reads on from where this one ends, a block of the grain's speed further:
    // its lines are fetched now, since grains read far from where the lines are written.
    if (set.isPlaying())
    {
        const auto from = (int64_t) first.index (present - (uint64_t) ((set.position + lag) >> 32));
        // The whole samples of the increment, floored: ratio 2 gives -2, so the next block reaches
        // 128 indices above from.
        const auto step = set.increment >> 32;
        const auto to = from - step * blockSize;
        const auto low = std::max<int64_t> (std::min (from, to) - 4, 0);
        // The range is clamped rather than wrapped, and each fetch covers 16 floats.
        const auto high = std::min<int64_t> (std::max (from, to) + 4, (int64_t) size);
        for (int c = 0; c < numChannels; ++c)
            for (auto i = low; i < high; i += 16)
                __builtin_prefetch (grain.buffers[c].data.data() + i);
    }

    // A due switch counts down through the blocks; once negative it stays negative until a grain
    // is scheduled, e.g. 30 becomes -34.
    if (grain.switchCountdown >= 0)
        grain.switchCountdown -= blockSize;
    grain.current = set;
}

void PitchShifter::weighInput (const float* channels) noexcept
{
    for (int c = 0; c < settings.numInputs; ++c)
    {
        auto* block = feedbackBlocks.data() + blockSize * c;
        auto& carry = feedbackCarry[c];
        auto& ramp = channelWeightRamps[c];
        // The step covers the remaining distance in rampLength samples: from 0 to a weight of 1
        // with rampLength 480, the block ends at 64/480.
        ramp.step = (channelWeights[c] - ramp.current) / (float) rampLength;
        const auto* x = channels + blockSize * c;

        // Feedback that is no finite number is taken as silence, so that it never stays. fed[j]
        // is the sample before sample j: the last block's last one first.
        std::array<float, blockSize + 1> fed;
        // The feedback is copied first because the block is overwritten with the weighted input in
        // place.
        fed[0] = finiteOrSilence (carry);
        for (int j = 0; j < blockSize; ++j)
            fed[(size_t) j + 1] = finiteOrSilence (block[j]);
        carry = fed[blockSize];

        // The ramp at each sample from its start, not by adding step after step, so that the
        // samples do not wait for each other.
        const auto from = ramp.current;
        const auto step = ramp.step;
        for (int j = 0; j < blockSize; ++j)
            block[j] = x[j] * (from + (float) (j + 1) * step) - 0.5f * (fed[(size_t) j + 1] + fed[(size_t) j]);
        ramp.current = from + (float) blockSize * step;
    }
}

void PitchShifter::aimChannelWeights (int k, int numRendering) noexcept
{
    computeChannelWeights (k, numRendering, spread, settings.numInputs, channelWeights.data());
}

void PitchShifter::render() noexcept
{
    // readGrain adds into outputBlocks, so they start from zero.
    std::fill (outputBlocks.begin(), outputBlocks.end(), 0.0f);
    readGrain (grains[0], outputBlocks.data());
    readGrain (grains[1], outputBlocks.data());

    feedbackStep = (feedbackAmount - feedbackCurrent) / (float) rampLength;
    const auto gainTarget = outputGain.load();
    gainStep = (gainTarget - gainCurrent) / (float) rampLength;

    // The feedback is taken before the output gain. Every channel runs the same two ramps:
    // they are worked out once.
    std::array<float, blockSize> amounts, gains;
    auto amount = feedbackCurrent;
    auto gain = gainCurrent;
    for (size_t j = 0; j < (size_t) blockSize; ++j)
    {
        amount += feedbackStep;
        amounts[j] = amount;
        gain += gainStep;
        gains[j] = gain;
    }

    for (int c = 0; c < settings.numInputs; ++c)
    {
        auto* out = outputBlocks.data() + blockSize * c;
        auto* fed = feedbackBlocks.data() + blockSize * c;
        for (size_t j = 0; j < (size_t) blockSize; ++j)
        {
            // feedbackBlocks now holds this block's feedback until weighInput turns it into next
            // block's input.
            fed[j] = amounts[j] * out[j];
            out[j] *= gains[j];
        }
    }

    feedbackCurrent = amount;
    gainCurrent = gain;
}

void PitchShifter::rotateFeedback() noexcept
{
    const auto r = rotation;
    const auto numChannels = settings.numInputs;
    if (r == 0.0f || numChannels < 2)
        return;

    std::array<float, blockSize> last;
    // The last channel is kept first because it is overwritten before channel 0 reads it.
    std::copy_n (feedbackBlocks.data() + blockSize * (numChannels - 1), blockSize, last.data());

    // Going downward, each channel still reads its predecessor's unmixed block; with r = 1 in
    // stereo the two channels swap, and r = 0.5 averages them.
    for (int c = numChannels - 1; c >= 1; --c)
    {
        auto* to = feedbackBlocks.data() + blockSize * c;
        const auto* from = to - blockSize;
        for (int j = 0; j < blockSize; ++j)
            to[j] += r * (from[j] - to[j]);
    }

    auto* first = feedbackBlocks.data();
    for (int j = 0; j < blockSize; ++j)
        first[j] += r * (last[(size_t) j] - first[j]);
}

void PitchShifter::reset() noexcept
{
    // Silent at once, so that the grain this block starts does not fade the old one out.
    auto& grain = grains[(size_t) currentGrain];
    // Only the current grain is silenced; with it idle, scheduling the next grain sets no fade-out
    // for it, and grainCountdown 0 starts that grain at sample 0.
    grain.current = grain.idle;
    grain.pending = grain.idle;
    grain.switchCountdown = 0;
    grainCountdown = 0;
    restartPending = true;
}

} // namespace tep::pitch
