#pragma once

#include "ui/Button.h"
#include "ui/TooltipMarkup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The status bar's tooltip strip, in place of floating tooltip windows: while the mouse is over
// a component with a tooltip, the strip shows its text in the tooltip markup, follows it every
// 100 ms while it changes, and ends a text that does not fit with " …". While no tooltip shows,
// it shows its idle text, if any (a state the user should know of, such as no audio device
// running). It listens to every mouse of the desktop, except where the main pointer is a touch
// source. Message thread only.
class TooltipArea : public juce::Component,
                    private juce::Timer
{
public:
    TooltipArea();
    ~TooltipArea() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Lays the current client's tooltip out again when it changed.
    void setMarkupText();
    // The text, in the tooltip markup, shown while the mouse is over no tooltip; empty for none.
    void setIdleText (const juce::String& text);
    const juce::String& getIdleText() const noexcept { return idleText; }
    // Back to the regular face in the normal colour.
    void resetStyle();

    juce::TextEditor& getEditor() noexcept { return editor; }
    Button& getHelpButton() noexcept { return helpButton; }

    static constexpr float fontHeight = 14.0f;
    static constexpr int refreshMs = 100;

    // The markup's faces at the strip's height.
    static juce::Font fontFor (TooltipRun::Face face);

private:
    void timerCallback() override;
    void clear();
    // Lays the text out in place of what the strip shows.
    void showMarkup (const juce::String& text);
    // Cuts a text that runs past the editor and ends it with " …".
    void cutOverflow();

    juce::TextEditor editor;
    juce::Component::SafePointer<juce::Component> client;
    Button helpButton;
    juce::String lastText;
    juce::String idleText;
    bool listening = false;
};

} // namespace tep::common
