/*
 * Draws the waveform mix as overlaid traces. paint reads generator 0's values and
 * waveshapeParameters pins pitch, gains and ratio. renderWaveshapePass then runs the engine's
 * kernels on a fresh local oscillator once per trace into the samples vector, and each trace is
 * stroked as a path. resized sizes that vector to one sample per pixel, and the listener repaints
 * on a waveform gain or morph change.
 */
#include "units/gen/WaveshapeVisualiser.h"

#include "model/Document.h"
#include "model/RandomSeed.h"
#include "units/gen/GenDescription.h"
#include "units/gen/Oscillator.h"

#include <algorithm>
#include <cmath>

namespace tep::gen
{

namespace
{
constexpr float pictureRate = 80.0f;
constexpr float picturePitch = -42.0f;
constexpr float firstFrequency = 0.0125f;   // one period in 80 samples
constexpr float frequencyPerPass = 0.0005f;
} // namespace

RenderParameters waveshapeParameters (SharedParameters values) noexcept
{
    // Timbres and the noise gain depend on f, so they are derived at this pitch, about 0.009
    // cycles per sample at rate 80. Each pass then replaces only the frequency.
    values.pitch = picturePitch;
    values.gain = 0.0f;
    values.ratio = 1.0f;
    values.globalGain = 0.0f;
    return computeRenderParameters (values, pictureRate);
}

void renderWaveshapePass (const RenderParameters& parameters, int pass, uint32_t seed, float* buffer,
                          int numSamples) noexcept
{
    auto p = parameters;
    p.frequency = firstFrequency + frequencyPerPass * (float) pass;

    // The kernels tune the noise filter to p themselves on every call.
    Oscillator oscillator;
    initNoiseFilter (oscillator.noiseState, (uint32_t) (pass + 1) * seed, p.frequency);
    // Each pass starts a twenty-fifth of a turn further on.
    oscillator.phase = (uint32_t) ((uint64_t) (pass + 1) * (uint64_t (1) << 32) / 25u);
    for (size_t b = 0; b < (size_t) numWaveforms; ++b)
    {
        // With step 0 and the current value already at the target, gains and timbres hold from the
        // first sample with no ramp in.
        oscillator.ramps[b] = { p.gains[b], 0.0f };
        oscillator.ramps[b + numWaveforms] = { p.timbres[b], 0.0f };
    }

    float block[64];
    for (int start = 0; start < numSamples; start += 64)
    {
        // A multiplier of 1 per sample leaves the plain sum of the components.
        std::fill (std::begin (block), std::end (block), 1.0f);
        renderKernels[oscillator.mask (p)](oscillator, block, p);
        // Every block renders 64 samples into the local array and only what fits is copied. A
        // width that is not a multiple of 64 therefore never writes past buffer.
        std::copy_n (block, std::min (64, numSamples - start), buffer + start);
    }
}

juce::uint8 waveshapePassAlpha (int pass) noexcept
{
    // Pass 0 gives 255, pass 1 about 64 and pass 4 about 10.
    const auto fraction = 1.0f / (float) (pass + 1);
    return (juce::uint8) juce::roundToInt (255.0f * fraction * fraction);
}

//==============================================================================
WaveshapeVisualiser::WaveshapeVisualiser (Document& documentToShow)
    : document (documentToShow), seed (drawRandom())
{
    AsyncParameterListener::Callbacks callbacks;
    for (const auto* idsOfKind : { &ids::waveformGain, &ids::waveformMorph })
        for (const auto& id : *idsOfKind)
            callbacks.emplace (id.toString(), [this] (float) { repaint(); });
    listener = std::make_unique<AsyncParameterListener> (document, std::move (callbacks));

    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

WaveshapeVisualiser::~WaveshapeVisualiser()
{
    listener.reset();
}

void WaveshapeVisualiser::resized()
{
    samples.assign ((size_t) std::max (getWidth(), 0), 0.0f);
}

void WaveshapeVisualiser::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (samples.empty() || h <= 0.0f)
        return;

    const auto parameters = waveshapeParameters (lookupSharedParameters (document, 0));
    const auto stroke = juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    for (int pass = 0; pass < numWaveshapePasses; ++pass)
    {
        // All passes reuse samples, so after the loop it holds the last pass.
        renderWaveshapePass (parameters, pass, seed, samples.data(), (int) samples.size());

        juce::Path path;
        path.preallocateSpace ((int) samples.size() * 3);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto x = (float) i;
            // The centre line sits at half the height and one unit is 15% of it: with h = 200, 1
            // draws at 70 and -1 at 130.
            const auto y = 0.5f * h - 0.15f * h * samples[i];
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }

        // Transparent at both ends, with the pass's own alpha from 10% to 90% of the width.
        juce::ColourGradient fade (juce::Colours::white.withAlpha ((juce::uint8) 0), 0.0f, 0.0f,
                                   juce::Colours::white.withAlpha ((juce::uint8) 0), w, 0.0f, false);
        const auto middle = juce::Colours::white.withAlpha (waveshapePassAlpha (pass));
        fade.addColour (0.1, middle);
        fade.addColour (0.9, middle);
        g.setGradientFill (fade);
        g.strokePath (path, stroke);
    }
}

} // namespace tep::gen
