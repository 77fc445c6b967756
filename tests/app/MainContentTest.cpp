/*
 * Tests the main window's content component: the status bar's layout as it narrows and shrinks,
 * the load meter's figures and its red underrun state with click-to-reset, the start-up mute
 * notice and what closes it, the tooltip strip that follows the mouse, and the show-wires flag's
 * listener calls. Each test opens a window through test::WindowRig, then drives it directly or
 * with mouse and key events sent through the window's peer. The message loop is pumped wherever
 * the code under test reacts asynchronously. Audio goes through the fake device one 512-frame
 * callback at a time, so requests handed to the audio side, such as a stats reset, only land on
 * the next callback.
 */
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "app/WindowRig.h"
#include "support/Pixels.h"
#include "ui/CallOutBoxCallback.h"

namespace app
{
namespace
{

// The cast is not checked before the dereference, so the window must hold a MainContentComponent
// as its content.
MainContentComponent& contentOf (MainWindow& window)
{
    return *dynamic_cast<MainContentComponent*> (window.getContentComponent());
}

// Reaches the driver through the processor holder's device manager; the result is dereferenced
// unchecked, so the rig must have opened the window on tep::test::FakeAudioDevice.
tep::test::FakeAudioDevice& deviceOf (MainWindow& window)
{
    return *dynamic_cast<tep::test::FakeAudioDevice*> (window.getProcessorHolder().getDeviceManager().getCurrentAudioDevice());
}

// One driver callback with a steady input of the given level; returns the first output frame.
float runCallback (MainWindow& window, float inputLevel)
{
    // Both channels get the same constant input, so the signal reaches the output whichever
    // channel the processing uses.
    constexpr int frames = 512;
    std::vector<float> in0 (frames, inputLevel), in1 (frames, inputLevel), out0 (frames), out1 (frames);
    const float* inputs[] { in0.data(), in1.data() };
    float* outputs[] { out0.data(), out1.data() };
    deviceOf (window).run (inputs, outputs, frames);
    // Reads the last frame of the block, so a change that takes effect during this callback shows
    // here; the larger magnitude of the two channels is returned, so output on either side counts.
    return std::max (std::abs (out0[frames - 1]), std::abs (out1[frames - 1]));
}

// The mouse of the window's display, moved and clicked through the window's peer.
struct WindowMouse
{
    MainWindow& window;

    // The desktop mouse position is moved first so code that asks for the global pointer position
    // sees the same point as the event; down sends the left-button modifier, up sends none.
    void send (juce::Point<int> at, bool down)
    {
        juce::Desktop::setMousePosition (window.localPointToGlobal (at));
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                            down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                                 : juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        // The global modifier state is cleared after every event so a held button does not leak
        // into later events or later tests.
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Point<int> centreOf (juce::Component& component)
    {
        // Converts the component's centre into window coordinates, the space that the peer's
        // handleMouseEvent takes.
        return window.getLocalPoint (&component, component.getLocalBounds().getCentre());
    }

    void moveOnto (juce::Component& component) { send (centreOf (component), false); }
    void moveTo (juce::Point<int> at) { send (at, false); }

    // Move, press, release at one point; the first move gives the component its mouse-enter before
    // the press arrives.
    void click (juce::Component& component)
    {
        send (centreOf (component), false);
        send (centreOf (component), true);
        send (centreOf (component), false);
    }

    // Parks the desktop pointer at (1, 1) when the helper goes, so no component keeps a hover
    // state into the next test.
    ~WindowMouse() { juce::Desktop::setMousePosition ({ 1, 1 }); }
};

using test::InFront;

// Looks only at direct children and returns the first CallOutBox, or null if there is none.
juce::CallOutBox* findCallOut (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            return box;
    return nullptr;
}

TEST (MainContent, StatusBarLaysOutItsControlsAndGivesUpTheStripFirst)
{
    test::WindowRig rig;
    auto& window = rig.open();
    auto& content = contentOf (window);
    auto& bar = content.getStatusBar();

    // The status bar is the bottom 40 pixels, under the editor.
    ASSERT_NE (content.getEditor(), nullptr);
    // The bar spans the full content width; the editor gets everything above it.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, content.getHeight() - 40, content.getWidth(), 40));
    EXPECT_EQ (content.getEditor()->getBounds(), juce::Rectangle<int> (0, 0, content.getWidth(), content.getHeight() - 40));

    struct Expected
    {
        juce::Component* control;
        int x, width;
    };
    // At these widths everything fits: the left group sits at fixed x from 5, the right group is
    // anchored to the right edge, and the tooltip strip takes the rest, w - 595 wide (5 at w 600,
    // 805 at w 1400).
    for (const int w : { 600, 1000, 1400 })
    {
        SCOPED_TRACE (w);
        bar.setSize (w, 40);
        const std::vector<Expected> expected {
            { &bar.loadMeter, 5, 13 },           { &bar.undoRedoButtons, 28, 70 },   { &bar.settingsButton, 103, 27 },
            { &bar.zoomButtons, 140, 40 },       { &bar.tooltipArea, 190, w - 595 }, { &bar.showWiresButton, w - 395, 27 },
            { &bar.mappingsButton, w - 363, 27 }, { &bar.patchBrowser, w - 316, 200 }, { &bar.openButton, w - 96, 27 },
            { &bar.saveAsButton, w - 64, 27 },   { &bar.newButton, w - 32, 22 },
        };
        // Every control is 30 high at y 5, the 40-pixel bar less 5 top and bottom; the control's
        // name in the failure message tells which one is off.
        for (const auto& e : expected)
            EXPECT_EQ (e.control->getBounds(), juce::Rectangle<int> (e.x, 5, e.width, 30)) << e.control->getName();
    }

    // Narrower, the strip goes first, then the show-wires, mappings and browser widths.
    struct Narrow
    {
        int w, strip, wires, mappings, browser;
    };
    // The widths give up space in order: the strip reaches 0 at 595, then the show-wires button
    // shrinks to 0 by 540, then mappings by 500, then the browser, which is gone at 200.
    for (const auto& n : { Narrow { 595, 0, 27, 27, 200 }, Narrow { 580, 0, 22, 27, 200 }, Narrow { 560, 0, 2, 27, 200 },
                           Narrow { 540, 0, 0, 14, 200 }, Narrow { 500, 0, 0, 0, 194 }, Narrow { 200, 0, 0, 0, 0 } })
    {
        SCOPED_TRACE (n.w);
        bar.setSize (n.w, 40);
        EXPECT_EQ (bar.tooltipArea.getWidth(), n.strip);
        EXPECT_EQ (bar.showWiresButton.getWidth(), n.wires);
        EXPECT_EQ (bar.mappingsButton.getWidth(), n.mappings);
        EXPECT_EQ (bar.patchBrowser.getWidth(), n.browser);
    }

    // The editor's limits keep the content from getting lower than the editor's minimum plus the
    // bar, so the bar stays 40 high at the bottom.
    window.setResizeLimits (1, 1, 10000, 10000);
    window.setSize (800, 50);
    // Asks for content only 30 high; it is expected back at the editor's height plus the 40 of the
    // bar.
    content.setSize (800, 30);
    EXPECT_EQ (content.getHeight(), content.getEditor()->getHeight() + 40);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, content.getHeight() - 40, 800, 40));
    // A bar lower than 40 pixels shrinks its controls with it.
    bar.setSize (800, 30);
    // At 30 high the 5-pixel margins stay, so controls are 20 high; x is still measured from the
    // right edge (800 - 32).
    EXPECT_EQ (bar.newButton.getBounds(), juce::Rectangle<int> (800 - 32, 5, 22, 20));
    bar.setSize (800, 6);
    // At 6 high the two 5-pixel margins leave less than nothing, and the height comes out as 0,
    // not negative.
    EXPECT_EQ (bar.loadMeter.getHeight(), 0);
}

TEST (MainContentWithPointer, LoadMeterTurnsRedOnAnUnderrunUntilClicked)
{
    InFront inFront;
    test::WindowRig rig;
    auto& window = rig.open (0); // no inputs: no mute notice in the way
    // Explicit bounds give the peer a known place on screen for the synthetic mouse events.
    window.setBounds (100, 100, 1000, 600);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    auto& bar = contentOf (window).getStatusBar();
    auto& meter = window.getProcessorHolder().getLoadMeter();

    // Before the first callback: zeros.
    bar.loadMeter.createComponentSnapshot (bar.loadMeter.getLocalBounds());
    EXPECT_EQ (bar.loadMeter.getTooltip(),
               "*Average load* 0.00%    *Maximum load* 0.00%    *Underruns* 0    |[click to reset the stats]|");

    // The fake device reports one xrun, which the meter picks up during the next callback.
    deviceOf (window).xruns = 1;
    runCallback (window, 0.0f);
    ASSERT_EQ (meter.getUnderruns(), 1);
    bar.loadMeter.createComponentSnapshot (bar.loadMeter.getLocalBounds());
    EXPECT_NE (bar.loadMeter.getTooltip().indexOf ("*Underruns* 1"), -1);

    runCallback (window, 0.0f);
    EXPECT_EQ (meter.getUnderruns(), 1); // stays until reset

    WindowMouse mouse { window };
    mouse.click (bar.loadMeter);
    // The click only asks for a reset; the figures stay until a callback runs.
    EXPECT_EQ (meter.getUnderruns(), 1); // the audio thread takes the request
    runCallback (window, 0.0f);
    // The reset is applied during this callback, so the count is 0 only from now on.
    EXPECT_EQ (meter.getUnderruns(), 0);
}

// A meter whose load the test sets.
struct SetLoad : tep::common::LoadMeterProcessor::Meter
{
    // The processor reads these through the two overrides on each update(); the test changes them
    // between updates.
    float load = 0.0f;
    int xruns = 0;
    int getXRunCount() override { return xruns; }
    float getLoad() override { return load; }
};

TEST (LoadMeter, ShowsTheFiguresAndFillsToTheLoad)
{
    auto setLoad = std::make_unique<SetLoad>();
    auto& source = *setLoad;
    tep::common::LoadMeterProcessor processor (std::move (setLoad));
    tep::common::LoadMeterComponent meter (processor);
    // 13 by 30, the size the load meter has in the status bar.
    meter.setSize (13, 30);

    const auto paintedRows = [&meter] {
        const auto image = tep::test::paintComponent (meter);
        // The image is cut by 2 on each side before the painted box is found, so the outline is
        // left out and only the fill counts.
        return tep::test::paintedBounds (image, 0, image.getBounds().reduced (2));
    };

    source.load = 0.125f;
    // Four averaging lengths of a steady 0.125, enough that the running average equals it exactly,
    // as the assert checks.
    for (int i = 0; i < 4 * tep::common::LoadMeterProcessor::averageLength; ++i)
        processor.update();
    ASSERT_EQ (processor.getAverageLoad(), 0.125f);
    tep::test::paintComponent (meter);
    // Average and maximum both print as 12.50%, with two decimals.
    EXPECT_EQ (meter.getTooltip(),
               "*Average load* 12.50%    *Maximum load* 12.50%    *Underruns* 0    |[click to reset the stats]|");

    // A full load fills from y 2 to the height less 2; no load paints nothing inside the outline.
    source.load = 1.0f;
    processor.update();
    // One update at full load fills the inside: 13 - 2 - 2 = 9 wide and 30 - 2 - 2 = 26 high, from
    // (2, 2).
    EXPECT_EQ (paintedRows(), juce::Rectangle<int> (2, 2, 9, 26));

    // An underrun turns both bars red until a reset is taken.
    const auto redPixels = [&meter] {
        const auto image = tep::test::paintComponent (meter);
        // Counts only pure red pixels, so the normal fill colours never match.
        return tep::test::countPixels (image, image.getBounds(), [] (juce::Colour c) {
            return c.getRed() == 255 && c.getGreen() == 0 && c.getBlue() == 0;
        });
    };
    EXPECT_EQ (redPixels(), 0);
    source.xruns = 1;
    processor.update();
    // More than 9 by 20 red pixels, a good part of the 9-by-26 fill, not just an outline.
    EXPECT_GT (redPixels(), 9 * 20);
    // The reset is only requested here; the update after it applies it, and only then does the red
    // go.
    processor.requestReset();
    processor.update();
    EXPECT_EQ (redPixels(), 0);

    // The static formatter takes the figures directly: 0.5 prints as 50.00%, 1.0 as 100.00%.
    EXPECT_EQ (tep::common::LoadMeterComponent::describe (0.5f, 1.0f, 12),
               "*Average load* 50.00%    *Maximum load* 100.00%    *Underruns* 12    |[click to reset the stats]|");
}

TEST (MainContent, MuteNoticeAtStartLetsTheInputThroughWhenUnticked)
{
    InFront inFront;
    test::WindowRig rig;
    // Input muted at start, and keepMuteNotice set on the rig, so the call-out comes up when the
    // window opens.
    rig.settings.setValue ("shouldMuteInput", true);
    rig.keepMuteNotice = true;
    // Two inputs on the fake device.
    auto& window = rig.open (2);
    auto& content = contentOf (window);
    ASSERT_TRUE (tep::test::deliverPendingMessages());

    // The call-out is a direct child of the content component, with the notice among its own
    // children.
    auto* box = findCallOut (content);
    ASSERT_NE (box, nullptr);
    MainContentComponent::MuteNotification* notice = nullptr;
    for (auto* child : box->getChildren())
        if ((notice = dynamic_cast<MainContentComponent::MuteNotification*> (child)) != nullptr)
            break;
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getWidth(), 300);
    EXPECT_EQ (notice->getHeight(), 90);
    EXPECT_EQ (notice->label.getText(), "Audio input is muted to avoid feedback loop");
    EXPECT_EQ (notice->muteButton.getButtonText(), "Mute audio input");
    EXPECT_TRUE (notice->muteButton.getToggleState());
    // The tick box sits centred in the bottom 35 pixels, under the text.
    const auto tick = notice->muteButton.getBounds();
    EXPECT_GT (tick.getWidth(), 0);
    // Centred across the 300-wide notice, with the same integer halving.
    EXPECT_EQ (tick.getX(), (300 - tick.getWidth()) / 2);
    // 55 is the notice's 90 less 35, where the bottom strip starts.
    EXPECT_EQ (tick.getY(), 55 + (35 - tick.getHeight()) / 2);
    // The box points at the settings button.
    const auto settings = content.getLocalArea (&content.getStatusBar().settingsButton,
                                                content.getStatusBar().settingsButton.getLocalBounds());
    // Grown by 2 so a box whose arrow only touches the settings button still counts as pointing at
    // it.
    EXPECT_TRUE (box->getBounds().expanded (2).intersects (settings));

    // While muted, a steady 0.5 input gives exactly 0 at the output.
    EXPECT_EQ (runCallback (window, 0.5f), 0.0f);
    // Unticking with a synchronous notification, as a user click would.
    notice->muteButton.setToggleState (false, juce::sendNotificationSync);
    ASSERT_TRUE (tep::test::deliverPendingMessages()); // the device host hears of it asynchronously
    EXPECT_FALSE (static_cast<bool> (window.getProcessorHolder().getMuteValue().getValue()));
    // One callback is let through first; the output is checked on the second.
    runCallback (window, 0.5f);
    EXPECT_GT (runCallback (window, 0.5f), 0.0f);

    // Muting later shows nothing new.
    box->dismiss();
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    // Setting the mute value after the notice is dismissed opens no new call-out.
    window.getProcessorHolder().getMuteValue() = true;
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    EXPECT_EQ (findCallOut (content), nullptr);
}

// Escape closes the start-up notice, wherever the keyboard focus was; and it goes when another
// pop-up or window comes up, rather than show through it.
TEST (MainContent, MuteNoticeClosesWithEscapeAndMakesWayForOtherPopUps)
{
    InFront inFront;
    struct Case
    {
        const char* name;
        std::function<void (MainWindow&)> act;
    };
    // Each case does one thing that is expected to remove the notice.
    const std::vector<Case> cases {
        { "escape", [] (MainWindow& window) { window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "escape, the editor focused",
          [] (MainWindow& window) {
              if (auto* editor = contentOf (window).getEditor())
                  editor->grabKeyboardFocus();
              window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
          } },
        { "the settings panel",
          [] (MainWindow& window) {
              // Ctrl+comma through the command manager's key mappings, aimed at the window; the
              // case is named for the settings panel it opens.
              window.getCommandManager().getKeyMappings()->keyPressed (
                  juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0), &window);
          } },
        { "the mappings window", [] (MainWindow& window) { contentOf (window).showMappingsWindow(); } },
        { "an alert", [] (MainWindow& window) {
              // An asynchronous alert whose parent is the main window.
              juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Alert", "Something", {}, &window);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case gets a fresh rig, so one case's notice or dialog never carries into the next.
        test::WindowRig rig;
        rig.settings.setValue ("shouldMuteInput", true);
        rig.keepMuteNotice = true;
        auto& window = rig.open (2);
        // The notice comes up through the message loop, so the loop is run until it is found.
        ASSERT_TRUE (tep::test::runMessageLoopUntil ([&rig] { return rig.findMuteNotice() != nullptr; }));

        c.act (window);
        EXPECT_TRUE (tep::test::runMessageLoopUntil ([&rig] { return rig.findMuteNotice() == nullptr; }, 1000));
        // Whatever the action opened is cancelled, and the loop runs until no modal dialog is
        // left, before the next case starts.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        tep::test::runMessageLoopUntil ([] { return ! test::anyModalDialog(); });
    }
}

TEST (MainContent, NoMuteNoticeWhenStartingUnmuted)
{
    InFront inFront;
    test::WindowRig rig;
    rig.settings.setValue ("shouldMuteInput", false);
    rig.keepMuteNotice = true;
    auto& window = rig.open (2);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    // Starting unmuted gives no call-out, even with keepMuteNotice set.
    EXPECT_EQ (findCallOut (contentOf (window)), nullptr);
}

TEST (MainContentWithPointer, TooltipStripFollowsTheMouse)
{
    InFront inFront;
    test::WindowRig rig;
    auto& window = rig.open (0);
    window.setBounds (100, 100, 1200, 600);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    auto& bar = contentOf (window).getStatusBar();
    auto& strip = bar.tooltipArea;
    auto& editor = strip.getEditor();
    WindowMouse mouse { window };

    // The strip shows the button's tooltip without its | markers, sentence and hint four spaces
    // apart.
    mouse.moveOnto (bar.showWiresButton);
    EXPECT_EQ (editor.getText(), "Show all connected modulation wires    [W toggle]");

    // A component without tooltip empties the strip; back on the button it shows again.
    mouse.moveTo (window.getLocalPoint (&contentOf (window), juce::Point<int> (500, 100)));
    EXPECT_EQ (editor.getText(), "");
    // The strip's own help button has a tooltip too, and the strip shows it.
    mouse.moveOnto (strip.getHelpButton());
    EXPECT_EQ (editor.getText(), "Shows help regarding the element under the mouse cursor");

    // The hint shows in its colour, right of the sentence in the normal colour.
    mouse.moveOnto (bar.showWiresButton);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // Collects the columns that hold pixels of exactly the given colour: the first match starts
    // the range and each later one widens it.
    const auto columnsIn = [&image] (juce::Colour colour) {
        juce::Range<int> columns;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (x);
        return columns;
    };
    const auto normal = columnsIn (strip.findColour (juce::DrawableButton::textColourOnId));
    const auto hint = columnsIn (strip.findColour (juce::DrawableButton::textColourId));
    ASSERT_FALSE (normal.isEmpty());
    ASSERT_FALSE (hint.isEmpty());
    // Every hint pixel lies right of every pixel of the sentence.
    EXPECT_GT (hint.getStart(), normal.getEnd());

    // A text too long for the strip ends in " …"; narrower than 10 pixels nothing is laid out.
    const auto ellipsis = juce::String::fromUTF8 (" \xe2\x80\xa6");
    // At 700 wide the strip is 700 - 595 = 105 pixels, too short for the whole text.
    bar.setSize (700, 40);
    // Moving off first makes the return onto the button a fresh enter, so the strip lays the text
    // out again at the new width.
    mouse.moveTo ({ 500, 200 });
    mouse.moveOnto (bar.showWiresButton);
    const auto cut = editor.getText();
    EXPECT_TRUE (cut.endsWith (ellipsis)) << cut;
    // Shorter than the full text plus the two characters of the ending, so some text was dropped.
    EXPECT_LT (cut.length(), juce::String ("Show all connected modulation wires    [W toggle]").length() + 2);
    const auto faded = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // The shortened text is expected in the normal colour at alpha 0xB2; each channel may be off
    // by 1 for blending.
    const auto dimmed = strip.findColour (juce::DrawableButton::textColourOnId).withAlpha ((juce::uint8) 0xB2);
    EXPECT_GT (tep::test::countPixels (faded, faded.getBounds(), [dimmed] (juce::Colour c) {
                   return c.getAlpha() == dimmed.getAlpha() && std::abs (c.getRed() - dimmed.getRed()) <= 1
                          && std::abs (c.getGreen() - dimmed.getGreen()) <= 1 && std::abs (c.getBlue() - dimmed.getBlue()) <= 1;
               }),
               0);

    // One character is never cut, however narrow the strip.
    bar.settingsButton.setTooltip ("W");
    bar.setSize (600, 40);
    // The strip is sized directly here, independently of the bar.
    strip.setSize (40, 30);
    mouse.moveOnto (bar.settingsButton);
    EXPECT_EQ (editor.getText(), "W");

    // Nine pixels or less: nothing is laid out.
    strip.setSize (9 + 30, 30);
    // newButton's tooltip yields nothing at this width.
    mouse.moveOnto (bar.newButton);
    EXPECT_EQ (editor.getText(), "");
}

TEST (MainContentWithPointer, WireFlagNotifiesAndTheButtonFollowsItButNotThePreview)
{
    // Records each listener call as a (show, preview) pair, in order.
    struct Record : tep::common::WireViewManager::Listener
    {
        std::vector<std::pair<bool, bool>> calls;
        void showWiresChanged (bool show, bool preview) override { calls.emplace_back (show, preview); }
    };

    test::WindowRig rig;
    auto& window = rig.open (0);
    window.setBounds (100, 100, 1200, 600);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    auto& manager = window.getProcessor().getWireViewManager();
    auto& button = contentOf (window).getStatusBar().showWiresButton;
    // The button's tooltip keeps its | markers; the strip strips them when it shows the text.
    EXPECT_EQ (button.getTooltip(), "Show all connected modulation wires    |[W toggle]|");

    Record record;
    manager.addListener (&record);
    manager.addListener (&record); // once only

    manager.previewShowWires (true);
    manager.previewShowWires (false);
    manager.setShowWires (true);
    manager.setShowWires (true); // no change, still told
    manager.previewShowWires (false); // shown anyway: no preview
    // The two previews report preview true; both sets report preview false, the second though
    // nothing changed; the preview off while shown reports show true with no preview.
    EXPECT_EQ (record.calls, (std::vector<std::pair<bool, bool>> { { true, true }, { false, true }, { true, false }, { true, false } }));
    EXPECT_TRUE (button.getToggleState());

    // Hovering previews but never changes the tick.
    manager.setShowWires (false);
    record.calls.clear();
    WindowMouse mouse { window };
    // Entering the button previews true and leaving previews false; neither touches the toggle
    // state.
    mouse.moveOnto (button);
    EXPECT_FALSE (button.getToggleState());
    mouse.moveTo ({ 500, 200 });
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (record.calls, (std::vector<std::pair<bool, bool>> { { true, true }, { false, true } }));

    manager.removeListener (&record);
}

} // namespace
} // namespace app
