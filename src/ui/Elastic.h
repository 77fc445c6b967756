#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// The rubber band of an elastic drag: a band from a control's thumb to the place the mouse holds,
// drawn in a host component above the control (the outermost editor), thinner the longer it is
// stretched (half as wide every 200 pixels). Points are given in the source control's coordinates.
// Message thread.
class Elastic : public juce::Component
{
public:
    // Both ends at the point; added on top of the host, shown, at alpha 0.8. The host must outlive
    // the band (the band leaves it when deleted).
    Elastic (juce::Point<float> point, float thickness, juce::Component* source, juce::Component* host);
    ~Elastic() override;

    void setThumbPoint (juce::Point<float> pointInSource);
    void setGrabPoint (juce::Point<float> pointInSource);

    // In host coordinates.
    juce::Point<float> getThumbPoint() const noexcept { return thumbPoint; }
    juce::Point<float> getGrabPoint() const noexcept { return grabPoint; }

    void paint (juce::Graphics& g) override;

private:
    juce::Point<float> toHost (juce::Point<float> pointInSource) const;
    // Spans both ends grown by the thickness on every side.
    void updateBounds();

    const float thickness;
    juce::Component* const source;
    juce::Component* const host;
    juce::Point<float> thumbPoint;
    juce::Point<float> grabPoint;
};

} // namespace tep
