#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// A drawn cable from the centre of a source component to an end point: a sagging quadratic curve,
// optional branches from three quarters along it to further end points, and an optional badge
// "× <count>" there. The wire lies over the whole of a parent component, on top and without taking
// clicks. Each wire sags by its own amount, drawn from the shared random seed. Message thread only.
class Wire : public juce::Component
{
public:
    // The wire adds itself to the parent, which must outlive it or be forgotten through a
    // deletion notice (see ModulationWire). A null parent leaves the wire unattached.
    Wire (juce::Colour colour, juce::Component* source, juce::Component* parent, float opacity);

    // Further end points in the parent's coordinates, each reached by a branch; none by default.
    virtual juce::Array<juce::Point<float>> getExtraEndPoints() const { return {}; }

    // The number in the badge; −1: no badge.
    void setCount (int newCount);
    int getCount() const noexcept { return count; }

    // The end point in the parent's coordinates.
    void setEnd (juce::Point<float> newEnd);
    juce::Point<float> getEnd() const noexcept { return end; }

    float getSlack() const noexcept { return slack; }
    juce::Colour getColour() const noexcept { return colour; }
    float getOpacity() const noexcept { return opacity; }
    juce::Component* getSource() const noexcept { return source.getComponent(); }
    juce::Component* getWireParent() const noexcept { return parent.getComponent(); }

    // Where the wire is drawn, in its own (the parent's) coordinates.
    struct Geometry
    {
        juce::Point<float> start, control, end;
        // Three quarters along the curve: where the branches start and the badge sits.
        juce::Point<float> middle;
        // Empty without a badge.
        juce::Rectangle<float> badge;
    };
    Geometry getGeometry() const;

    void paint (juce::Graphics& g) override;

protected:
    juce::Component::SafePointer<juce::Component> source;
    juce::Component::SafePointer<juce::Component> parent;

private:
    juce::Colour colour;
    float opacity;
    int count = -1;
    float slack;
    juce::Point<float> end;
};

} // namespace tep
