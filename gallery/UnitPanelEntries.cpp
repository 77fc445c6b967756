// The unit panels: one per unit type at its default proportion, 400 pixels high at the left of
// the picture, with snapshot 2 stored and snapshot 3 selected and current; a comb panel locked and
// one switched off.

#include "Gallery.h"
#include "Scene.h"
#include "UnitPanelHolder.h"

#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/gain/GainDescription.h"
#include "units/gen/GenDescription.h"
#include "units/pitch/PitchDescription.h"
#include "units/play/PlayDescription.h"
#include "units/time/TimeDescription.h"
#include "units/viz/VizDescription.h"

namespace tep::gallery
{
namespace
{

constexpr int panelHeight = 400;

std::function<std::unique_ptr<juce::Component> (Scene&)> unitPanel (const ModuleDescription& type)
{
    return [&type] (Scene& scene) { return std::make_unique<UnitPanelHolder> (scene, type); };
}

// A comb panel whose unit is set up further.
std::function<std::unique_ptr<juce::Component> (Scene&)> combPanel (std::function<void (common::UnitProcessorWrapper&)> setUp)
{
    return [setUp] (Scene& scene) { return std::make_unique<UnitPanelHolder> (scene, comb::description, setUp); };
}

// Wide enough for every type's proportion; the panel gives itself its width.
constexpr juce::Point<int> size { 420, panelHeight };

const Entries entries {
    { "unit-panel-band", size, unitPanel (band::description), common::getUnitLookAndFeel },
    { "unit-panel-comb", size, unitPanel (comb::description), common::getUnitLookAndFeel },
    { "unit-panel-gain", size, unitPanel (gain::description), common::getUnitLookAndFeel },
    { "unit-panel-gen", size, unitPanel (gen::description), common::getUnitLookAndFeel },
    { "unit-panel-pitch", size, unitPanel (pitch::description), common::getUnitLookAndFeel },
    { "unit-panel-play", size, unitPanel (play::description), common::getUnitLookAndFeel },
    { "unit-panel-time", size, unitPanel (time::description), common::getUnitLookAndFeel },
    { "unit-panel-viz", size, unitPanel (viz::description), common::getUnitLookAndFeel },
    // The banner's lock notice.
    { "unit-panel-comb-locked", size,
      combPanel ([] (common::UnitProcessorWrapper& unit) { unit.getDocument().toggleLocked (unit.getName()); }),
      common::getUnitLookAndFeel },
    // The bypass switch off (the veil over the editor shows only while a modulation drives it).
    { "unit-panel-comb-bypassed", size,
      combPanel ([] (common::UnitProcessorWrapper& unit) { unit.getBypassParameter()->setValueNotifyingHost (1.0f); }),
      common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
