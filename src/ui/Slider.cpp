/*
 * A slider that edits one float, bound either to a FloatParameter or to a juce::Value. Both
 * bindings go through an Attachment that writes values and calls back into setShownValue, so the
 * shown value always arrives from the attachment. resized derives the geometry: the track line,
 * the shorter travel line along which the thumb's centre moves, and the thumb size. paint and the
 * mouse handlers work from that geometry. Mouse, key and wheel input become positions from 0 to 1,
 * with snapping, Shift precision and a Ctrl/Cmd elastic mode. Every change is also reported to the
 * registered listeners.
 */
#include "ui/Slider.h"

#include "engine/Globals.h"
#include "engine/ModulatedParameter.h"
#include "model/Document.h"
#include "resources/Resources.h"
#include "ui/ActiveModulations.h"
#include "ui/Button.h"
#include "ui/Elastic.h"
#include "ui/HapticFeedback.h"
#include "ui/ModulationsIndicator.h"
#include "ui/OutermostEditor.h"
#include "ui/SliderParameterAttachment.h"
#include "ui/SliderValueDisplay.h"
#include "ui/StrokedLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tep
{

// The two presets differ only in their first field, which resized and paint read as
// settings.vertical. The Document constructor without settings uses the horizontal one.
const Slider::Settings Slider::horizontalSettings { 0, 0, true, 0.2f, 1.0f, 0, 0.15f };
const Slider::Settings Slider::verticalSettings { 1, 0, true, 0.2f, 1.0f, 0, 0.15f };

namespace
{
// Passed to GraphicalListener as its rate.
constexpr int displayRate = 60;
// Pixels within which a drag lands on a snap position.
constexpr float snapDistance = 3.0f;
// Shift scales drag distances and wheel steps by this factor. A 100-pixel drag with Shift moves
// the value as far as a 5-pixel drag without it.
constexpr float precisionFactor = 0.05f;

// Turns plain snap values into 0..1 positions on the track, sorted ascending, which the
// run-walking in mouseDrag relies on. Values outside the range clamp to the ends, so two of them
// can become the same position, for example both 1.
std::vector<float> normalisedSnapPositions (const std::set<float>& snapValues, const juce::NormalisableRange<float>& range)
{
    std::vector<float> positions;
    for (const auto v : snapValues)
        positions.push_back (std::clamp (range.convertTo0to1 (v), 0.0f, 1.0f));
    std::sort (positions.begin(), positions.end());
    return positions;
}

juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return r.toNearestInt();
}

// The slider's own item above the parameter's entries.
MappableParameter::MouseListener::MenuBuilder randomizeItem (Slider& slider)
{
    // The SafePointer lets the menu outlive the slider: if the slider has been deleted by the time
    // Randomize is chosen, the action does nothing.
    return [safe = juce::Component::SafePointer<Slider> (&slider)] {
        juce::PopupMenu menu;
        juce::PopupMenu::Item item ("Randomize");
        item.shortcutKeyDescription = "R";
        item.action = [safe] {
            if (safe != nullptr)
                safe->randomize();
        };
        menu.addItem (std::move (item));
        return menu;
    };
}

// A missing id, or one that names a parameter of another type, throws here, before any slider is
// built, instead of binding to null.
FloatParameter& requireFloatParameter (Document& document, const juce::Identifier& id)
{
    auto* parameter = dynamic_cast<FloatParameter*> (document.getParameter (id.toString()));
    if (parameter == nullptr)
        throw std::invalid_argument ("no float parameter " + id.toString().toStdString() + " to bind a slider to");
    return *parameter;
}

// Returns the parameter's origin as a clamped 0..1 position, or 0 when it has none. paint treats
// an origin of 0 or less as filling from the track's start.
float originOf (const FloatParameter& parameter)
{
    const auto& origin = parameter.getOrigin();
    return origin.has_value() ? std::clamp (parameter.convertTo0to1 (*origin), 0.0f, 1.0f) : 0.0f;
}
} // namespace

// Every other constructor delegates to this one. The thumb and the modulations indicator are
// created before anything that can call updateThumb or resized, because both dereference them.
Slider::Slider (Settings settingsToUse, FloatParameter* parameterToEdit, std::unique_ptr<Attachment> attachmentToUse,
                juce::NormalisableRange<float> rangeToUse, float defaultPlainValue, juce::UndoManager& undoManagerToUse,
                const juce::String& name, std::function<float (const juce::String&)> textToNormalised,
                std::function<juce::String (float)> normalisedToText, float originToUse, std::set<float> snapValues)
    : GraphicalListener (this, displayRate, {}),
      settings (settingsToUse),
      editorHost (this),
      parameter (parameterToEdit),
      modulatedParameter (dynamic_cast<ModulatedFloatParameter*> (parameterToEdit)),
      undoManager (&undoManagerToUse),
      range (std::move (rangeToUse)),
      attachment (std::move (attachmentToUse)),
      defaultValue (defaultPlainValue),
      origin (originToUse),
      snapPositions (normalisedSnapPositions (snapValues, range)),
      textToValue (std::move (textToNormalised)),
      valueToText (std::move (normalisedToText)),
      parameterMenu (parameterToEdit, randomizeItem (*this))
{
    thumb = std::make_unique<Thumb> (*this);
    thumb->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    modulationsIndicator = std::make_unique<ModulationsIndicator> (
        modulatedParameter, settings.vertical, [this] (float v) {
            const auto point = trackLine.getStart() + (trackLine.getEnd() - trackLine.getStart()) * v;
            return point - modulationsIndicator->getPosition().toFloat();
        });
    setName (name);

    // Only a modulated parameter gets the subscription and a visible indicator. Its mouse events
    // are routed to this slider, so a drag that starts on the strip behaves like one on the
    // slider.
    if (modulatedParameter != nullptr)
    {
        subscribe (*modulatedParameter, true);
        addAndMakeVisible (*modulationsIndicator);
        modulationsIndicator->addMouseListener (this, true);
    }

    addAndMakeVisible (*thumb);
    // The thumb's events reach this slider's handlers with eventComponent set to the thumb, which
    // mouseMove and mouseUp use to tell a thumb hit from a track hit.
    thumb->addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    if (parameter != nullptr)
        parameter->addListener (static_cast<MappableParameter::Listener*> (this));

    // No value display exists yet, and updateThumb checks for that. The display therefore gets its
    // first update explicitly at the end of the constructor.
    attachment->sendInitialUpdate();
    parameterMenu.addTo (*this);

    // valueLabel 0 gives a floating popup. It is not added as a child here: parentHierarchyChanged
    // places it in the outermost editor. Any other value gives a child label, which resized lays
    // out. popup is a raw view of the object that valueDisplay owns.
    if (settings.valueLabel == 0)
    {
        auto display = std::make_unique<Popup> (*this);
        popup = display.get();
        popup->setAllowedPlacement (settings.vertical != 0 ? juce::BubbleComponent::left | juce::BubbleComponent::right
                                                           : juce::BubbleComponent::above | juce::BubbleComponent::below);
        valueDisplay = std::move (display);
    }
    else
    {
        auto display = std::make_unique<Label> (*this);
        addAndMakeVisible (*display);
        valueDisplay = std::move (display);
    }
    valueDisplay->update (norm());
}

// Binds to a juce::Value, so there is no parameter: no lock button, tooltip, elastic mode or
// modulation display. The text converters go through the range, and typed text is clamped to 0..1,
// so 15 typed for a range of 0 to 10 becomes 1.
Slider::Slider (Settings settingsToUse, juce::Value valueToBind, juce::NormalisableRange<float> rangeToUse,
                float defaultPlainValue, juce::UndoManager& undoManagerToUse, const juce::String& name,
                const std::function<float (const juce::String&)>& textToPlain,
                const std::function<juce::String (float)>& plainToText, float originToUse, std::set<float> snapValues)
    : Slider (settingsToUse, nullptr,
              std::make_unique<FloatValueAttachment> (valueToBind, [this] (float v) { setShownValue (v); }, &undoManagerToUse),
              rangeToUse, defaultPlainValue, undoManagerToUse, name,
              [textToPlain, rangeToUse] (const juce::String& text) {
                  return std::clamp (rangeToUse.convertTo0to1 (textToPlain (text)), 0.0f, 1.0f);
              },
              [plainToText, rangeToUse] (float normalised) { return plainToText (rangeToUse.convertFrom0to1 (normalised)); },
              originToUse, std::move (snapValues))
{
}

// An empty name falls back to the parameter's own name, cut to 1000 characters. The padlock only
// ever unlocks; the slider's parts then follow through the locked-value listener that
// setLockButton installs.
Slider::Slider (Settings settingsToUse, FloatParameter& parameterToEdit, Globals& globals, const juce::String& name)
    : Slider (settingsToUse, &parameterToEdit,
              std::make_unique<FloatParameterAttachment> (parameterToEdit, [this] (float v) { setShownValue (v); }, globals),
              parameterToEdit.getNormalisableRange(), parameterToEdit.convertFrom0to1 (parameterToEdit.getDefaultValue()),
              globals.undoManager, name.isNotEmpty() ? name : parameterToEdit.getName (1000),
              [&parameterToEdit] (const juce::String& text) {
                  // Typed text is clamped to the ends of the range rather than rejected.
                  return std::clamp (parameterToEdit.convertTo0to1 (parameterToEdit.textToValue (text)), 0.0f, 1.0f);
              },
              [&parameterToEdit] (float normalised) {
                  // The parameter's label is appended to the shown text, while parsing goes
                  // through the parameter's textToValue unchanged.
                  return parameterToEdit.valueToText (parameterToEdit.convertFrom0to1 (normalised)) + parameterToEdit.getLabel();
              },
              originOf (parameterToEdit), parameterToEdit.getSnapValues())
{
    setTooltip (parameterTooltip (parameterToEdit));

    auto padlock = createLockButton();
    padlock->onClick = [&parameterToEdit] { parameterToEdit.setLocked (false); };
    setLockButton (std::move (padlock));
}

Slider::Slider (Settings settingsToUse, Document& document, const juce::Identifier& id, const juce::String& name)
    : Slider (settingsToUse, requireFloatParameter (document, id), document.getGlobals(), name)
{
}

Slider::Slider (Document& document, const juce::Identifier& id, const juce::String& name)
    : Slider (horizontalSettings, document, id, name)
{
}

std::unique_ptr<Button> Slider::createLockButton()
{
    // A plain action button with the padlock icon and no menu. Its bounds and margin are set in
    // resized.
    return std::make_unique<Button> (
        "Locked parameter. Will not be recalled when loading a preset (won't move on load); will not be saved in a "
        "preset (so recalling it later won't make it move).    |[click to unlock]|",
        Button::actionSettings, &Resources::padlockIcon(), nullptr, false, nullptr, nullptr, Button::MenuBuilder(), nullptr);
}

// The asterisks, spacing and bracketed shortcut list follow the format of the other tooltips, such
// as ShowWiresButton's.
juce::String Slider::parameterTooltip (const FloatParameter& parameter)
{
    return "*" + parameter.getName (100) + "*    " + parameter.getDescription()
           + "    |[Ctrl elastic, Shift precision, Alt-wheel step, R randomize, right-click menu]|";
}

Slider::~Slider()
{
    // Detaches from the parameter and its locked value first, so no callback reaches a slider that
    // is partly torn down.
    parameterMenu.removeFrom (*this);

    if (parameter != nullptr)
    {
        parameter->removeListener (static_cast<MappableParameter::Listener*> (this));
        parameter->getLockedValue().removeListener (this);
    }

    // Members are released in this explicit order, with the attachment last, rather than in the
    // reverse order of their declaration.
    listeners.clear();
    elastic.reset();
    popup = nullptr;
    valueDisplay.reset();
    lockButton.reset();
    modulationsIndicator.reset();
    thumb.reset();
    textToValue = nullptr;
    valueToText = nullptr;
    snapPositions.clear();
    attachment.reset();
}

// The attachment's callback target. It only stores the value and redraws, and never calls the
// attachment or the listeners, so a value arriving from the attachment is not sent back.
void Slider::setShownValue (float plainValue)
{
    value = plainValue;
    updateThumb();
}

float Slider::getNormalisedValue() const
{
    // For example, a range of 0 to 10 and a shown value of 12 give 1.
    return std::clamp (range.convertTo0to1 (value), 0.0f, 1.0f);
}

// Does nothing for a Value-bound slider. The locked-value listener is added once, guarded by
// followsLock, however often the button is replaced. A null button leaves resized to skip the lock
// area.
void Slider::setLockButton (std::unique_ptr<juce::Button> button)
{
    if (parameter == nullptr)
        return;

    lockButton = std::move (button);
    if (lockButton != nullptr)
        addAndMakeVisible (*lockButton);

    if (! followsLock)
    {
        parameter->getLockedValue().addListener (this);
        followsLock = true;
    }
    resized();
}

juce::Array<ModulatedParameter*> Slider::getModulatedParameters() const
{
    juce::Array<ModulatedParameter*> result;
    // At most one entry: the bound parameter, when it is a modulated one.
    if (auto* modulated = dynamic_cast<ModulatedParameter*> (parameter))
        result.add (modulated);
    return result;
}

juce::Point<int> Slider::getAnchorPoint() const
{
    // Truncates the thumb's centre to whole pixels.
    const auto p = thumb->position;
    return { (int) p.x, (int) p.y };
}

void Slider::notifyConnected (ModulationSource& source)
{
    callListeners ([this, &source] (Listener& l) { l.sliderConnected (*this, source); });
}

// Opens the transaction on the parameter when there is one, otherwise on the undo manager, so a
// randomization is a step of its own. altAtMouseDown is false here unless a click is in progress,
// because mouseUp clears it.
bool Slider::randomize()
{
    if (parameter != nullptr)
        parameter->beginNewTransaction ("randomize " + getName());
    else
        undoManager->beginNewTransaction ("randomize " + getName());
    const auto randomized = attachment->randomize();
    callListeners ([this] (Listener& l) { l.sliderRandomized (*this, altAtMouseDown); });
    return randomized;
}

// Nothing in this class restores the display afterwards. paint also stops drawing modulation dots
// once modulatedParameter is null.
void Slider::disableModulationDisplay()
{
    if (popup != nullptr)
        popup->stopShowingModulations();
    unsubscribeAll();
    modulatedParameter = nullptr;
    modulationsIndicator->setVisible (false);
    repaint();
}

void Slider::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    // The thumb covers the whole slider (see resized), so without the same text, hovering anywhere
    // would show the thumb's tooltip instead.
    thumb->setTooltip (text);
}

void Slider::notifierCallback()
{
    repaint();
}

void Slider::parameterChanged()
{
    repaint();
}

// Called when the locked value changes. The layout is redone because resized gives the lock button
// space only while the parameter is locked.
void Slider::valueChanged (juce::Value&)
{
    thumb->hoverVisible = false;
    thumb->repaint();
    resized();
    const auto locked = isLocked();
    callListeners ([this, locked] (Listener& l) { l.sliderLockChanged (*this, locked, altAtMouseDown); });
}

bool Slider::isLocked() const
{
    // A Value-bound slider is never locked.
    return parameter != nullptr && (bool) parameter->getLockedValue().getValue();
}

void Slider::callListeners (const std::function<void (Listener&)>& call)
{
    listeners.call (call);
}

//==============================================================================
void Slider::resized()
{
    // Example, horizontal and 200 by 30 with a label: the label takes the right 40 px, leaving 160
    // by 30. c is the cross size, 30, and a thumbRatio of 0.2 gives a thumbSize of 6.
    const auto w = getWidth();
    const auto h = getHeight();
    auto remainingWidth = (float) w;
    auto remainingHeight = (float) h;
    const bool vertical = settings.vertical != 0;

    // Only the label variant takes space from the slider; a popup floats outside it.
    if (popup == nullptr && valueDisplay != nullptr)
    {
        auto& label = valueDisplay->getLabel();
        if (vertical)
        {
            const auto lh = std::min (h, 25);
            label.setBounds (0, h - lh, w, lh);
            remainingHeight = (float) (h - lh);
        }
        else
        {
            const auto lw = std::min (w, 40);
            label.setBounds (w - lw, -1, lw, h);
            remainingWidth = (float) (w - lw);
        }
    }

    const auto c = vertical ? remainingWidth : remainingHeight;
    thumbSize = c * settings.thumbRatio;

    float top = 0.0f;
    if (lockButton != nullptr)
    {
        // b is the lock's cross size, at most 25 px. While unlocked the button gets empty bounds,
        // so it stays a child but takes no space. Its margin is 20% of b whether or not it is
        // shown.
        const auto b = std::min (c, 25.0f);
        if (isLocked())
        {
            if (vertical)
            {
                const auto t = std::min (remainingHeight, b);
                // Keeps a gap above the padlock of 10% of b, at most the whole slot: 2.5 px when b
                // is 25.
                const auto inset = std::min (t, 0.1f * b);
                lockButton->setBounds (rounded ({ 0.0f, inset, remainingWidth, t - inset }));
                top = t;
                remainingHeight -= t;
            }
            else
            {
                const auto t = std::min (remainingWidth, b);
                // The padlock sits at the right end, narrowed by 20% of b so that it keeps a gap
                // from the track.
                lockButton->setBounds (rounded ({ remainingWidth - t, 0.0f, t - std::min (t, 0.2f * b), remainingHeight }));
                remainingWidth -= t;
            }
        }
        else
        {
            lockButton->setBounds (0, 0, 0, 0);
        }
        lockButtonMargin = (int) (0.2f * b);
        if (auto* padlock = dynamic_cast<Button*> (lockButton.get()))
            padlock->setMargin (lockButtonMargin);
        lockButton->resized();
        lockButton->repaint();
    }

    // A bar thumb (style 1) needs no end room. Any other style reserves e = 1.5 × thumbSize. With
    // c = 30 and thumbSize = 6, e = 9, and the track is shortened by 0.375 × 30 + 0.25 × 9 = 13.5.
    const bool bar = settings.thumbStyle == 1;
    const auto e = bar ? 0.0f : 1.5f * thumbSize;
    const auto base = vertical ? juce::Line<float> (remainingWidth / 2.0f, top + remainingHeight, remainingWidth / 2.0f, top)
                               : juce::Line<float> (0.0f, top + remainingHeight / 2.0f, remainingWidth, top + remainingHeight / 2.0f);
    trackLine = shortenedLine (base, 0.375f * c + 0.25f * e);

    // The modulation strip runs along the track, lengthened by half a thumb. It is at most 5 px
    // thick and set off from the track's centre line by half a thumb plus 2 px.
    const auto lengthened = shortenedLine (trackLine, -thumbSize / 2.0f);
    const auto stripLength = lengthened.getLength();
    const auto d = std::min (thumbSize, 5.0f);
    const auto o = thumbSize / 2.0f + 2.0f;
    modulationsIndicator->setBounds (
        vertical ? rounded ({ remainingWidth / 2.0f + o, lengthened.getEndY(), d, stripLength })
                 : rounded ({ lengthened.getStartX(), remainingHeight / 2.0f + o, stripLength, d }));

    // The thumb's centre moves along travelLine, which is shorter than the track by e/2, so a
    // round thumb stays within the track. For a bar thumb the track itself is shortened only after
    // the strip has been placed from the longer line.
    travelLine = shortenedLine (trackLine, e / 2.0f);
    if (bar)
        trackLine = shortenedLine (trackLine, thumbSize / 2.0f);

    travelLength = travelLine.getLength();
    dotSize = thumbSize / 2.0f;

    thumb->setBounds (0, 0, w, h);
    // The thumb spans the whole slider. It redoes its own shapes only when the thumb size has
    // changed.
    if (thumb->shapesThumbSize != thumbSize)
        thumb->resized();
    updateThumb();
}

// Does not clamp: values outside 0..1 extrapolate beyond the ends of the travel line.
juce::Point<float> Slider::travelPoint (float normalised) const
{
    return travelLine.getStart() + (travelLine.getEnd() - travelLine.getStart()) * normalised;
}

juce::Rectangle<int> Slider::thumbArea() const
{
    // The thumb's halo bounds around its centre, plus 4 px on each side, as the area the popup
    // points at.
    const auto hw = juce::roundToInt (thumb->haloBounds.getWidth());
    const auto hh = juce::roundToInt (thumb->haloBounds.getHeight());
    const auto x = (int) thumb->position.x;
    const auto y = (int) thumb->position.y;
    return { x - hw / 2 - 4, y - hh / 2 - 4, std::max (hw, -8) + 8, std::max (hh, -8) + 8 };
}

void Slider::updateThumb()
{
    // The position is set first because the popup's target area and the elastic both read it.
    thumb->position = travelPoint (norm());
    thumb->repaint();

    if (valueDisplay != nullptr)
        valueDisplay->update (norm());

    // editorHost is set to the outermost editor by parentHierarchyChanged, so the popup is
    // retargeted only while it belongs to some host.
    if (editorHost != nullptr && popup != nullptr)
        popup->setTarget (this, thumbArea());

    notifyAnchorMoved();

    if (elastic != nullptr)
        elastic->setThumbPoint (thumb->position);

    repaint();
}

void Slider::parentHierarchyChanged()
{
    // The popup lives in the outermost editor so that it can draw beyond the slider's bounds. It
    // is moved there on each hierarchy change, and detached when no editor is found.
    auto* host = findOutermostEditor (*this);
    editorHost = host;

    if (popup == nullptr)
        return;

    if (host == nullptr)
    {
        if (auto* parent = popup->getParentComponent())
            parent->removeChildComponent (popup);
        return;
    }

    if (popup->getParentComponent() != host)
    {
        if (auto* parent = popup->getParentComponent())
            parent->removeChildComponent (popup);
        host->addChildComponent (popup);
    }
    popup->toFront (false);
    popup->setTarget (this, thumbArea());
}

//==============================================================================
void Slider::jumpTo (float normalised)
{
    // The value is clamped before conversion, but listeners get the normalised value as requested.
    // A key step from 0.95 by 0.1 sets the value to 1, while sliderClicked reports 1.05.
    attachment->setValueAsCompleteGesture (range.convertFrom0to1 (std::clamp (normalised, 0.0f, 1.0f)));
    callListeners ([this, normalised] (Listener& l) { l.sliderClicked (*this, normalised, altAtMouseDown); });
}

void Slider::setElasticTarget (float normalised)
{
    // The target is passed on unclamped, so an elastic pull can aim beyond the ends.
    attachment->setElasticTarget (normalised);
    callListeners ([this, normalised] (Listener& l) { l.sliderElasticMoved (*this, normalised, altAtMouseDown); });
}

void Slider::beginDrag()
{
    attachment->beginGesture();
    callListeners ([this] (Listener& l) { l.sliderDragStarted (*this, altAtMouseDown); });
}

void Slider::makeElastic()
{
    // An elastic needs an editor to draw in. Without one, Ctrl/Cmd drags fall back to setting an
    // unclamped target.
    if (editorHost == nullptr)
        return;
    elastic.reset();
    // Any earlier elastic is destroyed before the new one is made.
    elastic = std::make_unique<Elastic> (thumb->position, thumbSize, this, editorHost.getComponent());
}

void Slider::endElastic()
{
    elastic.reset();
    if (parameter != nullptr)
        parameter->endApproach();
    callListeners ([this] (Listener& l) { l.sliderElasticEnded (*this, altAtMouseDown); });
}

//==============================================================================
void Slider::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent == thumb.get())
    {
        thumb->hoverPosition = thumb->position;
    }
    else
    {
        // Projects the mouse onto the travel line: t = (m − start)·along / |along|², clamped. With
        // a travel line from (10, 15) to (110, 15), a mouse at x = 60 gives t = 0.5. A line of
        // zero length gives 0.
        const auto m = e.getEventRelativeTo (this).position;
        const auto along = travelLine.getEnd() - travelLine.getStart();
        const auto lengthSquared = along.getDotProduct (along);
        const auto t = lengthSquared > 0.0f ? std::clamp ((m - travelLine.getStart()).getDotProduct (along) / lengthSquared, 0.0f, 1.0f)
                                            : 0.0f;
        thumb->hoverPosition = travelPoint (t);
    }
    thumb->hoverVisible = true;
    thumb->repaint();
}

void Slider::mouseEnter (const juce::MouseEvent&)
{

    updateThumb();
    if (popup != nullptr)
    {
        popup->toFront (false);
        popup->setVisible (true);
    }
}

void Slider::mouseExit (const juce::MouseEvent&)
{

    // Moving between the slider and its parts is no exit.
    if (isMouseOverOrDragging (true))
        return;

    thumb->hoverVisible = false;
    thumb->hoverPosition = {};
    thumb->repaint();

    if (popup == nullptr)
        return;

    // The popup stays up only if it takes clicks and the mouse has moved onto it, so an
    // interactive popup can be reached; otherwise it hides.
    bool takesClicks = false, childrenTakeClicks = false;
    popup->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    if (! takesClicks || ! popup->isMouseOverOrDragging (true))
        popup->setVisible (false);
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    const auto m = e.getEventRelativeTo (this).position;
    // mouseDrag measures from these anchors. snapFeedbackGiven starts true, so a drag that begins
    // on a snap mark gives no feedback until it leaves and lands again.
    anchorMousePosition = m;
    anchorThumbPosition = thumb->position;
    snapFeedbackGiven = true;

    // The parameter menu's click.
    if (e.mods.isPopupMenu())
    {
        thumb->hoverVisible = false;
        thumb->repaint();
        return;
    }

    // The Alt state is captured once and passed to every listener call until mouseUp clears it.
    altAtMouseDown = e.mods.isAltDown();
    shiftAtAnchor = e.mods.isShiftDown();

    if (e.mods.isCommandDown() && parameter != nullptr)
        makeElastic();

    auto n = norm();
    // A click off the thumb takes its position along the travel axis only. Vertical tracks measure
    // upwards, because the travel line starts at the bottom. A horizontal line starting at x = 10
    // with a length of 100 and a click at x = 35 give 0.25.
    if (! thumb->hitTest ((int) m.x, (int) m.y))
    {
        const auto start = travelLine.getStart();
        const auto along = settings.vertical != 0 ? start.y - m.y : m.x - start.x;
        n = travelLength > 0.0f ? std::clamp (along / travelLength, 0.0f, 1.0f) : n;

        // In elastic mode, the drag gesture begins before the target is set. The anchor becomes
        // the click point, so the following drags pull from where the mouse is, not from the
        // thumb.
        if (elastic != nullptr)
        {
            elastic->setGrabPoint (m);
            beginDrag();
            setElasticTarget (n);
            anchorThumbPosition = m;
        }
        else
        {
            // A direct jump is a complete gesture of its own. The drag gesture begins after it.
            jumpTo (n);
            beginDrag();
        }
    }
    else
    {
        beginDrag();
    }
    // Later drags continue from this value: the clicked position, or the current value when the
    // thumb was hit.
    anchorNormalised = n;
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // Lets a drag go on past the edge of the screen.
    e.source.enableUnboundedMouseMovement (true);

    const auto m = e.getEventRelativeTo (this).position;
    const bool shift = e.mods.isShiftDown();
    const bool cmd = e.mods.isCommandDown() && parameter != nullptr;

    // Shift pressed or released mid-drag: go on from where the thumb is, without a jump.
    if (shift != shiftAtAnchor)
    {
        // Re-anchoring means that Shift changes only the scale of further movement, and never the
        // value already reached.
        anchorMousePosition = m;
        anchorThumbPosition = thumb->position;
        anchorNormalised = norm();
        shiftAtAnchor = shift;
    }

    // d is in pixels, positive rightwards or upwards. pos is a pixel distance along the travel
    // line. With a travelLength of 200, an anchor of 0.5 and a drag of +30 px, pos is 130; with
    // Shift it is 100 + 1.5 = 101.5.
    auto d = settings.vertical != 0 ? anchorMousePosition.y - m.y : m.x - anchorMousePosition.x;
    if (shift)
        d *= precisionFactor;
    auto pos = travelLength * anchorNormalised + d;

    // Shift and Ctrl/Cmd, the latter only for a parameter, turn snapping off. paint dims the marks
    // on the same keys.
    const bool snapping = ! shift && ! cmd && ! snapPositions.empty();
    bool snapped = false, crossed = false;
    if (snapping)
    {
        std::vector<bool> landedOn (snapPositions.size(), false);
        // Positions are sorted, so the first mark within 3 px wins, and the loop stops once one
        // has been taken.
        for (size_t i = 0; i < snapPositions.size() && ! snapped; ++i)
        {
            if (std::abs (pos - travelLength * snapPositions[i]) < snapDistance)
            {
                pos = travelLength * snapPositions[i];
                landedOn[i] = true;
                // Marks closer together than the snap distance: go on to the last of the run.
                while (i + 1 < snapPositions.size() && std::abs (travelLength * snapPositions[i + 1] - pos) < snapDistance)
                {
                    ++i;
                    pos = travelLength * snapPositions[i];
                    landedOn[i] = true;
                }
                snapped = true;
            }
        }

        // crossed means that a mark lies strictly between the new position and the current value
        // and was not landed on. A fast drag from 0.2 to 0.6 skips the mark at 0.5 this way, with
        // a margin of 0.00001 at each mark.
        const auto p = travelLength > 0.0f ? pos / travelLength : anchorNormalised;
        const auto v = norm();
        for (size_t i = 0; i < snapPositions.size(); ++i)
        {
            const auto s = snapPositions[i];
            if (! landedOn[i] && std::min (p, v) < s - 0.00001f && s + 0.00001f < std::max (p, v))
                crossed = true;
        }
    }

    // Landing on a mark gives feedback once, until the drag leaves all marks. Jumping over a mark
    // without landing gives feedback every time, because the flag is cleared first.
    if (! snapping || (! snapped && ! crossed))
    {
        snapFeedbackGiven = false;
    }
    else
    {
        if (crossed && ! snapped)
            snapFeedbackGiven = false;
        if (! snapFeedbackGiven)
        {
            performHapticFeedback();
            snapFeedbackGiven = true;
        }
    }

    // p can lie outside 0..1. The elastic target and the sliderDragged listeners get it unclamped;
    // only the value set through the attachment is clamped.
    const auto p = travelLength > 0.0f ? pos / travelLength : anchorNormalised;

    // Pressing Ctrl/Cmd mid-drag switches to elastic mode. The grab point keeps the offset between
    // thumb and mouse at the anchor, so the thumb doesn't jump. Releasing the key ends the elastic
    // and goes back to setting the value directly.
    if (cmd)
    {
        if (elastic == nullptr)
            makeElastic();
        if (elastic != nullptr)
            elastic->setGrabPoint (anchorThumbPosition - anchorMousePosition + m);
        setElasticTarget (p);
    }
    else
    {
        if (elastic != nullptr)
            endElastic();
        attachment->setValue (range.convertFrom0to1 (std::clamp (p, 0.0f, 1.0f)));
        callListeners ([this, p] (Listener& l) { l.sliderDragged (*this, p, altAtMouseDown); });
    }

    thumb->hoverPosition = travelPoint (std::clamp (p, 0.0f, 1.0f));
    thumb->hoverVisible = true;
    thumb->repaint();
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    // A popup-menu click never began a gesture (mouseDown returned early), so it only hides the
    // popup.
    if (e.mods.isPopupMenu())
    {
        if (popup != nullptr)
            popup->setVisible (false);
    }
    else
    {
        attachment->endGesture();
        callListeners ([this] (Listener& l) { l.sliderDragEnded (*this, altAtMouseDown); });

        // A click on the thumb starts typing a value.
        if (! e.mouseWasDraggedSinceMouseDown() && e.eventComponent == thumb.get() && valueDisplay != nullptr)
            valueDisplay->showEditor();
    }

    // altAtMouseDown is cleared so that later randomize and lock callbacks report false.
    elastic.reset();
    altAtMouseDown = false;
}

void Slider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Discards an open edit, so that its text can't override the reset that follows.
    if (valueDisplay != nullptr)
        valueDisplay->hideEditorDiscarding();
    // defaultValue is a plain value, set as one complete gesture.
    attachment->setValueAsCompleteGesture (defaultValue);
    callListeners ([this] (Listener& l) { l.sliderReset (*this); });
}

void Slider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Without Alt the wheel is passed on to the parent, so that scrolling works over sliders. It
    // is ignored while a button is held.
    if (! e.mods.isAltDown())
    {
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
        return;
    }

    if (e.mods.isAnyMouseButtonDown())
        return;

    // deltaY is used directly as a normalised step, with its sign flipped for reversed wheels.
    // Listeners get the value before and the unclamped request.
    auto step = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (e.mods.isShiftDown())
        step *= precisionFactor;

    const auto before = norm();
    const auto requested = before + step;
    attachment->setValueFromWheel (range.convertFrom0to1 (std::clamp (requested, 0.0f, 1.0f)));
    callListeners ([this, before, requested] (Listener& l) { l.sliderWheelMoved (*this, before, requested); });
}

bool Slider::keyPressed (const juce::KeyPress& key)
{
    // Steps are 0.1 of the range, or 0.005 with Shift. Each key press is a complete gesture,
    // clamped by jumpTo.
    const auto step = key.getModifiers().isShiftDown() ? 0.005f : 0.1f;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        jumpTo (norm() + step);
        return true;
    }
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        jumpTo (norm() - step);
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        if (valueDisplay != nullptr)
            valueDisplay->showEditor();
        return true;
    }
    return false;
}

void Slider::modifierKeysChanged (const juce::ModifierKeys&)
{
    // paint reads the current modifiers to dim the snap marks, so a change of modifier keys must
    // repaint.
    repaint();
}

//==============================================================================
void Slider::paint (juce::Graphics& g)
{
    const bool vertical = settings.vertical != 0;
    const auto n = norm();

    if (settings.drawTrack)
    {
        // A transparency layer is used only when the track's opacity isn't 1.
        const bool layered = settings.trackOpacity != 1.0f;
        if (layered)
            g.beginTransparencyLayer (settings.trackOpacity);

        const auto track = strokedLine (trackLine, juce::PathStrokeType (thumbSize, juce::PathStrokeType::mitered,
                                                                         juce::PathStrokeType::rounded));
        g.setColour (findColour (juce::Slider::backgroundColourId));
        g.fillPath (track);

        const auto v = travelPoint (n);
        const auto fillColour = findColour (juce::Slider::trackColourId);
        juce::ColourGradient gradient;
        juce::Path fill;
        // Without an origin, the fill runs from the track's start to the value, with rounded caps.
        // Otherwise it runs from the origin to the value with butt caps, darker at the origin,
        // with the gradient pointing towards the end the value lies on. An origin of 0.5 and a
        // value of 0.2 fill from the middle back towards the start.
        if (origin <= 0.0f)
        {
            gradient = juce::ColourGradient (fillColour.darker (0.5f), trackLine.getStart(), fillColour, trackLine.getEnd(), false);
            fill = strokedLine ({ trackLine.getStart(), v }, juce::PathStrokeType (thumbSize, juce::PathStrokeType::mitered,
                                                                                  juce::PathStrokeType::rounded));
        }
        else
        {
            const auto o = travelPoint (origin);
            const auto towards = origin <= n ? travelLine.getEnd() : travelLine.getStart();
            gradient = juce::ColourGradient (fillColour.darker (0.5f), o, fillColour, towards, false);
            fill = strokedLine ({ o, v }, juce::PathStrokeType (thumbSize, juce::PathStrokeType::mitered,
                                                               juce::PathStrokeType::butt));
        }

        g.setGradientFill (gradient);
        // A bar thumb's fill is clipped to the track outline.
        if (settings.thumbStyle == 1)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (track);
            g.fillPath (fill);
        }
        else
        {
            g.fillPath (fill);
        }

        if (layered)
            g.endTransparencyLayer();
    }

    if (! snapPositions.empty())
    {
        const auto modifiers = juce::ModifierKeys::currentModifiers;
        const bool snappingOff = modifiers.isShiftDown() || modifiers.isCommandDown();
        g.setColour (findColour (juce::Slider::thumbColourId).withAlpha ((juce::uint8) (snappingOff ? 0x1a : 0x80)));
        // Each mark crosses the track, half a thumb plus 2 px on each side.
        const auto h = thumbSize / 2.0f + 2.0f;
        for (const auto s : snapPositions)
        {
            const auto p = travelPoint (s);
            if (vertical)
                g.drawLine (p.x - h, p.y, p.x + h, p.y, 1.0f);
            else
                g.drawLine (p.x, p.y - h, p.x, p.y + h, 1.0f);
        }
    }

    if (modulatedParameter != nullptr && ! modulatedParameter->getLinks().empty())
    {
        g.setColour (findColour (juce::Slider::thumbColourId).brighter (0.7f));
        g.setOpacity (0.7f);
        const auto& parameterRange = modulatedParameter->getNormalisableRange();
        // Draws one dot for each active modulation value. Values of negative infinity are skipped.
        // Dots are placed on the track line, not the travel line, from an unclamped proportion, so
        // they can fall beyond its ends.
        for (const auto v : activeModulationValues (*modulatedParameter))
        {
            if (v == -std::numeric_limits<float>::infinity())
                continue;
            const auto t = unclampedProportion (parameterRange, v);
            const auto centre = trackLine.getStart() + (trackLine.getEnd() - trackLine.getStart()) * t;
            g.fillEllipse (juce::Rectangle<float> (dotSize, dotSize).withCentre (centre));
        }
    }
}

} // namespace tep
