#pragma once

#include "Scene.h"

#include "editor/UnitEditorWrapper.h"
#include "editor/UnitPresetArea.h"

#include <functional>
#include <memory>

namespace tep::gallery
{

// A unit of the type outside the scene's chain, stereo and prepared, with snapshot 2 stored and
// snapshot 3 selected and current, set up further by the function if one is given, and its panel
// filling the holder's height (the panel gives itself its width).
struct UnitPanelHolder : juce::Component
{
    UnitPanelHolder (Scene& scene, const ModuleDescription& type,
                     const std::function<void (common::UnitProcessorWrapper&)>& setUp = {})
        : unit (scene.makeUnit (type))
    {
        unit->setPlayConfigDetails (2, 2, Scene::sampleRate, 64);
        unit->prepare ((float) Scene::sampleRate);
        // Before the panel, which would otherwise show the write's flash.
        auto& controller = unit->getPresetController();
        common::UnitPresetArea::writePreset (controller, 1);
        common::UnitPresetArea::loadPreset (controller, 2);
        controller.currentIndex.store (2);

        if (setUp)
            setUp (*unit);

        panel = std::make_unique<common::UnitEditorWrapper> (*unit);
        addAndMakeVisible (*panel);
        // The panel shows some states (the bypass switch's) at its next timer tick.
        if (setUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }

    ~UnitPanelHolder() override { panel.reset(); }

    void resized() override { panel->setBounds (0, 0, getWidth(), getHeight()); }

    std::unique_ptr<common::UnitProcessorWrapper> unit;
    std::unique_ptr<common::UnitEditorWrapper> panel;
};

} // namespace tep::gallery
