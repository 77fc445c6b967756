// The gen editor on a unit of its own, after a little noise with four generators on, following the
// input's envelope, and a mix of all four waveforms.

#include "Gallery.h"
#include "UnitWithEditor.h"

#include "units/gen/GenDescription.h"

#include <array>

namespace tep::gallery
{
namespace
{

// Builds the gen unit with its editor, and the lambda sets plain parameter values on the unit's
// document.
std::unique_ptr<juce::Component> genEditor (Scene& scene)
{
    return std::make_unique<UnitWithEditor> (scene, gen::description, [] (Document& document) {
        struct Generator
        {
            float pitch, spread, gain;
        };
        // Each generator's index becomes the parameter suffix, so the third one (i = 2) sets
        // active_2 to 1, freq_2 to 76, spread_2 to 0.2 and gain_2 to -3.
        const std::array<Generator, 4> generators { { { 45.0f, -0.3f, -6.0f },
                                                      { 69.0f, 0.0f, -12.0f },
                                                      { 76.0f, 0.2f, -3.0f },
                                                      { 100.0f, 0.4f, -20.0f } } };
        for (size_t i = 0; i < generators.size(); ++i)
        {
            // The index is written in decimal, giving suffixes 0 to 3.
            const auto suffix = juce::String ((int) i);
            UnitWithEditor::setPlain (document, "active_" + suffix, 1.0f);
            UnitWithEditor::setPlain (document, "freq_" + suffix, generators[i].pitch);
            UnitWithEditor::setPlain (document, "spread_" + suffix, generators[i].spread);
            UnitWithEditor::setPlain (document, "gain_" + suffix, generators[i].gain);
        }
        // The settings shared by all generators and the per-waveform gains and morphs follow the
        // loop.
        UnitWithEditor::setPlain (document, "global_spread", 0.4f);
        UnitWithEditor::setPlain (document, "envelope_follow", 0.6f);
        UnitWithEditor::setPlain (document, "gain_triangle", -10.0f);
        UnitWithEditor::setPlain (document, "morph_triangle", 0.3f);
        UnitWithEditor::setPlain (document, "gain_rectangle", -20.0f);
        UnitWithEditor::setPlain (document, "gain_noise", -30.0f);
        UnitWithEditor::setPlain (document, "morph_noise", 0.5f);
    });
}

// Both entries use the same builder and look and feel and differ only in height, 600 against 280.
const Entries entries {
    { "unit-editor-gen", { 360, 600 }, genEditor, common::getUnitLookAndFeel },
    { "unit-editor-gen-short", { 360, 280 }, genEditor, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
