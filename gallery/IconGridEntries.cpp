// The grid of the unit and modulation-source pickers, with all eleven module icons.

#include "Gallery.h"

#include "resources/Resources.h"
#include "ui/IconButtonGrid.h"
#include "ui/LookAndFeel.h"
#include "ui/Padded.h"

namespace tep::gallery
{
namespace
{

// Builds an IconButtonGrid with one button per module of the table.
std::unique_ptr<juce::Component> grid()
{
    const std::pair<const char*, const juce::Drawable*> modules[] {
        { "TEP Play", &Resources::playIcon() },   { "TEP Gen", &Resources::genIcon() },
        { "TEP Comb", &Resources::combIcon() },   { "TEP Band", &Resources::bandIcon() },
        { "TEP Pitch", &Resources::pitchIcon() }, { "TEP Time", &Resources::timeIcon() },
        { "TEP Gain", &Resources::gainIcon() },   { "TEP Viz", &Resources::vizIcon() },
        { "TEP Agitation", &Resources::agitationIcon() }, { "TEP Peak", &Resources::peakIcon() },
        { "TEP Control", &Resources::controlIcon() },
    };
    // The array is sized from the table, eleven entries, and the loop fills each slot by index.
    DynArray<common::IconButtonGrid::ButtonInfo> infos ((int) std::size (modules));
    for (int i = 0; i < infos.size(); ++i)
    {
        infos[i].name = modules[i].first;
        // The module's name doubles as its tooltip.
        infos[i].tooltip = modules[i].first;
        infos[i].icon = modules[i].second;
    }
    // The grid is handed the filled array by move.
    return std::make_unique<common::IconButtonGrid> (std::move (infos), common::IconButtonGrid::Settings { 20, 3, 140 });
}

// All three entries build the same grid; the hover one adds a mouse position, so render shows it
// on the desktop with the mouse resting there.
const Entries entries {
    { "icon-grid", { 600, 520 }, [] (Scene&) { return grid(); }, common::getUnitLookAndFeel },
    { "icon-grid-small", { 420, 300 }, [] (Scene&) { return grid(); }, common::getUnitLookAndFeel },
    // The fifth button (pitch) under the mouse.
    { "icon-grid-hover", { 600, 520 }, [] (Scene&) { return grid(); }, common::getUnitLookAndFeel, juce::Point<int> (300, 180) },
};

} // namespace
} // namespace tep::gallery
