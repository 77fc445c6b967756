#pragma once

#include "engine/Buffers.h"
#include "model/ParameterListener.h"
#include "ui/FftSpectrums.h"

namespace tep
{

class Document;

namespace viz
{

// The viz unit's spectrum engine over its display channels (the sum first), following the unit's
// "fft_size", "spectrum_smoothness" and "spectrum_release". The viz processor feeds it once per
// block; its thread runs only while a renderer (a spectrum view) is attached, and until then the
// feed writes nothing.
class SpectrumAnalyzerProcessor : public SpectrumsProcessor,
                                  public AsyncParameterListener
{
public:
    // settings.numInputs display channels at settings.sampleRate. Applies the three parameters'
    // current values at once; later changes arrive on the message thread. Message thread.
    SpectrumAnalyzerProcessor (ProcessorSettings settings, Document& document);
    // Stops listening first, so that no size change runs while the engine goes.
    ~SpectrumAnalyzerProcessor() override;

    // Smoothing across bins for a "spectrum_smoothness" of v (0 to 1): this times v^3.
    static constexpr float smoothingScale = 0.2f;

    // Message thread, while the feed stands still (the unit paused): the next analysis waits for
    // a whole frame of new samples, so that no frame mixes samples from before and after.
    void waitForWholeFrame() noexcept;
};

} // namespace viz
} // namespace tep
