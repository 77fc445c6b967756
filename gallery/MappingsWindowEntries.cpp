// The mappings window as its call-out box shows it: parameters of the comb unit mapped to MIDI
// controllers; the same with one of them learning and having caught the controller of another
// row; and beside a strip of the comb's sliders, with the mouse on a row's handle, whose faint
// wire shows which control the row maps; and the menu of controllers a row's MIDI cell opens.

#include "Gallery.h"
#include "MenuStage.h"
#include "Scene.h"

#include "editor/MappingsWindow.h"
#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/MidiControl.h"
#include "model/ModuleDocument.h"
#include "ui/Slider.h"
#include "ui/WithLabel.h"
#include "units/comb/CombDescription.h"

#include <utility>
#include <vector>

namespace tep::gallery
{
namespace
{

// What the window shows besides its mapped rows.
enum class Show
{
    mappings,
    learning,
    editor
};

// The scene's own mappings and learn are set aside while the picture is taken and come back with
// it, so that the picture holds these rows alone and other entries find the scene as it was.
class Mappings : public juce::Component
{
public:
    Mappings (Scene& scene, Show showToUse) : controls (scene.getProcessor().getMidiControls()), show (showToUse)
    {
        if (auto* learner = controls.getLearner())
            learning = &learner->getParameter();
        controls.finishLearning();
        controls.forEachTarget ([this] (MappableParameter& p) {
            if (auto* control = p.getMidiControl())
                setAside.emplace_back (&p, control->getKey());
        });
        for (auto& [p, key] : setAside)
            juce::ValueTree (p->getNode()).removeProperty (ids::midi, nullptr);

        auto& document = scene.getUnit (1).getDocument();
        const auto parameter = [&] (const juce::Identifier& id) -> FloatParameter& {
            return dynamic_cast<FloatParameter&> (*document.getParameter (id.toString()));
        };
        auto& mix = parameter (comb::ids::drywet);
        auto& transpose = parameter (comb::ids::transpose);
        auto& damping = parameter (comb::ids::damping);
        auto& warp = parameter (comb::ids::inharmonicity);
        std::vector<std::pair<FloatParameter*, const char*>> keys { { &mix, "1/cc:7" }, { &transpose, "1/cc:21" },
                                                                    { &damping, "2/note:60" } };
        if (show != Show::learning)
            keys.emplace_back (&warp, "16/pitch");
        for (auto& [p, key] : keys)
        {
            juce::ValueTree (p->getNode()).setProperty (ids::midi, key, nullptr);
            shown.push_back (p);
        }

        // The controls the rows' handles point at, in the editor the window belongs to.
        auto& editor = show == Show::editor ? static_cast<juce::Component&> (*this) : detachedEditor;
        if (show == Show::editor)
            for (auto* p : { &mix, &transpose, &damping, &warp })
                addAndMakeVisible (sliders.add (new WithLabel<Slider> (90, document, p->getParameterID(), p->getName (40))));

        window = std::make_unique<common::MappingsWindow> (controls, editor, scene.getProcessor().getGlobals().undoManager);
        addAndMakeVisible (*window);
        if (show != Show::learning)
            return;

        // The transposition learns and catches controller 7 of channel 1, which drives the mix. The
        // message comes as the audio thread would hand it over; the cell shows it at once
        // rather than at the learner's next timer tick.
        transpose.learnMidi();
        const juce::uint8 controller7[] { 0xb0, 7, 64 };
        controls.handleMessage (controller7, 3);
        auto& table = window->getTable();
        const auto row = table.getRows().indexOf (&transpose);
        if (auto* cell = dynamic_cast<common::MidiCell*> (table.getCellComponent (common::MappingsTable::midiColumn, row)))
            if (auto* learnCell = cell->getLearnCell())
                learnCell->update();
    }

    ~Mappings() override
    {
        // The learn ends without an assignment.
        if (auto* learner = controls.getLearner())
            learner->clearCapturedControl();
        window.reset();
        sliders.clear();

        for (auto* p : shown)
            juce::ValueTree (p->getNode()).removeProperty (ids::midi, nullptr);
        for (auto& [p, key] : setAside)
            juce::ValueTree (p->getNode()).setProperty (ids::midi, key, nullptr);
        if (learning != nullptr)
            learning->learnMidi();
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (show == Show::editor)
        {
            auto strip = area.removeFromLeft (sliderStripWidth).reduced (20, 30);
            for (auto* slider : sliders)
            {
                slider->setBounds (strip.removeFromTop (20));
                strip.removeFromTop (40);
            }
        }
        window->setBounds (area);
        // The table's header tells its cells of the columns' widths asynchronously, as the
        // program's message loop would.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    common::MappingsWindow& getWindow() { return *window; }

    static constexpr int sliderStripWidth = 260;

private:
    common::MidiControls& controls;
    const Show show;
    juce::Component detachedEditor;
    juce::OwnedArray<WithLabel<Slider>> sliders;
    std::vector<std::pair<MappableParameter*, juce::String>> setAside;
    std::vector<MappableParameter*> shown;
    FloatParameter* learning = nullptr;
    std::unique_ptr<common::MappingsWindow> window;
};

// The MIDI cell of the second row (the mix) clicked: its menu of controllers.
std::unique_ptr<juce::Component> controllersMenu (Scene& scene)
{
    const auto cell = [] (Mappings& m) -> juce::Component& {
        auto* c = m.getWindow().getTable().getCellComponent (common::MappingsTable::midiColumn, 1);
        jassert (c != nullptr);
        return c != nullptr ? *c : m.getWindow();
    };
    return std::make_unique<MenuStage> (
        std::make_unique<Mappings> (scene, Show::mappings), std::function<juce::PopupMenu (Mappings&)> ([cell] (Mappings& m) {
            juce::PopupMenu menu;
            if (auto* midiCell = dynamic_cast<common::MidiCell*> (&cell (m)))
                midiCell->populateMenu (menu);
            return menu;
        }),
        std::function<juce::Rectangle<int> (Mappings&)> ([cell] (Mappings& m) {
            auto& c = cell (m);
            return m.getLocalArea (&c, c.getLocalBounds());
        }));
}

const Entries entries {
    { "menu-midi-controllers", { 400, 420 }, controllersMenu },
    { "mappings-window", { 400, 300 }, [] (Scene& scene) { return std::make_unique<Mappings> (scene, Show::mappings); } },
    { "mappings-window-learning", { 400, 300 }, [] (Scene& scene) { return std::make_unique<Mappings> (scene, Show::learning); } },
    // The mouse on the handle of the second row (the mix, mapped to controller 7).
    { "mapping-handle-hover", { Mappings::sliderStripWidth + 400, 300 },
      [] (Scene& scene) { return std::make_unique<Mappings> (scene, Show::editor); }, common::getLookAndFeelInstance,
      juce::Point<int> (Mappings::sliderStripWidth + 9, 61) },
};

} // namespace
} // namespace tep::gallery
