/*
 * Recomputes the processor's band shaping on the view's pixel columns and draws it. A band's
 * values become a BandShape, and its response is evaluated per column from that column's pitch and
 * narrowest transition. The responses are weighted into one row per channel, and each row is
 * folded with the dry/wet mix and mapped to heights on the gain axis. ResponseVisualiser repaints
 * when a subscribed parameter or the processor notifies, and reads the latest published
 * ActualParameters from the exchange. It draws a dot and a filled curve per band plus a line per
 * channel. resized must run before paint draws anything, since it sizes the column buffers.
 */
#include "units/band/BandResponse.h"

#include "engine/ChannelInfos.h"
#include "engine/ModulatedParameter.h"
#include "model/Document.h"
#include "model/FloatParameter.h"

#include <algorithm>
#include <cmath>

namespace tep::band
{

namespace
{
constexpr float smallestLevel = 1.9073486e-6f; // 2^-19
constexpr float decibelsPerDoubling = 6.0206f;
constexpr float cutDecibels = -96.0f;

float smooth (float u) noexcept
{
    // For u in 0 … 1 it rises from 0 to 1 with zero slope at both ends, and 0.5 maps to 0.5.
    return u * u * (3.0f - 2.0f * u);
}

float clamp01 (float u) noexcept
{
    return std::clamp (u, 0.0f, 1.0f);
}

float frequency (float pitch) noexcept
{
    // Pitch 0 is 8.175799 Hz and each 12 semitones double it: pitch 12 gives about 16.35 Hz.
    return 8.175799f * std::exp2 (pitch / 12.0f);
}

// The framework's normalisation of a value first snapped into the range: minus infinity and
// everything below the start land on 0.
float normalisedSnapped (const juce::NormalisableRange<float>& range, float value) noexcept
{
    return range.convertTo0to1 (range.snapToLegalValue (value));
}

const juce::NormalisableRange<float>& rangeOf (Document& document, const juce::Identifier& id)
{
    // Returns a reference into the document's parameter; the visualiser's const range members hold
    // copies of it.
    return document.getParameter (id.toString())->getNormalisableRange();
}
} // namespace

std::optional<BandShape> bandShape (const BandValues& band) noexcept
{
    // Negated comparisons, so a NaN gain or width is also left out; width 1 and -1 both return
    // nothing.
    if (! (band.gain > cutDecibels) || ! (band.width > -1.0f && band.width < 1.0f))
        return std::nullopt;

    auto amplitude = std::exp2 (band.gain * 0.1660964f);
    if (amplitude < smallestLevel)
        amplitude = 0.0f;
    // Scaled with the full bump, before it is limited below: bump 3 halves the amplitude.
    amplitude *= 1.0f / std::sqrt (1.0f + band.bump);

    const auto w = band.width >= 0.0f ? 1.0f - band.width : band.width;
    // Width 0.5 and -0.5 both give 120 · 0.25 = 30 semitones each side; width 0 gives 120.
    const auto halfWidth = std::abs (120.0f * w * std::abs (w));
    return BandShape { amplitude,     band.pitch - halfWidth, band.pitch + halfWidth, std::min (band.bump, halfWidth),
                       band.slope,    band.width >= 0.0f };
}

float minimumTransition (float pitch, float pitchStep) noexcept
{
    const auto f = frequency (pitch);
    // The frequency cancels, leaving 12 · log2 (1 + 2 · (1 - 2^(-pitchStep/12))). That is about
    // 1.84 semitones for a one-semitone column, the same at every pitch.
    return 12.0f * std::log2 (1.0f + 2.0f * (f - frequency (pitch - pitchStep)) / f);
}

float bandResponse (const BandShape& shape, float pitch, float transition) noexcept
{
    const auto t = transition;
    // a1 and a2 are 0 on an edge and reach 1 a transition away, so the bump term is largest on the
    // edges and gone well inside or outside the band.
    const auto a1 = std::min (std::abs (pitch - shape.low) / t, 1.0f);
    const auto a2 = std::min (std::abs (shape.high - pitch) / t, 1.0f);
    const auto bump = shape.bump * (2.0f - smooth (a1) - smooth (a2));

    float r;
    if (shape.pass)
    {
        // s1 and s2 pass through their edges over 2t, centred on low and high. Their sum minus 1
        // is 1 inside and 0 beyond an edge, and max stops it going negative when the band is
        // narrower than its transitions.
        const auto s1 = smooth (clamp01 (0.5f + (pitch - shape.low) / (2.0f * t)));
        const auto s2 = smooth (clamp01 (0.5f + (shape.high - pitch) / (2.0f * t)));
        r = std::max (0.0f, s1 + s2 - 1.0f + bump);
    }
    else
    {
        // Mirrored for reject: r1 is 1 below low - t and r2 is 1 above high + t, so r is 1 outside
        // the band and 0 inside.
        const auto r1 = smooth (clamp01 (0.5f + (shape.low - pitch) / (2.0f * t)));
        const auto r2 = smooth (clamp01 (0.5f + (pitch - shape.high) / (2.0f * t)));
        r = r1 + r2 + bump;
    }
    // Same per-point shaping as Filter::addBand: the amplitude and the cube apply to the whole
    // sum, bump included.
    return shape.amplitude * r * r * r;
}

float channelWeight (int band, int numBands, int channel, int numChannels, float spread) noexcept
{
    // Keeps the modulo below away from zero and negative counts.
    if (numBands <= 0 || numChannels <= 0)
        return spread;
    // Example, 4 bands on 2 channels: band 3 gives 3 % 2 = 1, which matches channel 1 (1 % 4 = 1)
    // at weight 1, while channel 0 gets the spread.
    return band % numChannels == channel % numBands ? 1.0f : spread;
}

float foldMix (float response, float mix) noexcept
{
    const auto s = smooth (mix);
    // Example: mix 0.5 gives smooth 0.5 and 0.75 + 0.75 · response; mix 0 gives 1, and mix 1 the
    // response itself.
    return 1.0f + s * (response * (2.0f - s) - s);
}

float levelY (float level, float unitGain, const juce::NormalisableRange<float>& gainRange, float height) noexcept
{
    // decibelsPerDoubling · log2 is 20 · log10; levels under smallestLevel become minus infinity
    // rather than a large negative number.
    const auto decibels = level >= smallestLevel ? decibelsPerDoubling * std::log2 (level)
                                                 : -std::numeric_limits<float>::infinity();
    // Band gains arrive with the global gain already added, so subtracting unitGain places a level
    // on the per-band gain axis. y runs from 0 at the top of the range to height + 1 at its start,
    // just past the bottom row.
    return (height + 1.0f) * (1.0f - normalisedSnapped (gainRange, decibels - unitGain));
}

void columnPitches (const juce::NormalisableRange<float>& pitchRange, float transpose, int columns, float* pitches,
                    float* minimumTransitions) noexcept
{
    const auto w = (float) columns;
    // The column width in semitones is measured at the first column only; on a skewed range other
    // columns span different amounts, but this one step feeds every minimumTransition.
    const auto pitchStep = pitchRange.convertFrom0to1 (1.0f / w) - pitchRange.convertFrom0to1 (0.0f);
    for (int x = 0; x < columns; ++x)
    {
        // The transposition goes onto the column pitches because band pitches already include it,
        // so a band sits over its untransposed pitch, where paint puts its dot.
        pitches[x] = pitchRange.convertFrom0to1 (clamp01 ((float) x / w)) + transpose;
        minimumTransitions[x] = minimumTransition (pitches[x], pitchStep);
    }
}

void bandResponses (const BandShape& shape, const float* pitches, const float* minimumTransitions, int columns,
                    float* out) noexcept
{
    for (int x = 0; x < columns; ++x)
        out[x] = bandResponse (shape, pitches[x], std::max (shape.slope, minimumTransitions[x]));
}

void addBandResponses (const ActualParameters& values, const float* pitches, const float* minimumTransitions,
                       int columns, float* scratch, float* const* rows, int numChannels,
                       const std::function<void (int, const float*)>& drawn)
{
    // n counts every active band, drawn or not, so channelWeight assigns channels the same
    // whichever bands are hidden.
    const auto n = values.count;
    for (int b = 0; b < n; ++b)
    {
        const auto& band = values.bands[(size_t) b];
        const auto shape = bandShape (band);
        if (! shape.has_value())
            continue;

        bandResponses (*shape, pitches, minimumTransitions, columns, scratch);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto weight = channelWeight (b, n, ch, numChannels, band.spread);
            for (int x = 0; x < columns; ++x)
                rows[ch][x] += scratch[x] * weight;
        }
        // drawn sees scratch before the next band overwrites it, so it must use the response
        // within the call.
        if (drawn)
            drawn (b, scratch);
    }
}

//==============================================================================
ResponseVisualiser::ResponseVisualiser (Processor& processorToShow, const ChannelInfos& channelInfosToUse)
    : GraphicalListener (this, 60, {}),
      processor (processorToShow),
      channelInfos (channelInfosToUse),
      pitchRange (rangeOf (processor.document, ids::pitch[0])),
      widthRange (rangeOf (processor.document, ids::width[0])),
      gainRange (rangeOf (processor.document, ids::gain[0]))
{
    // Cached as an image; it is drawn again when repaint is called, as notifierCallback and
    // setShowGain do.
    setBufferedToImage (true);
    // Clicks pass through to whatever lies under the view.
    setInterceptsMouseClicks (false, false);

    auto& document = processor.document;
    // Each id must name a ModulatedParameter: the reference dynamic_cast throws std::bad_cast
    // otherwise.
    const auto subscribeTo = [&] (const juce::Identifier& id) {
        subscribe (dynamic_cast<ModulatedParameter&> (*document.getParameter (id.toString())), true);
    };
    for (const auto* id : { &ids::slope, &ids::bump, &ids::spread, &ids::globalGain, &ids::transpose, &ids::mix })
        subscribeTo (*id);
    // Only gain, pitch and width exist per band; the ids above are single parameters shared by all
    // bands.
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        subscribeTo (ids::gain[i]);
        subscribeTo (ids::pitch[i]);
        subscribeTo (ids::width[i]);
    }
    // The processor notifies when the active band count changes, which covers bands switched on or
    // off.
    subscribe (processor, true);
}

ResponseVisualiser::~ResponseVisualiser() = default;

float ResponseVisualiser::plainValue (const juce::Identifier& id) const
{
    const auto* p = processor.document.getParameter (id.toString());
    return p->convertFrom0to1 (p->getValue());
}

void ResponseVisualiser::setShowGain (bool shouldShowGain)
{
    showGain = shouldShowGain;
    // Dot heights depend on this choice, so the cached image must be redrawn.
    repaint();
}

void ResponseVisualiser::resized()
{
    const auto numRows = channelInfos.getNumChannels();
    columns = getWidth();
    // One block holds all rows; assign may reallocate it, so the row pointers are rebuilt below
    // each time.
    responses.assign ((size_t) (numRows * columns), 0.0f);
    scratch.assign ((size_t) columns, 0.0f);
    pitches.assign ((size_t) columns, 0.0f);
    minimumTransitions.assign ((size_t) columns, 0.0f);
    rows.resize ((size_t) numRows);
    for (int ch = 0; ch < numRows; ++ch)
        rows[(size_t) ch] = responses.data() + ch * columns;
}

void ResponseVisualiser::paint (juce::Graphics& g)
{
    // columns stays 0 until the first resized, so this also covers a paint before the buffers
    // exist.
    if (columns <= 0 || getHeight() <= 0)
        return;

    // The reader's hold stays for the whole paint.
    const auto read = processor.getExchange().read();
    const auto& values = read.get();

    const auto transpose = plainValue (ids::transpose);
    const auto unitGain = plainValue (ids::globalGain);
    const auto w = (float) columns;
    const auto h = (float) getHeight();
    const auto numChannels = (int) rows.size();
    const auto n = values.count;

    // addBandResponses adds into the rows, so they start from 0 on each paint.
    std::fill (responses.begin(), responses.end(), 0.0f);

    columnPitches (pitchRange, transpose, columns, pitches.data(), minimumTransitions.data());
    addBandResponses (values, pitches.data(), minimumTransitions.data(), columns, scratch.data(), rows.data(), numChannels,
                      [&] (int b, const float* response) {
                          const auto& band = values.bands[(size_t) b];
                          const auto colour = channelInfos.blendedColour (b, n, band.spread);

                          // band.pitch includes the transposition; taking it off puts the dot over
                          // the band's own pitch on the axis.
                          const auto dotX = w * normalisedSnapped (pitchRange, band.pitch - transpose);
                          // The dot's height shows either the band's gain or its width, as
                          // setShowGain chose.
                          const auto dotY = (h + 1.0f)
                                            * (1.0f - (showGain ? normalisedSnapped (gainRange, band.gain)
                                                                : normalisedSnapped (widthRange, band.width)));
                          g.setColour (colour);
                          g.fillEllipse (dotX - 2.0f, dotY - 2.0f, 4.0f, 4.0f);

                          juce::Path curve;
                          // The fill starts just below the bottom edge, follows the response and
                          // closes back there.
                          curve.startNewSubPath (0.0f, h + 1.0f);
                          // top tracks the curve's highest point (smallest y), so the gradient
                          // reaches its 0x66 alpha at the peak.
                          auto top = h;
                          for (int x = 0; x < columns; ++x)
                          {
                              const auto y = levelY (response[x], unitGain, gainRange, h);
                              top = std::min (top, y);
                              curve.lineTo ((float) x, y);
                          }
                          curve.lineTo (w, h + 1.0f);
                          curve.closeSubPath();

                          g.setGradientFill (
                              juce::ColourGradient (colour.withAlpha ((juce::uint8) 0), 0.0f, h,
                                                    colour.withAlpha ((juce::uint8) 0x66), 0.0f, top, false));
                          g.fillPath (curve);
                      });

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* row = rows[(size_t) ch];
        juce::Path line;
        for (int x = 0; x < columns; ++x)
        {
            // Folded in place, so getRows returns the mixed rows after a paint.
            row[x] = foldMix (row[x], values.mix);
            const auto y = levelY (row[x], unitGain, gainRange, h);
            if (x == 0)
                line.startNewSubPath (0.0f, y);
            else
                line.lineTo ((float) x, y);
        }
        // Later channels are fainter: channel 0 at half alpha, channel 1 at a third.
        g.setColour (channelInfos.getColour (ch).withMultipliedAlpha (1.0f / (float) (ch + 2)));
        g.strokePath (line, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

} // namespace tep::band
