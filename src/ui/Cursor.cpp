/*
 * A draggable point on a two-dimensional area, bound to two float parameters of a document, with
 * an optional third parameter that grows the thumb and an optional one that shows or hides it.
 * Cursor maps between pixels inside its margins (optionally inverted) and normalised values, and
 * writes the parameters. Thumb takes the mouse: a press opens an undo transaction and change
 * gestures on both axes, drags move the point (Shift for precision, Alt to lock an axis, Command
 * for an elastic glide), and the release closes them. Parameter changes come back through an
 * asynchronous listener that moves the thumb, and every step is reported to the cursor's
 * listeners.
 */
#include "ui/Cursor.h"

#include "engine/Globals.h"
#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "ui/Elastic.h"
#include "ui/ModulationColour.h"
#include "ui/OutermostEditor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tep
{

// Appended to the thumb's tooltip by setName.
const juce::String Cursor::keyHints { "    |[Backspace delete, Ctrl elastic, Shift precision, Alt snap]|" };

namespace
{
// Drag and arrow steps with Shift.
constexpr float precisionFactor = 0.05f;
// Arrow and "=" / "-" steps, normalised; "+" and "_" take the precise step.
constexpr float keyStep = 0.05f;
// Wheel steps per unit of the wheel's delta.
constexpr float wheelStep = 0.5f;
// Consecutive steps along one axis that lock an Alt-drag to it.
constexpr int32_t axisLockVotes = 21;

// Null both for an absent id and for a parameter that is missing or not of the asked kind.
template <typename Kind>
Kind* findParameter (Document& document, const std::optional<juce::Identifier>& id)
{
    if (! id.has_value())
        return nullptr;
    return dynamic_cast<Kind*> (document.getParameter (id->toString()));
}

FloatParameter* requireFloatParameter (Document& document, const juce::Identifier& id)
{
    // Without both axes a cursor cannot work: refuse to build one rather than fail later.
    if (auto* parameter = findParameter<FloatParameter> (document, id))
        return parameter;
    throw std::invalid_argument ("A cursor needs the float parameter \"" + id.toString().toStdString() + "\"");
}

// Null when there is no satellite or its parameter is not a FloatParameter.
FloatParameter* findSatelliteParameter (const std::optional<SatelliteButton::Description>& description)
{
    if (! description.has_value())
        return nullptr;
    return findParameter<FloatParameter> (description->document, description->parameterId);
}

// The normalised position the thumb shows for a value: snapped to the parameter's legal values.
float shownPosition (const FloatParameter& parameter)
{
    const auto clamped = std::clamp (parameter.getValue(), 0.0f, 1.0f);
    // Values outside 0..1 are clamped first. The round trip through the plain value applies the
    // parameter's own conversions, so the thumb sits where the stored value lands.
    return parameter.convertTo0to1 (parameter.convertFrom0to1 (clamped));
}

// Position over a span, 0 for a span that has no room.
float fraction (float offset, float span)
{
    // Offset 30 over a span of 120 gives 0.25. The result is not clamped, so pixels in the margins
    // give values below 0 or above 1.
    return span > 0.0f ? offset / span : 0.0f;
}

juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}
} // namespace

//==============================================================================
Cursor::Cursor (Settings settingsToUse, Document& documentToUse, const juce::Identifier& xId,
                const juce::Identifier& yId, const std::optional<juce::Identifier>& thirdId,
                const std::optional<juce::Identifier>& activeId,
                const std::optional<SatelliteButton::Description>& satelliteDescriptionToUse)
    : document (documentToUse),
      globals (documentToUse.getGlobals()),
      settings (settingsToUse),
      xParameter (requireFloatParameter (documentToUse, xId)),
      yParameter (requireFloatParameter (documentToUse, yId)),
      thirdParameter (findParameter<FloatParameter> (documentToUse, thirdId)),
      activeParameter (findParameter<ActiveParameter> (documentToUse, activeId)),
      satelliteDescription (satelliteDescriptionToUse),
      satelliteParameter (findSatelliteParameter (satelliteDescription)),
      xModulated (dynamic_cast<ModulatedFloatParameter*> (xParameter)),
      yModulated (dynamic_cast<ModulatedFloatParameter*> (yParameter)),
      thirdModulated (dynamic_cast<ModulatedFloatParameter*> (thirdParameter)),
      satelliteModulated (dynamic_cast<ModulatedParameter*> (satelliteParameter))
{
    if (thirdParameter != nullptr)
    {
        // Wheel changes go through this gesture object, built from three callbacks. The first
        // flushes pending values and opens a new undo transaction before the host gesture begins.
        // The second ends the gesture, and the third sends each value to the host.
        thirdGesture = std::make_unique<AutoGesture> (
            [this] {
                // Values still on their way to the tree belong to the transaction before this one.
                document.flushParameterValues();
                globals.undoManager.beginNewTransaction (
                    juce::translate ("change %1 parameter from mouse wheel").replace ("%1", thirdParameter->getName (100)));
                thirdParameter->beginChangeGesture();
            },
            [this] { thirdParameter->endChangeGesture(); },
            [this] (float normalised) { thirdParameter->setValueNotifyingHost (normalised); });
    }

    // The thumb's constructor reads the parameter pointers, all set by the initialiser list above.
    thumb = std::make_unique<Thumb> (*this);

    // Callbacks are keyed by parameter ID. Both axes reposition the thumb, and any nonzero plain
    // value of the active parameter shows the cursor.
    AsyncParameterListener::Callbacks callbacks;
    callbacks[xParameter->getParameterID()] = [this] (float) { updatePosition(); };
    callbacks[yParameter->getParameterID()] = [this] (float) { updatePosition(); };
    if (thirdParameter != nullptr)
        callbacks[thirdParameter->getParameterID()] = [this] (float) { thirdChanged(); };
    if (activeParameter != nullptr)
        callbacks[activeParameter->getParameterID()] = [this] (float plain) { setVisible (plain != 0.0f); };
    parameterListener = std::make_unique<AsyncParameterListener> (document, std::move (callbacks));

    // The cursor itself takes no clicks; only its children do, so presses outside the thumb's hit
    // circle reach whatever lies beneath.
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*thumb);

    if (satelliteDescription.has_value())
        satellite = std::make_unique<SatelliteButton> (*satelliteDescription, *this, 0);
}

Cursor::~Cursor()
{
    // The asynchronous listener goes first, so no callback can call updatePosition on a thumb that
    // is being reset.
    parameterListener.reset();
    satellite.reset();
    thumb.reset();
    listeners.clear();
    // A wheel run still open ends its gesture, so that the parameter's host sees it close.
    if (thirdGesture != nullptr)
        thirdGesture->endGesture();
    thirdGesture.reset();
}

// The tooltip is the name followed by the key hints.
void Cursor::setName (const juce::String& newName)
{
    juce::Component::setName (newName);
    thumb->setTooltip (newName + keyHints);
}

// Also runs when the active parameter's callback calls setVisible.
void Cursor::visibilityChanged()
{
    const auto visible = isVisible();
    listeners.call ([this, visible] (Listener& l) { l.cursorVisibilityChanged (*this, visible); });
}

void Cursor::resized()
{
    // The thumb covers the whole cursor, so its coordinates are the cursor's. The centre must then
    // be recomputed for the new size.
    thumb->setBounds (getLocalBounds());
    updatePosition();
}

juce::Rectangle<float> Cursor::getValueArea() const
{
    return settings.margins.subtractedFrom (getLocalBounds()).toFloat();
}

// Width 200 with left and right margins of 10 gives a span of 180. Pixel x 55 maps to 45 / 180 =
// 0.25, or 0.75 with invertX.
juce::Point<float> Cursor::toNormalised (juce::Point<float> pixel) const
{
    const auto& m = settings.margins;
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto nx = fraction (pixel.x - (float) m.getLeft(), w - (float) m.getLeftAndRight());
    auto ny = fraction (pixel.y - (float) m.getTop(), h - (float) m.getTopAndBottom());
    if (settings.invertX)
        nx = 1.0f - nx;
    if (settings.invertY)
        ny = 1.0f - ny;
    return { nx, ny };
}

// Inverse of toNormalised. Under the same margins and inversion, 0.75 maps to 1 - 0.75 = 0.25,
// then 10 + 0.25 * 180 = 55.
juce::Point<float> Cursor::toPixel (juce::Point<float> normalised) const
{
    const auto& m = settings.margins;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto nx = settings.invertX ? 1.0f - normalised.x : normalised.x;
    const auto ny = settings.invertY ? 1.0f - normalised.y : normalised.y;
    return { (float) m.getLeft() + nx * (w - (float) m.getLeftAndRight()),
             (float) m.getTop() + ny * (h - (float) m.getTopAndBottom()) };
}

void Cursor::updatePosition()
{
    // Uses the snapped shown position rather than the raw value, and reports the resulting pixel
    // centre to the listeners.
    const auto p = toPixel ({ shownPosition (*xParameter), shownPosition (*yParameter) });
    thumb->setCentre (p.x, p.y);
    listeners.call ([this, p] (Listener& l) { l.cursorMoved (*this, p.x, p.y); });
}

void Cursor::thirdChanged()
{
    // Re-setting the unchanged centre reruns the anchor and band updates and the repaint, so the
    // new halo size shows.
    thumb->thirdValue = thirdParameter->getValue();
    const auto c = thumb->getCentre();
    thumb->setCentre (c.x, c.y);
}

void Cursor::setElasticTarget (juce::Point<float> normalised)
{
    // A morph time of 0 reaches the target on the next block.
    const auto morphTime = globals.morphTime.load();
    // With 100 blocks per second and a morph time of 0.5, the coefficient is 1 / 51; a morph time
    // of 0 gives 1.
    xParameter->setApproach (normalised.x, 1.0f / (xParameter->getBlocksPerSecond() * morphTime + 1.0f));
    yParameter->setApproach (normalised.y, 1.0f / (yParameter->getBlocksPerSecond() * morphTime + 1.0f));
}

void Cursor::setPosition (bool jump, bool elastic, float x, float y)
{
    const auto n = toNormalised ({ x, y });
    // The elastic target is passed on unclamped, so a point dragged into the margins can ask for
    // values beyond 0..1.
    if (elastic)
    {
        setElasticTarget (n);
        return;
    }

    // Clamping then converting to plain and back snaps each axis like shownPosition does.
    const auto px = xParameter->convertFrom0to1 (std::clamp (n.x, 0.0f, 1.0f));
    const auto py = yParameter->convertFrom0to1 (std::clamp (n.y, 0.0f, 1.0f));

    if (jump)
    {
        xParameter->jumpTo (xParameter->convertTo0to1 (px));
        yParameter->jumpTo (yParameter->convertTo0to1 (py));
    }

    // A value is sent to the host only when it differs from the current one, so a drag that stays
    // within one snapped step writes nothing.
    for (const auto& [parameter, plain] : { std::pair { xParameter, px }, std::pair { yParameter, py } })
    {
        const auto m = parameter->convertTo0to1 (plain);
        if (m != parameter->getValue())
            parameter->setValueNotifyingHost (m);
    }
}

void Cursor::beginDrag()
{
    // Values still on their way to the tree belong to the transaction before the drag.
    document.flushParameterValues();
    globals.undoManager.beginNewTransaction ("drag " + xParameter->getLongName() + "/" + yParameter->getLongName()
                                             + " cursor");
    // Drags are measured from the thumb centre at the press, not from the mouse position.
    dragOrigin = thumb->getCentre();
    xParameter->beginChangeGesture();
    yParameter->beginChangeGesture();
}

void Cursor::endDrag()
{
    // An elastic glide stops wherever it has got to.
    xParameter->endApproach();
    yParameter->endApproach();
    xParameter->endChangeGesture();
    yParameter->endChangeGesture();
}

void Cursor::addToThirdParameter (float delta)
{
    if (thirdParameter == nullptr)
        return;
    // The gesture exists whenever the third parameter does, since both are set up together in the
    // constructor. A value of 0.9 plus 0.5 stops at 1.
    thirdGesture->setValue (std::clamp (thirdParameter->getValue() + delta, 0.0f, 1.0f));
}

void Cursor::setSelected (bool shouldBeSelected)
{
    // Repaints only when the state actually changes; the same holds for setGuides below.
    if (selected.exchange (shouldBeSelected) != shouldBeSelected)
        thumb->repaint();
}

void Cursor::setGuides (uint8_t newGuides)
{
    if (guides.exchange (newGuides) != newGuides)
        repaint();
}

void Cursor::setClamped (FloatParameter& parameter, float normalised)
{
    // Key presses write through here without a change gesture or a new undo transaction.
    parameter.setValueNotifyingHost (std::clamp (normalised, 0.0f, 1.0f));
}

bool Cursor::keyPressed (const juce::KeyPress& key)
{
    // A step is 0.05, or 0.0025 with Shift. Up lowers the y value and Right raises x, and
    // inversion flips the sign so the keys still follow the screen.
    const auto precision = key.getModifiers().isShiftDown() ? precisionFactor : 1.0f;
    const auto sx = (settings.invertX ? -keyStep : keyStep) * precision;
    const auto sy = (settings.invertY ? -keyStep : keyStep) * precision;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey)
        setClamped (*yParameter, yParameter->getValue() - sy);
    else if (code == juce::KeyPress::downKey)
        setClamped (*yParameter, yParameter->getValue() + sy);
    else if (code == juce::KeyPress::leftKey)
        setClamped (*xParameter, xParameter->getValue() - sx);
    else if (code == juce::KeyPress::rightKey)
        setClamped (*xParameter, xParameter->getValue() + sx);
    else
    {
        if (thirdParameter == nullptr)
            return false;

        // The typed character is preferred, so '+' and '_' are told apart from '=' and '-' on the
        // same key.
        const auto character = key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) code;
        float delta = 0.0f;
        switch (character)
        {
            case '=': delta = keyStep; break;
            case '-': delta = -keyStep; break;
            case '+': delta = keyStep * precisionFactor; break;
            case '_': delta = -keyStep * precisionFactor; break;
            default: return false;
        }
        setClamped (*thirdParameter, thirdParameter->getValue() + delta);
    }
    return true;
}

void Cursor::paint (juce::Graphics& g)
{
    // Guides are dashed lines through the drag origin; each bit of the mask draws one.
    const auto shown = guides.load();
    if (shown == 0)
        return;

    // Drawn across the cursor only: it clips everything beyond its bounds anyway.
    const float dashes[] = { 1.0f, 1.0f };
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (findColour (juce::Slider::trackColourId));
    if ((shown & horizontalGuide) != 0)
        g.drawDashedLine ({ 0.0f, dragOrigin.y, w, dragOrigin.y }, dashes, 2, 1.0f);
    if ((shown & verticalGuide) != 0)
        g.drawDashedLine ({ dragOrigin.x, 0.0f, dragOrigin.x, h }, dashes, 2, 1.0f);
}

//==============================================================================
Cursor::Thumb::Thumb (Cursor& ownerToUse) : owner (ownerToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The modulation listeners exist so that the thumb can show the modulation dots.
    for (auto* modulated : { owner.xModulated, owner.yModulated, owner.thirdModulated })
        if (modulated != nullptr)
            modulated->addListener (static_cast<ModulatedParameter::Listener*> (this));

    // Each registration calls parameterChanged once, so the thumb shows the mappings at once.
    for (auto* parameter : shownParameters())
        parameter->addListener (static_cast<MappableParameter::Listener*> (this));
}

Cursor::Thumb::~Thumb()
{
    for (auto* modulated : { owner.xModulated, owner.yModulated, owner.thirdModulated })
        if (modulated != nullptr)
            modulated->removeListener (static_cast<ModulatedParameter::Listener*> (this));
    for (auto* parameter : shownParameters())
        parameter->removeListener (static_cast<MappableParameter::Listener*> (this));
    // The band goes last, after all registrations are undone.
    elastic.reset();
}

juce::Array<FloatParameter*> Cursor::Thumb::shownParameters() const
{
    juce::Array<FloatParameter*> result;
    // A parameter used on more than one axis appears once, so it is registered and unregistered
    // only once.
    for (auto* parameter : { owner.xParameter, owner.yParameter, owner.thirdParameter })
        if (parameter != nullptr)
            result.addIfNotAlreadyThere (parameter);
    return result;
}

juce::Array<ModulatedParameter*> Cursor::Thumb::getModulatedParameters() const
{
    // One entry per modulated axis, in x, y, third order; these feed the modulation dots.
    juce::Array<ModulatedParameter*> result;
    for (auto* modulated : { owner.xModulated, owner.yModulated, owner.thirdModulated })
        if (modulated != nullptr)
            result.add (modulated);
    return result;
}

void Cursor::Thumb::connectionHover()
{
    owner.listeners.call ([this] (Cursor::Listener& l) { l.cursorSelectRequested (owner); });
}

void Cursor::Thumb::notifyConnected (ModulationSource& source)
{
    owner.listeners.call ([this, &source] (Cursor::Listener& l) { l.cursorConnected (owner, source); });
}

void Cursor::Thumb::setCentre (float x, float y)
{
    centre = { x, y };
    notifyAnchorMoved();
    // Keeps the band's thumb end attached to the moving thumb.
    if (elastic != nullptr)
        elastic->setThumbPoint (centre);
    repaint();
}

float Cursor::Thumb::getRadius() const noexcept
{
    // Diameter 20, growth 1 and a third value of 0.5 give 10 * 1.5 = 15.
    return owner.settings.diameter / 2.0f * (1.0f + owner.settings.growth * thirdValue);
}

bool Cursor::Thumb::hitTest (int x, int y)
{
    // Only the grown circle counts as a hit. Since the thumb covers the whole cursor, everything
    // else passes clicks on.
    return centre.getDistanceFrom ({ (float) x, (float) y }) <= getRadius();
}

void Cursor::Thumb::parentHierarchyChanged()
{
    // Looked up again on every hierarchy change; it may be null until the thumb sits inside an
    // editor.
    editor = findOutermostEditor (*this);
}

void Cursor::Thumb::makeElastic (juce::Point<float> at)
{
    elastic.reset();
    // Without an editor to draw in there is no band; the glide works all the same.
    if (editor != nullptr)
        elastic = std::make_unique<Elastic> (at, owner.settings.diameter, this, editor);
}

void Cursor::Thumb::mouseDown (const juce::MouseEvent& e)
{
    // Lets a drag keep going past the screen edges.
    e.source.enableUnboundedMouseMovement (true);
    owner.beginDrag();
    anchor = e.position;
    precisionAtAnchor = e.mods.isShiftDown();
    // Each press starts the axis vote afresh.
    axisVotes = 0;

    if (e.mods.isCommandDown())
        makeElastic (centre);

    owner.listeners.call ([this, &e] (Cursor::Listener& l) { l.cursorPressed (owner, e); });
}

void Cursor::Thumb::mouseDrag (const juce::MouseEvent& e)
{
    const auto shift = e.mods.isShiftDown();
    // Pressing or releasing Shift re-bases both origin and anchor at the current point, so only
    // movement after the change is scaled.
    if (shift != precisionAtAnchor)
    {
        // Changing precision mid-drag never makes the thumb jump: go on from where it is.
        owner.dragOrigin = centre;
        anchor = e.position;
        precisionAtAnchor = shift;
    }

    auto d = e.position - anchor;

    if (! e.mods.isAltDown())
    {
        axisVotes = 0;
        owner.setGuides (0);
    }
    else if (axisVotes >= axisLockVotes)
    {
        owner.setGuides (horizontalGuide);
        d.y = 0.0f;
    }
    else if (axisVotes <= -axisLockVotes)
    {
        owner.setGuides (verticalGuide);
        d.x = 0.0f;
    }
    else
    {
        owner.setGuides (horizontalGuide | verticalGuide);
        // Each event votes. With d = (10, 3), r is 0.3, which votes horizontal and zeroes y. With
        // d = (2, 10), r is 5, which votes vertical. Ratios between 0.5 and 2 cast no vote and
        // keep both axes. A zero d would make r undefined, so it is counted as horizontal
        // explicitly. The axis locks at 21 net votes.
        const auto r = std::abs (d.y / d.x);
        if (r < 0.5f || (d.x == 0.0f && d.y == 0.0f))
        {
            ++axisVotes;
            d.y = 0.0f;
        }
        else if (r > 2.0f)
        {
            --axisVotes;
            d.x = 0.0f;
        }
    }

    if (shift)
        d *= precisionFactor;

    const auto target = owner.dragOrigin + d;
    const auto command = e.mods.isCommandDown();

    if (! command)
    {
        // Releasing Command mid-drag drops the band and returns to direct positioning.
        elastic.reset();
        owner.setPosition (false, false, target.x, target.y);
    }
    else
    {
        if (elastic == nullptr)
            makeElastic (owner.dragOrigin);
        if (elastic != nullptr)
            elastic->setGrabPoint (target);
        owner.setElasticTarget (owner.toNormalised (target));
    }

    // Listeners get the offset actually applied, after the axis lock and precision.
    owner.listeners.call ([this, command, d] (Cursor::Listener& l) { l.cursorDragged (owner, command, d.x, d.y); });
}

void Cursor::Thumb::mouseUp (const juce::MouseEvent& e)
{
    // The band and guides go before the gestures close; listeners hear of the release last.
    elastic.reset();
    owner.setGuides (0);
    owner.endDrag();
    owner.listeners.call ([this, &e] (Cursor::Listener& l) { l.cursorReleased (owner, e); });
}

void Cursor::Thumb::mouseDoubleClick (const juce::MouseEvent&)
{
    // A double-click only asks the listeners to delete the cursor; nothing is removed here.
    owner.listeners.call ([this] (Cursor::Listener& l) { l.cursorDeleteRequested (owner); });
}

void Cursor::Thumb::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only a wheel with Alt or the left button held changes the third parameter.
    if (! e.mods.isAltDown() && ! e.mods.isLeftButtonDown())
    {
        // Left to the surroundings, which may scroll.
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
        return;
    }

    if (owner.thirdParameter == nullptr)
        return;

    // A delta of 0.1 adds 0.05, or 0.0025 with Shift.
    auto delta = wheel.deltaY * (e.mods.isShiftDown() ? wheelStep * precisionFactor : wheelStep);
    if (wheel.isReversed)
        delta = -delta;

    owner.addToThirdParameter (delta);
    owner.listeners.call ([this, delta] (Cursor::Listener& l) { l.cursorWheelMoved (owner, delta); });
}

std::vector<juce::Point<float>> Cursor::Thumb::modulationDotCentres (int count) const
{
    std::vector<juce::Point<float>> result;
    // With diameter 20, r is 14 and each dot is 6 / 14, about 0.43 radians, further round the
    // circle than the last.
    const auto r = owner.settings.diameter / 2.0f + 4.0f;
    // From straight below the centre, 6 pixels apart along the circle, to the right and upwards.
    auto angle = juce::MathConstants<float>::halfPi;
    for (int i = 0; i < count; ++i)
    {
        result.push_back ({ centre.x + r * std::cos (angle), centre.y + r * std::sin (angle) });
        angle -= 6.0f / r;
    }
    return result;
}

void Cursor::Thumb::paint (juce::Graphics& g)
{
    const auto& settings = owner.settings;
    const auto s = settings.diameter;
    const auto haloDiameter = 2.0f * getRadius();
    const auto c = centre;

    // The faint halo follows the grown radius, while the core keeps the base diameter.
    g.setColour (settings.colour.withAlpha (0.1f));
    g.fillEllipse (circle (c, haloDiameter));

    // Shape 1 draws a faint disc with an outline and a cross; any other value draws a solid disc.
    if (settings.shape == 1)
    {
        g.fillEllipse (circle (c, s));
        g.setColour (settings.colour);
        g.drawEllipse (circle (c, s), 1.0f);
        g.fillRect (c.x - 0.5f, c.y - 0.3f * s, 1.0f, 0.6f * s);
        g.fillRect (c.x - 0.3f * s, c.y - 0.5f, 0.6f * s, 1.0f);
    }
    else
    {
        g.setColour (settings.colour);
        g.fillEllipse (circle (c, s));
    }

    bool mapped = false, learning = false;
    for (auto* parameter : shownParameters())
    {
        learning = learning || parameter->getAssignmentLearner() != nullptr;
        mapped = mapped || parameter->getMidiControl() != nullptr || parameter->getAutomationTarget() != nullptr;
    }
    // A solid ring marks a parameter in learning; a dashed ring marks one that is only mapped.
    // Learning wins when both hold.
    if (mapped || learning)
    {
        juce::Path ring;
        ring.addEllipse (circle (c, s + 6.0f));
        g.setColour (findColour (juce::Slider::trackColourId));
        const juce::PathStrokeType stroke (1.5f);
        if (learning)
        {
            g.strokePath (ring, stroke);
        }
        else
        {
            const float dashes[] = { 2.0f, 2.0f };
            juce::Path dashed;
            stroke.createDashedStroke (dashed, ring, dashes, 2);
            g.fillPath (dashed);
        }
    }

    if (owner.selected.load())
    {
        g.setColour (juce::Colours::white);
        // The selection circle sits 5 pixels outside the halo.
        g.drawEllipse (circle (c, haloDiameter + 10.0f), 0.5f);
    }

    std::vector<juce::Colour> dotColours;
    // One dot for each link that has a source, coloured by the source's id.
    for (auto* modulated : getModulatedParameters())
        for (const auto& link : modulated->getLinks())
            if (link->source != nullptr)
                dotColours.push_back (modulationColour (link->source->getId()));

    const auto dots = modulationDotCentres ((int) dotColours.size());
    for (size_t i = 0; i < dots.size(); ++i)
    {
        g.setColour (dotColours[i]);
        g.fillEllipse (circle (dots[i], 4.0f));
    }
}

//==============================================================================
int countVisibleCursors (Cursor* const* cursors, int count)
{
    // Null entries are skipped, and a count of 0 or less gives 0.
    int visible = 0;
    for (int i = 0; i < count; ++i)
        if (cursors[i] != nullptr && cursors[i]->isVisible())
            ++visible;
    return visible;
}

} // namespace tep
