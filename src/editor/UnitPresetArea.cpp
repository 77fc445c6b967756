/*
 * Builds the snapshot strip and keeps its marks in step with the unit's state. The controller
 * supplies the document, the current index and the running ramp count. The document's listener
 * callbacks update toggle states and start the write flash. The async "preset" listener and the
 * Notifier trigger repaints, and paintOverChildren draws every mark from those values. The timer
 * only flips blinkOn and counts down; paintOverChildren stops it once no ramp runs and the
 * countdown has ended. Layout decides how many snapshot buttons are shown; the menus and the marks
 * rely on that count.
 */
#include "editor/UnitPresetArea.h"

#include "engine/ModulatedParameter.h"
#include "files/UnitPresetController.h"
#include "resources/Resources.h"
#include "ui/ModulationBubble.h"

#include <algorithm>

namespace tep::common
{

namespace
{
const juce::String presetId { "preset" };
const juce::Identifier presetsType { "presets" };

const Button::Settings snapshotSettings { true, false, 3.0f, 7, 0.1f, 0.15f, 0.2f, 0 };
const Button::Settings moreSettings { false, false, 0.0f, 9, 0.0f, 0.05f, 0.07f, 0 };
const Button::Settings randomizeSettings { false, false, 0.0f, 3, 0.0f, 0.05f, 0.07f, 1 };

// Throws std::bad_cast if the document's "preset" parameter is not a ModulatedParameter.
ModulatedParameter& findPresetParameter (UnitPresetController& controller)
{
    // Every unit wrapper has a modulatable "preset".
    return dynamic_cast<ModulatedParameter&> (*controller.getDocument().getParameter (presetId));
}
} // namespace

//==============================================================================
UnitPresetArea::ModButton::ModButton (UnitPresetArea& owner, int index)
    : Button (juce::String (index + 1), snapshotSettings, false,
              [&owner, index] { return owner.makeMenuForPreset (index, true); }, &owner.presetParameter),
      area (owner)
{
}

// The area's centre in this button's coordinates, so a connection drawn to any snapshot button
// ends at the middle of the strip.
juce::Point<int> UnitPresetArea::ModButton::getAnchorPoint() const
{
    return getLocalPoint (&area, area.getAnchorPoint());
}

//==============================================================================
UnitPresetArea::UnitPresetArea (UnitPresetController& controllerToUse)
    : Notifier::GraphicalListener (this, 10, { &controllerToUse }),
      controller (controllerToUse),
      presetParameter (findPresetParameter (controllerToUse)),
      modulationsIndicator (&presetParameter, 0, {}),
      moreButton ("More snapshots", moreSettings, &Resources::dotsIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      randomizeButton (controllerToUse.getDocument(), "randomize", randomizeSettings, Resources::diceIcon())
{
    // The buttons must exist before the listener's repaint, presetsChanged and any layout reach
    // them.
    for (int k = 0; k < UnitDocument::numPresets; ++k)
        snapshotButtons[(size_t) k] = std::make_unique<ModButton> (*this, k);

    presetListener = std::make_unique<AsyncParameterListener> (
        controller.getDocument(), ParameterListener::Callbacks { { presetId, [this] (float value) {
                                                                       // A value of 0 selects no snapshot, so
                                                                       // lastLoadedNumber keeps the last non-zero number;
                                                                       // paintOverChildren uses it for the dimmed outline.
                                                                       if (value > 0.0f)
                                                                           lastLoadedNumber = (int) value;
                                                                       repaint();
                                                                   } } });

    for (int k = 0; k < UnitDocument::numPresets; ++k)
    {
        auto& button = *snapshotButtons[(size_t) k];
        button.setTooltip ("*Snapshot " + juce::String (k + 1)
                           + "*    |[click load, Ctrl-click save, Shift+Ctrl-click restore]|");
        button.onClick = [this, k] { snapshotClicked (k); };
        addAndMakeVisible (button);
    }

    presetParameter.addListener (static_cast<MappableParameter::Listener*> (this));

    addAndMakeVisible (moreButton);
    addAndMakeVisible (randomizeButton);
    addAndMakeVisible (modulationsIndicator);
    // Each child forwards its mouse events here, so entering a button also builds the bubble.
    for (auto* child : getChildren())
        child->addMouseListener (this, false);

    controller.getDocument().addListener (static_cast<UnitDocument::Listener*> (this));
    // Sets the initial toggle states to the snapshots already stored.
    presetsChanged();
}

UnitPresetArea::~UnitPresetArea()
{
    // The bubble goes first and the timer and listeners are detached before the members they would
    // reach are destroyed.
    bubble.reset();
    stopTimer();
    presetParameter.removeListener (static_cast<MappableParameter::Listener*> (this));
    controller.getDocument().removeListener (static_cast<UnitDocument::Listener*> (this));
    presetListener.reset();
}

void UnitPresetArea::mouseEnter (const juce::MouseEvent&)
{
    // Every enter, the area's or a child's, replaces the bubble with a fresh one.
    bubble.reset();
    bubble = std::make_unique<ModulationBubble> (presetParameter, *this, controller.getDocument().undoManager);
}

void UnitPresetArea::mouseExit (const juce::MouseEvent&)
{
    // Leaving the area for one of its own buttons is not a real exit, and the bubble stays while
    // the pointer is on it.
    if (isMouseOver (true))
        return;
    if (bubble != nullptr && ! bubble->isMouseOver (true))
        bubble.reset();
}

MappableParameter* UnitPresetArea::getParameter() const
{
    // getModulatedParameters holds exactly one entry, so this is always the "preset" parameter.
    const auto parameters = getModulatedParameters();
    return parameters.isEmpty() ? nullptr : parameters.getFirst();
}

juce::Array<ModulatedParameter*> UnitPresetArea::getModulatedParameters() const
{
    return { &presetParameter };
}

void UnitPresetArea::snapshotClicked (int index)
{
    // Command without Shift stores and Command with Shift clears; any click without Command loads,
    // with or without Shift.
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    if (! modifiers.isCommandDown())
        loadPreset (controller, index);
    else if (modifiers.isShiftDown())
        clearPreset (controller, index);
    else
        writePreset (controller, index);
}

void UnitPresetArea::loadPreset (UnitPresetController& controller, int index)
{
    controller.loadPreset (index);
}

void UnitPresetArea::writePreset (UnitPresetController& controller, int index)
{
    controller.writePreset (index);
}

void UnitPresetArea::clearPreset (UnitPresetController& controller, int index)
{
    controller.clearPreset (index);
}

juce::PopupMenu UnitPresetArea::makeMenuForPreset (int index, bool withTitle)
{
    const auto current = controller.currentIndex.load();
    auto& c = controller;

    juce::PopupMenu menu;
    // Loading the current snapshot is disabled, and its item is ticked.
    menu.addItem ("Load" + (withTitle ? " Snapshot " + juce::String (index + 1) : juce::String()), current != index,
                  current == index, [&c, index] { loadPreset (c, index); });
    menu.addItem ("Store", current != index, false, [&c, index] { writePreset (c, index); });
    // Enabled only when the document holds a stored snapshot at index.
    menu.addItem ("Restore defaults", controller.getDocument().hasPreset (index), false,
                  [&c, index] { clearPreset (c, index); });
    return menu;
}

juce::PopupMenu UnitPresetArea::makeMoreMenu()
{
    juce::PopupMenu menu;
    // Lists only the snapshots from numShown upward, the ones the last layout gave no button; with
    // every button shown the menu is empty.
    for (int i = numShown; i < UnitDocument::numPresets; ++i)
        menu.addSubMenu ("Snapshot " + juce::String (i + 1), makeMenuForPreset (i, false));
    return menu;
}

void UnitPresetArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // A margin of 7 on each side and 7 at the bottom, clamped so that a tiny area gives empty
    // rectangles instead of negative sizes.
    const auto usableWidth = std::max (w - 14, 0);
    const auto usableHeight = std::max (h - 7, 0);

    const auto indicatorHeight = std::min (usableHeight, 5);
    modulationsIndicator.setBounds (7, 0, usableWidth, indicatorHeight);

    juce::Rectangle<int> strip (7, indicatorHeight, usableWidth, usableHeight - indicatorHeight);
    randomizeButton.setBounds (strip.removeFromRight (std::min (22, strip.getWidth())));

    const auto r = strip.getWidth();
    // Narrow strips give the more button a square of the strip's height. Wide ones hide it at zero
    // width after a 10-pixel gap. Example: w 300, h 40 gives a strip of 286, 264 after randomize,
    // and a 40-wide more button, leaving 224.
    if (r < 330 && h != 0)
    {
        moreButton.setBounds (strip.removeFromRight (std::min (r, h)));
    }
    else
    {
        strip.removeFromRight (std::min (10, r));
        moreButton.setBounds (strip.getRight(), strip.getY(), 0, strip.getHeight());
    }

    const auto q = strip.getWidth();
    // One button per 40 pixels, at most 70 pixels apart. Continuing the example: q 224 gives n 5
    // and pitch 44, and the row is trimmed by (224 − 220) / 2 = 2 to centre it.
    const auto n = std::min (q / 40, UnitDocument::numPresets);
    const auto pitch = n != 0 ? std::min (q / n, 70) : 0;
    auto row = strip.withTrimmedLeft (std::max (q - n * pitch, 0) / 2);

    for (int k = 0; k < UnitDocument::numPresets; ++k)
    {
        auto& button = *snapshotButtons[(size_t) k];
        if (k < n)
        {
            auto slot = row.removeFromLeft (std::min (pitch, row.getWidth()));
            slot.removeFromLeft (std::min (2, slot.getWidth()));
            slot.removeFromRight (std::min (2, slot.getWidth()));
            button.setBounds (slot);
        }
        else
        {
            // Hidden buttons get empty bounds; validIndex keeps marks off them.
            button.setBounds (0, 0, 0, 0);
        }
    }

    numShown = n;
    moreButton.onClick = [this] {
        makeMoreMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreButton));
    };
}

juce::Colour UnitPresetArea::lightColour (juce::Colour c)
{
    // Moves each channel two thirds of the way to 255: 0 becomes 170, 255 stays 255, and alpha is
    // kept.
    const auto lighten = [] (juce::uint8 x) { return (juce::uint8) (255.0f - (255.0f - (float) x) / 3.0f); };
    return juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());
}

void UnitPresetArea::paintOverChildren (juce::Graphics& g)
{
    const auto light = lightColour (findColour (juce::DrawableButton::backgroundOnColourId));
    const auto current = controller.currentIndex.load();
    const auto ramps = controller.activeRamps.load();
    // A snapshot without a button in this layout gets no marks: they would land in the corner.
    const auto validIndex = [this] (int k) { return k >= 0 && k < numShown; };

    // The flash is shown only on the on phase: presetWritten sets blinkOn and a count of 2, the
    // first tick turns it off, and the second restores blinkOn with the count at 0.
    if (blinkCount > 0 && validIndex (current))
    {
        g.setColour (juce::Colour (255, 0, 0).withAlpha ((juce::uint8) (blinkOn ? 102 : 0)));
        g.fillRoundedRectangle (snapshotButtons[(size_t) current]->getBounds().toFloat(), 3.0f);
    }

    if (validIndex (current))
    {
        auto dot = light;
        if (ramps != 0)
        {
            // While a ramp runs, the dot alternates between transparent and the light colour
            // scaled to 5/7 on every tick.
            const auto darken = [] (juce::uint8 x) { return (juce::uint8) (x * 5 / 7); };
            dot = blinkOn ? juce::Colours::transparentBlack
                          : juce::Colour (darken (light.getRed()), darken (light.getGreen()), darken (light.getBlue()),
                                          light.getAlpha());
        }
        const auto bounds = snapshotButtons[(size_t) current]->getBounds();
        g.setColour (dot);
        g.fillEllipse ((float) bounds.getX() + 4.0f, (float) bounds.getY() + 4.0f, 4.0f, 4.0f);
    }

    // The parameter counts snapshots from 1, and 0 means none. Example: value 3 outlines button
    // index 2 at full strength. Value 0 after loading snapshot 5 outlines index 4 at alpha 102.
    const auto selected = (int) presetParameter.convertFrom0to1 (presetParameter.getValue());
    auto outlined = -1;
    auto outline = light;
    if (selected >= 1)
    {
        outlined = selected - 1;
    }
    else if (lastLoadedNumber >= 1)
    {
        outlined = lastLoadedNumber - 1;
        outline = light.withAlpha ((juce::uint8) 102);
    }
    if (validIndex (outlined))
    {
        const auto b = snapshotButtons[(size_t) outlined]->getBounds();
        g.setColour (outline);
        g.drawRoundedRectangle ((float) b.getX() + 1.0f, (float) b.getY() + 1.0f, (float) std::max (b.getWidth() - 2, 0),
                                (float) std::max (b.getHeight() - 2, 0), 3.0f, 2.0f);
    }

    // A dashed frame around the whole strip shows a MIDI mapping, or a learner waiting for one.
    if (presetParameter.getMidiControl() != nullptr || presetParameter.getAssignmentLearner() != nullptr)
    {
        juce::Path frame;
        frame.addRoundedRectangle (2.0f, 2.0f, (float) std::max (getWidth() - 4, 0), (float) std::max (getHeight() - 4, 0),
                                   3.0f);
        juce::Path dashed;
        const float dashes[] = { 2.0f, 2.0f };
        juce::PathStrokeType (2.0f).createDashedStroke (dashed, frame, dashes, 2);
        g.setColour (findColour (juce::Slider::trackColourId));
        g.fillPath (dashed);
    }

    // The timer ends here, on a paint, not in timerCallback; blinkCount may go below zero while a
    // ramp keeps the timer running.
    if (ramps == 0 && blinkCount <= 0)
        stopTimer();
}

void UnitPresetArea::timerCallback()
{
    blinkOn = ! blinkOn;
    --blinkCount;
    repaint();
}

void UnitPresetArea::presetsChanged()
{
    for (int k = 0; k < UnitDocument::numPresets; ++k)
        snapshotButtons[(size_t) k]->setToggleState (controller.getDocument().hasPreset (k), juce::dontSendNotification);
}

void UnitPresetArea::presetWritten (int index)
{
    // Only a write that left its element in the unit's state is worth a flash.
    const auto& document = controller.getDocument();
    // A write whose element is missing from the state's "presets" child gives no flash.
    if (! document.state.getChildWithName (presetsType).getChildWithName (UnitDocument::presetElementName (index)).isValid())
        return;

    blinkOn = true;
    blinkCount = 2;
    startTimer (blinkMs);
    repaint();
}

void UnitPresetArea::notifierCallback()
{
    // A running ramp restarts the blink timer on each notification, so the current dot keeps
    // blinking until the ramps stop.
    if (controller.activeRamps.load() != 0)
    {
        blinkOn = true;
        startTimer (blinkMs);
    }
    repaint();
}

void UnitPresetArea::parameterChanged()
{
    repaint();
}

} // namespace tep::common
