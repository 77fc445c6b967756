/*
 * Draws level meters for several channels: a full meter stacks a clickable peak box over a level
 * bar with an optional graduation, and a minimal meter is the bar alone. VUMetersComponent passes
 * refreshRate to its listener base and repaints on each notification. During that repaint every
 * meter's paint loads its Levels atomics and hands the values in decibels to its child displays,
 * which paint right after in the same pass. The first meter can be a faint bar laid behind the
 * others, and clicks anywhere reset the maximum peaks.
 */
#include "ui/VUMetersComponent.h"

#include "model/Formatters.h"

#include <algorithm>
#include <cmath>

namespace tep
{

namespace
{
constexpr int refreshRate = 60;
constexpr int maxPeakBoxHeight = 50;
// A peak box's text is 0.6 of its height and needs at least this size.
constexpr float minimumTextSize = 12.0f;
// Kept free on either side of a peak number.
constexpr float textMargin = 1.0f;
constexpr float summedChannelOpacity = 0.2f;
} // namespace

LevelDisplay::LevelDisplay (juce::Colour colourToUse, juce::String nameToShow, juce::NormalisableRange<float> rangeToUse)
    : colour (colourToUse), name (std::move (nameToShow)), range (std::move (rangeToUse))
{
}

void LevelDisplay::setLevels (float rmsDecibels, float peakDecibels) noexcept
{
    rmsDb = rmsDecibels;
    peakDb = peakDecibels;
}

float LevelDisplay::proportionOf (float decibels) const
{
    const auto p = range.convertTo0to1 (range.snapToLegalValue (decibels));
    // Silence (minus infinity) and anything that is not a number stay at the bottom.
    return p >= 0.0f ? std::min (p, 1.0f) : 0.0f;
}

void LevelDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (findColour (juce::Slider::backgroundColourId, true));

    // proportionOf snaps to the range and maps to 0..1: in a display 200 high a proportion of 0.75
    // puts the 2-pixel peak line at y = 50.
    const auto peakY = (1.0f - proportionOf (peakDb)) * h;
    g.setColour (colour);
    g.fillRect (0.0f, peakY, w, 2.0f);

    // The gradient spans the whole display, so a low bar shows in its faint lower part.
    const auto rmsY = (1.0f - proportionOf (rmsDb)) * h;
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, 0.0f, colour.withAlpha ((juce::uint8) 0), 0.0f, h, false));
    // The RMS bar runs from its level down to the bottom; max keeps the height from going
    // negative.
    g.fillRect (0.0f, rmsY, w, std::max (h - rmsY, 0.0f));
}

juce::String LevelDisplay::getTooltip()
{
    return name + ": Peak " + formatDecibels (true, peakDb) + ", RMS " + formatDecibels (true, rmsDb);
}

PeakDisplay::PeakDisplay (Levels& levelsToShow) : levels (levelsToShow)
{
}

void PeakDisplay::mouseDown (const juce::MouseEvent&)
{
    // Resets the shared maximum and asks for a repaint right away rather than waiting for the next
    // notification.
    levels.resetMaxPeak();
    repaint();
}

void PeakDisplay::paint (juce::Graphics& g)
{
    // The box turns red once the maximum peak has reached 0 dB or above.
    const auto fullScale = maxPeakDb >= 0.0f;
    g.fillAll (fullScale ? juce::Colours::red.withAlpha ((juce::uint8) 0xCC)
                         : findColour (juce::Slider::backgroundColourId, true));

    const auto textSize = 0.6f * (float) getHeight();
    // Below a height of 20 the text would be under 12, so only the fill shows: a height of 19
    // gives 11.4.
    if (textSize < minimumTextSize)
        return;

    // A number cut to what fits would read as another, whole number ("-14" for -14.5): it is drawn
    // smaller, then rounded to fewer decimals, and not at all when even that does not fit.
    const auto room = (float) getWidth() - 2.0f * textMargin;
    for (const auto decimals : { 2, 1, 0 })
    {
        // At or below -120 dB the number gives way to formatDecibels' own text.
        const auto text = maxPeakDb > -120.0f ? formatNumber (decimals, maxPeakDb, 0.0f) : formatDecibels (false, maxPeakDb);
        // A height of 30 tries sizes 18 down to 12 with two decimals, then the same with one, then
        // with none.
        for (auto size = textSize; size >= minimumTextSize; size -= 1.0f)
        {
            const juce::Font font (size);
            if (font.getStringWidthFloat (text) <= room)
            {
                g.setFont (font);
                g.setColour (findColour (juce::TextButton::textColourOnId, true));
                g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
                return;
            }
        }
    }
}

juce::String PeakDisplay::getTooltip()
{
    return "Max peak: " + formatDecibels (true, maxPeakDb) + " (click to reset)";
}

VUMeterComponent::VUMeterComponent (Levels& levelsToShow, juce::Colour colour, const juce::String& name,
                                    const juce::NormalisableRange<float>& range, bool withGraduation)
    : levels (levelsToShow),
      peakDisplay (levelsToShow),
      levelDisplay (colour, name, range),
      graduation (graduationSettings (range))
{
    addAndMakeVisible (peakDisplay);
    addAndMakeVisible (levelDisplay);

    if (withGraduation)
    {
        // It changes only with the size; clicks go to the bar below.
        graduation.setBufferedToImage (true);
        graduation.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (graduation);
    }
}

GraduationComponent::Settings VUMeterComponent::graduationSettings (const juce::NormalisableRange<float>& range)
{
    GraduationComponent::Settings s;
    s.divisors = { 2, 6, 1000 };
    s.origin = 0;
    s.horizontal = false;
    s.flip = true;
    s.startEdge = false;
    s.endEdge = false;
    s.density = 50.0f;
    s.tickLength = 1.0f;
    s.tickLengthFactor = 0.5f;
    s.tickThickness = 0.5f;
    s.tickThicknessFactor = 0.5f;
    s.labels = false;
    s.range = range;
    return s;
}

void VUMeterComponent::paint (juce::Graphics&)
{
    // Children paint after their parent in the same pass, so the displays draw the values set
    // here; each atomic is loaded on its own with relaxed order, so the values may come from
    // different updates.
    levelDisplay.setLevels (levelToDecibels (levels.rms.load (std::memory_order_relaxed)),
                            levelToDecibels (levels.peak.load (std::memory_order_relaxed)));
    peakDisplay.setMaxPeak (levelToDecibels (levels.maxPeak.load (std::memory_order_relaxed)));
}

void VUMeterComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The peak box is square up to 50: for 20 by 200 it is 20 high, and the bar starts at 22 and
    // is 178 high.
    const auto box = std::min ({ w, h, maxPeakBoxHeight });
    peakDisplay.setBounds (0, 0, w, box);

    const auto rest = h - box;
    const auto gap = std::min (rest, 2);
    levelDisplay.setBounds (0, box + gap, w, rest - gap);
    // The graduation lies exactly over the bar.
    graduation.setBounds (levelDisplay.getBounds());
}

MinimalVUMeterComponent::MinimalVUMeterComponent (Levels& levelsToShow, juce::Colour colour, const juce::String& name,
                                                  const juce::NormalisableRange<float>& range)
    : levels (levelsToShow), levelDisplay (colour, name, range)
{
    addAndMakeVisible (levelDisplay);
}

void MinimalVUMeterComponent::paint (juce::Graphics&)
{
    levelDisplay.setLevels (levelToDecibels (levels.rms.load (std::memory_order_relaxed)),
                            levelToDecibels (levels.peak.load (std::memory_order_relaxed)));
}

void MinimalVUMeterComponent::resized()
{
    levelDisplay.setBounds (getLocalBounds());
}

VUMetersComponent::VUMetersComponent (DynArray<Levels>& levelsToShow, const ChannelInfos& channelInfos,
                                      juce::NormalisableRange<float> range, bool firstMinimalToUse, bool withGraduations)
    : GraphicalListener (this, refreshRate, {}),
      firstMinimal (firstMinimalToUse),
      levels (levelsToShow)
{
    // Clicks on any meter reset the maximum peaks too.
    addMouseListener (this, true);

    for (int i = 0; i < levels.size(); ++i)
    {
        auto& record = levels[i];
        // Set, so that the first refresh paints.
        subscribe (record.changed, true);

        const auto colour = channelInfos.getColour (i);
        const auto name = channelInfos.getName (i);

        juce::Component* meter = nullptr;
        if (i == 0 && firstMinimal)
        {
            // Alpha times 0.2, rounded: a fully opaque colour gives 51.
            const auto alpha = std::min (juce::roundToInt (colour.getAlpha() * summedChannelOpacity), 255);
            meter = new MinimalVUMeterComponent (record, colour.withAlpha ((juce::uint8) alpha), name, range);
        }
        else
        {
            meter = new VUMeterComponent (record, colour, name, range, withGraduations);
        }

        meters.add (meter);
        addAndMakeVisible (meter);
    }
}

VUMetersComponent::~VUMetersComponent()
{
    unsubscribeAll();
    meters.clear (true);
}

void VUMetersComponent::mouseDown (const juce::MouseEvent&)
{
    // Resets every channel's maximum; a click on a peak box also reaches PeakDisplay::mouseDown.
    for (int i = 0; i < levels.size(); ++i)
        levels[i].resetMaxPeak();
}

void VUMetersComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto n = meters.size();
    const auto m = firstMinimal ? 1 : 0;
    const auto k = n - m;
    // With no full meter nothing is laid out, not even a minimal one.
    if (k < 1)
        return;

    // Two rows only without a minimal meter and when meters would be under 5 pixels wide: 30
    // meters in 100 pixels give 3, so 15 go in the first row with meterWidth 6.
    const bool twoRows = m == 0 && width / k < 5;
    const auto firstRowCount = twoRows ? (n + 1) / 2 : k;
    const auto meterWidth = width / firstRowCount;
    // Meters wider than 2 pixels lose 1 on each side as a gap; narrower ones keep their full
    // width.
    const auto gapX = meterWidth > 2 ? 1 : 0;
    const auto shrink = meterWidth > 2 ? 2 : 0;

    auto rowY = 0;
    auto rowHeight = twoRows ? height / 2 : height;
    auto x = 0;
    auto remaining = width;

    for (int i = m; i < n; ++i)
    {
        if (twoRows && i == firstRowCount)
        {
            rowY = height / 2;
            rowHeight = height - height / 2;
            x = 0;
            remaining = width;
        }

        const auto w = std::min (remaining, meterWidth);
        // For width 100 with a minimal first meter and four full ones: meterWidth 25, bars at x =
        // 1, 26, 51 and 76, each 23 wide, from y = 1 and 2 pixels less high than the row.
        meters[i]->setBounds (x + gapX, rowY + 1, std::max (w - shrink, 0), std::max (rowHeight - 2, 0));
        x += w;
        remaining -= w;
    }

    if (m == 1)
    {
        // Behind the full meters, from below their peak boxes to where their bars end.
        const auto box = std::min (meterWidth, maxPeakBoxHeight);
        // In that example box = min(25, 50) = 25 and the minimal meter spans (1, 28, 98, height -
        // 29).
        meters[0]->setBounds (gapX, box + 3, std::max (k * meterWidth - shrink, 0), std::max (height - box - 4, 0));
    }
}

void VUMetersComponent::notifierCallback()
{
    // Each notification repaints the whole strip, and each meter reads its levels again in its
    // paint.
    repaint();
}

} // namespace tep
