#pragma once

#include "engine/ChannelInfos.h"
#include "model/DynArray.h"
#include "model/Levels.h"
#include "model/Nocopy.h"
#include "model/Notifier.h"
#include "ui/GraduationComponent.h"
#include "ui/GraphicalListener.h"
#include "ui/Opaque.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// The level bar of one channel: a peak line and an RMS bar in the channel's colour over the
// background, both placed by a dB range. Its meter sets the levels before it paints.
class LevelDisplay : public juce::Component,
                     public juce::TooltipClient
{
public:
    LevelDisplay (juce::Colour colour, juce::String name, juce::NormalisableRange<float> range);

    // dB; minus infinity is silence.
    void setLevels (float rmsDecibels, float peakDecibels) noexcept;

    juce::Colour getColour() const noexcept { return colour; }
    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }
    float getRmsDb() const noexcept { return rmsDb; }
    float getPeakDb() const noexcept { return peakDb; }

    // The height of a level from the bottom as a fraction of the display: 0 for silence or below
    // the range, 1 at its end or above.
    float proportionOf (float decibels) const;

    void paint (juce::Graphics&) override;
    // "<name>: Peak <dB>, RMS <dB>".
    juce::String getTooltip() override;

private:
    juce::Colour colour;
    juce::String name;
    juce::NormalisableRange<float> range;
    float rmsDb = 0.0f;
    float peakDb = 0.0f;
};

// The maximum peak of one channel: a box that turns red once the signal reached full scale, with
// the value when it is tall enough for text. A click resets the channel's maximum peak.
class PeakDisplay : public juce::Component,
                    public juce::TooltipClient
{
public:
    // The record must outlive the display.
    explicit PeakDisplay (Levels& levels);

    void setMaxPeak (float decibels) noexcept { maxPeakDb = decibels; }
    float getMaxPeakDb() const noexcept { return maxPeakDb; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // "Max peak: <dB> (click to reset)".
    juce::String getTooltip() override;

private:
    Levels& levels;
    float maxPeakDb = 0.0f;
};

// One full meter: the peak box on top, the level bar below it and, when shown, a dB graduation
// over the bar. It reads its record each time it paints.
class VUMeterComponent : public juce::Component,
                         public Nocopy
{
public:
    VUMeterComponent (Levels& levels, juce::Colour colour, const juce::String& name,
                      const juce::NormalisableRange<float>& range, bool withGraduation);

    // The graduation of the meters: levels of 60, 20 and 10 dB steps, lowest value at the bottom.
    static GraduationComponent::Settings graduationSettings (const juce::NormalisableRange<float>& range);

    PeakDisplay& getPeakDisplay() noexcept { return peakDisplay; }
    LevelDisplay& getLevelDisplay() noexcept { return levelDisplay; }
    GraduationComponent& getGraduation() noexcept { return graduation; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Levels& levels;
    PeakDisplay peakDisplay;
    LevelDisplay levelDisplay;
    GraduationComponent graduation;
};

// A meter that is only a level bar.
class MinimalVUMeterComponent : public juce::Component,
                                public Nocopy
{
public:
    MinimalVUMeterComponent (Levels& levels, juce::Colour colour, const juce::String& name,
                             const juce::NormalisableRange<float>& range);

    LevelDisplay& getLevelDisplay() noexcept { return levelDisplay; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Levels& levels;
    LevelDisplay levelDisplay;
};

// The multichannel meter strip: one meter per level record, in one row, or in two when the meters
// would be narrower than 5 pixels. With firstMinimal the first record (a summed channel) is a bar
// only, as wide as all the others together and behind them, at a fifth of its colour's opacity.
// It repaints when a record changed, at most 60 times a second; a click anywhere on it resets
// every channel's maximum peak. Message thread; the records must outlive the strip.
class VUMetersComponent : public Opaque<juce::Component>,
                          public Notifier::GraphicalListener
{
public:
    VUMetersComponent (DynArray<Levels>& levels, const ChannelInfos& channelInfos, juce::NormalisableRange<float> range,
                       bool firstMinimal, bool withGraduations);
    ~VUMetersComponent() override;

    int getNumMeters() const noexcept { return meters.size(); }
    // A VUMeterComponent, or the MinimalVUMeterComponent at 0 with firstMinimal.
    juce::Component* getMeter (int index) const noexcept { return meters[index]; }
    bool isFirstMinimal() const noexcept { return firstMinimal; }

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void notifierCallback() override;

private:
    const bool firstMinimal;
    DynArray<Levels>& levels;
    juce::OwnedArray<juce::Component> meters;
};

} // namespace tep
