/*
 * Shows one dot per modulation link of a parameter and lays them out along a strip. Dots are kept
 * in chain order, and a dot's index in the dots vector is also its index in the rectangles that
 * computeRectangles returns. Every layout change goes through the same path: computeRectangles
 * gives exact float rectangles, and applyRectangles turns them into integer bounds plus fractional
 * insets that ColoredDot::paint draws inside. Link changes rebuild all dots. Size changes, depth
 * changes of the highlighted link and highlight changes recompute the layout, and only a highlight
 * change animates it.
 */
#include "ui/ModulationsIndicator.h"

#include "ui/ModulationColour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tep
{

std::vector<ModulationSource::ParameterLink*> linksInChainOrder (const ModulatedParameter& parameter)
{
    std::vector<ModulationSource::ParameterLink*> links;
    for (const auto& link : parameter.getLinks())
        links.push_back (link.get());

    // A link without a source gets the largest int as its position, so it sorts after every real
    // chain index.
    const auto position = [] (const ModulationSource::ParameterLink* link) {
        return link->source != nullptr ? link->source->getIndex() : std::numeric_limits<int>::max();
    };
    std::stable_sort (links.begin(), links.end(),
                      [&position] (const auto* a, const auto* b) { return position (a) < position (b); });
    return links;
}
ModulationsIndicator::ModulationsIndicator (ModulatedParameter* parameterToShow, int orientationToUse,
                                            PositionFunction positionFunction)
    : parameter (parameterToShow), orientation (orientationToUse), positionOf (std::move (positionFunction))
{
    // The listener is added before the first build, so the dots follow every later change of
    // links; with a null parameter the strip stays empty.
    setInterceptsMouseClicks (false, false);
    if (parameter != nullptr)
        parameter->addListener (this);
    modulationsChanged();
}

ModulationsIndicator::~ModulationsIndicator()
{
    // The indicator stops listening first, so a link change during teardown cannot rebuild dots
    // that are being destroyed.
    if (parameter != nullptr)
        parameter->removeListener (this);
    animator.cancelAllAnimations (false);
    dots.clear();
    positionOf = nullptr;
}

void ModulationsIndicator::modulationsChanged()
{
    // Any animation is stopped first. The new dots all start unhighlighted, so every rebuild drops
    // the highlight.
    animator.cancelAllAnimations (false);
    dots.clear();

    if (parameter == nullptr)
        return;

    for (auto* link : linksInChainOrder (*parameter))
    {
        // The dot keeps a reference to the link, and setHighlightedLink matches links by that
        // address.
        dots.push_back (std::make_unique<ColoredDot> (*this, *link));
        addAndMakeVisible (*dots.back());
    }
    resized();
}

void ModulationsIndicator::resized()
{
    // A running animation would carry the dots back to where the old layout put them.
    animator.cancelAllAnimations (false);
    applyRectangles (computeRectangles(), 0);
}

void ModulationsIndicator::setHighlightedLink (ModulationSource::ParameterLink* link)
{
    const auto current = findHighlighted();
    const auto* currentLink = current >= 0 ? &dots[(size_t) current]->link : nullptr;
    // A null link matches a null current highlight, so clearing an empty highlight returns here
    // without relaying out.
    if (currentLink == link)
        return;

    for (auto& dot : dots)
        dot->highlighted = &dot->link == link;

    const auto next = findHighlighted();
    // Moving means one highlight goes straight to another and takes moveMilliseconds. Turning a
    // highlight on or off takes switchMilliseconds.
    const bool moving = current >= 0 && next >= 0;

    animator.cancelAllAnimations (false);
    lastAnimationMilliseconds = moving ? moveMilliseconds : switchMilliseconds;
    applyRectangles (computeRectangles(), lastAnimationMilliseconds);
}

int ModulationsIndicator::findHighlighted() const
{
    for (size_t i = 0; i < dots.size(); ++i)
        if (dots[i]->highlighted)
            return (int) i;
    return -1;
}

std::vector<juce::Rectangle<float>> ModulationsIndicator::computeRectangles() const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto d = std::min (width, height);
    const bool horizontal = orientation == 0;
    constexpr float gap = 2.0f;

    std::vector<juce::Rectangle<float>> rectangles;
    rectangles.reserve (dots.size());

    const auto k = findHighlighted();
    if (k < 0 || parameter == nullptr)
    {
        // Without a highlight, dot i starts i * (d + 2) along the strip. Example: a horizontal
        // strip 100 wide and 10 high gives d = 10 and x = 0, 12, 24; a vertical strip 10 wide and
        // 100 high gives y = 90, 78, 66 from the bottom.
        const auto step = d + gap;
        for (size_t i = 0; i < dots.size(); ++i)
            rectangles.push_back (horizontal ? juce::Rectangle<float> ((float) i * step, 0.0f, d, height)
                                             : juce::Rectangle<float> (0.0f, height - d - (float) i * step, width, d));
        return rectangles;
    }

    // The bar can reach at most the strip's long side minus one dot, either way from the dot box
    // centred on the parameter's position.
    const auto length = std::max (width, height) - d;
    const auto p = positionOf != nullptr ? positionOf (parameter->getValue()) : juce::Point<float>();
    const auto boxStart = horizontal ? p.x - d / 2.0f : p.y - d / 2.0f;

    const auto& link = dots[(size_t) k]->link;
    const auto sc = (float) dots[(size_t) k]->scale.getValue();
    const auto range = link.source != nullptr ? link.source->getOutputRange() : ModuleDescription::Range {};
    // A negative depth swaps the ends of the range. Example: length 90 with range 0 to 1 gives e1
    // = 0, e2 = 45 at depth 0.5, so the bar runs from boxStart to boxStart + 55. At depth -0.5 it
    // gives e1 = -45, e2 = 0, so the bar runs from boxStart - 45 to boxStart + 10.
    const auto e1 = length * sc * (sc > 0.0f ? range.minimum : range.maximum);
    const auto e2 = length * sc * (sc > 0.0f ? range.maximum : range.minimum);

    // Along the strip's axis: where the bar starts and ends (horizontal: left to right; vertical:
    // top to bottom in component coordinates).
    float barLow, barHigh;
    if (horizontal)
    {
        barLow = boxStart + e1;
        barHigh = boxStart + d + e2;
    }
    else
    {
        // In a vertical strip y grows downward, so the offsets are mirrored to keep positive
        // sweeps going up.
        barLow = boxStart - e2;
        barHigh = boxStart + d - e1;
    }
    const auto barStart = std::min (barLow, barHigh);
    // If the ends cross, the bar length is clamped to zero.
    const auto barLength = std::max (barHigh - barLow, 0.0f);

    rectangles.resize (dots.size());
    rectangles[(size_t) k] = horizontal ? juce::Rectangle<float> (barStart, 0.0f, barLength, d)
                                        : juce::Rectangle<float> (0.0f, barStart, d, barLength);

    // Dots before the bar go to its left (below it when vertical), nearest first; those after it
    // to its right (above it).
    auto lowEdge = barStart;
    auto highEdge = barStart + barLength;
    // Dots before the bar are placed going outward from it, each d by d with a gap of 2.
    for (int i = k - 1; i >= 0; --i)
    {
        if (horizontal)
        {
            lowEdge -= gap + d;
            rectangles[(size_t) i] = { lowEdge, 0.0f, d, d };
        }
        else
        {
            rectangles[(size_t) i] = { 0.0f, highEdge + gap, d, d };
            highEdge += gap + d;
        }
    }
    for (int i = k + 1; i < (int) dots.size(); ++i)
    {
        if (horizontal)
        {
            rectangles[(size_t) i] = { highEdge + gap, 0.0f, d, d };
            highEdge += gap + d;
        }
        else
        {
            lowEdge -= gap + d;
            rectangles[(size_t) i] = { 0.0f, lowEdge, d, d };
        }
    }
    return rectangles;
}

void ModulationsIndicator::applyRectangles (const std::vector<juce::Rectangle<float>>& rectangles, int milliseconds)
{
    for (size_t i = 0; i < dots.size() && i < rectangles.size(); ++i)
    {
        auto& dot = *dots[i];
        const auto& r = rectangles[i];
        // Example: a rectangle from x = 3.4 to 13.4 gets bounds from 3 to 14 (width 11), with left
        // inset 0.4 and right inset 0.6.
        const auto x0 = std::floor (r.getX());
        const auto y0 = std::floor (r.getY());
        const auto x1 = std::ceil (r.getRight());
        const auto y1 = std::ceil (r.getBottom());

        dot.left = r.getX() - x0;
        dot.top = r.getY() - y0;
        dot.right = x1 - r.getRight();
        dot.bottom = y1 - r.getBottom();

        const juce::Rectangle<int> bounds ((int) x0, (int) y0, (int) (x1 - x0), (int) (y1 - y0));
        if (milliseconds > 0)
            animator.animateComponent (&dot, bounds, 1.0f, milliseconds, false, 1.0, 4.0);
        else
            dot.setBounds (bounds);
        dot.repaint();
    }
}

ModulationsIndicator::ColoredDot::ColoredDot (ModulationsIndicator& ownerToUse, ModulationSource::ParameterLink& linkToShow)
    : owner (ownerToUse), link (linkToShow)
{
    setInterceptsMouseClicks (false, false);
    // The value refers to the link's own depth value, so a depth change made elsewhere reaches
    // valueChanged.
    scale.referTo (link.scaleValue);
    scale.addListener (this);
}

ModulationsIndicator::ColoredDot::~ColoredDot()
{
    scale.removeListener (this);
}

void ModulationsIndicator::ColoredDot::valueChanged (juce::Value&)
{
    // Only the bar's length depends on the depth, so an unhighlighted dot needs no relayout. The
    // relayout is immediate, not animated.
    if (highlighted)
        owner.resized();
}

void ModulationsIndicator::ColoredDot::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // A 0.2 pixel margin is taken off each side on top of the insets, and each size is clamped at
    // zero.
    const auto x0 = left + 0.2f;
    const auto y0 = top + 0.2f;
    const auto w0 = std::max (std::max (std::max (width - 0.4f, 0.0f) - left, 0.0f) - right, 0.0f);
    const auto h0 = std::max (std::max (std::max (height - 0.4f, 0.0f) - top, 0.0f) - bottom, 0.0f);

    const auto c = link.source != nullptr ? modulationColour (link.source->getId()) : juce::Colours::grey;
    const auto c2 = c.darker (0.3f);

    // Bounds whose sides differ by 2 pixels or more are taken as a bar, and the gradient runs
    // along the longer side. With a depth of zero or more, the darker colour is at the left or top
    // end.
    if (std::abs (getWidth() - getHeight()) >= 2)
    {
        const bool alongWidth = getWidth() >= getHeight();
        const juce::Point<float> from (x0, y0);
        const auto to = alongWidth ? juce::Point<float> (x0 + w0, y0) : juce::Point<float> (x0, y0 + h0);
        const bool rising = (float) scale.getValue() >= 0.0f;
        g.setGradientFill (juce::ColourGradient (rising ? c2 : c, from, rising ? c : c2, to, false));
    }
    else
    {
        g.setColour (c);
    }

    // The corner radius is half the shorter side, which makes a square a circle and a bar a
    // capsule.
    g.fillRoundedRectangle (x0, y0, w0, h0, std::min (w0, h0) / 2.0f);
}

} // namespace tep
