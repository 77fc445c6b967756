#pragma once

#include "model/FloatParameter.h"
#include "model/MappableParameter.h"
#include "model/Notifier.h"
#include "model/OrderedListenerList.h"
#include "ui/GraphicalListener.h"
#include "ui/MappableParameterMouseListener.h"
#include "ui/ModulatableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tep
{

class Button;
class Document;
class Elastic;
struct Globals;
class ModulatedFloatParameter;
class ModulationsIndicator;

// The linear slider every editor builds its continuous controls from. It shows the value as a
// thumb on a straight track with a filled part, the snap positions, the current modulated values
// of its parameter and, under the mouse, where a click would put the value; the user drags it
// (Shift: precision; Ctrl, on a parameter: elastic, with a rubber band), clicks on the track
// to jump, steps with the Alt-wheel or the arrow keys, double-clicks to reset, types a value and
// drops modulation wires on it. Everything it does to its value goes through its attachment, so
// the same slider serves parameters (gestures, undo, elastic approach) and plain values. Message
// thread only.
class Slider : public juce::Component,
               public juce::SettableTooltipClient,
               public ModulatableControl,
               public Notifier::GraphicalListener,
               public MappableParameter::Listener,
               public juce::Value::Listener
{
public:
    // How a slider looks; copied into the slider.
    struct Settings
    {
        // 0: horizontal, the value grows to the right; otherwise vertical, growing upwards.
        int vertical;
        // 0: the value is shown in a bubble while hovering; otherwise in a label inside the slider.
        int valueLabel;
        bool drawTrack;
        // Thumb size as a fraction of the slider's thickness.
        float thumbRatio;
        // 1: track and fill drawn directly; otherwise inside a layer of that opacity.
        float trackOpacity;
        // 1: bar style (no thumb, the fill clipped to the track); otherwise a capsule thumb.
        int thumbStyle;
        // Opacity of the hover halo.
        float hoverOpacity;
    };

    static const Settings horizontalSettings;
    static const Settings verticalSettings;

    // Told of what the user does to the slider; alt is whether Alt was held at the last press.
    // Called in the order of registration.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A click on the track or an arrow key jumped the value.
        virtual void sliderClicked (Slider&, float normalisedValue, bool alt) {}
        // A normal drag step; the position is not clamped.
        virtual void sliderDragged (Slider&, float normalisedPosition, bool alt) {}
        // An elastic drag step or an elastic click; the target is not clamped.
        virtual void sliderElasticMoved (Slider&, float normalisedTarget, bool alt) {}
        // A wheel step; the requested value is not clamped.
        virtual void sliderWheelMoved (Slider&, float normalisedBefore, float normalisedRequested) {}
        // A double click restored the default.
        virtual void sliderReset (Slider&) {}
        // Ctrl was released during an elastic drag.
        virtual void sliderElasticEnded (Slider&, bool alt) {}
        virtual void sliderDragStarted (Slider&, bool alt) {}
        virtual void sliderDragEnded (Slider&, bool alt) {}
        virtual void sliderLockChanged (Slider&, bool locked, bool alt) {}
        virtual void sliderRandomized (Slider&, bool alt) {}
        // A modulation was dropped on the slider.
        virtual void sliderConnected (Slider&, ModulationSource&) {}
    };

    // The link between the slider and its value. Plain values are in the range's units,
    // normalised ones from 0 to 1. Every attachment is given the slider's value callback
    // (setShownValue) and calls it whenever the bound value changes.
    class Attachment
    {
    public:
        virtual ~Attachment() = default;
        // Pushes the bound value into the slider now.
        virtual void sendInitialUpdate() = 0;
        // One complete change gesture, in its own undo transaction.
        virtual void setValueAsCompleteGesture (float plainValue) = 0;
        // Inside the running gesture.
        virtual void setValue (float plainValue) = 0;
        // Lets the value approach the target on its own (elastic drag); not clamped.
        virtual void setElasticTarget (float normalisedTarget) = 0;
        virtual void setValueFromWheel (float plainValue) = 0;
        virtual void beginGesture() = 0;
        virtual void endGesture() = 0;
        // True when something was randomised.
        virtual bool randomize() = 0;
    };

    class Thumb;
    class ValueDisplay;
    class Label;
    class Popup;
    class FloatValueAttachment;
    class FloatParameterAttachment;

    // The value is typed and shown through the two functions, which work in normalised units.
    // The origin (normalised) is where the fill starts; the snap values are plain. The slider
    // owns the attachment; the parameter (may be null) and the undo manager must outlive it.
    Slider (Settings settings, FloatParameter* parameter, std::unique_ptr<Attachment> attachment,
            juce::NormalisableRange<float> range, float defaultValue, juce::UndoManager& undoManager,
            const juce::String& name, std::function<float (const juce::String&)> textToValue,
            std::function<juce::String (float)> valueToText, float origin, std::set<float> snapValues);

    // Bound to a plain value; the functions work in plain units here. Each drag or typed value is
    // an undo transaction "move slider" of the undo manager (when the value is undoable).
    Slider (Settings settings, juce::Value value, juce::NormalisableRange<float> range, float defaultValue,
            juce::UndoManager& undoManager, const juce::String& name,
            const std::function<float (const juce::String&)>& textToValue,
            const std::function<juce::String (float)>& valueToText, float origin, std::set<float> snapValues);

    // The editors' slider on a parameter: every gesture goes through a FloatParameterAttachment
    // (named undo steps on the globals' undo manager, the wheel's automatic gesture, the elastic
    // glide at the global morph time, randomisation by the global amount). The range, default,
    // texts, origin and snap values are the parameter's. An empty name gives the parameter's; the
    // tooltip always names the parameter. A padlock, shown at the end of the track while the
    // parameter is locked, unlocks it. The parameter and the globals must outlive the slider.
    Slider (Settings settings, FloatParameter& parameter, Globals& globals, const juce::String& name = {});

    // The same on the document's float parameter of that id, with the document's globals. Throws
    // std::invalid_argument when the id names no float parameter of the document, and
    // std::logic_error when the document has no globals.
    Slider (Settings settings, Document& document, const juce::Identifier& id, const juce::String& name = {});
    // With the stock horizontal settings, as the labelled and icon wrappers build their sliders.
    Slider (Document& document, const juce::Identifier& id, const juce::String& name = {});

    ~Slider() override;

    // A padlock button without parameter or menu whose tooltip says what the lock means; its
    // click is set by the slider.
    static std::unique_ptr<Button> createLockButton();

    // The tooltip a parameter slider gets.
    static juce::String parameterTooltip (const FloatParameter& parameter);

    // The attachment's value callback: the plain value shown, after which the thumb, the value
    // display, the bubble and attached wires follow. The only way the shown value changes.
    void setShownValue (float plainValue);

    // Makes the button the slider's lock button (replacing any previous one) and follows the
    // parameter's lock: while it is locked the button gets a square of at most 25 pixels at the
    // end of the track (top when vertical, right when horizontal). Needs a parameter.
    void setLockButton (std::unique_ptr<juce::Button> button);
    juce::Button* getLockButton() const noexcept { return lockButton.get(); }
    // The inset the layout gives the lock button's drawing, in pixels.
    int getLockButtonMargin() const noexcept { return lockButtonMargin; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // ModulatableControl
    int getPriority() const override { return 1; }
    MappableParameter* getParameter() const override { return parameter; }
    juce::Array<ModulatedParameter*> getModulatedParameters() const override;
    // The thumb's centre.
    juce::Point<int> getAnchorPoint() const override;
    void notifyConnected (ModulationSource& source) override;
    // Opens the transaction "randomize <name>" and randomises through the attachment.
    bool randomize() override;

    // Also the thumb's.
    void setTooltip (const juce::String& text) override;

    void notifierCallback() override;
    void parameterChanged() override;
    // The parameter's lock changed.
    void valueChanged (juce::Value&) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    // What the layout and the drawing use; slider coordinates.
    const Settings& getSettings() const noexcept { return settings; }
    float getShownValue() const noexcept { return value; }
    // The shown value from 0 to 1.
    float getNormalisedValue() const;
    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }
    float getDefaultValue() const noexcept { return defaultValue; }
    float getOrigin() const noexcept { return origin; }
    const std::vector<float>& getSnapPositions() const noexcept { return snapPositions; }
    float getThumbSize() const noexcept { return thumbSize; }
    juce::Line<float> getTrackLine() const noexcept { return trackLine; }
    juce::Line<float> getTravelLine() const noexcept { return travelLine; }
    float getTravelLength() const noexcept { return travelLength; }
    float getDotSize() const noexcept { return dotSize; }
    Thumb& getThumb() const noexcept { return *thumb; }
    ModulationsIndicator& getModulationsIndicator() const noexcept { return *modulationsIndicator; }
    ValueDisplay* getValueDisplay() const noexcept { return valueDisplay.get(); }
    // The bubble, when the value is shown in one.
    Popup* getPopup() const noexcept { return popup; }
    // The rubber band while an elastic drag runs.
    Elastic* getElastic() const noexcept { return elastic.get(); }
    // The outermost processor editor above the slider, which hosts the bubble and the rubber band.
    juce::Component* getEditorHost() const noexcept { return editorHost.getComponent(); }
    FloatParameter* getFloatParameter() const noexcept { return parameter; }
    ModulatedFloatParameter* getModulatedParameter() const noexcept { return modulatedParameter; }
    juce::UndoManager& getUndoManager() const noexcept { return *undoManager; }
    Attachment& getAttachment() const noexcept { return *attachment; }
    MappableParameter::MouseListener& getParameterMenu() noexcept { return parameterMenu; }

    // Text conversions of the value display, normalised.
    float textToNormalised (const juce::String& text) const { return textToValue (text); }
    juce::String normalisedToText (float normalised) const { return valueToText (normalised); }

    // Stops showing the parameter's modulations: no modulated values on the track, no indicator,
    // no modulation rows in the bubble. The slider stays bound and still takes dropped wires.
    void disableModulationDisplay();

    // One complete gesture to the normalised value (clamped), then sliderClicked.
    void jumpTo (float normalised);

private:
    friend class Thumb;
    friend class ValueDisplay;
    friend class Popup;

    float norm() const { return getNormalisedValue(); }
    void updateThumb();
    void setElasticTarget (float normalised);
    void beginDrag();
    // A rubber band at the thumb, unless there is no host to draw it in.
    void makeElastic();
    void endElastic();
    // The area around the thumb the bubble points at.
    juce::Rectangle<int> thumbArea() const;
    juce::Point<float> travelPoint (float normalised) const;
    bool isLocked() const;
    void callListeners (const std::function<void (Listener&)>& call);

    Settings settings;
    juce::Component::SafePointer<juce::Component> editorHost;
    float thumbSize = 0.0f;
    juce::Line<float> trackLine;
    juce::Line<float> travelLine;
    float travelLength = 0.0f;
    float dotSize = 0.0f;
    bool shiftAtAnchor = false;
    juce::Point<float> anchorMousePosition;
    juce::Point<float> anchorThumbPosition;
    FloatParameter* const parameter;
    ModulatedFloatParameter* modulatedParameter;
    juce::UndoManager* const undoManager;
    const juce::NormalisableRange<float> range;
    std::unique_ptr<Attachment> attachment;
    float value = 0.0f;
    const float defaultValue;
    const float origin;
    std::vector<float> snapPositions;
    float anchorNormalised = 0.0f;
    bool snapFeedbackGiven = false;
    std::function<float (const juce::String&)> textToValue;
    std::function<juce::String (float)> valueToText;
    MappableParameter::MouseListener parameterMenu;
    std::unique_ptr<Thumb> thumb;
    std::unique_ptr<ModulationsIndicator> modulationsIndicator;
    std::unique_ptr<juce::Button> lockButton;
    int lockButtonMargin = 0;
    bool followsLock = false;
    std::unique_ptr<ValueDisplay> valueDisplay;
    Popup* popup = nullptr;
    std::unique_ptr<Elastic> elastic;
    bool altAtMouseDown = false;
    OrderedListenerList<Listener> listeners;
};

// The draggable thumb: a child covering the whole slider that takes the mouse only inside its
// halo's bounds, so that presses elsewhere reach the slider as clicks on the track. It draws the
// capsule with its shadow, the hover halo and the mapping ring, and forwards every control
// operation to its slider.
class Slider::Thumb : public juce::Component,
                      public ModulatableControl,
                      public juce::SettableTooltipClient
{
public:
    explicit Thumb (Slider& owner);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    // Builds the shapes for the slider's thumb size.
    void resized() override;
    // The slider, which listens to the thumb, handles the wheel.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    MappableParameter* getParameter() const override { return slider.getParameter(); }
    int getPriority() const override { return slider.getPriority(); }
    juce::Array<ModulatedParameter*> getModulatedParameters() const override { return slider.getModulatedParameters(); }
    juce::Point<int> getAnchorPoint() const override { return slider.getAnchorPoint(); }
    void connectionHover() override { slider.connectionHover(); }
    void notifyConnected (ModulationSource& source) override { slider.notifyConnected (source); }
    bool randomize() override { return slider.randomize(); }

    // The centre, in slider coordinates.
    juce::Point<float> getThumbPosition() const noexcept { return position; }
    juce::Rectangle<float> getHaloBounds() const noexcept { return haloBounds; }
    bool isHoverVisible() const noexcept { return hoverVisible; }
    juce::Point<float> getHoverPosition() const noexcept { return hoverPosition; }

private:
    friend class Slider;

    Slider& slider;
    juce::Point<float> position;
    juce::Rectangle<float> haloBounds;
    juce::Point<float> hoverPosition;
    bool hoverVisible = false;
    juce::Path shape, halo, mappedRing, learningRing;
    float shapesThumbSize = -1.0f;
};

} // namespace tep
