#pragma once

#include "engine/ModulatedParameter.h"
#include "model/AutoGesture.h"
#include "model/MappableParameter.h"
#include "model/OrderedListenerList.h"
#include "model/ParameterListener.h"
#include "ui/ModulatableControl.h"
#include "ui/SatelliteButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tep
{

class ActiveParameter;
class Document;
class Elastic;
class FloatParameter;
class ModulatedFloatParameter;
class ModulationSource;
struct Globals;

// One draggable point of a unit editor's two-dimensional surface: its horizontal position shows
// and edits one parameter, its vertical position another. An optional third parameter is the
// size of a translucent halo around the point, edited with Alt and the wheel or with keys; an
// optional voice switch shows or hides the whole cursor; an optional satellite button belongs to
// it. The cursor knows nothing of selection or of other cursors: it reports every gesture to its
// listeners, and the surface that holds the cursors turns them into selection and group moves.
//
// The cursor covers the whole value area of its surface; only its thumb takes clicks, and only
// inside the halo. Message thread only.
class Cursor : public juce::Component
{
public:
    struct Settings
    {
        // 1: a thin ring with a cross; anything else: a filled disc.
        int32_t shape;
        // Normalised x 0 at the right edge (else at the left).
        bool invertX;
        // Normalised y 0 at the bottom edge (else at the top).
        bool invertY;
        juce::Colour colour;
        // Of the disc, pixels; also the rubber band's thickness.
        float diameter;
        // The halo's diameter is diameter x (1 + growth x the third parameter's normalised value).
        float growth;
        // The value area is the bounds less these.
        juce::BorderSize<int> margins;
    };

    // Told of every gesture; all callbacks do nothing by default.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After the cursor began its drag.
        virtual void cursorPressed (Cursor&, const juce::MouseEvent&) {}
        // After the cursor ended its drag.
        virtual void cursorReleased (Cursor&, const juce::MouseEvent&) {}
        // After every drag step: the pixel offset from the drag origin that was applied (after
        // the axis lock and precision); elastic tells whether Ctrl was held.
        virtual void cursorDragged (Cursor&, bool elastic, float dx, float dy) {}
        // The thumb was double-clicked.
        virtual void cursorDeleteRequested (Cursor&) {}
        // After a wheel step was added to the third parameter (normalised amount).
        virtual void cursorWheelMoved (Cursor&, float delta) {}
        virtual void cursorVisibilityChanged (Cursor&, bool visible) {}
        // The thumb centre was recomputed from the parameters (pixels, cursor coordinates).
        virtual void cursorMoved (Cursor&, float x, float y) {}
        // A modulation wire being dragged rests on the thumb.
        virtual void cursorSelectRequested (Cursor&) {}
        // A source dropped on the thumb was connected.
        virtual void cursorConnected (Cursor&, ModulationSource&) {}
    };

    class Thumb;

    // Guide bits.
    static constexpr uint8_t horizontalGuide = 1;
    static constexpr uint8_t verticalGuide = 2;

    // x and y must name float parameters of the document; a third, active or satellite
    // identifier that names no parameter of the right kind switches that feature off. The
    // document must have its globals. The cursor is not added to any parent.
    Cursor (Settings settings, Document& document, const juce::Identifier& xId, const juce::Identifier& yId,
            const std::optional<juce::Identifier>& thirdId, const std::optional<juce::Identifier>& activeId,
            const std::optional<SatelliteButton::Description>& satelliteDescription);
    ~Cursor() override;

    // Also sets the thumb's tooltip with the key hints.
    void setName (const juce::String& newName) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Moves the thumb to where the parameters say and tells the listeners.
    void updatePosition();
    // Moves the cursor to a pixel position of its own coordinates: elastic lets the audio side
    // glide towards it; otherwise the values are set (clamped), and jump makes the next block
    // take them without smoothing.
    void setPosition (bool jump, bool elastic, float x, float y);
    // Opens a drag: the undo transaction "drag <x long name>/<y long name> cursor" and the change
    // gestures of x and y.
    void beginDrag();
    // Closes the change gestures of x and y and stops any elastic glide where it is.
    void endDrag();
    // Adds a normalised amount to the third parameter as part of a gesture that closes 500 ms
    // after the last step. Nothing without a third parameter.
    void addToThirdParameter (float delta);

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // Written by the surface; the thumb draws the selection ring while it is set.
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected.load(); }

    Settings& getSettings() noexcept { return settings; }
    const Settings& getSettings() const noexcept { return settings; }
    FloatParameter& getXParameter() const noexcept { return *xParameter; }
    FloatParameter& getYParameter() const noexcept { return *yParameter; }
    FloatParameter* getThirdParameter() const noexcept { return thirdParameter; }
    ActiveParameter* getActiveParameter() const noexcept { return activeParameter; }
    FloatParameter* getSatelliteParameter() const noexcept { return satelliteParameter; }
    SatelliteButton* getSatellite() const noexcept { return satellite.get(); }
    Thumb& getThumb() noexcept { return *thumb; }
    uint8_t getGuides() const noexcept { return guides.load(); }
    juce::Point<float> getDragOrigin() const noexcept { return dragOrigin; }
    // Whether the third parameter's wheel gesture is open.
    bool isThirdGestureOpen() const noexcept { return thirdGesture != nullptr && thirdGesture->isGestureOpen(); }

    // The value area: the bounds less the margins.
    juce::Rectangle<float> getValueArea() const;
    // Normalised values (unclamped) of a pixel position, and the pixel of normalised values.
    juce::Point<float> toNormalised (juce::Point<float> pixel) const;
    juce::Point<float> toPixel (juce::Point<float> normalised) const;

    // Sets the elastic target (normalised, unclamped) of x and y at the rate of the global morph time.
    void setElasticTarget (juce::Point<float> normalised);

    static const juce::String keyHints;

private:
    friend class Thumb;

    void setGuides (uint8_t newGuides);
    // Sets a parameter to a normalised value (clamped) and tells its listeners, without a gesture.
    static void setClamped (FloatParameter& parameter, float normalised);
    void thirdChanged();

    Document& document;
    Globals& globals;
    Settings settings;
    std::atomic<bool> selected { false };
    FloatParameter* const xParameter;
    FloatParameter* const yParameter;
    FloatParameter* const thirdParameter;
    ActiveParameter* const activeParameter;
    const std::optional<SatelliteButton::Description> satelliteDescription;
    FloatParameter* const satelliteParameter;
    ModulatedFloatParameter* const xModulated;
    ModulatedFloatParameter* const yModulated;
    ModulatedFloatParameter* const thirdModulated;
    ModulatedParameter* const satelliteModulated;
    std::unique_ptr<AutoGesture> thirdGesture;
    OrderedListenerList<Listener> listeners;
    std::atomic<uint8_t> guides { 0 };
    juce::Point<float> dragOrigin;
    std::unique_ptr<Thumb> thumb;
    std::unique_ptr<SatelliteButton> satellite;
    std::unique_ptr<AsyncParameterListener> parameterListener;

    JUCE_DECLARE_NON_COPYABLE (Cursor)
};

// The part of a cursor that takes clicks: it covers the whole cursor but answers only inside the
// halo, draws the point, its halo, mapping and selection rings and modulation dots, and is the
// cursor's modulation drop target (wires attach to its centre).
class Cursor::Thumb : public juce::Component,
                      public juce::SettableTooltipClient,
                      public ModulatableControl,
                      public ModulatedParameter::Listener,
                      public MappableParameter::Listener
{
public:
    explicit Thumb (Cursor& owner);
    ~Thumb() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    int getPriority() const override { return 0; }
    juce::Array<ModulatedParameter*> getModulatedParameters() const override;
    // A cursor is never mapped as a whole.
    MappableParameter* getParameter() const override { return nullptr; }
    juce::Point<int> getAnchorPoint() const override { return centre.roundToInt(); }
    void connectionHover() override;
    void notifyConnected (ModulationSource& source) override;
    void modulationsChanged() override { repaint(); }
    void parameterChanged() override { repaint(); }

    // Moves the centre (cursor coordinates); wires and the rubber band follow.
    void setCentre (float x, float y);
    juce::Point<float> getCentre() const noexcept { return centre; }
    // The halo's radius.
    float getRadius() const noexcept;
    float getThirdValue() const noexcept { return thirdValue; }
    Elastic* getElastic() const noexcept { return elastic.get(); }
    int getAxisVotes() const noexcept { return axisVotes; }

    // Where the modulation dots go, in the order of the connections of x, y and the third.
    std::vector<juce::Point<float>> modulationDotCentres (int count) const;

private:
    friend class Cursor;

    // The parameters the thumb listens to, each once, in the order x, y, third.
    juce::Array<FloatParameter*> shownParameters() const;
    void makeElastic (juce::Point<float> at);

    Cursor& owner;
    float thirdValue = 0.0f;
    juce::Point<float> anchor;
    juce::Point<float> centre;
    bool precisionAtAnchor = false;
    int32_t axisVotes = 0;
    juce::Component* editor = nullptr;
    std::unique_ptr<Elastic> elastic;
};

// How many of the first count cursors are visible; 0 for a count of 0.
int countVisibleCursors (Cursor* const* cursors, int count);

} // namespace tep
