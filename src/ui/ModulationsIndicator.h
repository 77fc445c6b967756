#pragma once

#include "engine/ModulatedParameter.h"
#include "engine/ModulationSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tep
{

// The parameter's links in the order of their sources in the modulation chain (stable: links of
// equal position keep the parameter's order); links whose source is gone come last.
std::vector<ModulationSource::ParameterLink*> linksInChainOrder (const ModulatedParameter& parameter);

// A strip of small dots, one per modulation connection of a parameter, in the colour of the
// connected source and in the order of the sources in the modulation chain: horizontal strips
// fill from the left, vertical ones from the bottom. One connection can be highlighted: its dot
// is stretched into a bar over the range the connection sweeps around the parameter's value, and
// the other dots step aside, animated. Rebuilt whenever the connections change (which drops the
// highlight). Takes no mouse clicks. Message thread.
class ModulationsIndicator : public juce::Component,
                             public ModulatedParameter::Listener
{
public:
    class ColoredDot;

    // From the parameter's normalised value to where the control shows it, in the indicator's
    // coordinates.
    using PositionFunction = std::function<juce::Point<float> (float normalisedValue)>;

    // The parameter may be null (an empty strip). Orientation 0: horizontal; any other: vertical.
    // Without a position function a highlighted bar starts at the origin.
    ModulationsIndicator (ModulatedParameter* parameter, int orientation, PositionFunction positionOf);
    ~ModulationsIndicator() override;

    void modulationsChanged() override;
    void resized() override;

    // Highlights the connection's dot (null: none). Switching a highlight on or off animates over
    // switchMilliseconds, moving it to another connection over moveMilliseconds.
    void setHighlightedLink (ModulationSource::ParameterLink* link);

    int getNumDots() const noexcept { return (int) dots.size(); }
    ColoredDot& getDot (int index) const { return *dots[(size_t) index]; }
    // How long the last animation that setHighlightedLink started runs, in milliseconds; 0 before any.
    int getLastAnimationMilliseconds() const noexcept { return lastAnimationMilliseconds; }

    static constexpr int switchMilliseconds = 250;
    static constexpr int moveMilliseconds = 200;

private:
    // One exact rectangle per dot in the current state.
    std::vector<juce::Rectangle<float>> computeRectangles() const;
    // Gives each dot the integer bounds around its rectangle and the fractions as insets; with a
    // duration the bounds are animated.
    void applyRectangles (const std::vector<juce::Rectangle<float>>& rectangles, int milliseconds);
    int findHighlighted() const;

    ModulatedParameter* const parameter;
    const int orientation;
    PositionFunction positionOf;
    std::vector<std::unique_ptr<ColoredDot>> dots;
    juce::ComponentAnimator animator;
    int lastAnimationMilliseconds = 0;
};

// The dot of one connection: a circle, or a capsule while highlighted, filled in its source's
// colour (a gradient along a capsule, darker towards the side the depth starts from).
class ModulationsIndicator::ColoredDot : public juce::Component,
                                         private juce::Value::Listener
{
public:
    ColoredDot (ModulationsIndicator& owner, ModulationSource::ParameterLink& link);
    ~ColoredDot() override;

    void paint (juce::Graphics& g) override;

    ModulationSource::ParameterLink& getLink() const noexcept { return link; }
    bool isHighlighted() const noexcept { return highlighted; }

    // Between the integer bounds and the exact rectangle drawn.
    float top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f;

private:
    friend class ModulationsIndicator;

    // A highlighted dot's bar follows the connection's depth.
    void valueChanged (juce::Value&) override;

    ModulationsIndicator& owner;
    ModulationSource::ParameterLink& link;
    juce::Value scale;
    bool highlighted = false;
};

} // namespace tep
