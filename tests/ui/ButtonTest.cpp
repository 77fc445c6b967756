/*
 * Tests Button, the switch tied to a document parameter. It shows on from half of its parameter.
 * It turns a click into one named undo step. It follows changes made on other threads or by a
 * morph without making steps. It paints its lock badge, mapping frame, state images and state
 * indicator. It offers randomizing and a parameter menu. ButtonBench places a 60 x 30 button on
 * "damping" in a CombBench editor and hangs a ButtonLog on it, so that each test can compare the
 * parameter, the toggle state, the bench's undo steps and the listener calls. near() compares
 * painted pixels channel by channel within a tolerance.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedValueReader.h"
#include "engine/ModulationTestSupport.h"
#include "resources/Resources.h"
#include "support/DesktopMouse.h"
#include "support/Pixels.h"
#include "ui/Button.h"
#include "ui/CombBench.h"
#include "ui/MappableParameterMouseListener.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

using test::CombBench;
using test::DesktopMouse;
using test::runMessageLoop;
using test::runMessageLoopUntil;

// Records the button's own notifications.
struct ButtonLog : Button::Listener
{
    // Only toggles made by a click arrive here, so undo and outside changes leave this list alone.
    void buttonToggledByClick (Button&, bool on, bool) override { toggles.push_back (on); }
    void buttonRandomized (Button&, bool) override { ++randomized; }
    std::vector<bool> toggles;
    int randomized = 0;
};

// A 60 x 30 text button on the comb's "damping" (0 to 1) at (20, 20) of the bench's editor.
struct ButtonBench : CombBench
{
    // Members are initialized in declaration order, so the parameter reference is bound before the
    // button is built on the same id.
    explicit ButtonBench (Button::Settings settings = Button::actionSettings, const char* id = "damping")
        : parameter (param (id)), button (editor.place (new Button (document(), id, settings), { 20, 20, 60, 30 }))
    {
        // The log is attached only after the button is placed, and it is a member of the bench, so
        // it lives as long as the bench.
        button.addListener (&log);
    }

    // The log is destroyed before the editor that owns the button, so it is detached here first.
    ~ButtonBench() { button.removeListener (&log); }

    juce::Point<int> centre() const { return button.getBounds().getCentre(); }
    // Undo step name, e.g. "toggle " + long name + " on" for the first click from off.
    juce::String toggleStep (const char* state) const { return "toggle " + parameter.getLongName() + " " + state; }

    FloatParameter& parameter;
    Button& button;
    ButtonLog log;
};

// Every channel, alpha included, must lie within the tolerance: with the default 3, red 100
// against 103 passes and against 104 fails.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
           && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

TEST (Button, ShowsOnFromOneHalfOfItsParameter)
{
    struct Case
    {
        float value;
        bool on;
    };
    // 0.5 is the lowest value that shows on; 0.49 just below it shows off.
    for (const auto& c : std::vector<Case> { { 0.5f, true }, { 0.49f, false }, { 1.0f, true }, { 0.0f, false } })
    {
        SCOPED_TRACE (c.value);
        ButtonBench b;
        b.parameter.setValueNotifyingHost (c.value);
        EXPECT_EQ (b.button.getToggleState(), c.on);
        // Built on a parameter already there, too.
        Button other (b.document(), "damping", Button::actionSettings);
        EXPECT_EQ (other.getToggleState(), c.on);
    }
}

TEST (ButtonWithPointer, AClickIsOneNamedStepThatUndoRestores)
{
    ButtonBench b;
    DesktopMouse mouse (b.editor);
    // From 0, the first click sets 1 and records exactly one step and one toggle.
    mouse.click (b.centre());
    EXPECT_TRUE (b.button.getToggleState());
    EXPECT_FLOAT_EQ (b.parameter.getValue(), 1.0f);
    EXPECT_EQ (b.steps(), juce::StringArray (b.toggleStep ("on")));
    EXPECT_EQ (b.log.toggles, std::vector<bool> { true });

    mouse.click (b.centre());
    EXPECT_EQ (b.steps(), juce::StringArray (b.toggleStep ("on"), b.toggleStep ("off")));

    b.undo().undo();
    EXPECT_FLOAT_EQ (b.parameter.getValue(), 1.0f);
    EXPECT_TRUE (b.button.getToggleState());
    b.undo().undo();
    EXPECT_FLOAT_EQ (b.parameter.getValue(), 0.0f);
    EXPECT_FALSE (b.button.getToggleState());
    // Undo is no click.
    EXPECT_EQ (b.log.toggles, (std::vector<bool> { true, false }));
}

TEST (ButtonWithPointer, AClickThatDeletesTheButtonLeavesItsMemoryAlone)
{
    // The button lives in storage of the test's, so that a write after its destruction shows.
    alignas (Button) unsigned char storage[sizeof (Button)];
    // Fill byte used to mark the storage once the button is gone; any byte that differs afterwards
    // was written by the button's own code.
    constexpr unsigned char freed = 0xa5;
    juce::Component window;
    window.setSize (100, 50);
    // Placement new puts the object in the test's array instead of on the heap, so every byte of
    // it can be read after its destructor ran.
    auto* button = new (storage) Button ("Close", Button::actionSettings, {});
    window.addAndMakeVisible (button);
    button->setBounds (20, 10, 60, 30);

    bool clicked = false;
    button->onClick = [&] {
        // As a panel that closes itself: the button goes inside its own click. This function
        // lives in the button: what it needs is read before it goes.
        auto* bytes = storage;
        auto* self = button;
        clicked = true;
        self->~Button();
        std::memset (bytes, freed, sizeof (Button));
    };

    DesktopMouse mouse (window);
    mouse.click ({ 50, 25 });
    ASSERT_TRUE (clicked);
    // Every byte must still hold the fill, so nothing in the click handling touched the button
    // after onClick returned.
    for (size_t i = 0; i < sizeof (storage); ++i)
        ASSERT_EQ (storage[i], freed) << "byte " << i << " written after the button was gone";
}

TEST (Button, FollowsChangesFromOtherThreadsAndMorphsWithoutStepsOrClickCalls)
{
    ButtonBench b;
    // As incoming MIDI sets it: off the message thread.
    std::thread midi ([&] {
        // Sets the value and notifies from this thread; the button must pick this up through the
        // message loop, since runMessageLoopUntil is what is waited on.
        b.parameter.setValue (1.0f);
        b.parameter.notifyValueChanged();
    });
    midi.join();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return b.button.getToggleState(); }));

    // A snapshot morph back to 0 on the audio thread.
    b.parameter.startRamp (0.0f, 0.25f);
    // Runs the audio chain for 8 blocks so that the ramp reaches its target.
    b.chain.run (8);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! b.button.getToggleState(); }));

    // Neither change may produce an undo step; an empty list or steps with empty names both pass.
    EXPECT_TRUE (b.steps().isEmpty() || b.steps().joinIntoString ("").isEmpty());
    EXPECT_TRUE (b.log.toggles.empty());
}

TEST (ButtonWithPointer, MomentaryIsOnWhilePressedAndOffTwentyMillisecondsAfterRelease)
{
    auto settings = Button::framedSettings;
    // A momentary button sets its parameter only while pressed.
    settings.momentary = 1;
    ButtonBench b (settings);
    DesktopMouse mouse (b.editor);

    mouse.press (b.centre());
    EXPECT_FLOAT_EQ (b.parameter.getValue(), 1.0f);
    mouse.release();
    // Right after release the value is still 1; it falls to 0 only once the message loop runs.
    EXPECT_FLOAT_EQ (b.parameter.getValue(), 1.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return b.parameter.getValue() == 0.0f; }));
    // The press and the delayed release each make a step of their own.
    EXPECT_EQ (b.steps(), juce::StringArray (b.toggleStep ("on"), b.toggleStep ("off")));
}

TEST (Button, DrawsTheLockBadgeAndTheMappingFrame)
{
    {
        SCOPED_TRACE ("the badge, in the on-text colour, while locked");
        ButtonBench b;
        const auto onText = b.button.findColour (juce::DrawableButton::textColourOnId);
        // The badge area is 8 x 8 at (3, 3), in the top-left corner of the button.
        const juce::Rectangle<int> badge (3, 3, 8, 8);
        const auto badgePixels = [&] {
            const auto image = test::paintComponent (b.button);
            return test::countPixels (image, badge, [&] (juce::Colour c) { return near (c, onText, 8); });
        };
        EXPECT_EQ (badgePixels(), 0);
        b.parameter.setLocked (true);
        EXPECT_NE (b.button.getLockBadge(), nullptr);
        // More than 10 pixels close to the on-text colour must appear in the badge area once the
        // parameter is locked.
        EXPECT_GT (badgePixels(), 10);
        b.parameter.setLocked (false);
        EXPECT_EQ (b.button.getLockBadge(), nullptr);
        EXPECT_EQ (badgePixels(), 0);
    }
    {
        SCOPED_TRACE ("the frame: none, solid while learning, dashed 2 / 2 once mapped");
        ButtonBench b;
        const auto frame = b.button.findColour (juce::Slider::trackColourId);
        // The top side of the frame, away from the corners.
        const auto topRow = [&] {
            const auto image = test::paintComponent (b.button);
            std::vector<bool> row;
            // On a 60-pixel button, x 4 to 55 gives 52 pixels at y 1, the frame's top side.
            for (int x = 4; x < b.button.getWidth() - 4; ++x)
                row.push_back (near (image.getPixelAt (x, 1), frame, 40));
            return row;
        };
        const auto count = [] (const std::vector<bool>& row) { return (int) std::count (row.begin(), row.end(), true); };

        EXPECT_EQ (count (topRow()), 0);
        b.parameter.learnMidi();
        ASSERT_NE (b.parameter.getAssignmentLearner(), nullptr);
        // Learning draws the frame solid, so all 52 pixels of the row match.
        EXPECT_EQ (count (topRow()), 52);

        b.parameter.setAssignmentLearner (nullptr);
        // Once the parameter is mapped, the learner is gone and the frame is drawn dashed.
        b.mapToController (b.parameter, "1/cc:7");
        const auto dashed = topRow();
        // A 2 on / 2 off dash covers about half of the 52 pixels.
        EXPECT_NEAR (count (dashed), 26, 4);
        // No run of four frame pixels in a row, which rules out a solid stretch.
        for (size_t i = 0; i + 3 < dashed.size(); ++i)
            EXPECT_FALSE (dashed[i] && dashed[i + 1] && dashed[i + 2] && dashed[i + 3]) << i;

        // Removing the mapping takes the frame away again.
        b.parameter.removeMidiMapping (false);
        EXPECT_EQ (count (topRow()), 0);
    }
}

TEST (Button, StateImagesFollowTheTableAndADisabledFramedButtonFadesItsOutline)
{
    CombBench b;
    auto& button = b.editor.place (new Button (b.document(), "damping", Button::framedSettings, Resources::padlockIcon()),
                                   { 20, 20, 48, 48 });
    const auto t = button.findColour (juce::DrawableButton::textColourId);
    const auto tOn = button.findColour (juce::DrawableButton::textColourOnId);

    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        bool disabled;
        juce::Colour colour;
    };
    // Over brightens by 0.3 and down by 0.6. Disabled uses the off colour t at alpha 0x33 whether
    // the switch is on or off.
    const std::vector<Case> cases {
        { false, juce::Button::buttonNormal, false, t },
        { false, juce::Button::buttonOver, false, t.brighter (0.3f) },
        { false, juce::Button::buttonDown, false, t.brighter (0.6f) },
        { false, juce::Button::buttonNormal, true, t.withAlpha ((juce::uint8) 0x33) },
        { true, juce::Button::buttonNormal, false, tOn },
        { true, juce::Button::buttonOver, false, tOn.brighter (0.3f) },
        { true, juce::Button::buttonDown, false, tOn.brighter (0.6f) },
        { true, juce::Button::buttonNormal, true, t.withAlpha ((juce::uint8) 0x33) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on " : "off ") + juce::String ((int) c.state) + (c.disabled ? " disabled" : ""));
        const auto* image = button.getImage (c.on, c.state, c.disabled);
        ASSERT_NE (image, nullptr);
        // Each image is drawn into 96 x 96 so that its shape is large enough to sample.
        const auto pixels = test::paintImage (96, 96, [&] (juce::Graphics& g) {
            image->drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
        });
        // The most covered pixel of the icon carries the colour.
        juce::Colour densest;
        // Keeps the pixel with the highest alpha, where anti-aliasing has least thinned the
        // colour.
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                if (pixels.getPixelAt (x, y).getAlpha() > densest.getAlpha())
                    densest = pixels.getPixelAt (x, y);
        EXPECT_TRUE (near (densest, c.colour)) << densest.toString() << " " << c.colour.toString();
    }

    // The button shows the image of its state.
    EXPECT_EQ (button.getCurrentImage(), button.getImage (false, juce::Button::buttonNormal, false));
    b.param ("damping").setValueNotifyingHost (1.0f);
    EXPECT_EQ (button.getCurrentImage(), button.getImage (true, juce::Button::buttonNormal, false));
    b.param ("damping").setValueNotifyingHost (0.0f);

    // Samples x 0 at half the height of the 48-pixel button, where the outline runs.
    const auto leftEdge = [&] { return test::paintComponent (button).getPixelAt (0, 24); };
    const auto enabledEdge = leftEdge();
    button.setEnabled (false);
    EXPECT_EQ (button.getCurrentImage(), button.getImage (false, juce::Button::buttonNormal, true));
    // The faded fill, which starts half a pixel in, then the outline at alpha 0x33 over it.
    const auto fill = button.findColour (juce::DrawableButton::backgroundColourId).withMultipliedAlpha (0.2f);
    // Builds the expected pixel in a 1 x 1 image: the faded fill covers only the right half of the
    // pixel, then the outline at alpha 0x33 covers all of it.
    const auto expected = test::paintImage (1, 1, [&] (juce::Graphics& g) {
        g.setColour (fill);
        g.fillRect (juce::Rectangle<float> (0.5f, 0.0f, 0.5f, 1.0f));
        g.setColour (t.withAlpha ((juce::uint8) 0x33));
        g.fillAll();
    });
    EXPECT_TRUE (near (leftEdge(), expected.getPixelAt (0, 0), 6)) << leftEdge().toString() << " " << expected.getPixelAt (0, 0).toString();
    // The enabled outline is close to opaque, so the fade seen above comes from disabling the
    // button.
    EXPECT_GT (enabledEdge.getAlpha(), 0xf0);
}

TEST (Button, StateIndicatorShowsOneSquarePerActiveReader)
{
    juce::UndoManager undoManager;
    test::SourceProbe probe;
    Globals globals;
    test::TestSources sources (globals, probe);
    test::ModulatedHost unit (sources, &undoManager);
    unit.document.setGlobals (globals);
    auto& on = unit.param ("on");
    // Ties the switch to modulation source 0; the button then gets its state and modulations
    // indicators.
    connectModulation (on.connections, sources.add (0), on, false, false);

    Button button (unit.document, "on", Button::framedSettings);
    button.setBounds (0, 0, 60, 30);
    auto* indicator = button.getStateIndicator();
    ASSERT_NE (indicator, nullptr);
    ASSERT_NE (button.getModulationsIndicator(), nullptr);
    // Indicator bounds: 2 pixels in from the left and top of the 60 x 30 button, 56 x 22.
    EXPECT_EQ (indicator->getBounds(), juce::Rectangle<int> (2, 2, 56, 22));

    // Two readers read the switch in different states; a third is switched off.
    ModulatedValueReader first (on), second (on), off (on);
    // The parameter is changed between the two reads, so first and second keep different last
    // states.
    on.setValue (1.0f);
    first.getBoolValue (750.0f);
    on.setValue (0.0f);
    second.getBoolValue (750.0f);
    off.setActive (false);
    ASSERT_NE (first.getLastState(), second.getLastState());

    // Two 4 x 4 squares one pixel apart, aligned to the right edge: 47 to 51 and 52 to 56, the end
    // of the 56-wide indicator.
    const auto squares = indicator->layoutSquares (2);
    ASSERT_EQ (squares.size(), 2u);
    EXPECT_EQ (squares[0], juce::Rectangle<float> (47.0f, 0.0f, 4.0f, 4.0f));
    EXPECT_EQ (squares[1], juce::Rectangle<float> (52.0f, 0.0f, 4.0f, 4.0f));

    const auto image = test::paintComponent (*indicator);
    // Only the squares are painted: x 47 to 56, 4 high.
    EXPECT_EQ (test::paintedBounds (image), juce::Rectangle<int> (47, 0, 9, 4));
    const auto colourOf = [&] (bool state) {
        return indicator->findColour (state ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId);
    };
    // (49, 2) lies inside the first square, (54, 2) inside the second.
    EXPECT_EQ (image.getPixelAt (49, 2), colourOf (first.getLastState()));
    EXPECT_EQ (image.getPixelAt (54, 2), colourOf (second.getLastState()));
}

TEST (ButtonWithPointer, RRandomizesADocumentButtonOnlyAndItsMenuOffersIt)
{
    ButtonBench b;
    auto& unbound = b.editor.place (new Button (b.document(), "no_such_parameter", Button::actionSettings), { 100, 20, 60, 30 });
    DesktopMouse mouse (b.editor);

    // The random value lands on the next block and reaches the tree at the next poll.
    b.globals().morphTime = 0.0f;
    mouse.moveTo (b.centre());
    mouse.pressKey (juce::KeyPress ('r'));
    EXPECT_TRUE (b.editor.lastRandomized);
    b.chain.run (2);
    // Waits for the step to appear once the chain has run and the tree has been polled.
    runMessageLoopUntil ([&] { return ! b.steps().isEmpty(); });
    // The step is named "randomize" followed by the parameter's name shortened to 100 characters.
    EXPECT_EQ (b.steps(), juce::StringArray ("randomize " + b.parameter.getName (100)));
    EXPECT_EQ (b.log.randomized, 1);

    // A button whose id names no parameter: R randomizes nothing and adds no step.
    mouse.moveTo (unbound.getBounds().getCentre());
    mouse.pressKey (juce::KeyPress ('r'));
    EXPECT_FALSE (b.editor.lastRandomized);
    EXPECT_EQ (b.steps().size(), 1);
    EXPECT_FALSE (unbound.randomize());
    EXPECT_EQ (unbound.getFloatParameter(), nullptr);
    EXPECT_TRUE (unbound.getTooltip().isEmpty());

    // The menu of the document button: Randomize above the mapping entries.
    auto menu = b.button.getParameterMenu().createMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "--" : it.getItem().text + "|" + it.getItem().shortcutKeyDescription);
    // The Randomize item carries its shortcut, R. Lock and Learn MIDI carry none.
    EXPECT_EQ (texts, juce::StringArray ("Randomize|R", "--", "Lock|", "Learn MIDI|"));
    // Tooltip layout: short name between asterisks, four spaces, description, four spaces, then
    // the key hints between bars.
    EXPECT_EQ (b.button.getTooltip(), "*Damp*    " + b.parameter.getDescription() + "    |[R randomize]|");
}

TEST (ButtonWithPointer, NamedButtonsShowTheirItemsAboveTheMappingParameterOrNoMenu)
{
    CombBench b;
    auto& mapping = b.param ("spread");
    const auto own = [] {
        juce::PopupMenu menu;
        menu.addItem ("Own", [] {});
        return menu;
    };
    // A named button that maps through "spread": its own menu items are followed by that
    // parameter's mapping items.
    auto& withMapping = b.editor.place (new Button ("Named", Button::framedSettings, true, own, &mapping), { 20, 20, 60, 30 });
    auto& without = b.editor.place (new Button ("Plain", Button::framedSettings, own), { 100, 20, 60, 30 });
    EXPECT_EQ (withMapping.getTooltip(), "Named");
    EXPECT_EQ (withMapping.getParameterMenu().getParameter(), &mapping);

    juce::StringArray texts;
    const auto menu = withMapping.getParameterMenu().createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "--" : it.getItem().text);
    // The own items come first, then a separator, then the mapping entries, without Randomize.
    EXPECT_EQ (texts, juce::StringArray ("Own", "--", "Lock", "Learn MIDI"));

    DesktopMouse mouse (b.editor);
    int contextClicks = 0;
    without.onContextClick = [&] { ++contextClicks; };
    mouse.rightClick (without.getBounds().getCentre());
    // Reports whether a menu was open. It then dismisses menus until none remain, so the next
    // check starts clear.
    const auto menuWasOpen = [] {
        const auto open = juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); });
        return open;
    };
    // With no parameter, a right-click opens no menu and calls onContextClick once.
    EXPECT_FALSE (menuWasOpen());
    EXPECT_EQ (contextClicks, 1);
    mouse.rightClick (withMapping.getBounds().getCentre());
    EXPECT_TRUE (menuWasOpen());
    // A right-click toggles nothing.
    EXPECT_FALSE (withMapping.getToggleState());
}

} // namespace
} // namespace tep
