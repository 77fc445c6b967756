// Modulation handles, their wires, a wire being dragged from a handle onto a slider, the range
// rows' bubble and a slider popup with rows.

#include "Gallery.h"
#include "Scene.h"

#include "ui/Cursor.h"
#include "ui/ModulationBubble.h"
#include "ui/ModulationHandle.h"
#include "ui/ModuleAreaSeparator.h"
#include "ui/Slider.h"
#include "ui/SliderValueDisplay.h"

namespace tep::gallery
{
namespace
{

ModulatedParameter& combModulated (Scene& scene, const char* id)
{
    return dynamic_cast<ModulatedParameter&> (*scene.getUnit (1).getDocument().getParameter (id));
}

// Connects the source to the parameter once, whatever entry asks first.
void connectOnce (Scene& scene, int source, const char* id)
{
    auto& p = combModulated (scene, id);
    for (const auto& link : p.getLinks())
        if (link->source == &scene.getSource (source))
            return;
    connectModulation (p.connections, scene.getSource (source), p, false, false);
}

// A main editor's stand-in: the unit area (two sliders of one pitch and a cursor over the next
// voice) beside the modulation area (the handles of the scene's two sources), split by the
// module-area separator the wires lie on.
class MainStage : public juce::AudioProcessorEditor
{
public:
    // While connecting, the first handle is being dragged onto the lower slider.
    MainStage (Scene& scene, bool connectingToUse) : juce::AudioProcessorEditor (scene.getProcessor()), connecting (connectingToUse)
    {
        auto& document = scene.getUnit (1).getDocument();
        auto& globals = scene.getProcessor().getGlobals();
        for (int i = 0; i < 2; ++i)
            unitArea.addAndMakeVisible (sliders.add (new Slider (Slider::horizontalSettings,
                                                                 dynamic_cast<FloatParameter&> (*document.getParameter ("pitch_14")), globals)));
        document.getParameter ("active_13")->setValueNotifyingHost (1.0f);
        cursor = std::make_unique<Cursor> (Cursor::Settings { 0, false, true, juce::Colour (0xffe8a33d), 12.0f, 4.0f, {} }, document,
                                           "pitch_13", "decay_13", std::nullopt, std::optional<juce::Identifier> ("active_13"), std::nullopt);
        unitArea.addAndMakeVisible (*cursor);
        for (int i = 0; i < 2; ++i)
            modulationArea.addAndMakeVisible (handles.add (new ModulationHandle (scene.getSource (i))));
        addAndMakeVisible (separator);
    }

    ~MainStage() override
    {
        handles.clear();
        cursor.reset();
        sliders.clear();
    }

    void resized() override
    {
        separator.setBounds (getLocalBounds());
        sliders[0]->setBounds (20, 20, 200, 20);
        sliders[1]->setBounds (20, 180, 200, 20);
        cursor->setBounds (0, 60, unitArea.getWidth(), 100);
        cursor->getThumb().setCentre ((float) cursor->getWidth() * 0.7f, 50.0f);
        for (int i = 0; i < handles.size(); ++i)
            handles[i]->setBounds (20, 20 + 30 * i, 16, 16);
        if (connecting && getWidth() > 0)
            dragHandle();
    }

private:
    // The press and the drag as the handle would get them; the drag stays open while the picture
    // is taken, and ends without a drop when the handle goes.
    void dragHandle()
    {
        connecting = false;
        auto& handle = *handles[0];
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const auto down = handle.getLocalBounds().getCentre().toFloat();
        const auto event = [&] (juce::Point<float> at) {
            return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &handle, &handle, now, down, now, 1, at != down);
        };
        handle.mouseDown (event (down));
        handle.mouseDrag (event (handle.getLocalPoint (sliders[1], sliders[1]->getLocalBounds().getCentre()).toFloat()));
    }

    bool connecting;
    juce::Component unitArea, modulationArea;
    ModuleAreaSeparator separator { { false, 6, StretchableSeparator::Position::pixels (100), StretchableSeparator::Position::pixels (-41),
                                      StretchableSeparator::Position::pixels (-61) },
                                    unitArea, modulationArea };
    juce::OwnedArray<Slider> sliders;
    std::unique_ptr<Cursor> cursor;
    juce::OwnedArray<ModulationHandle> handles;
};

std::unique_ptr<juce::Component> mainStage (Scene& scene, bool connecting)
{
    connectOnce (scene, 0, "pitch_14");
    connectOnce (scene, 0, "decay_13");
    return std::make_unique<MainStage> (scene, connecting);
}

// A button-sized target in an editor with the bubble of a parameter's three connections.
class BubbleStage : public juce::AudioProcessorEditor
{
public:
    explicit BubbleStage (Scene& scene) : juce::AudioProcessorEditor (scene.getProcessor())
    {
        addAndMakeVisible (target);
        bubble = std::make_unique<ModulationBubble> (combModulated (scene, "pitch_15"), target, &scene.getProcessor().getGlobals().undoManager);
    }

    ~BubbleStage() override { bubble.reset(); }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::grey);
        g.fillRoundedRectangle (target.getBounds().toFloat(), 4.0f);
    }

    void resized() override
    {
        target.setBounds (getWidth() / 2 - 20, getHeight() - 40, 40, 24);
        bubble->modulationsChanged();
    }

private:
    juce::Component target;
    std::unique_ptr<ModulationBubble> bubble;
};

std::unique_ptr<juce::Component> bubbleStage (Scene& scene)
{
    auto& p = combModulated (scene, "pitch_15");
    if (p.getLinks().empty())
        for (const int s : { 0, 1, 0 })
            connectModulation (p.connections, scene.getSource (s), p, false, false);
    return std::make_unique<BubbleStage> (scene);
}

// A slider of the comb's mix (two connections in the scene) whose popup shows while hovered.
class PopupStage : public juce::AudioProcessorEditor
{
public:
    explicit PopupStage (Scene& scene) : juce::AudioProcessorEditor (scene.getProcessor())
    {
        slider = std::make_unique<Slider> (Slider::horizontalSettings, combModulated (scene, "drywet"), scene.getProcessor().getGlobals());
        addAndMakeVisible (*slider);
    }

    ~PopupStage() override { slider.reset(); }

    void resized() override { slider->setBounds (20, getHeight() - 40, getWidth() - 40, 20); }

private:
    std::unique_ptr<Slider> slider;
};

// The two sources' handles, each connected to the comb's mix: ring, disc and the connected dot.
std::unique_ptr<juce::Component> mainStageHandles (Scene& scene)
{
    struct Handles : juce::Component
    {
        explicit Handles (Scene& scene)
        {
            for (int i = 0; i < 2; ++i)
                addAndMakeVisible (handles.add (new ModulationHandle (scene.getSource (i))));
        }
        void resized() override
        {
            handles[0]->setBounds (8, 8, 28, 28);
            handles[1]->setBounds (44, 44, 16, 16);
        }
        juce::OwnedArray<ModulationHandle> handles;
    };
    return std::make_unique<Handles> (scene);
}

const Entries entries {
    { "modulation-handles", { 80, 80 }, mainStageHandles, common::getModulationLookAndFeel },
    { "modulation-wires", { 420, 220 }, [] (Scene& scene) { return mainStage (scene, false); }, common::getUnitLookAndFeel,
      juce::Point<int> { 387, 28 } },
    { "modulation-wire-connecting", { 420, 220 }, [] (Scene& scene) { return mainStage (scene, true); }, common::getUnitLookAndFeel },
    { "modulation-bubble-three-rows", { 260, 160 }, bubbleStage, common::getUnitLookAndFeel },
    { "modulation-popup-two-rows", { 260, 160 }, [] (Scene& scene) { return std::unique_ptr<juce::Component> (new PopupStage (scene)); },
      common::getUnitLookAndFeel, juce::Point<int> { 130, 130 } },
};

} // namespace
} // namespace tep::gallery
