#pragma once

#include "model/ParameterListener.h"
#include "units/gen/RenderParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tep
{
class Document;
} // namespace tep

namespace tep::gen
{

// The picture of the waveform mix draws this many traces, the first in front.
inline constexpr int numWaveshapePasses = 5;

// What the picture renders from generator 0's values: the same voice at a fixed low pitch, at full
// gain and without ratio, so that only the waveforms' gains and timbres shape it, at a rate of 80
// samples per second (one period of the first trace is 80 pixels).
RenderParameters waveshapeParameters (SharedParameters values) noexcept;

// One trace of the picture, one sample per pixel of buffer: a fresh oscillator at a frequency a
// little higher for every later pass, starting at its own phase, its noise seeded from pass + 1
// times seed, its ramps standing at their targets, rendered by the engine's kernels in blocks of 64.
// Any thread; never allocates.
void renderWaveshapePass (const RenderParameters& parameters, int pass, uint32_t seed, float* buffer,
                          int numSamples) noexcept;

// How opaque a trace is in the middle of the picture: 255 / (pass + 1)^2.
juce::uint8 waveshapePassAlpha (int pass) noexcept;

// A live picture of the waveform mix the generators sound, drawn with the engine's own render
// kernels on a local oscillator (the processor's generators are never touched); redrawn when a
// waveform's gain or timbre changes. Message thread.
class WaveshapeVisualiser : public juce::Component
{
public:
    explicit WaveshapeVisualiser (Document& document);
    ~WaveshapeVisualiser() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The samples of the pass paint drew last (one per pixel of width).
    const std::vector<float>& getSamples() const noexcept { return samples; }
    uint32_t getSeed() const noexcept { return seed; }

private:
    std::vector<float> samples;
    Document& document;
    // Mixed into the noise seeds; fixed for the life of the picture.
    const uint32_t seed;
    std::unique_ptr<AsyncParameterListener> listener;
};

} // namespace tep::gen
