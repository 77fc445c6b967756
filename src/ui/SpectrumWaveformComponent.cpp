/*
 * Draws each added trace as a band that follows one channel's spectrum over a logarithmic
 * frequency axis, and answers readout queries about it. render() runs on the spectrum thread or,
 * after resized(), on the message thread under the processor's processingLock; under the write
 * lock it rebuilds one TraceShape per trace of an enabled channel: a top and bottom y for each
 * pixel column, stretched over the raw bins the column jumps over and never thinner than the
 * trace's thickness. paint() fills each band and, for traces with fill, a gradient area below it.
 * The item methods map a pixel to a frequency and read the spectrum with render's mapping.
 */
#include "ui/SpectrumWaveformComponent.h"

#include "model/Formatters.h"
#include "model/PitchMath.h"
#include "ui/DisplayMath.h"

#include <algorithm>
#include <cmath>

namespace tep
{

SpectrumWaveformComponent::SpectrumWaveformComponent (SpectrumsProcessor& processorToShow, const ChannelInfos& infos)
    : processor (&processorToShow),
      channelInfos (&infos)
{
    setInterceptsMouseClicks (false, false);
    processor->addRenderer (&link);
    startTimer (timerMs);
}

SpectrumWaveformComponent::~SpectrumWaveformComponent()
{
    stopTimer();

    // Lets a render in progress finish; the lock is not held while the processor waits for its
    // thread, which may be about to render into this view.
    {
        const juce::ScopedReadLock sl (lock);
    }
    processor->removeRenderer (&link);
}

// Traces keep their order, duplicates included; they show from the next render.
void SpectrumWaveformComponent::addTrace (const Trace& trace)
{
    const juce::ScopedWriteLock sl (lock);
    traceList.push_back (trace);
}

void SpectrumWaveformComponent::visibilityChanged()
{
    active.store (isVisible());
}

void SpectrumWaveformComponent::resized()
{
    width.store (getWidth());
    height.store (getHeight());

    // At once, so that the shapes fit the new size.
    refreshPaths();
}

void SpectrumWaveformComponent::refreshPaths()
{
    // The processor's lock first, as on the spectrum thread, so that no size change frees the
    // spectra meanwhile.
    const juce::ScopedReadLock pl (processor->processingLock);
    render();
}

void SpectrumWaveformComponent::render()
{
    if (! active.load())
        return;

    const auto w = width.load();
    const auto h = (float) height.load();
    const auto bottomDb = minDb.load();
    const auto topDb = maxDb.load();
    const auto firstPitch = pitchMin.load();
    const auto span = pitchSpan.load();
    const auto sampleRate = processor->sampleRate;

    const juce::ScopedWriteLock sl (lock);
    // The shapes vector only grows; numShapes marks the ones in use, and paint and copyShapes read
    // no further.
    numShapes = 0;

    for (const auto& trace : traceList)
    {
        // Out-of-range or disabled channels get no shape.
        if (trace.channel < 0 || trace.channel >= processor->numChannels())
            continue;

        auto& channel = processor->channels[trace.channel];
        if (! channel.enabled.load (std::memory_order_relaxed))
            continue;

        if (numShapes == (int) shapes.size())
            shapes.emplace_back();

        auto& shape = shapes[(size_t) numShapes++];
        shape.trace = trace;
        shape.width = std::max (w, 0);
        shape.height = (int) h;
        // Each column starts flat at the bottom edge (h, h); a short spectrum, a zero size or
        // sample rate leave it so.
        shape.columns.assign ((size_t) shape.width, { h, h });

        const juce::ScopedReadLock cl (channel.lock);
        const auto bins = channel.spectrum.size();
        if (channel.fftSize <= 0 || bins < 4 || w <= 0 || ! (sampleRate > 0.0f))
            continue;

        const auto* spectrum = channel.spectrum.data();
        const auto binsPerHertz = (float) channel.fftSize / sampleRate;
        const auto positionAt = [&] (int x)
        {
            const auto hertz = frequencyOfPitch (firstPitch + span * (float) x / (float) w);
            // The column's position in the spectrum array, clamped at 0: at 48 kHz and 1024
            // points, 1000 Hz gives 21.33 - 1 = 20.33.
            return std::max (hertz * binsPerHertz - 1.0f, 0.0f);
        };
        // Decibels to y on the same map getItemY uses; a smaller y is higher.
        const auto y = [&] (float decibels) { return spectrumY (decibels, bottomDb, topDb, h); };

        auto previous = positionAt (0);
        // When even the first column lies at bins - 3 or beyond, the whole shape stays flat.
        if ((int) previous >= bins - 3)
            continue;

        auto previousTop = y (interpolateSpectrum (spectrum, previous));
        auto previousBottom = previousTop;
        const auto thickness = trace.thickness;

        for (int x = 0; x < w; ++x)
        {
            const auto p = positionAt (x);
            const auto i = (int) p;
            // The remaining columns stay flat at the bottom.
            if (i >= bins - 3)
                break;

            const auto v = y (interpolateSpectrum (spectrum, p));
            auto top = v, bottom = v;

            // The raw bins the column jumps over.
            const auto end = std::min (i + (int) (p - previous), bins);
            // Column at p = 100.6 after 95.2: bins 100 .. 104 widen its top and bottom.
            for (int k = i; k < end; ++k)
            {
                const auto yk = y (spectrum[k]);
                top = std::min (top, yk);
                bottom = std::max (bottom, yk);
            }

            // Neighbours always touch, and the curve is at least `thickness` tall.
            const auto columnTop = std::min (top, previousBottom - thickness);
            // Thickness 1, previous column 50 .. 51, value at 80: the top becomes 50 and the
            // bottom max(81, 51) = 81, so the column spans 50 .. 81.
            const auto columnBottom = std::max (bottom - top >= thickness ? bottom : top + thickness,
                                                previousTop + thickness);

            shape.columns[(size_t) x] = { columnTop, columnBottom };
            previousTop = columnTop;
            previousBottom = columnBottom;
            previous = p;
        }
    }

    needsRepaint.store (true);
}

void SpectrumWaveformComponent::timerCallback()
{
    if (needsRepaint.exchange (false))
        repaint();
}

void SpectrumWaveformComponent::paint (juce::Graphics& g)
{
    const juce::ScopedReadLock sl (lock);

    for (int s = 0; s < numShapes; ++s)
    {
        const auto& shape = shapes[(size_t) s];
        const auto& columns = shape.columns;
        if (columns.empty())
            continue;

        const auto w = (int) columns.size();
        const auto& trace = shape.trace;

        juce::Path band;
        band.preallocateSpace (6 * w + 8);
        // Along the bottoms left to right, back along the tops right to left, then closed.
        band.startNewSubPath (0.0f, columns[0].bottom);
        for (int x = 0; x < w; ++x)
            band.lineTo ((float) x, columns[(size_t) x].bottom);
        for (int x = w - 1; x >= 0; --x)
            band.lineTo ((float) x, columns[(size_t) x].top);
        band.closeSubPath();

        g.setColour (trace.colour.withAlpha (trace.opacity));
        g.fillPath (band);

        if (trace.fill > 0.0f)
        {
            const auto h = (float) shape.height;
            juce::Path area;
            area.preallocateSpace (3 * w + 12);
            area.startNewSubPath (0.0f, columns[0].bottom);
            // The smallest bottom y, where the gradient reaches the full fill alpha.
            auto highest = columns[0].bottom;
            for (int x = 0; x < w; ++x)
            {
                area.lineTo ((float) x, columns[(size_t) x].bottom);
                highest = std::min (highest, columns[(size_t) x].bottom);
            }
            area.lineTo ((float) w, h);
            area.lineTo (0.0f, h);
            area.closeSubPath();

            // Transparent at the bottom edge, fadedAlpha of the fill at the curve's highest point.
            g.setGradientFill (juce::ColourGradient (trace.colour.withAlpha ((juce::uint8) 0), 0.0f, h,
                                                     trace.colour.withAlpha (fadedAlpha (trace.fill, trace.channel)),
                                                     0.0f, highest, false));
            g.fillPath (area);
        }
    }
}

std::vector<SpectrumWaveformComponent::TraceShape> SpectrumWaveformComponent::copyShapes() const
{
    const juce::ScopedReadLock sl (lock);
    // A copy of the shapes in use only.
    return { shapes.begin(), shapes.begin() + numShapes };
}

int SpectrumWaveformComponent::getNumItems() const
{
    return processor->numChannels();
}

bool SpectrumWaveformComponent::isItemVisible (int item) const
{
    return item >= 0 && item < processor->numChannels() && processor->channels[item].enabled.load();
}

juce::Colour SpectrumWaveformComponent::getItemColour (int item) const
{
    return channelInfos->getColour (item);
}

float SpectrumWaveformComponent::getXValue (float x, float viewWidth) const
{
    // Linear in pitch across the view, so frequency grows exponentially with x.
    return frequencyOfPitch (pitchMin.load() + pitchSpan.load() * x / viewWidth);
}

std::optional<float> SpectrumWaveformComponent::getItemValueAt (int item, float x, float viewWidth) const
{
    if (item < 0 || item >= processor->numChannels() || ! (processor->sampleRate > 0.0f))
        return std::nullopt;

    const auto hertz = getXValue (x, viewWidth);
    auto& channel = processor->channels[item];

    const juce::ScopedReadLock cl (channel.lock);
    const auto bins = channel.spectrum.size();
    // render's mapping without the clamp, so positions below 0 are refused.
    const auto p = hertz * (float) channel.fftSize / processor->sampleRate - 1.0f;

    // From B - 3 on the interpolation would read past the last bin (the curve stops there too).
    if (! (p >= 0.0f) || ! (p < (float) (bins - 3)))
        return std::nullopt;

    return interpolateSpectrum (channel.spectrum.data(), p);
}

juce::String SpectrumWaveformComponent::getXText (float frequency) const
{
    return "x = " + formatFrequency (frequency, 0.001f) + " (" + formatPitch (pitchOfFrequency (frequency)) + ")";
}

juce::String SpectrumWaveformComponent::getItemText (int item, float value) const
{
    return channelInfos->getName (item) + " = " + formatDecibels (true, value);
}

std::optional<float> SpectrumWaveformComponent::getItemY (int, float value, float viewHeight) const
{
    // The same dB scale as render, for the given view height, so a marker sits on the drawn curve.
    return spectrumY (value, minDb.load(), maxDb.load(), viewHeight);
}

} // namespace tep
