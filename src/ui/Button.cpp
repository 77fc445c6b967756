/*
 * Implements a button that shows a tinted icon or fitted text, and can be bound to a
 * FloatParameter. A ParameterAttachment mirrors the parameter into the toggle state and writes
 * user clicks back as named, undoable gestures. The icons are copied once, then tinted lazily into
 * eight cached variants (off/on × normal, over, down, disabled), of which one is shown as a child.
 * For a modulated bool parameter it adds a bottom strip indicator, per-reader state squares and a
 * hover bubble. Momentary buttons turn on at press and off shortly after release.
 */
#include "ui/Button.h"

#include "engine/Globals.h"
#include "model/Document.h"
#include "resources/Resources.h"
#include "ui/ActiveModulations.h"
#include "ui/ModulationBubble.h"
#include "ui/ModulationsIndicator.h"

#include <algorithm>

namespace tep
{

const Button::Settings Button::actionSettings { false, false, 0.0f, 3, 0.0f, 0.05f, 0.07f, 0 };
const Button::Settings Button::framedSettings { true, true, 0.0f, 6, 0.0f, 0.05f, 0.07f, 0 };

namespace
{
// Delay after release before a momentary button turns off, so even a very quick click is seen in
// the on state.
constexpr int momentaryReleaseMs = 20;

// Icons are drawn in black, so black is swapped for the requested colour. The copy ignores clicks
// so that the button itself receives them. A null icon gives null.
std::unique_ptr<juce::Drawable> tinted (const juce::Drawable* icon, juce::Colour colour)
{
    if (icon == nullptr)
        return nullptr;

    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colours::black, colour);
    copy->setInterceptsMouseClicks (false, false);
    return copy;
}

// Gives null both when the id is unknown and when the parameter is of another type; the button is
// then built as if it had no parameter.
FloatParameter* findFloatParameter (Document& document, const juce::Identifier& id)
{
    return dynamic_cast<FloatParameter*> (document.getParameter (id.toString()));
}
} // namespace

// The central constructor that every other constructor delegates to. The mouse listener is given
// the mapping parameter when one is passed, and the button's own parameter otherwise.
Button::Button (const juce::String& name, Settings settingsToUse, const juce::Drawable* offIcon,
                const juce::Drawable* onIcon, bool clickToggles, FloatParameter* parameterToUse,
                juce::UndoManager* undoManagerToUse, MenuBuilder menuBuilder, FloatParameter* mappingParameter)
    : juce::Button (name),
      settings (settingsToUse),
      margin (settingsToUse.margin),
      parameter (parameterToUse),
      modulatedParameter (dynamic_cast<ModulatedBoolParameter*> (parameterToUse)),
      undoManager (undoManagerToUse),
      mouseListener (mappingParameter != nullptr ? mappingParameter : parameterToUse, makeMenuBuilder (std::move (menuBuilder)))
{
    if (parameter != nullptr)
    {
        // The attachment immediately copies the parameter's value into the toggle state.
        attachment = std::make_unique<ParameterAttachment> (*parameter, *this, undoManager);
        // Registered first among the button's listeners: a click reaches the parameter before anyone else hears of it.
    }

    mouseListener.addTo (*this);

    if (parameter != nullptr)
    {
        const auto parameterName = parameter->getName (100);
        setName (parameterName);
        setButtonText (parameterName);
        // The tooltip shows the parameter's name between asterisks, then its description and the
        // randomize key hint.
        setTooltip ("*" + parameterName + "*    " + parameter->getDescription() + "    |[R randomize]|");
        parameter->addListener (static_cast<MappableParameter::Listener*> (this));
        parameter->getLockedValue().addListener (this);
        // A parameter that is already locked shows its padlock from the start.
        updateLockBadge();
    }
    else
    {
        setTooltip (name);
    }

    // Momentary buttons never toggle on click: their state is set by the press and by the release
    // timer.
    setClickingTogglesState (clickToggles && settings.momentary == 0);

    if (offIcon != nullptr)
    {
        // Without an on icon the off icon serves both states: one copy.
        offDrawable = offIcon->createCopy();
        onDrawable = onIcon != nullptr ? onIcon->createCopy() : nullptr;
        // Reads the current tint colours and shows the first image.
        colourChanged();
    }

    if (modulatedParameter != nullptr)
    {
        modulatedParameter->addListener (static_cast<ModulatedParameter::Listener*> (this));
        // Links that already exist get their indicators now; later changes arrive through
        // modulationsChanged.
        if (! modulatedParameter->getLinks().empty())
            modulationsChanged();
    }
}

Button::Button (Document& document, FloatParameter* parameterToUse, Settings settingsToUse, const juce::Drawable* offIcon,
                const juce::Drawable* onIcon)
    : Button ({}, settingsToUse, offIcon, onIcon, true, parameterToUse, document.undoManager, {}, nullptr)
{
    // Without a parameter, or without the amount and time to randomise by, there is nothing to
    // randomise: R and the menu leave such a button alone.
    if (parameterToUse != nullptr && document.hasGlobals())
    {
        auto& globals = document.getGlobals();
        // Captures the globals by reference, so they must outlive the button. The amount and the
        // morph time are read fresh on every randomization.
        randomizer = [parameterToUse, &globals] { parameterToUse->randomize (globals.randomAmount.load(), globals.morphTime.load()); };
    }
}

Button::Button (Document& document, const juce::Identifier& id, Settings settingsToUse, const juce::Drawable& offIcon,
                const juce::Drawable* onIcon)
    : Button (document, findFloatParameter (document, id), settingsToUse, &offIcon, onIcon)
{
}

Button::Button (Document& document, const juce::Identifier& id, Settings settingsToUse)
    : Button (document, findFloatParameter (document, id), settingsToUse, nullptr, nullptr)
{
}

Button::Button (const juce::String& name, Settings settingsToUse, bool clickToggles, MenuBuilder menuBuilder,
                FloatParameter* mappingParameter)
    : Button (name, settingsToUse, nullptr, nullptr, clickToggles, nullptr, nullptr, std::move (menuBuilder), mappingParameter)
{
}

Button::Button (const juce::String& name, Settings settingsToUse, MenuBuilder menuBuilder)
    : Button (name, settingsToUse, nullptr, nullptr, false, nullptr, nullptr, std::move (menuBuilder), nullptr)
{
}

Button::Button (const juce::String& name, const juce::Drawable* icon)
    : Button (name, framedSettings, icon, nullptr, false, nullptr, nullptr, {}, nullptr)
{
}

Button::~Button()
{
    // The timer is stopped first so no release callback can run during teardown. currentImage
    // points into tintedImages, so it is removed as a child before the cache is destroyed.
    stopTimer();
    bubble.reset();
    if (modulatedParameter != nullptr)
        modulatedParameter->removeListener (static_cast<ModulatedParameter::Listener*> (this));
    if (parameter != nullptr)
    {
        parameter->removeListener (static_cast<MappableParameter::Listener*> (this));
        parameter->getLockedValue().removeListener (this);
    }
    mouseListener.removeFrom (*this);

    if (currentImage != nullptr)
        removeChildComponent (currentImage);
    currentImage = nullptr;
    lockBadge.reset();
    modulationsIndicator.reset();
    stateIndicator.reset();
    attachment.reset();
    listeners.clear();
    randomizer = nullptr;
    onContextClick = nullptr;
}

Button::MenuBuilder Button::makeMenuBuilder (MenuBuilder own)
{
    // Wraps the caller's menu builder and appends a Randomize item whenever a randomizer exists.
    // The item's action holds a SafePointer because the menu can still be open after the button is
    // gone.
    return [this, own = std::move (own)] {
        auto menu = own != nullptr ? own() : juce::PopupMenu();
        if (randomizer != nullptr)
        {
            juce::PopupMenu::Item item ("Randomize");
            item.shortcutKeyDescription = "R";
            item.action = [safe = juce::Component::SafePointer<Button> (this)] {
                if (safe != nullptr)
                    safe->randomize();
            };
            menu.addItem (std::move (item));
        }
        return menu;
    };
}

//==============================================================================
juce::Array<ModulatedParameter*> Button::getModulatedParameters() const
{
    juce::Array<ModulatedParameter*> result;
    if (modulatedParameter != nullptr)
        result.add (modulatedParameter);
    return result;
}

void Button::notifyConnected (ModulationSource& source)
{
    listeners.call ([this, &source] (Listener& l) { l.buttonConnected (*this, source); });
}

bool Button::randomize()
{
    // Returns false without a randomizer, so callers can tell whether R did anything.
    if (randomizer == nullptr)
        return false;

    const auto name = "randomize " + getName();
    // The undo step is named after the button. It goes through the parameter when there is one,
    // and directly to the undo manager otherwise.
    if (parameter != nullptr)
        parameter->beginNewTransaction (name);
    else if (undoManager != nullptr)
        undoManager->beginNewTransaction (name);

    randomizer();
    listeners.call ([this] (Listener& l) { l.buttonRandomized (*this, altAtMouseDown); });
    return true;
}

void Button::setMargin (int newMargin)
{
    margin = newMargin;
    // Re-fits the icon inside the new margin.
    resized();
    repaint();
}

void Button::setShowModulations (bool shouldShow)
{
    showModulations = shouldShow;
    modulationsChanged();
}

void Button::modulationsChanged()
{
    // The indicators exist only for a modulated parameter that has links and is set to show them.
    // Each call builds them anew, and the resized call below places them.
    if (modulatedParameter != nullptr && showModulations && ! modulatedParameter->getLinks().empty())
    {
        modulationsIndicator = std::make_unique<ModulationsIndicator> (modulatedParameter, 0, nullptr);
        modulationsIndicator->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*modulationsIndicator);

        stateIndicator = std::make_unique<StateIndicator> (*modulatedParameter);
        addAndMakeVisible (*stateIndicator);
    }
    else
    {
        modulationsIndicator.reset();
        stateIndicator.reset();
    }
    resized();
}

void Button::parameterChanged()
{
    repaint();
}

void Button::valueChanged (juce::Value& value)
{
    // Only the parameter's locked value is registered as a Value source, so every call here is a
    // lock change.
    updateLockBadge();
    repaint();
    const auto locked = (bool) value.getValue();
    listeners.call ([this, locked] (Listener& l) { l.buttonLockChanged (*this, locked, altAtMouseDown); });
}

void Button::updateLockBadge()
{
    // The padlock takes the on-state text colour and is rebuilt whenever the colours change.
    if (parameter != nullptr && (bool) parameter->getLockedValue().getValue())
        lockBadge = tinted (&Resources::padlockIcon(), findColour (juce::DrawableButton::textColourOnId));
    else
        lockBadge.reset();
}

//==============================================================================
void Button::clicked (const juce::ModifierKeys&)
{
    // Runs the framework's click handling first, then tells this button's own listeners.
    juce::Button::clicked();
    listeners.call ([this] (Listener& l) { l.buttonClicked (this); });
}

void Button::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    // Each entry replaces the bubble, so at most one exists at a time.
    if (modulatedParameter != nullptr && showModulations)
    {
        bubble.reset();
        bubble = std::make_unique<ModulationBubble> (*modulatedParameter, *this, undoManager);
    }
}

void Button::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // Moving onto a child of the button does not count as leaving it.
    if (isMouseOver (true))
        return;
    // Moving from the button into its bubble keeps the bubble open.
    if (bubble != nullptr && ! bubble->isMouseOver (true))
        bubble.reset();
}

void Button::mouseDown (const juce::MouseEvent& e)
{
    // Kept until the release so that click, toggle, lock and randomize listeners can tell whether
    // Alt was held.
    altAtMouseDown = e.mods.isAltDown();

    // The press of a right-click belongs to the parameter menu.
    if (e.mods.isPopupMenu())
        return;

    // A momentary button turns on synchronously at the press, bypassing the framework's press
    // handling.
    if (settings.momentary != 0)
        setToggleState (true, juce::sendNotificationSync);
    else
        juce::Button::mouseDown (e);
}

void Button::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // A right-click opens the context action only if the mouse was not dragged between press
        // and release.
        if (! e.mouseWasDraggedSinceMouseDown() && onContextClick != nullptr)
            onContextClick();
        return;
    }

    if (settings.momentary != 0)
    {
        // The release of a momentary button is deferred to timerCallback.
        startTimer (momentaryReleaseMs);
        return;
    }

    // The click's listeners run inside the framework's release and still see Alt. One of them
    // may delete the button (a panel that closes itself).
    const juce::Component::BailOutChecker checker (this);
    juce::Button::mouseUp (e);
    if (! checker.shouldBailOut())
        altAtMouseDown = false;
}

void Button::timerCallback()
{
    // Fires only once per release.
    stopTimer();
    setToggleState (false, juce::sendNotificationSync);
}

void Button::enablementChanged()
{
    juce::Button::enablementChanged();
    repaint();
    // Lets the image switch to or from its disabled variant.
    buttonStateChanged();
}

void Button::buttonStateChanged()
{
    // The framework calls this on hover and press changes, and it is also called when enablement
    // changes; each time, the image for the current state is shown.
    showCurrentImage();
    listeners.call ([this] (Listener& l) { l.buttonStateChanged (this); });
}

//==============================================================================
void Button::setImages (const juce::Drawable& offIcon, const juce::Drawable* onIcon)
{
    offDrawable = offIcon.createCopy();
    onDrawable = onIcon != nullptr ? onIcon->createCopy() : nullptr;
    colourChanged();
    repaint();
}

void Button::lookAndFeelChanged()
{
    juce::Button::lookAndFeelChanged();
    // The tint cache is discarded only if a look-and-feel change actually alters one of the two
    // tint colours.
    if (findColour (juce::DrawableButton::textColourId) != tintOff || findColour (juce::DrawableButton::textColourOnId) != tintOn)
        colourChanged();
}

void Button::parentHierarchyChanged()
{
    juce::Button::parentHierarchyChanged();
    // A new parent can bring a different look and feel, and with it different colours.
    lookAndFeelChanged();
}

void Button::colourChanged()
{
    tintOff = findColour (juce::DrawableButton::textColourId);
    tintOn = findColour (juce::DrawableButton::textColourOnId);
    // Called before the early return, so that buttons without icons still get a correctly coloured
    // padlock.
    updateLockBadge();

    if (offDrawable == nullptr)
        return;

    // currentImage lives inside the cache cleared below, so it must stop being a child before its
    // owner is reset.
    if (currentImage != nullptr)
        removeChildComponent (currentImage);
    currentImage = nullptr;

    for (auto& image : tintedImages)
        image.reset();

    showCurrentImage();
}

const juce::Drawable* Button::getImage (bool on, juce::Button::ButtonState state, bool disabled) const
{
    if (offDrawable == nullptr)
        return nullptr;

    // Down takes priority over over, and over over disabled; being on adds 4. For example, an on
    // button under the mouse uses index 5, which is the on tint brightened by 0.3.
    const auto variant = state == buttonDown ? 2 : state == buttonOver ? 1 : disabled ? 3 : 0;
    auto& image = tintedImages[(size_t) ((on ? 4 : 0) + variant)];
    if (image == nullptr)
    {
        const auto tint = on ? tintOn : tintOff;
        // The disabled variant always uses the off tint at low alpha, whether the button is on or
        // off.
        const juce::Colour colours[] { tint, tint.brighter (0.3f), tint.brighter (0.6f), tintOff.withAlpha ((juce::uint8) 0x33) };
        // The on icon is used when the button is on and an on icon was given; otherwise the off
        // icon serves both states.
        image = tinted ((on && onDrawable != nullptr ? onDrawable : offDrawable).get(), colours[variant]);
    }
    return image.get();
}

void Button::showCurrentImage()
{
    // The cache entry is owned by this button; the const comes only from getImage's signature.
    auto* image = const_cast<juce::Drawable*> (getImage (getToggleState(), getState(), ! isEnabled()));
    // Repeated state notifications for the same image do not touch the child list.
    if (image == currentImage)
        return;

    if (currentImage != nullptr)
        removeChildComponent (currentImage);

    currentImage = image;
    if (currentImage != nullptr)
        addAndMakeVisible (*currentImage);
    resized();
}

void Button::resized()
{
    const auto bounds = getLocalBounds();

    if (currentImage != nullptr)
    {
        // The margin is capped at half the smaller side. A margin of 6 on a 10 × 8 button becomes
        // 4, leaving a 2 × 0 area, so the icon keeps its previous fit.
        const auto m = std::min (margin, std::min (getWidth(), getHeight()) / 2);
        const auto area = bounds.reduced (m);
        if (area.getWidth() >= 1 && area.getHeight() >= 1)
            currentImage->setTransformToFit (area.toFloat(), juce::RectanglePlacement::centred);
    }

    // Framed buttons keep their indicators 2 pixels inside the frame.
    auto inner = settings.fill || settings.outline ? bounds.reduced (2) : bounds;

    // The modulation strip takes up to 4 pixels at the bottom; the state squares fill what remains
    // above it.
    if (modulationsIndicator != nullptr)
        modulationsIndicator->setBounds (inner.removeFromBottom (std::min (inner.getHeight(), 4)));

    if (stateIndicator != nullptr)
        stateIndicator->setBounds (inner);
}

//==============================================================================
void Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    const auto disabled = ! isEnabled();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // An on button draws a thicker frame.
    const auto thickness = on ? 1.5f : 1.0f;

    juce::Path frame;
    // The frame is inset by half the stroke width so that the stroke stays inside the bounds.
    frame.addRoundedRectangle (thickness / 2.0f, thickness / 2.0f, std::max (w - thickness, 0.0f),
                               std::max (h - thickness, 0.0f), settings.cornerSize);

    if (settings.fill)
    {
        auto c = findColour (on ? juce::DrawableButton::backgroundOnColourId : juce::DrawableButton::backgroundColourId)
                     .brighter (settings.fillBrightness);
        if (down)
            c = c.brighter (settings.downBrightness);
        else if (highlighted)
            c = c.brighter (settings.overBrightness);

        // A disabled button's fill fades to a fifth of its alpha.
        g.setColour (disabled ? c.withMultipliedAlpha (0.2f) : c);
        g.fillPath (frame);
    }

    if (settings.outline)
    {
        const auto outline = findColour (on ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId)
                                 .withAlpha ((juce::uint8) (disabled ? 0x33 : 0xff));
        g.setColour (outline);
        g.strokePath (frame, juce::PathStrokeType (thickness));
    }

    // A button without an icon draws its text instead.
    if (offDrawable == nullptr)
    {
        auto text = findColour (juce::DrawableButton::textColourOnId);
        if (disabled)
            text = text.withAlpha ((juce::uint8) 0x80);
        // Unframed text has no fill to show hover or press, so the text itself is brightened
        // instead.
        if (! settings.fill && ! settings.outline)
        {
            if (down)
                text = text.brighter (0.6f);
            else if (highlighted)
                text = text.brighter (0.3f);
        }
        g.setColour (text);
        g.setFont (juce::Font (14.0f));
        // A text a little too long is narrowed rather than cut.
        g.drawFittedText (getButtonText(), getLocalBounds().reduced (margin), juce::Justification::centred, 1, 0.8f);
    }

    if (parameter != nullptr)
    {
        juce::Path mapping;
        mapping.addRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), settings.cornerSize);
        g.setColour (findColour (juce::Slider::trackColourId));

        // While a mapping is being learned, a solid 2-pixel frame is drawn in the track colour. A
        // button mapped to MIDI or automation gets a dashed frame instead.
        if (parameter->getAssignmentLearner() != nullptr)
        {
            g.strokePath (mapping, juce::PathStrokeType (2.0f));
        }
        else if (parameter->getMidiControl() != nullptr || parameter->getAutomationTarget() != nullptr)
        {
            juce::Path dashed;
            const float dashes[] = { 2.0f, 2.0f };
            juce::PathStrokeType (2.0f).createDashedStroke (dashed, mapping, dashes, 2);
            g.fillPath (dashed);
        }
    }
}

void Button::paintOverChildren (juce::Graphics& g)
{
    // The badge is an 8 × 8 padlock placed 3 pixels in from the top-left corner.
    if (lockBadge != nullptr)
        lockBadge->drawWithin (g, { 3.0f, 3.0f, 8.0f, 8.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
}

//==============================================================================
Button::ParameterAttachment::ParameterAttachment (FloatParameter& parameterToUse, Button& buttonToUse,
                                                  juce::UndoManager* undoManagerToUse)
    : parameter (parameterToUse),
      button (buttonToUse),
      undoManager (undoManagerToUse),
      attachment (parameterToUse, [this] (float v) { parameterValueChanged (v); }, undoManagerToUse)
{
    // The toggle state is set from the parameter before the attachment starts listening to the
    // button.
    attachment.sendInitialUpdate();
    button.addListener (this);
}

Button::ParameterAttachment::~ParameterAttachment()
{
    button.removeListener (this);
}

void Button::ParameterAttachment::parameterValueChanged (float plainValue)
{
    // setToggleState with a notification also sends a click. The flag makes buttonClicked ignore
    // that click, so the value is not written back to the parameter.
    const juce::ScopedValueSetter<bool> setter (updating, true);
    // A plain value of 0.5 or more counts as on.
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void Button::ParameterAttachment::buttonClicked (juce::Button*)
{
    // The toggle state was set from the parameter: nothing to write back.
    if (updating)
        return;

    const auto on = button.getToggleState();
    // On maps to the top of the parameter's range and off to the bottom.
    const auto target = parameter.convertFrom0to1 (on ? 1.0f : 0.0f);

    // The comparison is made in normalized form. An unchanged value writes nothing and leaves no
    // empty undo step.
    if (parameter.getValue() != parameter.convertTo0to1 (target))
    {
        // Values still on their way to the tree belong to the transaction before this one.
        parameter.beginNewTransaction ({});
        attachment.setValueAsCompleteGesture (target);

        // Names the undo step after the parameter and the new state, as "toggle <long name> on" or
        // "toggle <long name> off".
        if (undoManager != nullptr)
            undoManager->setCurrentTransactionName (
                juce::translate ("toggle %1 %2").replace ("%1", parameter.getLongName()).replace ("%2", on ? "on" : "off"));
    }

    // Sent for every user click, even one that left the value unchanged.
    button.listeners.call ([this, on] (Listener& l) { l.buttonToggledByClick (button, on, button.altAtMouseDown); });
}

//==============================================================================
Button::StateIndicator::StateIndicator (ModulatedParameter& parameterToShow)
    : GraphicalListener (this, 60, { &parameterToShow }), parameter (parameterToShow)
{
    // The squares only display state; clicks pass through to the button.
    setInterceptsMouseClicks (false, false);
}

std::vector<juce::Rectangle<float>> Button::StateIndicator::layoutSquares (size_t count) const
{
    // Lays out 4 × 4 squares in rows that wrap and are packed to the right edge, each with a
    // 1-pixel gap below and to its left.
    juce::FlexBox box (juce::FlexBox::Direction::row, juce::FlexBox::Wrap::wrap, juce::FlexBox::AlignContent::flexStart,
                       juce::FlexBox::AlignItems::flexStart, juce::FlexBox::JustifyContent::flexEnd);
    for (size_t i = 0; i < count; ++i)
        box.items.add (juce::FlexItem (4.0f, 4.0f)
                           .withMinWidth (4.0f)
                           .withMinHeight (4.0f)
                           .withFlex (0.0f, 1.0f)
                           .withMargin (juce::FlexItem::Margin (0.0f, 0.0f, 1.0f, 1.0f)));
    box.performLayout (getLocalBounds().toFloat());

    std::vector<juce::Rectangle<float>> squares;
    for (const auto& item : box.items)
        squares.push_back (item.currentBounds);
    return squares;
}

void Button::StateIndicator::paint (juce::Graphics& g)
{
    // The states are read once per paint, and the square count is taken from that same read, so
    // the two always match.
    const auto states = activeModulationStates (parameter);
    const auto squares = layoutSquares (states.size());
    const auto on = findColour (juce::DrawableButton::textColourOnId);
    const auto off = findColour (juce::DrawableButton::textColourId);

    for (size_t i = 0; i < states.size(); ++i)
    {
        // An active state uses the on text colour; an inactive one uses the off text colour.
        g.setColour (states[i] ? on : off);
        g.fillRect (squares[i]);
    }
}

} // namespace tep
