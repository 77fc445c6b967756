/*
 * Runs the viz unit's spectrum engine and keeps it in step with three document parameters. The
 * constructor hands the base listener one callback per parameter; each callback turns the
 * parameter's value into engine state: an FFT size index, per-channel smoothing or per-channel
 * release. waitForWholeFrame rewinds the sample counter the engine's feed advances.
 */
#include "units/viz/SpectrumAnalyzerProcessor.h"

#include "model/Document.h"
#include "units/viz/VizDescription.h"

#include <algorithm>

namespace tep::viz
{

// A negative channel count becomes zero channels. The size index is truncated and clamped into the
// table, so a stored 9 with eight sizes selects index 7.
SpectrumAnalyzerProcessor::SpectrumAnalyzerProcessor (ProcessorSettings settings, Document& document)
    : SpectrumsProcessor (settings.sampleRate, std::max (settings.numInputs, 0)),
      AsyncParameterListener (
          document,
          {
              { ids::fftSize.toString(),
                [this] (float index) { setFftSize (std::clamp ((int) index, 0, numFftSizes - 1)); } },
              { ids::spectrumSmoothness.toString(),
                [this] (float v) {
                    // Smoothness is cubed: the default 0.3 gives 0.2 × 0.027 = 0.0054.
                    for (auto& channel : channels)
                        channel.smoothing.store (smoothingScale * v * v * v, std::memory_order_release);
                } },
              { ids::spectrumRelease.toString(),
                [this] (float seconds) {
                    for (auto& channel : channels)
                        channel.release.store (seconds, std::memory_order_release);
                } },
          })
{
}

SpectrumAnalyzerProcessor::~SpectrumAnalyzerProcessor() = default;

void SpectrumAnalyzerProcessor::waitForWholeFrame() noexcept
{
    // With a hop of 1024 and a size of 4096 this stores −3072, so a whole frame of new samples is
    // needed before the counter gets back to the hop.
    pendingSamples.store (hop.load() - fftSize);
}

} // namespace tep::viz
