// The whole editing surface in the window: two units, two modulation sources and their wires shown;
// and the side bar on its own.

#include "Gallery.h"
#include "Scene.h"

#include "app/Editor.h"
#include "app/MainContentComponent.h"
#include "app/MainWindow.h"
#include "app/Processor.h"
#include "editor/MainEditorUnitsArea.h"
#include "editor/Sidebar.h"
#include "engine/ModulatedParameter.h"
#include "engine/ModulationSource.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "support/FakeAudioDevice.h"
#include "ui/LookAndFeel.h"
#include "ui/Slider.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

namespace tep::gallery
{
namespace
{

// The first modulatable sliders under the component, depth first.
void findSliders (juce::Component& root, std::vector<Slider*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* slider = dynamic_cast<Slider*> (child); slider != nullptr && slider->getModulatedParameter() != nullptr)
            found.push_back (slider);
        findSliders (*child, found);
    }
}

// The window with two units and two sources, each source driving a slider of a unit, with every
// wire shown.
class WiredWindow : public juce::Component
{
public:
    // A device that never runs by itself: the units and sources get their processors and editors.
    WiredWindow()
        : window (settings, std::make_unique<test::FakeAudioDeviceType> ("Fake", juce::StringArray { "Fake A" },
                                                                          test::FakeDeviceSetup(), true))
    {
        window.quitApplication = [] {};
        addAndMakeVisible (window);

        auto& processor = window.getProcessor();
        auto& units = processor.getUnitChain().getDocument().getModules();
        units.insertModule (-1, band::description.id, {});
        units.insertModule (-1, comb::description.id, {});
        auto& sources = processor.getModulationChain().getDocument().getModules();
        sources.insertModule (-1, agitation::description.id, 0);
        sources.insertModule (-1, peak::description.id, 1);
    }

    void resized() override
    {
        window.setBounds (getLocalBounds());
        connectOnce();
    }

    // Wires show only between components on the screen: they are made again once there.
    void parentHierarchyChanged() override
    {
        if (connected && isShowing())
            window.getProcessor().getWireViewManager().setShowWires (true);
    }

private:
    void connectOnce()
    {
        if (connected || window.getContentComponent() == nullptr)
            return;
        connected = true;

        // The sliders of the unit row (the side bar lies outside the area wires are drawn in).
        std::vector<Slider*> sliders;
        auto* content = dynamic_cast<app::MainContentComponent*> (window.getContentComponent());
        auto* editor = content != nullptr ? dynamic_cast<app::Editor*> (content->getEditor()) : nullptr;
        if (editor == nullptr)
            return;
        findSliders (editor->getMainEditor().getUnitsArea(), sliders);
        if (sliders.empty())
            return;
        auto& processor = window.getProcessor();
        const auto modules = processor.getModulationChain().getModules();
        // The first source drives the first slider and the last one; the second a middle one.
        const std::vector<std::pair<size_t, size_t>> links { { 0, 0 }, { 0, sliders.size() - 1 }, { 1, sliders.size() / 2 } };
        for (const auto& [sourceIndex, sliderIndex] : links)
        {
            auto* source = dynamic_cast<ModulationSource*> (modules[sourceIndex].get());
            if (source == nullptr || sliderIndex >= sliders.size())
                continue;
            auto& parameter = *sliders[sliderIndex]->getModulatedParameter();
            connectModulation (parameter.connections, *source, parameter, false, false);
        }
        processor.getWireViewManager().setShowWires (true);
    }

    juce::PropertySet settings;
    app::MainWindow window;
    bool connected = false;
};

const Entries entries {
    { "main-editor-wired", { 1400, 900 }, [] (Scene&) { return std::make_unique<WiredWindow>(); },
      common::getMainLookAndFeel, juce::Point<int> { 1390, 890 } },
    { "sidebar", { 90, 700 },
      [] (Scene& scene) {
          auto sidebar = std::make_unique<common::Sidebar> (scene.getProcessor());
          return std::unique_ptr<juce::Component> (std::move (sidebar));
      },
      common::getMainLookAndFeel },
};

} // namespace
} // namespace tep::gallery
