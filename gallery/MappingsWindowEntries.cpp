// The mappings window as its call-out box shows it: three parameters of the comb unit mapped to
// MIDI controllers, one of them learning and having caught the controller of another row.

#include "Gallery.h"
#include "Scene.h"

#include "editor/MappingsWindow.h"
#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/MidiControl.h"
#include "model/ModuleDocument.h"
#include "units/comb/CombDescription.h"

#include <utility>
#include <vector>

namespace tep::gallery
{
namespace
{

// The scene's own mappings and learn are set aside while the picture is taken and come back with
// it, so that the picture holds these three rows alone and other entries find the scene as it was.
class LearningMappings : public juce::Component
{
public:
    explicit LearningMappings (Scene& scene) : controls (scene.getProcessor().getMidiControls())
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
        for (auto& [p, key] : { std::pair<FloatParameter*, const char*> { &mix, "1/cc:7" },
                                { &transpose, "1/cc:21" }, { &damping, "2/note:60" } })
        {
            juce::ValueTree (p->getNode()).setProperty (ids::midi, key, nullptr);
            shown.push_back (p);
        }

        window = std::make_unique<common::MappingsWindow> (controls, editor, scene.getProcessor().getGlobals().undoManager);
        addAndMakeVisible (*window);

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

    ~LearningMappings() override
    {
        // The learn ends without an assignment.
        if (auto* learner = controls.getLearner())
            learner->clearCapturedControl();
        window.reset();

        for (auto* p : shown)
            juce::ValueTree (p->getNode()).removeProperty (ids::midi, nullptr);
        for (auto& [p, key] : setAside)
            juce::ValueTree (p->getNode()).setProperty (ids::midi, key, nullptr);
        if (learning != nullptr)
            learning->learnMidi();
    }

    void resized() override { window->setBounds (getLocalBounds()); }

private:
    common::MidiControls& controls;
    juce::Component editor;
    std::vector<std::pair<MappableParameter*, juce::String>> setAside;
    std::vector<MappableParameter*> shown;
    FloatParameter* learning = nullptr;
    std::unique_ptr<common::MappingsWindow> window;
};

const Entries entries {
    { "mappings-window-learning", { 400, 300 }, [] (Scene& scene) { return std::make_unique<LearningMappings> (scene); } },
};

} // namespace
} // namespace tep::gallery
