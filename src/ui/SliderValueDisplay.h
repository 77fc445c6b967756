#pragma once

#include "engine/ModulatedParameter.h"
#include "ui/BubbleComponent.h"
#include "ui/Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// Shows the slider's value as text and lets the user type one: the bubble (Popup) or the label
// inside the slider (Label). Typed text goes through the slider's text conversion and is applied,
// clamped, as one complete gesture; text that gives the current value, or that was left as it
// was shown, changes nothing.
class Slider::ValueDisplay : public juce::Label::Listener
{
public:
    ValueDisplay (Slider& owner, juce::Label& labelToUse);
    ~ValueDisplay() override = default;

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    // Shows the text of the normalised value.
    virtual void update (float normalised);
    // Starts typing a value.
    virtual void showEditor();

    // Closes the editor without applying what was typed.
    void hideEditorDiscarding();

    juce::Label& getLabel() const noexcept { return label; }

protected:
    Slider& slider;
    juce::Label& label;

private:
    bool discarding = false;
    juce::String shownText;
};

// The value in a label inside the slider, always visible, editable with a single click.
class Slider::Label : public juce::Label,
                      public Slider::ValueDisplay
{
public:
    explicit Label (Slider& owner);
    ~Label() override;
};

// The value in a bubble that points at the thumb while the mouse is over the slider. The bubble
// lives in the slider's editor host (the slider still owns it) and lets clicks pass while it has
// no rows and no editor open.
class Slider::Popup : public BubbleComponent,
                      public Slider::ValueDisplay,
                      public ModulatedParameter::Listener
{
public:
    explicit Popup (Slider& owner);
    ~Popup() override;

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int, int) override {}

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;

    void update (float normalised) override;
    void showEditor() override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void modulationsChanged() override;
    // Stops following the parameter's modulations and drops their rows.
    void stopShowingModulations();

    int getContentWidth() const noexcept { return contentWidth; }
    int getNumRows() const noexcept { return rows.size(); }
    juce::Component* getRow (int index) const noexcept { return rows[index]; }
    const juce::Font& getFont() const noexcept { return font; }

private:
    // Highlights, in the slider's modulation indicator, the connection of the row under the mouse.
    struct RowsListener : juce::MouseListener
    {
        explicit RowsListener (Popup& p) : popup (p) {}
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        Popup& popup;
    };

    // Clicks reach the bubble only while it has rows.
    void takeClicksWhileItHasRows();
    // One row per connection, in the order of the sources in the modulation chain.
    void rebuildRows();

    juce::Label textLabel;
    juce::Font font { 14.0f };
    int contentWidth = 0;
    // One ModulationControl per modulation connection, above the value.
    juce::OwnedArray<juce::Component> rows;
    RowsListener rowsListener { *this };
};

// Binds a slider to a plain value. Each gesture opens an undo transaction "move slider"; wheel
// steps and elastic targets set the value directly.
class Slider::FloatValueAttachment : public Slider::Attachment,
                                     private juce::Value::Listener
{
public:
    // The setter is the slider's value callback; the undo manager may be null.
    FloatValueAttachment (juce::Value valueToBind, std::function<void (float)> setter, juce::UndoManager* undoManager);
    ~FloatValueAttachment() override;

    void sendInitialUpdate() override;
    void setValueAsCompleteGesture (float plainValue) override;
    void setValue (float plainValue) override;
    void setElasticTarget (float normalisedTarget) override;
    void setValueFromWheel (float plainValue) override;
    void beginGesture() override;
    void endGesture() override {}
    bool randomize() override { return false; }

private:
    void valueChanged (juce::Value&) override;

    juce::Value value;
    std::function<void (float)> setter;
    juce::UndoManager* undoManager;
};

} // namespace tep
