#include "units/gain/GainProcessor.h"

#include "engine/GainMeterAudioProcessor.h"
#include "engine/ModulatedParameter.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "model/FiniteGuard.h"
#include "units/ProcessorFactory.h"
#include "units/UnitParameters.h"
#include "units/gain/GainDescription.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace tep::gain
{
namespace
{

constexpr int blockSize = 64;
constexpr uint32_t echoMask = Processor::ChannelState::echoLineSize - 1;

// Proximity: about 1 at 0 dB, about 0.00083 at -120 dB.
constexpr float proximityAtZero = 0.99999994f;
constexpr float proximityPerDecibel = 0.0083263945f;

// The direct path's low-pass is matched to the analogue first-order filter with its pole at the
// cutoff and its zero at the top cutoff, (1 + j f / 30 kHz) / (1 + j f / cutoff): no gain above 1
// anywhere, fully open (exactly flat) at the top cutoff, and nearly the same response in Hz at
// every rate. Its pole is the impulse-invariant one; its zero makes the magnitude equal to the
// analogue one at 0 Hz and at 0.9 of the Nyquist frequency, where the cosine of the angle is this.
constexpr float matchedCosine = -0.95105652f; // cos (0.9 π)

// With c = 1 - pole, the filter is y = y1 + c ((x + x1) / 2 - y1) + shape (x - x1); its gain at
// 0 Hz is 1 whatever the shape. Returns the shape that matches the magnitude.
float matchedShape (float c, float pole, float cutoffHertz, float openHertz, float sampleRate) noexcept
{
    const auto f = 0.45f * sampleRate;
    const auto ratioOpen = f / openHertz, ratioCutoff = f / cutoffHertz;
    const auto squaredMagnitude = (1.0f + ratioOpen * ratioOpen) / (1.0f + ratioCutoff * ratioCutoff);

    // |H|² = (c² - 2 (c²/4 - shape²) (1 - x)) / (c² + 2 pole (1 - x)) at x = the cosine.
    const auto oneMinusX = 1.0f - matchedCosine;
    const auto denominator = c * c + 2.0f * pole * oneMinusX;
    const auto shapeSquared = 0.25f * c * c - (c * c - squaredMagnitude * denominator) / (2.0f * oneMinusX);

    // Below 0, the magnitude asked is lower than any zero gives: the zero at the Nyquist frequency.
    return std::sqrt (std::max (shapeSquared, 0.0f));
}

} // namespace

namespace
{
// interpolateSixPoints, inlined where the blocks run.
inline float sixPoints (const float* s, float t) noexcept
{
    const auto s1 = s[2] + s[3], s2 = s[1] + s[4], s3 = s[0] + s[5];
    const auto d1 = s[2] - s[3], d2 = s[1] - s[4], d3 = s[0] - s[5];

    const auto c0 = 0.5859375f * s1 - 0.09765625f * s2 + 0.01171875f * s3;
    const auto c1 = -1.359375f * d1 + 0.15885417f * d2 - 0.0234375f * d3;
    const auto c2 = -0.35416666f * s1 + 0.40625f * s2 - 0.052083332f * s3;
    const auto c3 = 1.5416666f * d1 - 0.6875f * d2 + 0.104166664f * d3;
    const auto c4 = 0.041666668f * s1 - 0.0625f * s2 + 0.020833334f * s3;
    const auto c5 = -0.41666666f * d1 + 0.20833333f * d2 - 0.041666668f * d3;

    return c0 + t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
}

// Sample i of a block reads the echo line at its own 12-bit fixed-point delay behind its base,
// `last` - (64 - i). Where the whole samples of a block's delays agree (always, but while the
// distance glides) and its reads do not wrap round the line, they make one straight run of the
// line, which the loops read several samples at a time; else each sample finds its own.
bool sameWholeSamples (const int32_t* delays) noexcept
{
    int32_t differ = 0;
    for (int i = 1; i < blockSize; ++i)
        differ |= (delays[i] >> 12) ^ (delays[0] >> 12);
    return differ == 0;
}

// The direct path: six neighbours interpolated at each sample's delay.
void readSixPoints (const float* line, uint32_t last, const int32_t* delays, float* out) noexcept
{
    const auto fraction = [delays] (int i) { return (float) (delays[i] & 0xFFF) * (1.0f / 4096.0f) - 0.5f; };

    const auto lowest = (last - ((uint32_t) (delays[0] >> 12) + blockSize) - 5) & echoMask;
    if (lowest + blockSize + 5 <= Processor::ChannelState::echoLineSize && sameWholeSamples (delays))
    {
        const auto* run = line + lowest + 5; // s[k] of sample i at run[i - k]
        for (int i = 0; i < blockSize; ++i)
        {
            float s[6];
            for (int k = 0; k < 6; ++k)
                s[k] = run[i - k];
            out[i] = sixPoints (s, fraction (i));
        }
        return;
    }

    for (int i = 0; i < blockSize; ++i)
    {
        const auto base = last - ((uint32_t) (delays[i] >> 12) + (uint32_t) (blockSize - i));
        float s[6];
        for (uint32_t k = 0; k < 6; ++k)
            s[k] = line[(base - k) & echoMask];
        out[i] = sixPoints (s, fraction (i));
    }
}

// Linear reads between two neighbours at each sample's delay.
void readLinear (const float* line, uint32_t last, const int32_t* delays, float* out) noexcept
{
    const auto fraction = [delays] (int i) { return (float) (delays[i] & 0xFFF) * (1.0f / 4096.0f); };

    const auto lowest = (last - ((uint32_t) (delays[0] >> 12) + blockSize) - 1) & echoMask;
    if (lowest + blockSize + 1 <= Processor::ChannelState::echoLineSize && sameWholeSamples (delays))
    {
        const auto* run = line + lowest; // sample i between run[i + 1] and run[i]
        for (int i = 0; i < blockSize; ++i)
        {
            const auto u = run[i + 1], v = run[i];
            out[i] = u + fraction (i) * (v - u);
        }
        return;
    }

    for (int i = 0; i < blockSize; ++i)
    {
        const auto n = (uint32_t) (delays[i] >> 12) + (uint32_t) (blockSize - i);
        const auto u = line[(last - n) & echoMask];
        const auto v = line[(last - 1 - n) & echoMask];
        out[i] = u + fraction (i) * (v - u);
    }
}
} // namespace

float interpolateSixPoints (const float* s, float t) noexcept
{
    return sixPoints (s, t);
}

//==============================================================================
uint32_t Processor::Allpass::lineSizeFor (float length) noexcept
{
    // A value written now is read length + 1 samples later: the line must hold that many. Beyond
    // 204.8 kHz the first allpass needs more than 2048 samples.
    const auto needed = (uint32_t) length + 1;
    uint32_t size = 2048;
    while (size < needed && size < (1u << 30))
        size <<= 1;
    return size;
}

Processor::Allpass::Allpass (float lengthToUse)
    : length (lengthToUse),
      line ((int) lineSizeFor (lengthToUse)),
      mask ((uint32_t) line.size() - 1),
      counter ((int64_t) mask)
{
}

//==============================================================================
Processor::ChannelState::ChannelState (ProcessorSettings settingsToUse, Document& document)
    : settings (settingsToUse),
      gainReader (makeUnitReader (document, ids::gain)),
      trimReader (makeUnitReader (document, ids::trim)),
      muffleReader (makeUnitReader (document, ids::muffle)),
      echoReader (makeUnitReader (document, ids::echo)),
      allpass1 (0.01f * settingsToUse.sampleRate),
      allpass2 (0.00236068f * settingsToUse.sampleRate),
      highpassFeedback (1.0f - 100.0f / settingsToUse.sampleRate),
      highpassGain ((1.0f + highpassFeedback) * 0.5f)
{
}

void Processor::ChannelState::process (float* x) noexcept
{
    const auto sr = settings.sampleRate;
    const auto br = sr / (float) blockSize;

    // The block's targets.
    const auto g = gainReader.getValue (br);
    const auto t = trimReader.getValue (br);
    const auto targetLevel = common::GainMeterModuleProcessor::decibelsToGain (g + t);
    levelStep = (targetLevel - level) / (float) blockSize;

    const auto p = proximityAtZero + proximityPerDecibel * g;
    const auto e = echoReader.getValue (br);
    const auto q = e * (5.9604645e-8f - proximityPerDecibel * g); // (1 - p) × e

    const auto m = muffleReader.getValue (br);
    const auto w = std::pow (p, 4.0f * m);
    const auto cutoffPitch = cutoffPitchLow + (cutoffPitchHigh - cutoffPitchLow) * w;
    // exp(-2π f / sr) with f = 8.175799 × 2^(P / 12), as a power of two.
    const auto cutoffRatio = std::exp2 (cutoffPitch / 12.0f);
    const auto decay = fastExp2 (cutoffRatio * (-621690944.0f / 8388608.0f) / sr);
    lowpassStep = ((1.0f - decay) - lowpass) / (2.0f * (float) blockSize);
    const auto shape = matchedShape (1.0f - decay, decay, 8.175799f * cutoffRatio, openHertz, sr);
    directShapeStep = (shape - directShape) / (2.0f * (float) blockSize);

    // Close by, the reflection comes after 100 ms × e; far away the direct path takes up to 50 ms.
    const auto directTarget = 0.05f * q * sr;
    const auto reflectionTarget = (0.1f * e - 0.05f * q) * sr;
    directDelayStep = (directTarget - directDelay) / (2.0f * (float) blockSize);
    reflectionDelayStep = (reflectionTarget - reflectionDelay) / (2.0f * (float) blockSize);

    // Into the echo line, against the previous block's reverberation: the tail feeds back 64
    // samples late with gain -0.2. The block wraps round the line at most once. A sample that is
    // no finite number enters as silence: in the feedback loop it would stay for good.
    {
        const auto start = (uint32_t) (uint16_t) (echoWriteIndex + 1);
        const auto first = (int) std::min<uint32_t> ((uint32_t) blockSize, echoLineSize - start);
        for (int i = 0; i < first; ++i)
            echoLine[start + (uint32_t) i] = finiteOrSilence (x[i] - 0.2f * reverbBlock[(size_t) i]);
        for (int i = first; i < blockSize; ++i)
            echoLine[(size_t) (i - first)] = finiteOrSilence (x[i] - 0.2f * reverbBlock[(size_t) i]);
        echoWriteIndex = (uint16_t) (echoWriteIndex + blockSize);
    }

    runPaths (x, q);

    // Exactly at the target, so that a level of 0 gives exact silence from the next block on.
    level = targetLevel;

    clearIfNotFinite();
}

void Processor::ChannelState::runPaths (float* x, float q) noexcept
{
    const auto last = (uint32_t) echoWriteIndex; // where x[63] went
    const auto* line = echoLine.data();

    // In three passes over the block: the delays' ramps, one step per sample; the reads of the
    // echo line, which carry nothing from sample to sample, so the compiler can run several side
    // by side; and the filters with their ramps, sample by sample. The states live in locals meanwhile: as members, every
    // store into the lines or x could overwrite them as far as the compiler knows, and each
    // sample would wait on stores and reloads of them.
    auto dDelay = directDelay, rDelay = reflectionDelay;
    std::array<float, blockSize> directDelays, reflectionDelays;
    for (int i = 0; i < blockSize; ++i)
    {
        directDelays[(size_t) i] = dDelay += directDelayStep;
        reflectionDelays[(size_t) i] = rDelay += reflectionDelayStep;
    }

    // The direct path (3 samples late at a delay of 0) and the reflection, at 0.618 R and at R.
    std::array<int32_t, blockSize> directFixed, reflectionFixedA, reflectionFixedB;
    for (int i = 0; i < blockSize; ++i)
    {
        directFixed[(size_t) i] = (int32_t) (directDelays[(size_t) i] * 4096.0f);
        reflectionFixedA[(size_t) i] = (int32_t) (reflectionDelays[(size_t) i] * 2531.4673f);
        reflectionFixedB[(size_t) i] = (int32_t) (reflectionDelays[(size_t) i] * 4096.0f);
    }

    std::array<float, blockSize> directs, tapsA, tapsB;
    readSixPoints (line, last, directFixed.data(), directs.data());
    readLinear (line, last, reflectionFixedA.data(), tapsA.data());
    readLinear (line, last, reflectionFixedB.data(), tapsB.data());

    auto pole = lowpass, dShape = directShape, lvl = level;
    auto dState = directState, dPrevious = directPrevious, send = sendState;
    auto hpInput = highpassLastInput, hpOutput = highpassLastOutput;
    const auto hpFeedback = highpassFeedback, hpGain = highpassGain;
    for (int i = 0; i < blockSize; ++i)
    {
        pole += lowpassStep;
        dShape += directShapeStep;
        lvl += levelStep;
        const auto c = pole;
        const auto direct = directs[(size_t) i];
        dState += c * (0.5f * (direct + dPrevious) - dState) + dShape * (direct - dPrevious);
        dPrevious = direct;

        // The reflection's low-pass opens with the distance.
        send += (q * c) * ((tapsB[(size_t) i] + 2.0f * tapsA[(size_t) i]) - send);

        const auto h = hpFeedback * hpOutput + hpGain * (send - hpInput);
        hpInput = send;
        hpOutput = h;

        const auto r = allpass2.process (allpass1.process (h, i), i);
        reverbBlock[(size_t) i] = r;

        x[i] = (r + dState) * lvl;
    }

    directDelay = dDelay;
    reflectionDelay = rDelay;
    lowpass = pole;
    directShape = dShape;
    directState = dState;
    directPrevious = dPrevious;
    sendState = send;
    highpassLastInput = hpInput;
    highpassLastOutput = hpOutput;
    level = lvl;

    allpass1.counter += blockSize;
    allpass2.counter += blockSize;
}

bool Processor::ChannelState::clearIfNotFinite() noexcept
{
    // A NaN or an infinity in any of them makes the sum one too; the reverberation block carries
    // whatever the allpass lines hold.
    auto sum = level + lowpass + directShape + directDelay + reflectionDelay + directState + directPrevious + sendState
               + highpassLastInput + highpassLastOutput;
    for (auto r : reverbBlock)
        sum += r;
    if (std::isfinite (sum))
        return false;

    // Silence again, as a new processor starts, the level from 0.
    level = levelStep = lowpass = lowpassStep = directShape = directShapeStep = 0.0f;
    directDelay = directDelayStep = reflectionDelay = reflectionDelayStep = 0.0f;
    directState = directPrevious = sendState = highpassLastInput = highpassLastOutput = 0.0f;
    reverbBlock.fill (0.0f);
    echoLine.fill (0.0f);
    std::fill (allpass1.line.begin(), allpass1.line.end(), 0.0f);
    std::fill (allpass2.line.begin(), allpass2.line.end(), 0.0f);
    return true;
}

//==============================================================================
Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse),
      channels (std::max (settings.numInputs, 0), settings, std::ref (documentToUse))
{
}

Processor::~Processor() = default;

void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    const auto numChannels = std::min (buffers.inputs.numChannels, channels.size());
    for (int c = 0; c < numChannels; ++c)
        channels[c].process (buffers.inputs[c]);
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return createUnitProcessor<Processor> (settings, document);
}

} // namespace tep::gain
