// Sliders on the comb unit's parameters, horizontal and vertical, as the unit editors show them.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ModulatedParameter.h"
#include "ui/Elastic.h"
#include "ui/Slider.h"

#include <algorithm>

namespace tep::gallery
{
namespace
{

// A unit editor's stand-in: the outermost processor editor, which hosts the bubble and the
// rubber band, with one slider of the editors' thickness in its middle.
class Stage : public juce::AudioProcessorEditor
{
public:
    Stage (Scene& scene, const juce::Identifier& id, Slider::Settings settings)
        : juce::AudioProcessorEditor (scene.getProcessor())
    {
        // Unit 1 is the comb. The reference cast throws if the id names anything other than a
        // FloatParameter.
        auto& document = scene.getUnit (1).getDocument();
        auto& parameter = dynamic_cast<FloatParameter&> (*document.getParameter (id.toString()));
        slider = std::make_unique<Slider> (settings, parameter, scene.getProcessor().getGlobals());
        addAndMakeVisible (*slider);
    }

    ~Stage() override
    {
        // The rubber band was built on the slider, so it is released first.
        elastic.reset();
        slider.reset();
    }

    void resized() override
    {
        // With no value label the slider is 20 px thick; with one it is 40 px vertical or 30 px
        // horizontal. For 240 × 60 the inset area is 200 × 20, so an unlabelled horizontal slider
        // fills it.
        const auto vertical = slider->getSettings().vertical != 0;
        const auto thickness = slider->getSettings().valueLabel == 0 ? 20 : vertical ? 40 : 30;
        const auto area = getLocalBounds().reduced (20);
        slider->setBounds (vertical ? area.withSizeKeepingCentre (thickness, area.getHeight())
                                    : area.withSizeKeepingCentre (area.getWidth(), thickness));
        // The rubber band is rebuilt after each layout so it starts from the thumb's new position.
        if (stretchTo.has_value())
            stretch();
    }

    // Shows a rubber band from the thumb to where the mouse would hold it (slider coordinates).
    void showElastic (juce::Point<float> grab)
    {
        stretchTo = grab;
        stretch();
    }

    Slider& getSlider() { return *slider; }

private:
    void stretch()
    {
        // A new Elastic replaces any earlier one each time. It takes the thumb's position and size
        // at the moment it is built.
        elastic = std::make_unique<Elastic> (slider->getThumb().getThumbPosition(), slider->getThumbSize(), slider.get(), this);
        elastic->setGrabPoint (*stretchTo);
    }

    std::unique_ptr<Slider> slider;
    std::unique_ptr<Elastic> elastic;
    std::optional<juce::Point<float>> stretchTo;
};

FloatParameter& combParameter (Scene& scene, const char* id)
{
    return dynamic_cast<FloatParameter&> (*scene.getUnit (1).getDocument().getParameter (id));
}

// Sets the value and copies it into the parameter's node at once: an edit of the node (a lock, a
// mapping) reads the node's value back into the parameter.
void setPlain (Scene& scene, FloatParameter& p, float plainValue)
{
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    scene.getUnit (1).getDocument().flushParameterValues();
}

Slider::Settings settingsFor (bool vertical)
{
    // Returns a copy of the static settings, so callers can change fields such as thumbStyle or
    // valueLabel.
    return vertical ? Slider::verticalSettings : Slider::horizontalSettings;
}

std::function<std::unique_ptr<juce::Component> (Scene&)> plain (const char* id, bool vertical, float plainValue)
{
    return [=] (Scene& scene) {
        auto& p = combParameter (scene, id);
        setPlain (scene, p, plainValue);
        return std::make_unique<Stage> (scene, id, settingsFor (vertical));
    };
}

std::function<std::unique_ptr<juce::Component> (Scene&)> barStyle (bool vertical)
{
    return [=] (Scene& scene) {
        auto settings = settingsFor (vertical);
        settings.thumbStyle = 1;
        auto& p = combParameter (scene, "decay_0");
        // The normalised 0.65 is first turned into a plain value, because setPlain expects plain
        // values.
        setPlain (scene, p, p.convertFrom0to1 (0.65f));
        return std::make_unique<Stage> (scene, "decay_0", settings);
    };
}

std::function<std::unique_ptr<juce::Component> (Scene&)> locked (bool vertical)
{
    return [=] (Scene& scene) {
        auto& p = combParameter (scene, "damping");
        setPlain (scene, p, 0.4f);
        // The lock is set after the value is written, so the locked value is the one shown.
        p.getLockedValue() = true;
        return std::make_unique<Stage> (scene, "damping", settingsFor (vertical));
    };
}

std::function<std::unique_ptr<juce::Component> (Scene&)> mapped (bool vertical)
{
    return [=] (Scene& scene) {
        auto& p = combParameter (scene, "inharmonicity");
        setPlain (scene, p, 0.3f);
        // A juce::ValueTree copy shares its data with the original, so setting the property here
        // changes the parameter's own node.
        juce::ValueTree node (p.getNode());
        node.setProperty ("midi", "1/cc:7", nullptr);
        return std::make_unique<Stage> (scene, "inharmonicity", settingsFor (vertical));
    };
}

std::function<std::unique_ptr<juce::Component> (Scene&)> learning (bool vertical)
{
    return [=] (Scene& scene) {
        auto& p = combParameter (scene, "position");
        setPlain (scene, p, 0.7f);
        // Learning starts only when no learner exists yet, so building the entry again does not
        // start a second one.
        if (p.getAssignmentLearner() == nullptr)
            p.learnMidi();
        return std::make_unique<Stage> (scene, "position", settingsFor (vertical));
    };
}

std::function<std::unique_ptr<juce::Component> (Scene&)> labelStyle (bool vertical)
{
    return [=] (Scene& scene) {
        auto settings = settingsFor (vertical);
        settings.valueLabel = 1;
        auto& p = combParameter (scene, "gain_1");
        setPlain (scene, p, -6.0f);
        return std::make_unique<Stage> (scene, "gain_1", settings);
    };
}

std::function<std::unique_ptr<juce::Component> (Scene&)> stretched (bool vertical)
{
    return [=] (Scene& scene) {
        auto& p = combParameter (scene, "decay_scale");
        setPlain (scene, p, 1.0f);
        auto stage = std::make_unique<Stage> (scene, "decay_scale", settingsFor (vertical));
        // setSize runs resized, which places the slider, so the travel line read next matches
        // these bounds.
        stage->setSize (vertical ? 80 : 240, vertical ? 240 : 80);
        const auto& travel = stage->getSlider().getTravelLine();
        // Pulled a little off the track, as a hand would.
        const auto off = vertical ? juce::Point<float> (-14.0f, 0.0f) : juce::Point<float> (0.0f, 14.0f);
        // The grab point is 90% along the travel line, moved 14 px: to the left for vertical
        // sliders and downward for horizontal ones.
        stage->showElastic (travel.getPointAlongLineProportionally (0.9f) + off);
        return stage;
    };
}

// Horizontal pictures are 240 x 60 and vertical ones 60 x 240, but for the bubble's room.
const juce::Point<int> wide { 240, 60 };
const juce::Point<int> tall { 60, 240 };

// Each entry gives a name, a picture size, a factory and the unit look-and-feel. The popup entries
// add a mouse point, such as 60,60, where the pointer is placed on the slider.
const Entries entries {
    { "slider-horizontal-unipolar", wide, plain ("spread", false, 0.35f), common::getUnitLookAndFeel },
    { "slider-vertical-unipolar", tall, plain ("spread", true, 0.35f), common::getUnitLookAndFeel },
    { "slider-horizontal-bipolar", wide, plain ("transpose", false, 12.0f), common::getUnitLookAndFeel },
    { "slider-vertical-bipolar", tall, plain ("transpose", true, 12.0f), common::getUnitLookAndFeel },
    { "slider-horizontal-bar", wide, barStyle (false), common::getUnitLookAndFeel },
    { "slider-vertical-bar", tall, barStyle (true), common::getUnitLookAndFeel },
    { "slider-horizontal-locked", wide, locked (false), common::getUnitLookAndFeel },
    { "slider-vertical-locked", tall, locked (true), common::getUnitLookAndFeel },
    { "slider-horizontal-mapped", wide, mapped (false), common::getUnitLookAndFeel },
    { "slider-vertical-mapped", tall, mapped (true), common::getUnitLookAndFeel },
    { "slider-horizontal-learning", wide, learning (false), common::getUnitLookAndFeel },
    { "slider-vertical-learning", tall, learning (true), common::getUnitLookAndFeel },
    { "slider-horizontal-modulated", wide, plain ("drywet", false, 0.5f), common::getUnitLookAndFeel },
    { "slider-vertical-modulated", tall, plain ("drywet", true, 0.5f), common::getUnitLookAndFeel },
    { "slider-horizontal-label", wide, labelStyle (false), common::getUnitLookAndFeel },
    { "slider-vertical-label", { 80, 240 }, labelStyle (true), common::getUnitLookAndFeel },
    { "slider-horizontal-popup", { 240, 120 }, plain ("global_gain", false, -6.0f), common::getUnitLookAndFeel,
      juce::Point<int> (60, 60) },
    { "slider-vertical-popup", { 160, 240 }, plain ("global_gain", true, -6.0f), common::getUnitLookAndFeel,
      juce::Point<int> (80, 150) },
    { "slider-horizontal-elastic", { 240, 80 }, stretched (false), common::getUnitLookAndFeel },
    { "slider-vertical-elastic", { 80, 240 }, stretched (true), common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
