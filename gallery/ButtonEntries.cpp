// Parameter-bound buttons and sliders of the unit editors: text and icon buttons in their states,
// the lock badge, the mapping frames, the state squares of a modulated switch, and parameter
// sliders inside the labelled and see-through wrappers.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ModulatedValueReader.h"
#include "model/ModuleDocument.h"
#include "resources/Resources.h"
#include "support/ParameterHost.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithIcon.h"
#include "ui/WithLabel.h"

namespace tep::gallery
{
namespace
{

// Every builder in this file reads and writes the comb parameters of unit 1 of the scene, so the
// ids used below must be parameters of that document.
Document& combDocument (Scene& scene)
{
    return scene.getUnit (1).getDocument();
}

// Sets a comb parameter and copies it into the tree at once (a lock or a mapping reads it back).
void setNormalised (Scene& scene, const char* id, float value)
{
    // The value is normalised, 0 to 1, as the host sees it; flushing straight after means the
    // builder that follows finds the new value already in the tree.
    combDocument (scene).getParameter (id)->setValueNotifyingHost (value);
    combDocument (scene).flushParameterValues();
}

// A button on a comb parameter, centred in the picture with a size of its own.
struct ButtonStage : juce::Component
{
    // The stage owns the button and keeps it at its own pixel size, whatever size the picture is.
    ButtonStage (std::unique_ptr<Button> buttonToShow, juce::Point<int> sizeToUse) : button (std::move (buttonToShow)), size (sizeToUse)
    {
        addAndMakeVisible (*button);
    }

    // Example: a text button of 80 by 30 in a 120 by 50 picture sits 20 pixels in from each side
    // and 10 from top and bottom; an icon button of 40 by 40 in an 80 by 60 picture gets the same
    // margins.
    void resized() override { button->setBounds (getLocalBounds().withSizeKeepingCentre (size.x, size.y)); }

    std::unique_ptr<Button> button;
    juce::Point<int> size;
};

// Only `on` sets the button's parameter to 1; the other three leave it at 0 and differ in how the
// button itself is set up.
enum class Look
{
    off,
    on,
    over,
    disabled
};

// The builder captures by value, so `icon` and `look` are still there when the gallery runs it
// with a scene. Icon buttons use `active_1` and text buttons `active_2`, so the two kinds never
// change each other's parameter.
std::function<std::unique_ptr<juce::Component> (Scene&)> button (bool icon, Look look)
{
    return [=] (Scene& scene) {
        const auto* id = icon ? "active_1" : "active_2";
        setNormalised (scene, id, look == Look::on ? 1.0f : 0.0f);
        // Both kinds use the framed settings; only the icon kind is handed a drawable.
        auto made = icon ? std::make_unique<Button> (combDocument (scene), id, Button::framedSettings, Resources::combIcon())
                         : std::make_unique<Button> (combDocument (scene), id, Button::framedSettings);
        // `disabled` and `over` act on the button, not the parameter. Forcing the over state gives
        // the hover look without a mouse.
        if (look == Look::disabled)
            made->setEnabled (false);
        if (look == Look::over)
            made->setState (juce::Button::buttonOver);
        // An icon button is 40 by 40 and a text button 80 by 30.
        return std::make_unique<ButtonStage> (std::move (made), icon ? juce::Point<int> (40, 40) : juce::Point<int> (80, 30));
    };
}

// Each badge has a parameter of its own (`active_3`, `active_4`, `active_5`), switched on before
// the button is built.
enum class Mark
{
    locked,
    mapped,
    learning
};

std::function<std::unique_ptr<juce::Component> (Scene&)> marked (Mark mark)
{
    return [=] (Scene& scene) {
        const auto* id = mark == Mark::locked ? "active_3" : mark == Mark::mapped ? "active_4" : "active_5";
        // A reference `dynamic_cast` throws `std::bad_cast` if the parameter is not a
        // `FloatParameter`.
        auto& p = dynamic_cast<FloatParameter&> (*combDocument (scene).getParameter (id));
        setNormalised (scene, id, 1.0f);
        // The lock is written through the reference that `getLockedValue` returns. The mapping is
        // the string "1/cc:12" stored as the node's midi property. Learning starts only when no
        // learner exists yet, so running the builder again does not call `learnMidi` a second
        // time.
        if (mark == Mark::locked)
            p.getLockedValue() = true;
        else if (mark == Mark::mapped)
            juce::ValueTree (p.getNode()).setProperty ("midi", "1/cc:12", nullptr);
        else if (p.getAssignmentLearner() == nullptr)
            p.learnMidi();
        // All three badges appear on the same icon button of 40 by 40.
        return std::make_unique<ButtonStage> (
            std::make_unique<Button> (combDocument (scene), id, Button::framedSettings, Resources::combIcon()),
            juce::Point<int> (40, 40));
    };
}

// A unit's modulated switch with the scene's first source connected and four readers, three of
// them active and reading it in turn on, off and on.
struct SwitchStage : juce::Component
{
    // The switch lives in a document of its own over a test host, named "Switches". It shares the
    // scene processor's modulation chain and takes its globals from that processor.
    explicit SwitchStage (Scene& scene)
        : document (host, scene.getProcessor().getModulationChain(), nullptr, "Switches", makeLayout(), {})
    {
        document.setGlobals (scene.getProcessor().getGlobals());
        auto& on = dynamic_cast<ModulatedBoolParameter&> (*document.getParameter ("on"));
        // Source 1 of the scene is linked to the switch before any reader is made.
        connectModulation (on.connections, scene.getSource (1), on, false, false);
        // The value is set just before each reader reads it: 1 for readers 0 and 2, 0 for readers
        // 1 and 3. Each read passes 750.
        for (int i = 0; i < 4; ++i)
        {
            auto& reader = readers.emplace_back (std::make_unique<ModulatedValueReader> (on));
            on.setValue (i % 2 == 0 ? 1.0f : 0.0f);
            reader->getBoolValue (750.0f);
        }
        // The fourth reader, which read 0, is switched off, and the switch is set back to 1 for
        // the button.
        readers.back()->setActive (false);
        on.setValue (1.0f);

        button = std::make_unique<Button> (document, "on", Button::framedSettings);
        addAndMakeVisible (*button);
    }

    // The button goes first, then the readers; the document and host they were built on are
    // destroyed after this body.
    ~SwitchStage() override
    {
        button.reset();
        readers.clear();
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The only parameter is "on", named "Gate", with a default of true.
        layout.add (std::make_unique<ModulatedBoolParameter> ("on", "Gate", "Lets the signal through", true, 0.0f));
        return layout;
    }

    // The button gets the text buttons' size, 80 by 30.
    void resized() override { button->setBounds (getLocalBounds().withSizeKeepingCentre (80, 30)); }

    // `host` must stay declared before `document`, because the document's initialiser uses it and
    // members are built in declaration order.
    test::ParameterHost host;
    ModuleDocument document;
    std::vector<std::unique_ptr<ModulatedValueReader>> readers;
    std::unique_ptr<Button> button;
};

// A wrapped parameter slider, of the editors' thickness, in the middle of the picture.
template <typename Wrapped>
struct WrapperStage : juce::AudioProcessorEditor
{
    // The stage is an editor of the scene's processor; every argument after the scene goes
    // unchanged to the wrapped control's constructor.
    template <typename... Args>
    WrapperStage (Scene& scene, Args&&... args)
        : juce::AudioProcessorEditor (scene.getProcessor()), wrapped (std::forward<Args> (args)...)
    {
        addAndMakeVisible (wrapped);
    }

    // Example: in the 240 by 60 picture, reducing by 20 leaves 200 by 20 at (20, 20), and centring
    // a box of width minus 40 by 20 keeps exactly that.
    void resized() override { wrapped.setBounds (getLocalBounds().reduced (20).withSizeKeepingCentre (getWidth() - 40, 20)); }

    Wrapped wrapped;
};

// Picture sizes: `small` for icon buttons and badges, `textSize` for text buttons and the switch,
// `wide` for the sliders.
const juce::Point<int> small { 80, 60 };
const juce::Point<int> textSize { 120, 50 };
const juce::Point<int> wide { 240, 60 };

const Entries entries {
    { "button-text-off", textSize, button (false, Look::off), common::getUnitLookAndFeel },
    { "button-text-on", textSize, button (false, Look::on), common::getUnitLookAndFeel },
    { "button-text-over", textSize, button (false, Look::over), common::getUnitLookAndFeel },
    { "button-text-disabled", textSize, button (false, Look::disabled), common::getUnitLookAndFeel },
    { "button-icon-off", small, button (true, Look::off), common::getUnitLookAndFeel },
    { "button-icon-on", small, button (true, Look::on), common::getUnitLookAndFeel },
    { "button-icon-over", small, button (true, Look::over), common::getUnitLookAndFeel },
    { "button-icon-disabled", small, button (true, Look::disabled), common::getUnitLookAndFeel },
    { "button-locked", small, marked (Mark::locked), common::getUnitLookAndFeel },
    { "button-mapped", small, marked (Mark::mapped), common::getUnitLookAndFeel },
    { "button-learning", small, marked (Mark::learning), common::getUnitLookAndFeel },
    { "button-states", textSize, [] (Scene& scene) { return std::make_unique<SwitchStage> (scene); },
      common::getUnitLookAndFeel },
    { "slider-with-label", wide,
      [] (Scene& scene) {
          // The value is set before the slider is built, so the slider shows 0.35 of its range
          // from the start.
          setNormalised (scene, "spread", 0.35f);
          return std::make_unique<WrapperStage<WithLabel<Slider>>> (scene, 60, combDocument (scene), "spread", "Spread");
      },
      common::getUnitLookAndFeel },
    { "slider-with-icon", wide,
      [] (Scene& scene) {
          setNormalised (scene, "decay_scale", 0.6f);
          // The icon wrapper is given the time icon and no label text.
          return std::make_unique<WrapperStage<WithIcon<Slider>>> (scene, Resources::timeIcon(), combDocument (scene),
                                                                    "decay_scale");
      },
      common::getUnitLookAndFeel },
    { "slider-transparent-with-label", wide,
      [] (Scene& scene) {
          setNormalised (scene, "damping", 0.6f);
          // The see-through wrapper sits around the labelled slider; the label reads "Damp".
          return std::make_unique<WrapperStage<Transparent<WithLabel<Slider>>>> (scene, 60, combDocument (scene), "damping",
                                                                                  "Damp");
      },
      common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
