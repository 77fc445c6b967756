/*
 * Draws an axis scale. computeScale picks a power-of-ten step from the range and the axis length,
 * lists the tick indices between the limits, grades each one by the divisors, sizes it by its
 * level and places it through the range's skew. layoutLabels then labels levels from maxLabelLevel
 * downwards, keeping only boxes that stay clear of the last kept one. paint recomputes both on
 * every repaint, so changes to the settings or the size need nothing cached to be rebuilt.
 */
#include "ui/GraduationComponent.h"

#include <algorithm>
#include <cmath>

namespace tep
{

namespace
{
// More ticks than this only come from absurd settings; they would also overflow the indices.
constexpr double maxTickCount = 100000.0;

// The skewed proportion of the range. Ticks outside the range (edge ticks) keep their side.
double skewed (double p, const juce::NormalisableRange<float>& range)
{
    // Symmetric skew bends each half about the centre. With p 0.75 and skew 2: d is 0.5, 0.5² is
    // 0.25, giving 0.625. A negative p is mirrored so that an edge tick stays below the start.
    const auto skew = (double) range.skew;
    if (range.symmetricSkew)
    {
        const auto d = 2.0 * p - 1.0;
        return 0.5 + 0.5 * (d < 0.0 ? -1.0 : (d > 0.0 ? 1.0 : 0.0)) * std::pow (std::abs (d), skew);
    }
    return p < 0.0 ? -std::pow (-p, skew) : std::pow (p, skew);
}
} // namespace

GraduationComponent::GraduationComponent (Settings settingsToUse) : settings (std::move (settingsToUse))
{
}

void GraduationComponent::setRange (juce::NormalisableRange<float> newRange)
{
    settings.range = std::move (newRange);
    repaint();
}

GraduationComponent::Scale GraduationComponent::computeScale (const Settings& s, float width, float height)
{
    Scale scale;
    scale.margin = (s.startEdge || s.endEdge) ? s.tickThickness : 0.0f;
    const auto w = std::max (width - 2.0f * scale.margin, 0.0f);
    const auto h = std::max (height - 2.0f * scale.margin, 0.0f);
    scale.axisLength = s.horizontal ? w : h;
    scale.crossLength = s.horizontal ? h : w;

    const auto start = (double) s.range.start;
    const auto end = (double) s.range.end;
    // Written with a negation so that NaN bounds also produce an empty scale.
    if (! (end > start) || ! (scale.axisLength > 0.0f))
        return scale;

    // log2 times 0.30103 gives log10. Range 0–20000 on a 500 px axis with density 50: 2000 values
    // per 50 px, log10 is 3.3, and the step is 1000.
    const auto step = std::pow (10.0, std::floor (std::log2 ((end - start) * (double) s.density / scale.axisLength) * 0.30103));
    if (step == 0.0 || ! std::isfinite (step))
        return scale;

    const auto lo = std::max (start, s.minimum.has_value() ? (double) *s.minimum : start) / step;
    const auto hi = std::min (end, s.maximum.has_value() ? (double) *s.maximum : end) / step;
    // Without startEdge the floored index is skipped. For a start of 0 this drops the tick at 0;
    // for 150 with step 1000 it drops the tick at 0, which lies before the start.
    const auto first = std::floor (lo) + (s.startEdge ? 0.0 : 1.0);
    const auto last = std::ceil (hi) - (s.endEdge ? 0.0 : 1.0);
    // The limits keep the count bounded and the indices within int range.
    if (! (last >= first) || last - first >= maxTickCount || std::abs (first) >= 1.0e9 || std::abs (last) >= 1.0e9)
        return scale;

    scale.step = (float) step;
    const auto startIndex = start / step;
    const auto span = end / step - startIndex;
    scale.ticks.reserve ((size_t) (last - first) + 1);

    for (auto n = (int) first; n <= (int) last; ++n)
    {
        Tick tick;
        tick.index = n;
        tick.value = (float) (step * n);
        tick.level = 0;
        // With divisors {10, 2} and origin 0, tick 20 is level 0, tick 4 is level 1 and tick 3 is
        // level 2. A zero divisor always lowers the level, so the modulo never divides by zero.
        for (const auto d : s.divisors)
            if (d == 0 || (n - s.origin) % d != 0)
                ++tick.level;

        // Each level scales both sizes by its factor; level 2 with factors of 0.5 gives a quarter.
        tick.thickness = s.tickThickness * std::pow (s.tickThicknessFactor, (float) tick.level);
        tick.length = s.tickLength * std::pow (s.tickLengthFactor, (float) tick.level) * scale.crossLength;

        // Positions use the range's ends, not minimum and maximum, so edge ticks fall below 0 or
        // above 1.
        const auto p = skewed ((n - startIndex) / span, s.range);
        tick.position = (float) ((s.flip ? 1.0 - p : p) * scale.axisLength);

        const auto t = tick.thickness;
        const auto l = tick.length;
        const auto pos = tick.position;
        // min and abs keep the rectangle's size positive when the thickness or length is negative.
        if (s.horizontal)
            tick.bounds = { std::min (pos, pos + t), std::min (l, 0.0f), std::abs (t), std::abs (l) };
        else
            tick.bounds = { std::min (l, 0.0f), std::min (pos, pos + t), std::abs (l), std::abs (t) };

        scale.ticks.push_back (tick);
    }

    return scale;
}

std::vector<GraduationComponent::Label> GraduationComponent::layoutLabels (
    const Settings& s, const Scale& scale, float width, float height,
    const std::function<float (const juce::String&)>& textWidth)
{
    std::vector<Label> labels;
    // Labels need their text function; without one the scale is drawn bare.
    jassert (! s.labels || s.toText != nullptr);
    if (! s.labels || s.toText == nullptr || ! (scale.axisLength > 100.0f))
        return labels;

    // A scale too short for a label among its labelled levels (a span of a few steps of a coarse
    // step) would be drawn bare although it has room: it labels its next levels instead.
    auto deepestLevel = s.maxLabelLevel;
    // The deepest level any tick has bounds the fallback search.
    for (const auto& tick : scale.ticks)
        deepestLevel = std::max (deepestLevel, tick.level);

    // Each pass lays out all the labels again, one level deeper, and stops at the first that
    // yields text.
    for (auto level = s.maxLabelLevel; level <= deepestLevel; ++level)
    {
        labels = layoutLabelsToLevel (s, scale, width, height, textWidth, level);
        if (std::any_of (labels.begin(), labels.end(), [] (const Label& l) { return l.text.isNotEmpty(); }))
            break;
    }
    return labels;
}

std::vector<GraduationComponent::Label> GraduationComponent::layoutLabelsToLevel (
    const Settings& s, const Scale& scale, float width, float height,
    const std::function<float (const juce::String&)>& textWidth, int maxLevel)
{
    std::vector<Label> labels;
    const auto m = scale.margin;
    const auto w = std::max (width - 2.0f * m, 0.0f);
    const auto h = std::max (height - 2.0f * m, 0.0f);
    juce::Rectangle<float> lastDrawn, lastText;

    // Neighbouring texts keep a text height between them along the axis, so that dense ticks (a
    // skewed range) do not crowd their labels into a column of lines.
    const auto textOf = [&s] (juce::Rectangle<float> box) {
        // The text area is the box less its padding; the padding is capped at half the box so the
        // area cannot invert.
        return box.reduced (std::min (s.labelPaddingX, box.getWidth() * 0.5f), std::min (s.labelPaddingY, box.getHeight() * 0.5f));
    };
    const auto apart = [&s] (juce::Rectangle<float> text, juce::Rectangle<float> previous) {
        // Grows only along the axis, by one font height.
        const auto spaced = s.horizontal ? text.expanded (s.fontHeight, 0.0f) : text.expanded (0.0f, s.fontHeight);
        return ! spaced.intersects (previous);
    };

    for (const auto& tick : scale.ticks)
    {
        if (tick.level > maxLevel)
            continue;

        auto text = s.toText (scale.step * (float) tick.index);
        auto boxWidth = std::max (textWidth (text) + 2.0f * s.labelPaddingX, 0.0f);
        auto boxHeight = std::max (s.fontHeight + 2.0f * s.labelPaddingY, 0.0f);

        const auto anchor = s.labelAtTickOrigin ? tick.bounds.getTopLeft() : tick.bounds.getBottomRight();
        auto x = anchor.x - boxWidth * 0.5f;
        auto y = anchor.y - boxHeight * 0.5f;

        // Inside the margins.
        x = x < m ? m : std::min (x, std::max (w - boxWidth, 0.0f) + m);
        y = y < m ? m : std::min (y, std::max (h - boxHeight, 0.0f) + m);
        // A box larger than the area is cut to it.
        boxWidth = std::min (w, boxWidth);
        boxHeight = std::min (h, boxHeight);

        const juce::Rectangle<float> box (x, y, boxWidth, boxHeight);
        // The first label is always kept; each later one is tested only against the last one kept,
        // in index order.
        if (! labels.empty() && (box.intersects (lastDrawn) || ! apart (textOf (box), lastText)))
            continue;

        labels.push_back ({ tick.index, std::move (text), box });
        lastDrawn = box;
        lastText = textOf (box);
    }

    return labels;
}

void GraduationComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto scale = computeScale (settings, width, height);

    g.setColour (juce::Colours::white);
    for (const auto& tick : scale.ticks)
        g.fillRect (tick.bounds);

    const juce::Font font (settings.fontHeight);
    const auto labels = layoutLabels (settings, scale, width, height,
                                      [&font] (const juce::String& text) { return font.getStringWidthFloat (text); });
    g.setFont (font);
    for (const auto& label : labels)
        g.drawText (label.text, label.box, juce::Justification::centred, true);
}

} // namespace tep
