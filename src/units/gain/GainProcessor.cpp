#include "units/gain/GainProcessor.h"

#include "engine/GainMeterAudioProcessor.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "model/FiniteGuard.h"
#include "model/ModulatedParameter.h"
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

float interpolateSixPoints (const float* s, float t) noexcept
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

    const auto last = (uint32_t) echoWriteIndex; // where x[63] went
    const auto* line = echoLine.data();

    // Linear read between two neighbours at a 12-bit fixed-point delay behind sample i's base.
    const auto readLinear = [line, last] (int32_t position, uint32_t back) noexcept {
        const auto n = (uint32_t) (position >> 12) + back;
        const auto f = (float) (position & 0xFFF) * (1.0f / 4096.0f);
        const auto u = line[(last - n) & echoMask];
        const auto v = line[(last - 1 - n) & echoMask];
        return u + f * (v - u);
    };

    for (int i = 0; i < blockSize; ++i)
    {
        directDelay += directDelayStep;
        reflectionDelay += reflectionDelayStep;
        lowpass += lowpassStep;
        directShape += directShapeStep;
        level += levelStep;
        const auto c = lowpass;
        const auto back = (uint32_t) (blockSize - i);

        // The direct path: 3 samples late at a delay of 0.
        const auto fixedDelay = (int32_t) (directDelay * 4096.0f);
        const auto base = last - ((uint32_t) (fixedDelay >> 12) + back);
        float s[6];
        for (uint32_t k = 0; k < 6; ++k)
            s[k] = line[(base - k) & echoMask];
        const auto direct = interpolateSixPoints (s, (float) (fixedDelay & 0xFFF) * (1.0f / 4096.0f) - 0.5f);
        directState += c * (0.5f * (direct + directPrevious) - directState) + directShape * (direct - directPrevious);
        directPrevious = direct;

        // The reflection, at 0.618 R and at R; its low-pass opens with the distance.
        const auto tapA = readLinear ((int32_t) (reflectionDelay * 2531.4673f), back);
        const auto tapB = readLinear ((int32_t) (reflectionDelay * 4096.0f), back);
        sendState += (q * c) * ((tapB + 2.0f * tapA) - sendState);

        const auto h = highpassFeedback * highpassLastOutput + highpassGain * (sendState - highpassLastInput);
        highpassLastInput = sendState;
        highpassLastOutput = h;

        const auto r = allpass2.process (allpass1.process (h, i), i);
        reverbBlock[(size_t) i] = r;

        x[i] = (r + directState) * level;
    }

    // Exactly at the target, so that a level of 0 gives exact silence from the next block on.
    level = targetLevel;
    allpass1.counter += blockSize;
    allpass2.counter += blockSize;

    clearIfNotFinite();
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
