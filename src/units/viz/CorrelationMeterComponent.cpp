/*
 * Shows how channels correlate by pulling each channel's disc towards or away from the others'
 * draggable squares. The squares sit on a circle whose radius follows the zoom parameter. A timer
 * polls the processor's `newData` flag, and for each new frame `drawFrame` reads the squares'
 * current centres, draws one disc per channel into a double-resolution trail image and fades the
 * whole image. `paintOverChildren` scales the trail down over the squares and grids, so older
 * discs fade out over later frames.
 */
#include "units/viz/CorrelationMeterComponent.h"

#include "model/Document.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/VizDescription.h"
#include "units/viz/VizLayout.h"

#include <algorithm>
#include <cmath>

namespace tep::viz
{

namespace
{
constexpr float halfPi = 1.5707964f;
constexpr float twoPi = 6.2831855f;
constexpr float silenceRms = 1.9073486e-6f;
// Each new frame multiplies all trail opacity; after 20 frames a disc keeps about 0.95^20 ≈ 36% of
// its alpha.
constexpr float fadePerFrame = 0.95f;

GraduationComponent::Settings gridSettings (bool horizontal)
{
    GraduationComponent::Settings settings;
    // Unlabelled grid lines; their range is replaced by ±1/zoom when the zoom changes.
    settings.divisors = { 1, 10 };
    settings.origin = 0;
    settings.horizontal = horizontal;
    settings.flip = false;
    settings.density = 100.0f;
    settings.tickLength = 1.0f;
    settings.tickLengthFactor = 1.0f;
    settings.tickThickness = 0.1f;
    settings.tickThicknessFactor = 0.5f;
    settings.labels = false;
    settings.maxLabelLevel = 1;
    settings.fontHeight = 10.0f;
    settings.labelPaddingX = 2.0f;
    settings.labelPaddingY = 2.0f;
    settings.range = juce::NormalisableRange<float> (0.0f, 1.0f);
    return settings;
}

juce::Image emptyTrail (int width, int height)
{
    // The image is cleared and at least 1 x 1, so it is valid even while the view has no size.
    return juce::Image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true);
}
} // namespace

//==============================================================================
CorrelationMeterComponent::Source::Source (juce::Colour colourToUse, const juce::String& name)
    : colour (colourToUse)
{
    setTooltip (name);
    // Large enough that no part of a source ever leaves its parent.
    constrainer.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
}

void CorrelationMeterComponent::Source::mouseDown (const juce::MouseEvent& event)
{
    // Sources can be dragged anywhere, which changes where the other channels' discs are pulled.
    dragger.startDraggingComponent (this, event);
}

void CorrelationMeterComponent::Source::mouseDrag (const juce::MouseEvent& event)
{
    dragger.dragComponent (this, event, &constrainer);
}

void CorrelationMeterComponent::Source::paint (juce::Graphics& g)
{
    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillRect (getLocalBounds());
    g.setColour (colour);
    // A 2 pixel half-transparent border around a solid inner square; the max keeps a tiny source
    // from getting a negative size.
    g.fillRect (2, 2, std::max (0, getWidth() - 4), std::max (0, getHeight() - 4));
}

juce::Point<int> CorrelationMeterComponent::Source::getCentre() const noexcept
{
    // The centre is in parent coordinates, rounded down by integer division.
    return { getX() + getWidth() / 2, getY() + getHeight() / 2 };
}

//==============================================================================
CorrelationMeterComponent::SourcesComponent::SourcesComponent (const ChannelInfos& channelInfos)
    : horizontalGrid (gridSettings (true)),
      verticalGrid (gridSettings (false))
{
    // The grids and squares are cached as an image; zoom changes call `repaint` on it explicitly.
    setBufferedToImage (true);
    addAndMakeVisible (horizontalGrid);
    addAndMakeVisible (verticalGrid);
    for (int i = 0; i < channelInfos.getNumChannels(); ++i)
    {
        sources.push_back (std::make_unique<Source> (channelInfos.getColour (i), channelInfos.getName (i)));
        addAndMakeVisible (*sources.back());
    }
}

void CorrelationMeterComponent::SourcesComponent::resized()
{
    horizontalGrid.setBounds (getLocalBounds());
    // Only the grids are sized here; the squares are placed by the outer component's
    // `placeSources`.
    verticalGrid.setBounds (getLocalBounds());
}

//==============================================================================
CorrelationMeterComponent::CorrelationMeterComponent (CorrelationMeterProcessor& correlationToShow, Document& document,
                                                      const ChannelInfos& channelInfos)
    : correlation (correlationToShow),
      sourcesComponent (channelInfos),
      listener (document, { { ids::vectorScopeZoom.toString(), [this] (float value) { zoomChanged (value); } } }),
      trail (emptyTrail (1, 1)),
      zoomSlider (Slider::verticalSettings, document, ids::vectorScopeZoom)
{
    addAndMakeVisible (sourcesComponent);
    addAndMakeVisible (zoomSlider);
    // Until `resized` runs, the trail is 1 x 1.
    startTimer (timerMs);
}

CorrelationMeterComponent::~CorrelationMeterComponent()
{
    stopTimer();
}

float CorrelationMeterComponent::levelFor (float rms) noexcept
{
    // Below the silence threshold, and for NaN, the disc is hidden.
    if (! (rms >= silenceRms))
        return 0.0f;
    const auto decibels = 6.0206f * std::log2 (rms);
    // Maps -96 dB .. +12 dB onto 0 .. 1: an RMS of 1 (0 dB) gives 96/108 ≈ 0.89.
    return juce::jlimit (0.0f, 1.0f, (decibels + 96.0f) / 108.0f);
}

CorrelationMeterComponent::Disc CorrelationMeterComponent::computeDisc (const CorrelationMeterProcessor& correlation,
                                                                        const std::vector<juce::Point<int>>& centres,
                                                                        int channel) noexcept
{
    const auto n = (int) centres.size();
    const auto own = centres[(size_t) channel].toFloat();
    juce::Point<float> sum;
    float weight = 1.0f; // the channel with itself

    for (int j = 0; j < n; ++j)
    {
        if (j == channel)
            continue;
        // Pairs are stored once, smaller index first, so the pair's order is normalised before
        // lookup.
        const auto index = CorrelationMeterProcessor::pairIndex (std::min (channel, j), std::max (channel, j), n);
        const auto c = correlation.pairs[index].correlation.load (std::memory_order_acquire);
        // Positive correlation pulls towards the other square and negative pushes away. With two
        // channels and c = 1 the disc sits at the midpoint; with c = -1 it sits half the distance
        // on the far side.
        sum += (centres[(size_t) j].toFloat() - own) * c;
        weight += std::abs (c);
    }

    // Channels the processor does not measure get an RMS of 0, so their discs are hidden.
    const auto rms = channel < correlation.numChannels()
                         ? correlation.channels[channel].rms.load (std::memory_order_acquire)
                         : 0.0f;
    return { own + sum / weight, levelFor (rms) };
}

void CorrelationMeterComponent::zoomChanged (float value)
{
    zoom = value;
    zoomInverse = 1.0f / value;
    const juce::NormalisableRange<float> range (-zoomInverse, zoomInverse);
    sourcesComponent.horizontalGrid.setRange (range);
    sourcesComponent.verticalGrid.setRange (range);
    sourcesComponent.repaint();
    // The circle's radius depends on the zoom, so the squares move with it.
    placeSources();
    repaint();
}

void CorrelationMeterComponent::placeSources()
{
    const auto w = getWidth();
    const auto h = getHeight();
    auto& sources = sourcesComponent.sources;
    const auto n = (int) sources.size();
    // At zoom 1 the square centres lie on a circle touching the shorter side.
    const auto radius = zoom * 0.5f * (float) std::min (w, h);

    for (int i = 0; i < n; ++i)
    {
        // Starts at -π/2 so the first source sits at the left middle, and later sources go
        // clockwise; with four sources they sit left, top, right and bottom.
        const auto angle = (float) i * twoPi / (float) n - halfPi;
        // Halves to the even integer, as the default rounding mode does.
        const auto x = (int) std::nearbyint (std::sin (angle) * radius + (float) (w / 2) - (float) (sourceSize / 2));
        const auto y = (int) std::nearbyint (-std::cos (angle) * radius + (float) (h / 2) - (float) (sourceSize / 2));
        sources[(size_t) i]->setBounds (x, y, sourceSize, sourceSize);
    }
}

void CorrelationMeterComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    sourcesComponent.setBounds (0, 0, w, h);
    // The trail is rebuilt at twice the size, which discards everything drawn so far.
    trail = emptyTrail (2 * w, 2 * h);

    // On too short a panel the slider is given empty bounds, so it takes no space.
    if (ResponsiveDesign::containerHeight (*this).value_or (minimumPanelHeight) < minimumPanelHeight)
    {
        zoomSlider.setBounds ({});
    }
    else
    {
        zoomSlider.setSize (20, 100);
        // Fits the slider inside a 3 pixel margin and shrinks it in proportion when 20 x 100 does
        // not fit. Below 7 x 7 it keeps its size and previous position.
        if (w >= 7 && h >= 7)
        {
            auto size = juce::Point<int> (20, 100);
            if (20 > w - 6 || 100 > h - 6)
                size = fitKeepingProportion (20, 100, w - 6, h - 6);
            zoomSlider.setBounds (3, 3, size.x, size.y);
        }
    }

    placeSources();
}

void CorrelationMeterComponent::paintOverChildren (juce::Graphics& g)
{
    if (! trail.isValid() || g.getClipBounds().isEmpty())
        return;

    const auto sx = trail.getWidth() > 0 ? (float) getWidth() / (float) trail.getWidth() : 1.0f;
    const auto sy = trail.getHeight() > 0 ? (float) getHeight() / (float) trail.getHeight() : 1.0f;
    // Scales the double-size trail by one half back onto the component, drawn over the squares.
    g.drawImageTransformed (trail, juce::AffineTransform::scale (sx, sy));
}

bool CorrelationMeterComponent::update()
{
    // Clearing the flag while reading it means each frame the audio side flags is drawn only once.
    if (! correlation.newData.exchange (false, std::memory_order_acq_rel))
        return false;
    drawFrame();
    repaint();
    return true;
}

void CorrelationMeterComponent::timerCallback()
{
    update();
}

void CorrelationMeterComponent::drawFrame()
{
    std::vector<juce::Point<int>> centres;
    centres.reserve (sourcesComponent.sources.size());
    for (const auto& source : sourcesComponent.sources)
        centres.push_back (source->getCentre());

    {
        juce::Graphics g (trail);
        for (int i = 0; i < (int) centres.size(); ++i)
        {
            const auto disc = computeDisc (correlation, centres, i);
            const auto diameter = 40.0f * disc.level * disc.level;
            g.setColour (juce::Colours::white.withAlpha (disc.level));
            // Doubling the centre converts component coordinates to trail pixels; a level of 1
            // gives a 40 trail-pixel, or 20 screen-pixel, disc at full opacity.
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (disc.centre * 2.0f));
        }
    }
    // Runs after the `Graphics` scope has ended, so the fade also dims the discs just drawn.
    trail.multiplyAllAlphas (fadePerFrame);
}

} // namespace tep::viz
