#pragma once

#include "model/FloatParameter.h"
#include "model/ModulatedParameter.h"
#include "model/OrderedListenerList.h"
#include "ui/MappableParameterMouseListener.h"
#include "ui/ModulatableControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tep
{

class Document;
class ModulationsIndicator;
class ModulationBubble;

// The parameter-bound button of every editor and the base of the program's other buttons. It
// draws itself (an optional filled and outlined rounded rectangle, a text or a pair of tinted
// icons), mirrors an on/off parameter in its toggle state (0.5 and above is on) and writes each
// click into it as one named undo step, shows the parameter's lock (a padlock badge) and its MIDI
// mapping (a frame: solid while learning, dashed once mapped), offers the parameter menu on a
// right-click, randomises its parameter on request and, for a modulatable switch, shows the
// connected sources as dots and every active reader's state as a small square. Without a
// parameter it is a plain action button whose tooltip is its name. Message thread only.
class Button : public juce::Button,
               public ModulatableControl,
               public ModulatedParameter::Listener,
               public MappableParameter::Listener,
               private juce::Timer,
               private juce::Value::Listener
{
public:
    // How a button looks and behaves; copied into the button.
    struct Settings
    {
        // Fill the rounded rectangle with the background colour.
        bool fill;
        // Stroke the rounded rectangle.
        bool outline;
        // Corner radius of the rectangle and of the mapping frame, pixels.
        float cornerSize;
        // Inset of the text and of the icon on every side, pixels.
        int margin;
        // juce::Colour::brighter amounts: of the fill, and further while hovered or pressed.
        float fillBrightness;
        float overBrightness;
        float downBrightness;
        // Non-zero: on only while pressed (its parameter goes back to 0 20 ms after the release).
        int momentary;
    };

    // Icon and text action buttons without a frame (the padlock, the disconnect cross).
    static const Settings actionSettings;
    // Filled and outlined, with a margin of 6.
    static const Settings framedSettings;

    // Told of what the user does to the button, besides the framework's click and state calls.
    // alt is whether Alt was held at the press that caused the call.
    class Listener : public juce::Button::Listener
    {
    public:
        void buttonClicked (juce::Button*) override {}
        // A click switched the bound parameter.
        virtual void buttonToggledByClick (Button&, bool isOn, bool alt) {}
        virtual void buttonLockChanged (Button&, bool locked, bool alt) {}
        virtual void buttonRandomized (Button&, bool alt) {}
        // A modulation source was dropped on the button and connected.
        virtual void buttonConnected (Button&, ModulationSource&) {}
    };

    class ParameterAttachment;
    class StateIndicator;

    // The button's own menu items, shown above the parameter's entries.
    using MenuBuilder = std::function<juce::PopupMenu()>;

    // Icons are copied (null off icon: a text button; null on icon: the off icon serves both
    // states). With a parameter the button is named after it and mirrors it; the undo manager is
    // then needed to name the click's transaction. The menu's lock and mapping entries are those
    // of the mapping parameter when given, else of the bound parameter; with neither there is no
    // menu. The parameters and the undo manager must outlive the button.
    Button (const juce::String& name, Settings settings, const juce::Drawable* offIcon, const juce::Drawable* onIcon,
            bool clickToggles, FloatParameter* parameter, juce::UndoManager* undoManager, MenuBuilder menuBuilder,
            FloatParameter* mappingParameter);

    // An icon button on the document's float parameter of that id, toggling on click, on the
    // document's undo manager, randomised by the process-wide random amount and morph time. An id
    // that names no float parameter gives an unbound button that cannot be randomised.
    Button (Document& document, const juce::Identifier& id, Settings settings, const juce::Drawable& offIcon,
            const juce::Drawable* onIcon = nullptr);
    // The same as a text button.
    Button (Document& document, const juce::Identifier& id, Settings settings);

    // Text buttons without a parameter: one with a toggle flag, a menu and a mapping parameter,
    // and a non-toggling one with a menu only.
    Button (const juce::String& name, Settings settings, bool clickToggles, MenuBuilder menuBuilder,
            FloatParameter* mappingParameter);
    Button (const juce::String& name, Settings settings, MenuBuilder menuBuilder);

    // A framed action button showing the icon (not toggling, no parameter, no menu).
    Button (const juce::String& name, const juce::Drawable* icon);

    ~Button() override;

    // Called when a right-click is released on the button without moving; the parameter menu
    // opens independently.
    std::function<void()> onContextClick;

    // Replaces the icons with copies (null on icon: the off icon serves both), tinted anew.
    void setImages (const juce::Drawable& offIcon, const juce::Drawable* onIcon);

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // The inset of the text and the icon; the slider gives its padlock one that follows its size.
    void setMargin (int newMargin);
    int getMargin() const noexcept { return margin; }

    // Whether the modulation dots and state squares are shown (on by default).
    void setShowModulations (bool shouldShow);

    // ModulatableControl
    MappableParameter* getParameter() const override { return parameter; }
    juce::Point<int> getAnchorPoint() const override { return { getWidth() / 2, getHeight() / 2 }; }
    int getPriority() const override { return 0; }
    juce::Array<ModulatedParameter*> getModulatedParameters() const override;
    void notifyConnected (ModulationSource& source) override;
    // In the transaction "randomize <name>"; false (and nothing done) without a randomiser.
    bool randomize() override;

    // Set by the document constructors when the button has a parameter; empty otherwise.
    std::function<void()> randomizer;

    void modulationsChanged() override;
    // The lock or a mapping changed: repaint.
    void parameterChanged() override;

    FloatParameter* getFloatParameter() const noexcept { return parameter; }
    ModulatedBoolParameter* getModulatedParameter() const noexcept { return modulatedParameter; }
    const Settings& getSettings() const noexcept { return settings; }
    // The padlock shown while the parameter is locked, drawn into (3, 3, 8, 8); null otherwise.
    const juce::Drawable* getLockBadge() const noexcept { return lockBadge.get(); }
    // The tinted icon shown now; null for a text button.
    const juce::Drawable* getCurrentImage() const noexcept { return currentImage; }
    // The tinted icon for a state; null for a text button.
    const juce::Drawable* getImage (bool on, juce::Button::ButtonState state, bool disabled) const;
    ModulationsIndicator* getModulationsIndicator() const noexcept { return modulationsIndicator.get(); }
    StateIndicator* getStateIndicator() const noexcept { return stateIndicator.get(); }
    MappableParameter::MouseListener& getParameterMenu() noexcept { return mouseListener; }

    // While the pointer is over the button (or the bubble), a bubble of the parameter's
    // modulation rows, in the outermost editor; null otherwise.
    ModulationBubble* getBubble() const noexcept { return bubble.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;
    // The colours come from the look and feel of the editor the button is put in: the icons and
    // the badge are tinted anew when those differ from the ones they were tinted with.
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    // Releases a momentary button.
    void timerCallback() override;
    // The parameter's lock changed.
    void valueChanged (juce::Value&) override;

    MenuBuilder makeMenuBuilder (MenuBuilder own);
    void updateLockBadge();
    void showCurrentImage();
    // Delegated to by the document constructors.
    Button (Document& document, FloatParameter* parameter, Settings settings, const juce::Drawable* offIcon,
            const juce::Drawable* onIcon);

    const Settings settings;
    int margin;
    std::unique_ptr<juce::Drawable> offDrawable, onDrawable;
    // The tinted icons (off: normal, over, down, disabled; then the same on), each made the first
    // time it is shown or asked for: most buttons never show most of them.
    mutable std::array<std::unique_ptr<juce::Drawable>, 8> tintedImages;
    bool altAtMouseDown = false;
    OrderedListenerList<Listener> listeners;
    juce::Drawable* currentImage = nullptr;
    FloatParameter* const parameter;
    ModulatedBoolParameter* const modulatedParameter;
    juce::UndoManager* const undoManager;
    std::unique_ptr<ParameterAttachment> attachment;
    MappableParameter::MouseListener mouseListener;
    bool showModulations = true;
    std::unique_ptr<StateIndicator> stateIndicator;
    std::unique_ptr<ModulationsIndicator> modulationsIndicator;
    std::unique_ptr<juce::Drawable> lockBadge;
    std::unique_ptr<ModulationBubble> bubble;
    // The text colours (off, on) the images were tinted with.
    juce::Colour tintOff, tintOn;
};

// Keeps a button and its on/off parameter in step: the parameter's value (from any source)
// sets the toggle state, and a click sets the parameter to 1 or 0 as one undo step named "toggle
// <long name> on" (or "off"), after which the button's listeners hear buttonToggledByClick.
// Changes that come from the parameter make no step and no such call. Owned by its button.
class Button::ParameterAttachment : public Button::Listener
{
public:
    // Shows the parameter's state at once, then follows the button's clicks. The undo manager
    // may be null (the click's transaction then has no name).
    ParameterAttachment (FloatParameter& parameter, Button& button, juce::UndoManager* undoManager);
    ~ParameterAttachment() override;

    void buttonClicked (juce::Button*) override;

private:
    // The framework attachment's change callback, always on the message thread.
    void parameterValueChanged (float plainValue);

    FloatParameter& parameter;
    Button& button;
    juce::UndoManager* const undoManager;
    juce::ParameterAttachment attachment;
    bool updating = false;
};

// One small square per active reader of a modulatable switch, in reader order, filled in the
// on-text colour while that reader reads the switch as on, else in the text colour; squares of
// 4 x 4 with a pixel apart, in rows from the top right. Repaints when the parameter's Notifier is
// raised, at most every 16 ms. Takes no clicks.
class Button::StateIndicator : public juce::Component,
                               public Notifier::GraphicalListener
{
public:
    explicit StateIndicator (ModulatedParameter& parameter);

    void paint (juce::Graphics&) override;
    void notifierCallback() override { repaint(); }

    // Where the squares go in the current bounds, one per state given.
    std::vector<juce::Rectangle<float>> layoutSquares (size_t count) const;

private:
    ModulatedParameter& parameter;
};

} // namespace tep
