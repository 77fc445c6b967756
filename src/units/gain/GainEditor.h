#pragma once

#include "model/Notifier.h"
#include "model/ParameterListener.h"
#include "ui/GraduationComponent.h"
#include "ui/Slider.h"
#include "ui/WithLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tep
{
class ChannelInfos;
class Document;
class ModuleProcessor;
class ModulatedParameter;
} // namespace tep

namespace tep::gain
{

class Processor;

// One channel's picture of distance: where it is drawn, how round its corners are and how opaque
// its colour starts at the top.
struct DistanceShape
{
    juce::Rectangle<float> bounds;
    float cornerSize;
    juce::uint8 alpha;
};

// The shapes of the channels in a W x H picture from each channel's gain (plain dB, placed by the
// gain range with its skew), muffle and distance. A channel at 0 dB fills the height; as its gain
// falls the shape moves down, shifts right by up to 80% of the width times its distance and rounds
// its corners with its muffle. Stops at the first channel with a value that is not finite (or
// missing from a shorter list).
std::vector<DistanceShape> distanceShapes (const juce::NormalisableRange<float>& gainRange, const std::vector<float>& gains,
                                           const std::vector<float>& muffles, const std::vector<float>& echoes,
                                           float width, float height);

// The channels' distance shapes, each filled downwards from its channel colour to transparent,
// following the unit's modulated gain, muffle and distance at 60 frames a second.
class Visualization : public juce::Component,
                      public Notifier::GraphicalListener
{
public:
    Visualization (Document& document, const ChannelInfos& channelInfos);
    ~Visualization() override;

    void paint (juce::Graphics&) override;
    void notifierCallback() override;

    const std::vector<float>& getGains() const noexcept { return gains; }

private:
    const ChannelInfos& channelInfos;
    ModulatedParameter* gainParameter;
    ModulatedParameter* muffleParameter;
    ModulatedParameter* echoParameter;
    std::vector<float> gains, muffles, echoes;
};

// The gain unit's editor: the Gain slider over the distance picture, a level scale (gain plus
// trim) and a time scale (the direct delay at full distance), and a strip of Trim, Muffle and
// Distance sliders when the unit's panel is tall enough.
class Editor : public juce::Component
{
public:
    class Graduations : public juce::Component
    {
    public:
        Graduations();
        void resized() override;

        GraduationComponent levelAxis, timeAxis;
    };

    Editor (Processor& processor, const ChannelInfos& channelInfos);
    ~Editor() override;

    void resized() override;

    AsyncParameterListener& getParameterListener() noexcept { return *listener; }

    Graduations graduations;
    Visualization visualization;
    Slider gainSlider;
    WithLabel<Slider> trimSlider, muffleSlider, distanceSlider;

private:
    std::unique_ptr<AsyncParameterListener> listener;
};


} // namespace tep::gain
