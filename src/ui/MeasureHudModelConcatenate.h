#pragma once

#include "ui/MeasureHudModel.h"

namespace tep
{

// Two read-out models shown as one: the first one's items, then the second one's. The x axis is
// the first model's. Both counts are asked anew on every call, so either model may change its
// number of items. Both models must outlive this one. Message thread only.
class MeasureHudModelConcatenate : public MeasureHudModel
{
public:
    MeasureHudModelConcatenate (MeasureHudModel& first, MeasureHudModel& second) : first (first), second (second) {}

    int getNumItems() const override { return first.getNumItems() + second.getNumItems(); }
    bool isItemVisible (int item) const override
    {
        const auto n = first.getNumItems();
        return item < n ? first.isItemVisible (item) : second.isItemVisible (item - n);
    }
    juce::Colour getItemColour (int item) const override
    {
        const auto n = first.getNumItems();
        return item < n ? first.getItemColour (item) : second.getItemColour (item - n);
    }
    float getXValue (float x, float width) const override { return first.getXValue (x, width); }
    std::optional<float> getItemValueAt (int item, float x, float width) const override
    {
        const auto n = first.getNumItems();
        return item < n ? first.getItemValueAt (item, x, width) : second.getItemValueAt (item - n, x, width);
    }
    juce::String getXText (float xValue) const override { return first.getXText (xValue); }
    juce::String getItemText (int item, float value) const override
    {
        const auto n = first.getNumItems();
        return item < n ? first.getItemText (item, value) : second.getItemText (item - n, value);
    }
    std::optional<float> getItemY (int item, float value, float height) const override
    {
        const auto n = first.getNumItems();
        return item < n ? first.getItemY (item, value, height) : second.getItemY (item - n, value, height);
    }

    MeasureHudModel& first;
    MeasureHudModel& second;
};

} // namespace tep
