// The modulation pane on its own: empty (the add button in its dashed bracket), with three sources
// (one named by the user, one locked), with a panel being dragged to another place, and with the
// picker of source types open in its call-out; the picker alone and hovered; one locked panel, and
// the lock menu a right-click on a panel's name opens.

#include "Gallery.h"
#include "MenuStage.h"
#include "Scene.h"

#include "app/ModuleTypes.h"
#include "editor/ModulationGraphEditor.h"
#include "editor/ScrollableModulationGraphEditor.h"
#include "engine/MainProcessor.h"
#include "engine/ModulationSource.h"
#include "engine/ModuleRegistry.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "ui/LookAndFeel.h"

#include <initializer_list>

namespace tep::gallery
{
namespace
{

// How a source of the pane starts: its type, the name a user gave it (empty: none) and its lock.
struct SourceSetUp
{
    const ModuleDescription* type;
    const char* name = "";
    bool locked = false;
};

// A main processor of the view's own (its modulation chain is not the scene's), prepared and run
// a little like the scene's, with the sources and the modulation pane showing them.
class PaneView : public juce::Component
{
public:
    explicit PaneView (std::initializer_list<SourceSetUp> sources)
    {
        processor = Scene::makeProcessor (settings);

        auto& chain = processor->getModulationChain();
        int id = 0;
        for (const auto& s : sources)
        {
            chain.getDocument().getModules().insertModule (-1, s.type->id, id++);
            auto& source = dynamic_cast<ModulationSource&> (*chain.getModules().back());
            if (juce::String (s.name).isNotEmpty())
                source.getDocument().getValueById ("name") = juce::String (s.name);
            if (s.locked)
                source.getDocument().toggleLocked (source.getName());
        }

        // Half a second of silence: the sources' editors show their waveforms as they run.
        juce::AudioBuffer<float> buffer (Scene::numChannels, 512);
        juce::MidiBuffer midi;
        for (int done = 0; done < (int) Scene::sampleRate / 2; done += 512)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }

        pane = std::make_unique<common::ScrollableModulationGraphEditor> (chain, processor->getWireViewManager());
        addAndMakeVisible (*pane);
    }

    ~PaneView() override
    {
        Scene::closeCallOut (pane->getGraphEditor().getOpenPicker());
        pane.reset();
        processor->releaseResources();
        processor.reset();
    }

    void resized() override { pane->setBounds (getLocalBounds()); }

    common::ModulationGraphEditor& getRow() { return pane->getGraphEditor(); }

private:
    juce::PropertySet settings;
    std::unique_ptr<common::MainProcessor> processor;
    std::unique_ptr<common::ScrollableModulationGraphEditor> pane;
};

// Three sources: an agitation named by the user, a locked peak follower and a control.
std::unique_ptr<PaneView> threeSources()
{
    return std::make_unique<PaneView> (std::initializer_list<SourceSetUp> {
        { &agitation::description, "Slow drift" }, { &peak::description, "", true }, { &control::description } });
}

// The first panel is being dragged past the second: the overlay marks it and the bar the place
// it would land.
class DraggingView : public juce::Component
{
public:
    DraggingView() : view (threeSources()) { addAndMakeVisible (*view); }

    void resized() override
    {
        view->setBounds (getLocalBounds());
        auto& row = view->getRow();
        if (dragged || row.getNumPanels() < 3)
            return;
        dragged = true;
        auto& handler = row.getDragHandler();
        handler.sourceIndex = 0;
        const auto third = row.getPanel (2).getBounds();
        handler.updateDrag (third.getX() + 10, third.getCentreY());
    }

private:
    std::unique_ptr<PaneView> view;
    bool dragged = false;
};

// The add button clicked: the picker of source types in its call-out over the pane.
class PickerOpenView : public juce::Component
{
public:
    PickerOpenView() : view (std::make_unique<PaneView> (std::initializer_list<SourceSetUp> { { &agitation::description } }))
    {
        addAndMakeVisible (*view);
    }

    void resized() override
    {
        view->setBounds (getLocalBounds());
        if (opened || getWidth() == 0)
            return;
        opened = true;
        view->getRow().openPicker();
    }

private:
    std::unique_ptr<PaneView> view;
    bool opened = false;
};

std::unique_ptr<juce::Component> picker()
{
    // The program's own types: the scene adds a gallery-only source type to the registry.
    common::registerModuleTypes();
    auto p = std::make_unique<common::ModulationGraphEditor::Picker>();
    p->getContent().onClick = [] (const juce::Identifier&) {};
    return p;
}

constexpr juce::Point<int> pickerSize { common::ModulationGraphEditor::pickerWidth, common::ModulationGraphEditor::pickerHeight };

// The locked panel's name right-clicked.
std::unique_ptr<juce::Component> lockMenu()
{
    return std::make_unique<MenuStage> (
        std::make_unique<PaneView> (std::initializer_list<SourceSetUp> { { &peak::description, "Kick follower", true } }),
        std::function<juce::PopupMenu (PaneView&)> ([] (PaneView& v) { return v.getRow().getPanel (0).createLockMenu(); }),
        std::function<juce::Rectangle<int> (PaneView&)> ([] (PaneView& v) {
            auto& label = v.getRow().getPanel (0).getNameLabel();
            return v.getLocalArea (&label, label.getLocalBounds()).withWidth (40);
        }));
}

const Entries entries {
    { "menu-modulation-lock", { 400, 260 }, [] (Scene&) { return lockMenu(); }, common::getMainLookAndFeel },
    { "modulation-pane-empty", { 400, 180 },
      [] (Scene&) { return std::make_unique<PaneView> (std::initializer_list<SourceSetUp> {}); }, common::getMainLookAndFeel },
    { "modulation-pane-three", { 720, 180 }, [] (Scene&) { return std::unique_ptr<juce::Component> (threeSources()); },
      common::getMainLookAndFeel },
    { "modulation-pane-dragging", { 720, 180 }, [] (Scene&) { return std::make_unique<DraggingView>(); },
      common::getMainLookAndFeel },
    { "modulation-pane-picker-open", { 560, 300 }, [] (Scene&) { return std::make_unique<PickerOpenView>(); },
      common::getMainLookAndFeel },
    { "modulation-picker", pickerSize, [] (Scene&) { return picker(); } },
    // The second button (control) under the mouse.
    { "modulation-picker-hover", pickerSize, [] (Scene&) { return picker(); }, common::getLookAndFeelInstance,
      juce::Point<int> (140, 50) },
    // Taller than in the pane: the header's name, padlock and handle at their size.
    { "modulation-panel-locked", { 400, 260 },
      [] (Scene&) {
          return std::make_unique<PaneView> (
              std::initializer_list<SourceSetUp> { { &peak::description, "Kick follower", true } });
      },
      common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
