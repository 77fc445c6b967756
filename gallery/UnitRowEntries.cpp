// The unit row in its units area: an empty chain with its splash screen and five recent patches,
// a chain of three units, and the unit picker as the add buttons show it in their call-out.

#include "Gallery.h"
#include "Scene.h"

#include "editor/MainEditorUnitsArea.h"
#include "editor/UnitGraphEditor.h"
#include "editor/UnitSelector.h"

#include <initializer_list>

namespace tep::gallery
{
namespace
{

// A main processor of the view's own (its chain and recent list are not the scene's), prepared
// like the scene's, with the units of the given types and the units area showing them.
class UnitRowView : public juce::Component
{
public:
    UnitRowView (std::initializer_list<const char*> types, std::initializer_list<const char*> recentPatches)
    {
        processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                             std::map<juce::Identifier, juce::var>(), nullptr);
        processor->setPlayConfigDetails (Scene::numChannels, Scene::numChannels, Scene::sampleRate, 512);
        processor->prepareToPlay (Scene::sampleRate, 512);

        auto& modules = processor->getUnitChain().getDocument().getModules();
        for (auto* type : types)
            modules.insertModule (-1, type, {});

        // The recent list keeps only files that exist.
        folder.createDirectory();
        for (auto* name : recentPatches)
        {
            const auto file = folder.getChildFile (juce::String (name) + ".teptools");
            file.replaceWithText ("patch");
            processor->getFileManager().addToRecentFiles (file);
        }

        area = std::make_unique<common::MainEditor::UnitsArea> (processor->getUnitChain());
        addAndMakeVisible (*area);
    }

    ~UnitRowView() override
    {
        area.reset();
        processor->releaseResources();
        processor.reset();
        folder.deleteRecursively();
    }

    void resized() override { area->setBounds (getLocalBounds()); }

private:
    juce::PropertySet settings;
    juce::File folder = juce::File::createTempFile ("recent-patches");
    std::unique_ptr<common::MainProcessor> processor;
    std::unique_ptr<common::MainEditor::UnitsArea> area;
};

std::unique_ptr<juce::Component> picker()
{
    return std::make_unique<common::UnitGraphEditor::Picker> (common::UnitSelector::pickerSettings);
}

constexpr juce::Point<int> pickerSize { common::UnitGraphEditor::pickerWidth, common::UnitGraphEditor::pickerHeight };

const Entries entries {
    { "unit-row-splash", { 760, 820 },
      [] (Scene&) {
          return std::make_unique<UnitRowView> (std::initializer_list<const char*> {},
                                                std::initializer_list<const char*> { "Morning drone", "Glass bells",
                                                                                     "Tape echo study", "Low choir",
                                                                                     "Granular rain" });
      } },
    { "unit-row-three", { 1500, 440 },
      [] (Scene&) {
          return std::make_unique<UnitRowView> (std::initializer_list<const char*> { "TEPBand", "TEPTime", "TEPGain" },
                                                std::initializer_list<const char*> {});
      } },
    { "unit-picker", pickerSize, [] (Scene&) { return picker(); } },
    // The first button (play) under the mouse.
    { "unit-picker-hover", pickerSize, [] (Scene&) { return picker(); }, common::getLookAndFeelInstance,
      juce::Point<int> (60, 60) },
};

} // namespace
} // namespace tep::gallery
