/*
 * Filters each input channel in the short-time spectrum with a set of pitch-domain band-pass and
 * band-reject shapes. Processor owns one Filter per channel and the ParameterReaders they share.
 * Each block it runs the filters in channel order on the same ActualParameters, publishes them to
 * the exchange, and notifies when the active band count changed. In each overlap-add frame,
 * channel 0 first reads the parameters. The frame then builds a per-bin gain curve by adding every
 * active band's shaped, channel-weighted response, folds in the dry/wet mix and multiplies the
 * bins.
 */
#include "units/band/BandProcessor.h"

#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "model/ModulatedParameter.h"
#include "units/UnitMath.h"
#include "units/UnitParameters.h"
#include "units/band/BandDescription.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tep::band
{
namespace
{
// fftSize sets the bin spacing that binPitches is built from; hop sets how often parameters are
// read, sampleRate / hop times a second.
constexpr int fftSize = 2048;
constexpr int hop = 1024;
// Frequency of pitch 0 in Hz; bin pitches are semitones above it.
constexpr float pitchZeroHertz = 8.175799f;
// Half-width in semitones at the widest setting: a band spans 120 · w² on each side of its pitch,
// with w taken from the width as in addBand.
constexpr float maxHalfWidth = 120.0f;
// Below this a band's linear gain counts as silence (2^-16, about -96.3 dB).
constexpr float minimumGain = 1.0f / 65536.0f;

inline float clamp01 (float x) noexcept { return std::clamp (x, 0.0f, 1.0f); }
} // namespace

// The order of readers fixes the indices readBandParameters uses, 0 for pitch through 7 for
// spread.
BandReaders::BandReaders (Document& document, int index)
    : readers { makeUnitReader (document, ids::pitch[(size_t) index]),
                makeUnitReader (document, ids::transpose),
                makeUnitReader (document, ids::width[(size_t) index]),
                makeUnitReader (document, ids::gain[(size_t) index]),
                makeUnitReader (document, ids::globalGain),
                makeUnitReader (document, ids::slope),
                makeUnitReader (document, ids::bump),
                makeUnitReader (document, ids::spread) },
      active (&findActiveParameter (document, ids::active[(size_t) index]))
{
    // A band's parameters count as in use only while the band is on.
    for (auto& reader : readers)
        reader.setActive (false);
}

ParameterReaders::ParameterReaders (Document& document)
    : mix (findModulatedParameter (document, ids::mix))
{
    // Sized once for all numBands bands, built in index order so that band i reads the parameters
    // of index i.
    bands.reserve (numBands);
    for (int i = 0; i < numBands; ++i)
        bands.emplace_back (document, i);
}

std::optional<BandValues> readBandParameters (BandReaders& band, float rate)
{
    // A band is on when its plain value is above 0; without an active parameter it stays off and
    // yields nothing.
    const auto isActive = band.active != nullptr && band.active->convertFrom0to1 (band.active->getValue()) > 0.0f;

    // Readers switch only on a change of state; wasActive starts false to match the constructor,
    // so the first read of a band that is on switches them on.
    if (isActive != band.wasActive)
    {
        band.wasActive = isActive;
        for (auto& reader : band.readers)
            reader.setActive (isActive);
    }

    if (! isActive)
        return std::nullopt;

    auto& r = band.readers;
    const auto pitch = r[0].getValue (rate);
    const auto transpose = r[1].getValue (rate);
    const auto width = r[2].getValue (rate);
    const auto gain = r[3].getValue (rate);
    const auto globalGain = r[4].getValue (rate);
    const auto slope = r[5].getValue (rate);
    const auto bump = r[6].getValue (rate);
    const auto spread = r[7].getValue (rate);
    // Pitch and gain are offset here by the global transpose and global gain, so everything
    // downstream sees the sums.
    return BandValues { pitch + transpose, width, gain + globalGain, slope, bump, spread };
}

Filter::Filter (float sampleRateToUse, int channelIndex, int numChannels, ParameterReaders& readersToUse)
    : sampleRate (sampleRateToUse),
      channel (channelIndex),
      fadeStep (50.0f / sampleRateToUse),
      readers (&readersToUse),
      wola (sampleRateToUse),
      gains (numBins),
      weights (numChannels),
      binPitches (numBins),
      minTransitions (numBins)
{
    // Bin k lies at k · fs / N Hz; as a multiple of the frequency of pitch 0 that is k · x1.
    const auto x1 = (0.1223122f * sampleRate) / (float) fftSize;
    // Bin 0 is skipped since log2 of 0 is minus infinity; addBand never reads it either, so the DC
    // bin stays 0 before the mix fold, which leaves it at 1 - S².
    for (int k = 1; k < numBins; ++k)
    {
        const auto x = (float) k * x1;
        binPitches[k] = 12.0f * std::log2 (x);
        // With x = k · fs / (N · f0) this reduces to 12 · log2 (1 + 2 / k): bin 1 gives about
        // 19.02 semitones, bin 2 exactly 12, bin 1024 about 0.034.
        minTransitions[k] = 12.0f * std::log2 (1.0f + sampleRate / ((float) (fftSize / 2) * pitchZeroHertz * x));
    }
}

void Filter::process (Buffer<Float, 64>& block, ActualParameters& values)
{
    // Once faded in, the gain stays 1 until a reset, and a product with 1 changes nothing.
    if (fadeGain < 1.0f)
    {
        // The gain steps per sample, so the fade can end mid-block; min pins it at exactly 1,
        // which stops this loop running on later blocks. fadeStep makes the fade last sampleRate /
        // 50 samples: 960 at 48 kHz.
        for (auto& x : block)
        {
            x *= fadeGain;
            fadeGain = std::min (fadeGain + fadeStep, 1.0f);
        }
    }

    // Two pointers: the function object keeps them in its own storage and allocates nothing.
    wola.process (block, [this, &values] (WeightedOverlapAddFft<64>::Bins bins) { processFrame (std::move (bins), values); });
}

void Filter::reset() noexcept
{
    // Zeroing the gain restarts the fade-in, so output after a reset ramps up from silence.
    fadeGain = 0.0f;
    wola.reset();
}

void Filter::readParameters (ActualParameters& values)
{
    // Parameters are read once per frame, so the readers are driven at frames per second: 48 kHz /
    // 1024 gives 46.875.
    const auto rate = sampleRate / (float) hop;

    // Built in a local and assigned at the end, so values only ever changes from one complete set
    // to the next; the assignment copies just the count bands in use.
    ActualParameters read;
    read.mix = readers->mix.getValue (rate);
    read.count = 0;

    for (auto& band : readers->bands)
        if (const auto bandValues = readBandParameters (band, rate))
            read.bands[(size_t) read.count++] = *bandValues;

    values = read;
}

void Filter::processFrame (WeightedOverlapAddFft<64>::Bins bins, ActualParameters& values)
{
    // Channel 0 runs first in every block; the others use what it read in the same block.
    if (channel == 0)
        readParameters (values);

    // Bands add into the gains, so they start from 0; with no active band every bin ends at 1 -
    // S².
    std::fill (gains.begin(), gains.end(), 0.0f);

    for (int b = 0; b < values.count; ++b)
        addBand (b, values);

    // Dry weight 1 - S², wet weight 1 - (1 - S)².
    const auto s = smoothstep (values.mix);
    // Example: S = 0.5 turns a band gain g into 0.75 + 0.75 · g; S = 0 gives 1 (dry) and S = 1
    // gives g.
    for (auto& g : gains)
        g = 1.0f + s * (g * (2.0f - s) - s);

    for (int k = 0; k < numBins; ++k)
        bins[k] *= gains[k];
}

void Filter::addBand (int position, const ActualParameters& values)
{
    const auto& band = values.bands[(size_t) position];
    const auto numChannels = weights.size();
    const auto count = values.count;

    // The band's home channels get weight 1, the others the squared spread, scaled so that their
    // squares sum to 2.
    computeChannelWeights (position, count, band.spread, numChannels, weights.data());

    // Turns the dB gain into a linear factor; anything under minimumGain becomes exactly 0, which
    // the a0 check below then drops.
    auto g = std::exp2 (band.gain * 0.1660964f);
    if (g < minimumGain)
        g = 0.0f;

    // A width of exactly ±1 takes the band out; it still counts in the channel assignment.
    if (! (band.width > -1.0f && band.width < 1.0f))
        return;

    const auto a0 = g * weights[channel];
    // A negated comparison, so a NaN weight or gain is dropped as well as zero.
    if (! (a0 > 0.0f))
        return;

    // Both signs give the same half-width for the same magnitude: width 0.5 and -0.5 both give 30
    // semitones, width 0 gives 120. A pass band narrows toward 1, a reject band widens toward -1.
    const auto w = band.width >= 0.0f ? 1.0f - band.width : band.width;
    const auto halfWidth = std::abs (maxHalfWidth * w * std::abs (w));
    const auto lo = band.pitch - halfWidth;
    const auto hi = band.pitch + halfWidth;
    const auto bump = std::min (band.bump, halfWidth);
    // Example: bump 3 halves the band's level.
    const auto a = a0 / std::sqrt (1.0f + band.bump);
    const auto slope = band.slope;

    if (band.width >= 0.0f)
    {
        for (int k = 1; k < numBins; ++k)
        {
            const auto p = binPitches[k];
            // An edge always spans at least the pitch distance of two bins, however small the
            // slope.
            const auto t = std::max (slope, minTransitions[k]);
            const auto d1 = std::min (std::abs (p - lo) / t, 1.0f);
            const auto d2 = std::min (std::abs (hi - p) / t, 1.0f);
            // u1 rises from 0 at lo - t to 1 at lo + t, and u2 falls likewise around hi. Inside
            // the band both smoothsteps are 1 and r is 1; past either edge r is 0.
            const auto u1 = clamp01 (0.5f + (p - lo) / (2.0f * t));
            const auto u2 = clamp01 (0.5f + (hi - p) / (2.0f * t));
            // max keeps r from going negative when the band is narrower than its transitions, so
            // the cube below never flips sign. The bump term peaks on an edge, where its d is 0,
            // and fades within t of it.
            const auto r = std::max (0.0f, smoothstep (u1) + smoothstep (u2) - 1.0f
                                               + bump * (2.0f - smoothstep (d1) - smoothstep (d2)));
            // Each band adds its own cubed share, so overlapping bands sum.
            gains[k] += a * r * r * r;
        }
    }
    else
    {
        for (int k = 1; k < numBins; ++k)
        {
            const auto p = binPitches[k];
            const auto t = std::max (slope, minTransitions[k]);
            const auto d1 = std::min (std::abs (p - lo) / t, 1.0f);
            const auto d2 = std::min (std::abs (hi - p) / t, 1.0f);
            // Mirrored edges: r1 is 1 below lo - t and r2 is 1 above hi + t, so r is 1 outside the
            // band and 0 inside. A sum of smoothsteps is never negative, so no max is needed.
            const auto u1 = clamp01 (0.5f + (lo - p) / (2.0f * t));
            const auto u2 = clamp01 (0.5f + (p - hi) / (2.0f * t));
            const auto r = smoothstep (u1) + smoothstep (u2) + bump * (2.0f - smoothstep (d1) - smoothstep (d2));
            gains[k] += a * r * r * r;
        }
    }
}

Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse), readers (documentToUse)
{
    // max keeps the reserve from taking a negative input count; the loop then makes no filter.
    filters.reserve ((size_t) std::max (settings.numInputs, 0));
    for (int c = 0; c < settings.numInputs; ++c)
        filters.push_back (std::make_unique<Filter> (settings.sampleRate, c, settings.numInputs, readers));
}

Processor::~Processor()
{
    // The filters go before the exchange and the readers.
    filters.clear();
}

void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    jassert (buffers.inputs.numChannels == (int) filters.size());
    // Where jassert does nothing, a channel count mismatch is clamped instead of indexing past the
    // filters.
    const auto numChannels = std::min (buffers.inputs.numChannels, (int32_t) filters.size());

    // Channel 0 goes first, so its filter fills exchange.current in each frame before the other
    // channels use it.
    for (int c = 0; c < numChannels; ++c)
        filters[(size_t) c]->process (buffers.inputs.buffer (c), exchange.current);

    // Runs after all filters, so the editor gets the values read in the block's latest frame.
    publishParameters();

    // previousCount starts at 0, so the first block with any active band also notifies.
    if (exchange.current.count != previousCount)
        notify();
    previousCount = exchange.current.count;
}

void Processor::reset()
{
    for (auto& filter : filters)
        filter->reset();
}

std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return std::make_unique<Processor> (settings, document);
}

} // namespace tep::band
