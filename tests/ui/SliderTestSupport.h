#pragma once

#include "engine/ModulationTestSupport.h"
#include "model/FloatParameter.h"
#include "support/MessageLoop.h"
#include "ui/LookAndFeel.h"
#include "ui/Slider.h"
#include "ui/SliderValueDisplay.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace tep::test
{

// What a unit editor is to its sliders: the outermost processor editor, which hosts the value
// bubbles and the rubber bands. It records the wheel events that reach it.
class EditorHost : public juce::AudioProcessorEditor
{
public:
    explicit EditorHost (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor)
    {
        setLookAndFeel (&common::getUnitLookAndFeel());
    }

    ~EditorHost() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEvents; }

    int wheelEvents = 0;
};

// The calls a slider made on its attachment, one text per call ("begin", "end", "set 0.5",
// "complete 0.5", "elastic 1.2", "wheel 0.5", "randomize").
using Calls = std::vector<juce::String>;

// A parameter binding of the tests: records every call and moves the parameter as the editors'
// binding does, then shows the parameter's value in the slider.
class RecordingAttachment : public Slider::Attachment
{
public:
    RecordingAttachment (FloatParameter& p, Calls& log, std::function<void (float)> setterToUse)
        : parameter (p), calls (log), setter (std::move (setterToUse))
    {
    }

    void sendInitialUpdate() override { show(); }
    void setValueAsCompleteGesture (float v) override { record ("complete", v); }
    void setValue (float v) override { record ("set", v); }
    // As the editors' binding at a morph time of 0: the value reaches the target at the next block.
    void setElasticTarget (float p) override
    {
        calls.push_back ("elastic " + juce::String (p, 4));
        parameter.setApproach (p, 1.0f);
    }
    void setValueFromWheel (float v) override { record ("wheel", v); }
    void beginGesture() override { calls.push_back ("begin"); }
    void endGesture() override
    {
        calls.push_back ("end");
        parameter.endApproach();
    }
    bool randomize() override
    {
        calls.push_back ("randomize");
        return true;
    }

private:
    void record (const char* what, float plain)
    {
        calls.push_back (juce::String (what) + " " + juce::String (plain, 4));
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
        show();
    }

public:
    void show() { setter (parameter.convertFrom0to1 (parameter.getValue())); }

private:
    FloatParameter& parameter;
    Calls& calls;
    std::function<void (float)> setter;
};

// A slider bound to a parameter through the recording attachment, with the parameter's range,
// default and texts, as the editors build theirs.
class ParameterSlider : public Slider
{
public:
    ParameterSlider (Settings settings, FloatParameter& p, juce::UndoManager& undoManager, Calls& calls,
                     float originToUse = 0.0f, std::set<float> snapValues = {})
        : Slider (settings, &p, std::make_unique<RecordingAttachment> (p, calls, [this] (float v) { setShownValue (v); }),
                  p.getNormalisableRange(), p.convertFrom0to1 (p.getDefaultValue()), undoManager, p.getName (100),
                  [&p] (const juce::String& text) { return std::clamp (p.getValueForText (text), 0.0f, 1.0f); },
                  [&p] (float n) { return p.getText (n, 0); }, originToUse, std::move (snapValues))
    {
    }
};

// Records the listener calls of a slider, one text per call.
class ListenerLog : public Slider::Listener
{
public:
    void sliderClicked (Slider&, float n, bool alt) override { add ("clicked", n, alt); }
    void sliderDragged (Slider&, float p, bool alt) override { add ("dragged", p, alt); }
    void sliderElasticMoved (Slider&, float p, bool alt) override { add ("elastic", p, alt); }
    void sliderWheelMoved (Slider&, float before, float requested) override
    {
        calls.push_back ("wheel " + juce::String (before, 4) + " " + juce::String (requested, 4));
    }
    void sliderReset (Slider&) override { calls.push_back ("reset"); }
    void sliderElasticEnded (Slider&, bool alt) override { calls.push_back (juce::String ("elastic ended") + (alt ? " alt" : "")); }
    void sliderDragStarted (Slider&, bool alt) override { calls.push_back (juce::String ("started") + (alt ? " alt" : "")); }
    void sliderDragEnded (Slider&, bool alt) override { calls.push_back (juce::String ("ended") + (alt ? " alt" : "")); }
    void sliderLockChanged (Slider&, bool locked, bool) override { calls.push_back (locked ? "locked" : "unlocked"); }
    void sliderRandomized (Slider&, bool) override { calls.push_back ("randomized"); }
    void sliderConnected (Slider&, ModulationSource& source) override { calls.push_back ("connected " + juce::String (source.getId())); }

    // The last call whose text starts with the word, or an empty text.
    juce::String last (const juce::String& word) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->startsWith (word))
                return *it;
        return {};
    }

    // The number of the call's texts that start with the word.
    int count (const juce::String& word) const
    {
        return (int) std::count_if (calls.begin(), calls.end(), [&word] (const juce::String& c) { return c.startsWith (word); });
    }

    Calls calls;

private:
    void add (const char* what, float value, bool alt)
    {
        calls.push_back (juce::String (what) + " " + juce::String (value, 4) + (alt ? " alt" : ""));
    }
};

// A unit's document with modulatable parameters ("gain" 0 to 10 at 5, "drywet" 0 to 1, "plain"
// not modulatable, ...) on test sources, and the unit's editor host.
struct ModulatedUnit
{
    FloatParameter& plain() { return dynamic_cast<FloatParameter&> (*unit.document.getParameter ("plain")); }

    juce::UndoManager undoManager;
    SourceProbe probe;
    Globals globals;
    TestSources sources { globals, probe };
    ModulatedHost unit { sources, &undoManager };
    ModulatedParameter& gain { unit.param ("gain") };
    EditorHost host { unit };
};

// A slider bound to a plain value held in a tree with undo, in an editor host: the value's
// range 0 to 176 puts one unit on one pixel of the travel of a 200 x 20 horizontal slider.
struct ValueSliderHost
{
    explicit ValueSliderHost (Slider::Settings settings, std::set<float> snapValues = {}, float origin = 0.0f,
                              juce::NormalisableRange<float> range = { 0.0f, 176.0f }, float initial = 35.2f)
        : tree ("T")
    {
        tree.setProperty ("v", initial, nullptr);
        slider = std::make_unique<Slider> (
            settings, tree.getPropertyAsValue ("v", &undoManager), range, 88.0f, undoManager, "Amount",
            [] (const juce::String& text) { return text.getFloatValue(); },
            [] (float v) { return juce::String (v, 2); }, origin, std::move (snapValues));
        slider->addListener (&log);
        host.addAndMakeVisible (*slider);
        const bool vertical = settings.vertical != 0;
        host.setSize (vertical ? 60 : 240, vertical ? 240 : 60);
        slider->setBounds (vertical ? juce::Rectangle<int> (20, 20, 20, 200) : juce::Rectangle<int> (20, 20, 200, 20));
    }

    ~ValueSliderHost() { slider.reset(); }

    float value() const { return (float) tree["v"]; }

    // The slider shows the bound value once its asynchronous change message arrived.
    void settle() { deliverPendingMessages(); }

    // A point of the travel line in the host's coordinates.
    juce::Point<int> at (float normalised) const
    {
        const auto p = slider->getTravelLine().getPointAlongLineProportionally (normalised) + slider->getPosition().toFloat();
        return { juce::roundToInt (p.x), juce::roundToInt (p.y) };
    }

    ParameterHost processor;
    EditorHost host { processor };
    juce::UndoManager undoManager;
    juce::ValueTree tree;
    ListenerLog log;
    std::unique_ptr<Slider> slider;
};

} // namespace tep::test
