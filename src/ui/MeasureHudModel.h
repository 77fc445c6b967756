#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tep
{

// What a measurement read-out shows of an analyser view: the value of the horizontal axis under
// the pointer and, per item (one curve, as a rule one channel, numbered from 0), its value there
// and where the view draws it. Called on the message thread only.
class MeasureHudModel
{
public:
    virtual int getNumItems() const = 0;
    // Whether the item is drawn and listed.
    virtual bool isItemVisible (int item) const = 0;
    virtual juce::Colour getItemColour (int item) const = 0;
    // The horizontal axis's value at pixel x of a view `width` pixels wide.
    virtual float getXValue (float x, float width) const = 0;
    // The item's value under pixel x, or nothing when it has none there.
    virtual std::optional<float> getItemValueAt (int item, float x, float width) const = 0;
    virtual juce::String getXText (float xValue) const = 0;
    virtual juce::String getItemText (int item, float value) const = 0;
    // The pixel height at which the value is drawn in a view `height` pixels high, or nothing.
    virtual std::optional<float> getItemY (int item, float value, float height) const = 0;

    virtual ~MeasureHudModel() = default;
};

} // namespace tep
