// The main window's title-bar buttons: idle, under the mouse, toggled and with Alt held.

#include "Gallery.h"

#include "ui/LookAndFeel.h"

namespace tep::gallery
{
namespace
{

// A 40-px title bar with its three buttons placed on the right, as the main window places them.
class TitleBar : public juce::Component
{
public:
    // The buttons come from the main look and feel whatever the bar's own look and feel is;
    // buttons[1], the maximise button, carries the full-screen toggle.
    explicit TitleBar (bool fullScreen)
    {
        auto& lookAndFeel = common::getMainLookAndFeel();
        for (const auto type : { juce::DocumentWindow::minimiseButton, juce::DocumentWindow::maximiseButton,
                                 juce::DocumentWindow::closeButton })
            addAndMakeVisible (buttons.add (lookAndFeel.createDocumentWindowButton (type)));
        buttons[1]->setToggleState (fullScreen, juce::dontSendNotification);
    }

    void paint (juce::Graphics& g) override
    {
        // The unused window fills the reference these calls take; the title space spans the whole
        // width, with no icon and the title text not on the left.
        getLookAndFeel().drawDocumentWindowTitleBar (window, g, getWidth(), getHeight(), 0, getWidth(), nullptr, false);
    }

    void resized() override
    {
        // The final false places the buttons on the right, and the order passed is minimise,
        // maximise, close.
        getLookAndFeel().positionDocumentWindowButtons (window, 0, 0, getWidth(), getHeight(), buttons[0], buttons[1],
                                                        buttons[2], false);
    }

private:
    // A window with empty name and colour and no buttons, kept only as the argument the look and
    // feel's calls need.
    juce::DocumentWindow window { {}, {}, 0 };
    juce::OwnedArray<juce::Button> buttons;
};

std::unique_ptr<juce::Component> titleBar (bool fullScreen = false)
{
    return std::make_unique<TitleBar> (fullScreen);
}

// Buttons from the right: close 95..120, full screen 70..95, minimise 45..70.
const juce::Point<int> overClose { 107, 12 }, overFullScreen { 82, 12 }, overMinimise { 57, 12 };

// Every hover point sits mid-button at y 12 in the 40-px bar, and the last two entries also hold
// Alt while the mouse rests there.
const Entries entries {
    { "window-buttons", { 120, 40 }, [] (Scene&) { return titleBar(); }, common::getMainLookAndFeel },
    { "window-buttons-over-close", { 120, 40 }, [] (Scene&) { return titleBar(); }, common::getMainLookAndFeel, overClose },
    { "window-buttons-over-fullscreen", { 120, 40 }, [] (Scene&) { return titleBar(); }, common::getMainLookAndFeel, overFullScreen },
    { "window-buttons-over-minimise", { 120, 40 }, [] (Scene&) { return titleBar(); }, common::getMainLookAndFeel, overMinimise },
    { "window-buttons-fullscreen-toggled", { 120, 40 }, [] (Scene&) { return titleBar (true); }, common::getMainLookAndFeel },
    { "window-buttons-alt-over-fullscreen", { 120, 40 }, [] (Scene&) { return titleBar(); }, common::getMainLookAndFeel, overFullScreen, juce::ModifierKeys::altModifier },
    { "window-buttons-alt-over-close", { 120, 40 }, [] (Scene&) { return titleBar(); }, common::getMainLookAndFeel, overClose, juce::ModifierKeys::altModifier },
};

} // namespace
} // namespace tep::gallery
