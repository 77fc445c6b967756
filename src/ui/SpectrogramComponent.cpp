/*
 * Draws a scrolling spectrogram. After each analysis the spectrum thread calls render(), which
 * writes one row of a 4000-row ring image under the write lock, one pixel per column, mixing the
 * enabled channels' levels near that column's bin into one colour, and then sets needsRepaint. The
 * message thread's timer repaints when it finds that flag, and paint() stretches the image's pitch
 * range over the view's pitchMin .. pitchMin + pitchSpan window, newest row at the bottom. The
 * view's size, its visibility and the processor's size changes reach render() through atomics.
 */
#include "ui/SpectrogramComponent.h"

#include "model/Levels.h"
#include "model/PitchMath.h"
#include "ui/DisplayMath.h"

#include <algorithm>
#include <cmath>

namespace tep
{

SpectrogramComponent::SpectrogramComponent (SpectrumsProcessor& processorToShow, const ChannelInfos& infos)
    : processor (&processorToShow)
{
    setInterceptsMouseClicks (false, false);

    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    for (int c = 0; c < processor->numChannels(); ++c)
    {
        const auto colour = infos.getColour (c);
        ChannelHue hue;
        hue.angle = colour.getHue() * twoPi;
        // Scaled by 1.3 and not clamped; render squares the length of the mean vector into the
        // saturation, so a lone channel of saturation 0.5 shows at 0.65 x 0.65 = 0.4225.
        hue.saturation = colour.getSaturation() * 1.3f;
        hue.x = std::cos (hue.angle) * hue.saturation;
        hue.y = std::sin (hue.angle) * hue.saturation;
        channelHues.push_back (hue);
    }

    processor->addChangeListener (this);
    processor->addRenderer (&link);
    startTimer (timerMs);
}

SpectrogramComponent::~SpectrogramComponent()
{
    stopTimer();
    processor->removeChangeListener (this);

    // Lets a render in progress finish; not held while the processor waits for its thread.
    {
        // Taking and releasing the read lock waits for any render that holds the write lock.
        const juce::ScopedReadLock sl (lock);
    }
    processor->removeRenderer (&link);
}

int SpectrogramComponent::imageWidthFor (int fftSize) noexcept
{
    // 4096 points give 64 x 32 = 2048 columns; a size of 0 or less gives no image.
    return fftSize > 0 ? (int) std::sqrt ((double) fftSize) * 32 : 0;
}

float SpectrogramComponent::firstPitch (float sampleRate, int fftSize) noexcept
{
    // The pitch of bin 1 (sampleRate / n Hz), in semitones above pitchZeroHertz.
    return 12.0f * std::log2 (sampleRate / pitchZeroHertz / (float) fftSize);
}

float SpectrogramComponent::lastPitch (float sampleRate, int fftSize) noexcept
{
    // Bin n/2 - 1, with integer halving.
    return 12.0f * std::log2 (sampleRate / pitchZeroHertz * (float) (fftSize / 2 - 1) / (float) fftSize);
}

void SpectrogramComponent::resized()
{
    boundsWidth.store (getWidth());
    boundsHeight.store (getHeight());
}

void SpectrogramComponent::visibilityChanged()
{
    active.store (isVisible());
}

void SpectrogramComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The spectrum thread builds the new image on its next render.
    sizeChanged.store (true);
}

void SpectrogramComponent::timerCallback()
{
    if (needsRepaint.exchange (false))
        repaint();
}

juce::Image SpectrogramComponent::getImage() const
{
    const juce::ScopedReadLock sl (lock);
    return image;
}

int SpectrogramComponent::getRow() const
{
    const juce::ScopedReadLock sl (lock);
    return row;
}

void SpectrogramComponent::render()
{
    if (! active.load())
        return;

    // The scale is read once per row, before the lock.
    const auto bottomDb = minDb.load();
    const auto topDb = maxDb.load();
    const auto n = processor->fftSize;
    const auto sampleRate = processor->sampleRate;

    const juce::ScopedWriteLock sl (lock);

    if (sizeChanged.exchange (false))
    {
        // The history goes with the old size; the row index carries on.
        image = n > 0 ? juce::Image (juce::Image::ARGB, imageWidthFor (n), imageHeight, true, juce::SoftwareImageType())
                      : juce::Image();
        imageFftSize = n;
    }

    if (! image.isValid() || n <= 0 || ! (sampleRate > 0.0f))
        return;

    const auto w = image.getWidth();
    const auto h = image.getHeight();
    const auto half = n / 2;
    const auto p1 = firstPitch (sampleRate, n);
    const auto pTop = lastPitch (sampleRate, n);
    const auto binsPerHertz = pitchZeroHertz * (float) n / sampleRate;
    // The columns split the pitch range evenly; a single column gets a step of 0.
    const auto pitchStep = w > 1 ? (pTop - p1) / (float) (w - 1) : 0.0f;

    const juce::Image::BitmapData pixels (image, 0, row, w, 1, juce::Image::BitmapData::writeOnly);
    auto previous = 0.0f;

    for (int j = 0; j < w; ++j)
    {
        // The column's fractional bin, exp2(pitch / 12) x pitchZeroHertz x n / sampleRate: column
        // 0 lands on bin 1, the last on bin n/2 - 1.
        const auto x = std::exp2 ((p1 + (float) j * pitchStep) / 12.0f) * binsPerHertz;
        // Kernel half-width: the bins since the previous column plus 1, capped by the whole bins
        // left below bin half - 1. Column 0 (x = 1 after 0) gets 2; a column at the top bin gets 0
        // and is skipped, its pixel left as it was.
        const auto k = std::min ((int) ((float) (half - 1) - x), (int) (x - previous) + 1);
        previous = x;
        if (k <= 0)
            continue;

        // A triangular kernel over bins base + 1 - k .. base + k, its weights summing to k^2.
        const auto base = (int) x;
        const auto fraction = x - (float) base;
        const auto norm = 1.0f / (float) (k * k);

        float total = 0.0f, sumX = 0.0f, sumY = 0.0f;
        for (int c = 0; c < processor->numChannels(); ++c)
        {
            const auto& channel = processor->channels[c];
            if (! channel.enabled.load (std::memory_order_relaxed) || channel.spectrum.size() < half)
                continue;

            const auto* spectrum = channel.spectrum.data() + base;
            float sum = 0.0f;
            // With k = 2 and fraction 0 the weights for o = -1 .. 2 are 1, 2, 1, 0, summing to 4.
            for (int o = 1 - k; o <= k; ++o)
                sum += ((float) k - std::abs ((float) o - fraction)) * spectrum[o];

            // The weighted mean, scaled and passed to exp2, becomes a linear amplitude; below
            // silenceThreshold it counts as none.
            auto amplitude = std::exp2 (sum * norm * 0.1660964f);
            if (amplitude < silenceThreshold)
                amplitude = 0.0f;

            total += amplitude;
            sumX += amplitude * channelHues[(size_t) c].x;
            sumY += amplitude * channelHues[(size_t) c].y;
        }

        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (j, 0));

        // Silent or disabled everywhere: the mean vector would be 0 / 0.
        if (! (total > 0.0f))
        {
            pixel->setARGB (0, 0, 0, 0);
            continue;
        }

        // Alpha from where the summed level falls on the minDb .. maxDb scale.
        const auto opacity = opacityByte ((levelToDecibels (total) - bottomDb) / (topDb - bottomDb));
        const auto meanX = sumX / total;
        const auto meanY = sumY / total;
        // Hue is the angle of the summed channel vectors, saturation the squared length of their
        // level-weighted mean: two channels of opposite hue at equal level cancel to saturation 0,
        // white.
        const juce::Colour colour (std::atan2 (sumY, sumX) / juce::MathConstants<float>::twoPi,
                                   meanX * meanX + meanY * meanY, 1.0f, opacity);
        pixel->set (colour.getPixelARGB());
    }

    // The ring wraps: row 3999 is followed by row 0.
    row = (row + 1) % h;
    needsRepaint.store (true);
}

void SpectrogramComponent::paint (juce::Graphics& g)
{
    const juce::ScopedReadLock sl (lock);
    if (! image.isValid() || imageFftSize <= 0)
        return;

    const auto viewWidth = (double) boundsWidth.load();
    const auto viewHeight = boundsHeight.load();
    const auto span = (double) pitchSpan.load();
    const auto left = (double) pitchMin.load();
    if (! (span > 0.0) || viewHeight < 2)
        return;

    // In double, so that a window of exactly the image's pitches lands on 0 and the full width.
    const auto sampleRate = processor->sampleRate;
    // Pitch p lands at (p - pitchMin) x width / span: with pitchMin 27, span 108 and 1080 px, 10
    // px per semitone.
    const auto x1 = (int) (((double) firstPitch (sampleRate, imageFftSize) - left) * viewWidth / span);
    const auto x2 = (int) (((double) lastPitch (sampleRate, imageFftSize) - left) * viewWidth / span);

    const auto w = image.getWidth();
    const auto h = image.getHeight();
    const auto shown = std::min (viewHeight - 1, h);

    // The newest rows at the bottom (the last view row stays free), the ring's end above them.
    if (row >= shown)
    {
        // Enough rows above `row`: the newest `shown` rows lie in one piece just before it.
        g.drawImage (image, x1, viewHeight - 1 - shown, x2 - x1, shown, 0, row - shown, w, shown);
        return;
    }

    if (row > 0)
        g.drawImage (image, x1, viewHeight - 1 - row, x2 - x1, row, 0, 0, w, row);

    // Wrapped: rows 0 .. row - 1 go at the bottom, the ring's last rows above them. View 301 high,
    // row 100: 300 shown, image rows 3800 .. 3999 at y 0 .. 199, rows 0 .. 99 at y 200 .. 299.
    const auto older = shown - row;
    g.drawImage (image, x1, viewHeight - 1 - shown, x2 - x1, older, 0, h - older, w, older);
}

} // namespace tep
