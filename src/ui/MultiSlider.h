#pragma once

#include "ui/MultiControlModulationsIndicator.h"
#include "ui/Slider.h"
#include "ui/SliderGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{

class Document;
class FloatParameter;

// Several parameters of one kind on one track: the last parameter's slider in front, the others
// behind it as darker thumbs that cannot be grabbed, all linked by a slider group so that
// operating the front slider moves them all. With more than one parameter the sliders show no
// modulations of their own; one ring per driving source stands for them all. Named after the
// front slider. Message thread only; the document must outlive it.
class MultiSlider : public juce::Component
{
public:
    // Throws std::invalid_argument on an empty list, or when a parameter is not the document's.
    MultiSlider (Document& document, const juce::Array<FloatParameter*>& parameters);
    ~MultiSlider() override;

    Slider& getMainSlider() const noexcept { return *mainSlider; }
    int getNumOtherSliders() const noexcept { return otherSliders.size(); }
    Slider& getOtherSlider (int index) const { return *otherSliders[index]; }
    SliderGroup& getGroup() noexcept { return group; }
    MultiControlModulationsIndicator& getIndicator() noexcept { return indicator; }

    void resized() override;
    // The thumbs behind follow the look's thumb colour.
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    // How much darker the thumbs behind are.
    static constexpr float otherThumbShade = 0.5555556f;

private:
    void shadeOtherThumbs();

    std::unique_ptr<Slider> mainSlider;
    juce::OwnedArray<Slider> otherSliders;
    SliderGroup group;
    MultiControlModulationsIndicator indicator;
};

} // namespace tep
