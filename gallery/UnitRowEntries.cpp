// The unit row in its units area: an empty chain with its splash screen and five recent patches,
// a chain of three units, the same while its first panel is dragged past the second, while an
// audio file is dragged over it, with an add button's call-out open and with its second panel
// maximised; and the unit picker as that call-out shows it.

#include "Gallery.h"
#include "Scene.h"

#include "editor/MainEditorUnitsArea.h"
#include "editor/UnitGraphEditor.h"
#include "editor/UnitSelector.h"

#include <functional>
#include <utility>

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
    // What happens to the area once it has its size: a drag, a picker opened.
    using Action = std::function<void (common::MainEditor::UnitsArea&)>;

    UnitRowView (std::initializer_list<const char*> types, std::initializer_list<const char*> recentPatches,
                 Action actionOnceLaidOut = {})
        : action (std::move (actionOnceLaidOut))
    {
        processor = Scene::makeProcessor (settings);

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
        Scene::closeCallOut (area->getEditor().getOpenPicker());
        area.reset();
        processor->releaseResources();
        processor.reset();
        folder.deleteRecursively();
    }

    void resized() override
    {
        area->setBounds (getLocalBounds());
        if (action != nullptr && getWidth() > 0)
            std::exchange (action, nullptr) (*area);
    }

private:
    Action action;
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
    { "unit-row-dragging", { 1500, 440 },
      [] (Scene&) {
          return std::make_unique<UnitRowView> (std::initializer_list<const char*> { "TEPBand", "TEPTime", "TEPGain" },
                                                std::initializer_list<const char*> {}, [] (common::MainEditor::UnitsArea& area) {
                                                    auto& editor = area.getEditor();
                                                    auto& handler = editor.getDragHandler();
                                                    handler.sourceIndex = 0;
                                                    const auto third = editor.getPanel (2).getBounds();
                                                    handler.updateDrag (third.getX() + 10, third.getCentreY());
                                                });
      } },
    // An audio file over the second panel's right half: a player would land after it.
    { "unit-row-file-drag", { 1500, 440 },
      [] (Scene&) {
          return std::make_unique<UnitRowView> (std::initializer_list<const char*> { "TEPBand", "TEPTime", "TEPGain" },
                                                std::initializer_list<const char*> {}, [] (common::MainEditor::UnitsArea& area) {
                                                    const auto second = area.getLocalArea (&area.getEditor(),
                                                                                           area.getEditor().getPanel (1).getBounds());
                                                    area.fileDragEnter ({ "/home/user/Samples/rain.wav" }, second.getRight() - 20,
                                                                        second.getCentreY());
                                                });
      } },
    // The add button between the first and the second panel clicked.
    { "unit-row-picker-open", { 1500, 440 },
      [] (Scene&) {
          return std::make_unique<UnitRowView> (std::initializer_list<const char*> { "TEPBand", "TEPTime", "TEPGain" },
                                                std::initializer_list<const char*> {},
                                                [] (common::MainEditor::UnitsArea& area) { area.getEditor().openPicker (1); });
      } },
    { "unit-row-maximized", { 1500, 440 },
      [] (Scene&) {
          return std::make_unique<UnitRowView> (std::initializer_list<const char*> { "TEPBand", "TEPTime", "TEPGain" },
                                                std::initializer_list<const char*> {}, [] (common::MainEditor::UnitsArea& area) {
                                                    area.getEditor().getPanel (1).getUnit().getDocument().getValueById (
                                                        "editorMaximized") = true;
                                                });
      } },
    { "unit-picker", pickerSize, [] (Scene&) { return picker(); } },
    // The first button (play) under the mouse.
    { "unit-picker-hover", pickerSize, [] (Scene&) { return picker(); }, common::getLookAndFeelInstance,
      juce::Point<int> (60, 60) },
};

} // namespace
} // namespace tep::gallery
