/*
 * Builds one row per modulation connection: a bullseye, a range slider and a disconnect button.
 * Hovering the bullseye looks up the source's handle in the editor and draws a temporary wire from
 * it. The slider edits a value bound to the link's scale. Disconnecting is deferred to the message
 * loop, because it destroys this row.
 */
#include "ui/ModulationControl.h"

#include "engine/ModulatedParameter.h"
#include "model/FastMath.h"
#include "model/Formatters.h"
#include "resources/Resources.h"
#include "ui/ModulationColour.h"
#include "ui/ModulationHandle.h"

namespace tep
{
namespace
{
// A horizontal bar slider with its value in a label.
const Slider::Settings rangeSliderSettings { 0, 1, true, 0.3f, 1.0f, 1, 0.25f };

// An outer disc at 30 % alpha and an inner one inset by 2 pixels at 70 %. The inset size is
// clamped at zero for bounds under 4 pixels.
void paintDisc (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour c)
{
    g.setColour (c.withMultipliedAlpha (0.3f));
    g.fillEllipse (bounds);
    g.setColour (c.withMultipliedAlpha (0.7f));
    g.fillEllipse (bounds.getX() + 2.0f, bounds.getY() + 2.0f, std::max (bounds.getWidth() - 4.0f, 0.0f),
                   std::max (bounds.getHeight() - 4.0f, 0.0f));
}
} // namespace

ModulationControl::Bullseye::Bullseye (ModulationControl& o, ModulationSource& s) : owner (o), source (s) {}

void ModulationControl::Bullseye::mouseEnter (const juce::MouseEvent&)
{
    // The asterisks around the name are kept as the tooltip markup the rest of the interface uses.
    setTooltip ("*" + source.getDisplayName() + "*");

    // Without a handle of the source in the editor there is nothing to draw from.
    auto* handle = ModulationHandle::findHandle (*this, source);
    if (handle == nullptr)
    {
        // Any wire left from an earlier hover is dropped, so no stale wire remains.
        wire.reset();
        return;
    }
    wire = std::make_unique<ModulationWire> (modulationColour (source.getId()), handle, 0.4f);
    wire->setDestination (this);
    // The wire shows how many readers the modulated parameter currently has.
    wire->setCount (owner.link.parameter->getNumActiveReaders());
    wire->repaint();
}

void ModulationControl::Bullseye::mouseExit (const juce::MouseEvent&)
{
    // Deleting the wire removes it from its parent.
    wire.reset();
}

void ModulationControl::Bullseye::paint (juce::Graphics& g)
{
    paintDisc (g, getLocalBounds().toFloat(), modulationColour (source.getId()));
}

//==============================================================================
float ModulationControl::textToScale (const juce::String& text)
{
    // "50" reads as 0.5 and "-150%" as -1.5. getDoubleValue reads the leading number, so trailing
    // text such as "%" is ignored.
    return (float) text.getDoubleValue() * 0.01f;
}

ModulationControl::ModulationControl (ModulationSource::ParameterLink& l, juce::UndoManager& undoManager)
    : link (l),
      bullseye (*this, *l.source),
      scale (l.scaleValue),
      disconnectButton ("Disconnect " + l.source->getDisplayName(), Button::actionSettings, &Resources::crossIcon(), nullptr,
                        false, nullptr, nullptr, {}, nullptr),
      slider (rangeSliderSettings, scale, scaleRange, 1.0f, undoManager, l.source->getDisplayName(), textToScale,
              [] (float v) { return formatNumber (1, v * 100.0f, 0.0f) + "%"; }, 0.5f, { -1.0f, 0.0f, 1.0f })
{
    // The track takes the source's colour, matching the bullseye and the handle.
    slider.setColour (juce::Slider::trackColourId, modulationColour (l.source->getId()));

    // Removing the connection rebuilds the rows, this one among them: never while its own click
    // is being handled.
    disconnectButton.onClick = [safe = juce::Component::SafePointer<ModulationControl> (this)] {
        // The click is handled first; the disconnect runs later from the message loop, and the
        // safe pointer catches a row already deleted by then.
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr)
                safe->link.parameter->disconnect (safe->link, true);
        });
    };

    addAndMakeVisible (bullseye);
    addAndMakeVisible (slider);
    addAndMakeVisible (disconnectButton);
    // The range tooltip is set when the pointer enters the row or any part of it.
    addMouseListener (this, true);
}

ModulationControl::~ModulationControl()
{
    removeMouseListener (this);
}

void ModulationControl::mouseEnter (const juce::MouseEvent&)
{
    // The row listens to its children too, so entering the slider or the button also refreshes
    // this tooltip.
    if (link.source != nullptr)
        slider.setTooltip (link.source->getDisplayName() + " modulation range    |[Shift precision]|");
}

// For a 170 by 20 row: h = 15 and the bullseye is 15 by 15 at x 0. That leaves rest = 155, gap = 5
// and a 15-pixel button at x 155. The slider gets m = 135, less 2, and sits at x 20 with width
// 133.
void ModulationControl::resized()
{
    const auto w = getWidth();
    // The height is capped at the row's own height, so a row shorter than 5 pixels gets height 0,
    // not a negative one.
    const auto h = getHeight() - std::min (getHeight(), 5); // the gap between rows
    const auto s = std::min (w, h);
    bullseye.setBounds (0, 0, s, h);

    const auto rest = w - s;
    const auto gap = std::min (rest, 5);
    const auto b = std::min (rest - gap, h);
    disconnectButton.setBounds (w - b, 0, b, h);

    const auto m = rest - gap - b;
    slider.setBounds (s + gap, 0, m - std::min (m, 2), h);
}

} // namespace tep
