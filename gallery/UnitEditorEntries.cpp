// The band and comb editors on units of their own, after a little noise with four voices on.

#include "Gallery.h"
#include "Scene.h"
#include "UnitWithEditor.h"

#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/pitch/PitchDescription.h"

#include <array>

namespace tep::gallery
{
namespace
{

using Voice = UnitWithEditor::Voice;

// Each table has four Voice values, handed unchanged to UnitWithEditor along with the unit type.
const std::array<Voice, 4> bandVoices { { { 48.0f, 0.7f }, { 69.0f, 0.55f }, { 93.0f, 0.8f }, { 115.0f, 0.35f } } };
const std::array<Voice, 4> combVoices { { { 36.0f, 0.6f }, { 55.0f, 0.45f }, { 67.0f, 0.7f }, { 84.0f, 0.3f } } };

std::unique_ptr<juce::Component> bandEditor (Scene& scene)
{
    // Every factory differs from the others only in its description, its prefix string and its
    // voice table.
    return std::make_unique<UnitWithEditor> (scene, band::description, "width_", bandVoices);
}

std::unique_ptr<juce::Component> combEditor (Scene& scene)
{
    return std::make_unique<UnitWithEditor> (scene, comb::description, "decay_", combVoices);
}

// Unlike the band and comb tables, this one starts with a negative first field.
const std::array<Voice, 4> pitchVoices { { { -12.0f, 0.25f }, { 0.0f, 0.4f }, { 7.0f, 0.55f }, { 12.0f, 0.7f } } };

std::unique_ptr<juce::Component> pitchEditor (Scene& scene)
{
    return std::make_unique<UnitWithEditor> (scene, pitch::description, "delay_", pitchVoices);
}

// Each factory serves two entries, one 600 and one 280 pixels high, so each editor is shown at
// both heights with the same setup.
const Entries entries {
    { "unit-editor-band", { 540, 600 }, bandEditor, common::getUnitLookAndFeel },
    { "unit-editor-band-short", { 540, 280 }, bandEditor, common::getUnitLookAndFeel },
    { "unit-editor-comb", { 540, 600 }, combEditor, common::getUnitLookAndFeel },
    { "unit-editor-comb-short", { 540, 280 }, combEditor, common::getUnitLookAndFeel },
    { "unit-editor-pitch", { 540, 600 }, pitchEditor, common::getUnitLookAndFeel },
    { "unit-editor-pitch-short", { 540, 280 }, pitchEditor, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
