// The gain editor on a unit of its own, after a little noise with distance, muffling and a lowered gain.

#include "Gallery.h"
#include "UnitWithEditor.h"

#include "units/gain/GainDescription.h"
#include "units/gain/GainEditor.h"

namespace tep::gallery
{
namespace
{

std::unique_ptr<juce::Component> gainEditor (Scene& scene)
{
    auto holder = std::make_unique<UnitWithEditor> (scene, gain::description, [] (Document& document) {
        UnitWithEditor::setPlain (document, "gain", -12.0f);
        UnitWithEditor::setPlain (document, "trim", 6.0f);
        UnitWithEditor::setPlain (document, "muffle", 0.6f);
        UnitWithEditor::setPlain (document, "echo", 0.4f);
    });
    // Off screen nothing refreshes the picture by itself: one frame by hand.
    if (auto* editor = dynamic_cast<gain::Editor*> (holder->frame->getEditor()))
    {
        editor->getParameterListener().flush();
        editor->visualization.notifierCallback();
    }
    return holder;
}

const Entries entries {
    { "unit-editor-gain", { 180, 600 }, gainEditor, common::getUnitLookAndFeel },
    { "unit-editor-gain-short", { 180, 280 }, gainEditor, common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
