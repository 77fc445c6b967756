// The frame of a module's editor.

#include "Gallery.h"
#include "Scene.h"

#include "editor/ModuleEditorWrapper.h"
#include "units/comb/CombDescription.h"

namespace tep::gallery
{
namespace
{

// A comb unit given two inputs and three outputs, which it refuses.
std::unique_ptr<juce::Component> refusedComb (Scene& scene)
{
    struct Holder : juce::Component
    {
        explicit Holder (Scene& scene) : unit (scene.makeUnit (comb::description))
        {
            unit->setPlayConfigDetails (2, 3, Scene::sampleRate, 64);
            unit->prepare ((float) Scene::sampleRate);
            frame = std::make_unique<ModuleEditorWrapper> (*unit);
            addAndMakeVisible (*frame);
        }

        ~Holder() override { frame.reset(); }

        void resized() override { frame->setBounds (getLocalBounds()); }

        std::unique_ptr<common::UnitProcessorWrapper> unit;
        std::unique_ptr<ModuleEditorWrapper> frame;
    };
    return std::make_unique<Holder> (scene);
}

const Entries entries {
    { "module-frame-unsupported", { 300, 120 }, refusedComb, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
