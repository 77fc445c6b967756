/*
 * Checks the window-kit pieces the shared look and feel provides: title-bar buttons, the call-out
 * box callback and the auto-hiding viewport. Buttons are made through createDocumentWindowButton,
 * then either placed with positionDocumentWindowButtons or painted off screen and judged by pixel
 * alpha and colour. The call-out box tests replace CallOutBoxCallback::isProgramInFront with a
 * flag and drive the box's polling timer by hand. The content's shared_ptr use count shows whether
 * the callback still holds the content. Tests named WithPointer drive a DesktopMouse, and the
 * viewport test waits on real time.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/DocumentWindowButton.h"
#include "ui/LookAndFeel.h"
#include "ui/Viewport.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

using common::getLookAndFeelInstance;

// Wraps the raw pointer from the look and feel in a unique_ptr, so the test owns each button and a
// type with no button yields a null unique_ptr.
std::unique_ptr<juce::Button> makeWindowButton (int type)
{
    return std::unique_ptr<juce::Button> (getLookAndFeelInstance().createDocumentWindowButton (type));
}

// The glyph's colours: those of the pixels it covers fully, each once.
std::vector<juce::Colour> glyphColours (const juce::Image& image)
{
    std::vector<juce::Colour> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Only fully opaque pixels count, so antialiased edges are ignored and a glyph drawn
            // wholly translucent gives an empty list. The linear find keeps first-seen order and
            // drops duplicates.
            if (p.getAlpha() == 255 && std::find (colours.begin(), colours.end(), p) == colours.end())
                colours.push_back (p);
        }
    return colours;
}

TEST (WindowButtons, MadeForCloseMinimiseAndFullScreenOnly)
{
    struct Case
    {
        int type;
        const char* name;
        const char* tooltip;
    };
    // Each of the three single button types must give a DocumentWindowButton with its own name,
    // tooltip and pointing-hand cursor.
    const std::vector<Case> cases {
        { juce::DocumentWindow::minimiseButton, "Minimize", "Minimize" },
        { juce::DocumentWindow::maximiseButton, "Fullscreen", "Toggle fullscreen    |[Alt-click maximize]|" },
        { juce::DocumentWindow::closeButton, "Close", "Close" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto button = makeWindowButton (c.type);
        ASSERT_NE (dynamic_cast<DocumentWindowButton*> (button.get()), nullptr);
        EXPECT_EQ (button->getName(), c.name);
        EXPECT_EQ (button->getTooltip(), c.tooltip);
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    // Zero, combined flags such as 3, 5 and 6, and allButtons get no button at all.
    for (const int type : { 0, 3, 5, 6, (int) juce::DocumentWindow::allButtons })
        EXPECT_EQ (makeWindowButton (type), nullptr) << type;
}

TEST (WindowButtons, PlacedAsSquaresOfTheTitleBarHeightUpTo25)
{
    struct Case
    {
        int titleBarHeight;
        bool onLeft;
        int side;
    };
    // The side is the title-bar height capped at 25: 40 gives 25, 20 stays 20, and 25 stays 25, at
    // the cap's edge.
    const std::vector<Case> cases { { 40, false, 25 }, { 20, false, 20 }, { 40, true, 25 }, { 25, false, 25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.titleBarHeight) + (c.onLeft ? " left" : " right"));
        auto minimise = makeWindowButton (juce::DocumentWindow::minimiseButton);
        auto maximise = makeWindowButton (juce::DocumentWindow::maximiseButton);
        auto close = makeWindowButton (juce::DocumentWindow::closeButton);
        juce::DocumentWindow window ("test", juce::Colours::black, 0);
        // The title bar starts at x 10 and is 300 wide, so its right edge is at 310.
        getLookAndFeelInstance().positionDocumentWindowButtons (window, 10, 0, 300, c.titleBarHeight, minimise.get(),
                                                                maximise.get(), close.get(), c.onLeft);

        const auto s = c.side;
        // On the left the order from the edge is close, minimise, maximise. On the right close is
        // at the edge, then maximise, then minimise. With height 40 on the right that puts close
        // at 285, maximise at 260 and minimise at 235.
        if (c.onLeft)
        {
            EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (10, 0, s, s));
            EXPECT_EQ (minimise->getBounds(), juce::Rectangle<int> (10 + s, 0, s, s));
            EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (10 + 2 * s, 0, s, s));
        }
        else
        {
            EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (310 - s, 0, s, s));
            EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (310 - 2 * s, 0, s, s));
            EXPECT_EQ (minimise->getBounds(), juce::Rectangle<int> (310 - 3 * s, 0, s, s));
        }
    }

    // A missing button takes no place.
    auto close = makeWindowButton (juce::DocumentWindow::closeButton);
    auto minimise = makeWindowButton (juce::DocumentWindow::minimiseButton);
    juce::DocumentWindow window ("test", juce::Colours::black, 0);
    // With maximise null, minimise sits directly beside close: close is at 300 - 25 = 275 and
    // minimise at 250 rather than 225.
    getLookAndFeelInstance().positionDocumentWindowButtons (window, 0, 0, 300, 40, minimise.get(), nullptr, close.get(), false);
    EXPECT_EQ (minimise->getBounds(), juce::Rectangle<int> (250, 0, 25, 25));
}

TEST (WindowButtons, GlyphColourAndPlace)
{
    struct Case
    {
        int type;
        juce::uint32 colour;
    };
    // Idle glyphs share one grey; under the mouse each type shows its own colour.
    const std::vector<Case> cases {
        { juce::DocumentWindow::minimiseButton, 0xfff3bd50 },
        { juce::DocumentWindow::maximiseButton, 0xff66c655 },
        { juce::DocumentWindow::closeButton, 0xffeb6a5d },
    };
    for (const auto& c : cases)
    {
        for (const auto width : { 40, 70 })
        {
            SCOPED_TRACE (juce::String (c.colour) + " at width " + juce::String (width));
            const auto button = makeWindowButton (c.type);
            button->setSize (width, 40);

            // Each state is set directly and the button repainted, so no mouse is needed.
            button->setState (juce::Button::buttonNormal);
            const auto idle = test::paintComponent (*button);
            EXPECT_EQ (glyphColours (idle), std::vector<juce::Colour> { juce::Colour (0xff959595) });

            button->setState (juce::Button::buttonOver);
            const auto over = test::paintComponent (*button);
            EXPECT_EQ (glyphColours (over), std::vector<juce::Colour> { juce::Colour (c.colour) });

            // Inside the square of the height, 0.4 of it wide, centred: 16 px from (x, 12).
            const auto x = (width - 40) / 2 + 12;
            // At width 40 the square starts at 0, so x is 12; at width 70 it starts at 15 and x is
            // 27. The bounds test::paintedBounds finds at level 128 must fit the 16 px box yet
            // span at least 15 px, so the glyph is neither off-centre nor shrunk.
            const auto inked = test::paintedBounds (over, 128);
            EXPECT_TRUE (juce::Rectangle<int> (x, 12, 16, 16).contains (inked)) << inked.toString();
            EXPECT_GE (std::max (inked.getWidth(), inked.getHeight()), 15);

            button->setState (juce::Button::buttonDown);
            // A pressed glyph has no fully opaque pixel, so any colour found is a failure.
            for (const auto& p : glyphColours (test::paintComponent (*button)))
                ADD_FAILURE() << "a pressed glyph is translucent, not " << p.toString();
        }
    }
}

TEST (WindowButtonsWithPointer, AltOverTheFullScreenButtonShowsThePlus)
{
    struct Case
    {
        int type;
        bool showsPlus;
    };
    const std::vector<Case> cases {
        { juce::DocumentWindow::maximiseButton, true },
        { juce::DocumentWindow::minimiseButton, false },
        { juce::DocumentWindow::closeButton, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        const auto button = makeWindowButton (c.type);
        button->setSize (40, 40);
        test::DesktopMouse mouse (*button);
        mouse.moveTo ({ 20, 20 });
        // The pointer is asserted over the button first, because the plus depends on it being
        // there.
        ASSERT_TRUE (button->isMouseOver());
        const auto before = test::paintComponent (*button);

        // No mouse move: the key alone changes the glyph.
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        const auto withAlt = test::paintComponent (*button);
        if (c.showsPlus)
        {
            // The plus covers the centre and leaves the corners, which the maximize glyph fills.
            EXPECT_EQ (before.getPixelAt (20, 20).getAlpha(), 0);
            EXPECT_EQ (withAlt.getPixelAt (20, 20).getAlpha(), 255);
            EXPECT_EQ (withAlt.getPixelAt (13, 13).getAlpha(), 0);
            EXPECT_EQ (before.getPixelAt (13, 13).getAlpha(), 255);
        }
        else
        {
            // For minimise and close the Alt key must change no pixel at all.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ (withAlt.getPixelAt (x, y), before.getPixelAt (x, y));
        }

        mouse.setModifiers ({});
        const auto after = test::paintComponent (*button);
        // Releasing Alt brings back the corner pixel that the maximise glyph fills.
        EXPECT_EQ (after.getPixelAt (13, 13), before.getPixelAt (13, 13));

        // Alt without the mouse over the button changes nothing.
        mouse.moveAway();
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        // With the mouse away, maximise shows no plus, so its centre stays transparent. The
        // minimise and close glyphs still fill their centre pixel.
        EXPECT_EQ (test::paintComponent (*button).getPixelAt (20, 20).getAlpha() == 255, c.type != juce::DocumentWindow::maximiseButton);
    }
}

TEST (WindowButtons, ToggledFullScreenShowsTheRestoreGlyph)
{
    const auto button = makeWindowButton (juce::DocumentWindow::maximiseButton);
    button->setSize (40, 40);
    const auto normal = test::paintComponent (*button);
    // dontSendNotification changes only the toggle state, so the restore glyph must come from
    // painting that state alone.
    button->setToggleState (true, juce::dontSendNotification);
    const auto toggled = test::paintComponent (*button);
    // Maximize holds the outer corners of its square, restore does not.
    EXPECT_EQ (normal.getPixelAt (12, 12).getAlpha(), 255);
    EXPECT_EQ (toggled.getPixelAt (12, 12).getAlpha(), 0);
    EXPECT_EQ (toggled.getPixelAt (16, 16).getAlpha(), 255);
}

// A call-out box over a parent window; the program's being in front is simulated.
class CallOutBoxTest : public ::testing::Test
{
protected:
    // Installs the simulated front check before any box exists, and puts the parent on the desktop
    // so a box can be launched over it.
    CallOutBoxTest()
    {
        // The captureless lambda can read inFront only because it is static. That is also why the
        // destructor must reset it for the next test.
        common::CallOutBoxCallback::isProgramInFront = [] { return inFront; };
        parent->setSize (400, 300);
        parent->addToDesktop (0);
        parent->setVisible (true);
        content->setSize (100, 60);
    }

    ~CallOutBoxTest() override
    {
        // The parent goes first, then the loop runs until every modal component has left, so no
        // box outlives the fixture once the real foreground check is restored.
        parent.reset();
        test::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        common::CallOutBoxCallback::isProgramInFront = [] { return juce::Process::isForegroundProcess(); };
        inFront = true;
    }

    static bool isOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

    static inline bool inFront = true;
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
    std::shared_ptr<juce::Component> content = std::make_shared<juce::Component>();
};

TEST_F (CallOutBoxTest, ClosesSoonAfterTheProgramLeavesTheFront)
{
    // launchCallOutBox returns the box by reference. A use count of 2 means the callback holds one
    // reference besides the fixture's.
    auto& box = common::launchCallOutBox (content, { 150, 100, 20, 20 }, parent.get());
    box.setLookAndFeel (&getLookAndFeelInstance());
    EXPECT_TRUE (isOpen());
    EXPECT_EQ (content->getParentComponent(), &box);
    EXPECT_EQ (content.use_count(), 2);

    // The box looks every 200 ms: a timer of that period calls back after its look.
    ASSERT_TRUE (test::runTimersOnce (200));
    EXPECT_TRUE (isOpen());

    // Closed at the next look.
    inFront = false;
    ASSERT_TRUE (test::runTimersOnce (200));
    // Pending messages are delivered before the check, as the close need not finish within the
    // timer callback.
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_FALSE (isOpen());
    // The callback went with the box and let go of the content.
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return content.use_count() == 1; }));
}

TEST_F (CallOutBoxTest, StaysWhenToldToKeepWhenInactive)
{
    // The final true asks the box to stay while the program is not in front. The callback comes
    // from new and the test does not delete it. After dismissal, the use count falling back to one
    // shows the content was let go.
    auto* callback = new common::CallOutBoxCallback (content, { 150, 100, 20, 20 }, parent.get(), true);
    inFront = false;
    // Past the time of a look of a box that closes (200 ms).
    ASSERT_TRUE (test::runTimersOnce (200));
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_TRUE (isOpen());

    callback->getBox().dismiss();
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return ! isOpen(); }));
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return content.use_count() == 1; }));
}

TEST_F (CallOutBoxTest, DeletingTheParentReleasesTheContent)
{
    common::launchCallOutBox (content, { 150, 100, 20, 20 }, parent.get());
    EXPECT_EQ (content.use_count(), 2);

    // Resetting the parent drops the callback's reference at once, before the loop runs, while the
    // modal box goes only later.
    parent.reset();
    EXPECT_EQ (content.use_count(), 1);
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return ! isOpen(); }));
}

TEST_F (CallOutBoxTest, ClosingNowTakesTheBoxAndTheContentAtOnce)
{
    // A SafePointer turns null when the box is deleted, which lets the test show closeNow deletes
    // it synchronously.
    juce::Component::SafePointer<juce::CallOutBox> box (&common::launchCallOutBox (content, { 150, 100, 20, 20 }, parent.get()));
    box->setLookAndFeel (&getLookAndFeelInstance());

    // A box opened elsewhere is not ours to close.
    juce::Component other;
    // This box has no parent and holds other content; closeNow must leave it and the launched box
    // untouched.
    juce::CallOutBox foreign (other, { 10, 10, 20, 20 }, nullptr);
    common::CallOutBoxCallback::closeNow (foreign);
    EXPECT_TRUE (isOpen());
    EXPECT_EQ (content.use_count(), 2);

    // After closeNow the box, the callback's content reference and the parent's child are all gone
    // without running the loop.
    common::CallOutBoxCallback::closeNow (*box);
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (content.use_count(), 1);
    EXPECT_EQ (content->getParentComponent(), nullptr);
    EXPECT_EQ (parent->getNumChildComponents(), 0);
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return ! isOpen(); }));

    // The parent going later finds nothing left to release.
    parent.reset();
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_EQ (content.use_count(), 1);
    EXPECT_FALSE (isOpen());
}

TEST (ViewportWithPointer, ScrollBarsShowForASecondAfterTheMouseEntersOrTheWheelTurns)
{
    juce::Component content;
    content.setSize (600, 600);
    Viewport viewport;
    // Passing false means the viewport does not own the content, which lives on the stack.
    viewport.setViewedComponent (&content, false);
    viewport.setSize (200, 150);

    const auto shown = [&] { return viewport.isVerticalScrollBarShown() && viewport.isHorizontalScrollBarShown(); };
    const auto hidden = [&] { return ! viewport.isVerticalScrollBarShown() && ! viewport.isHorizontalScrollBarShown(); };
    EXPECT_TRUE (hidden());
    bool selfClicks = false, childClicks = false;
    // The viewport must take clicks itself and pass them on to its children.
    viewport.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_TRUE (selfClicks);
    EXPECT_TRUE (childClicks);

    test::DesktopMouse mouse (viewport);
    // test::catchUp must succeed once the mouse exists, and the bars stay hidden until the mouse
    // moves in.
    ASSERT_TRUE (test::catchUp());
    EXPECT_TRUE (hidden());

    // Still there while the mouse rests, gone a second after it came (a timer may fire up to a
    // display refresh early).
    const auto elapsedMs = [] (juce::uint32 since) { return (int) (juce::Time::getMillisecondCounter() - since); };
    const auto entered = juce::Time::getMillisecondCounter();
    mouse.moveTo ({ 50, 50 });
    EXPECT_TRUE (shown());
    EXPECT_TRUE (test::runMessageLoopUntil (hidden));
    // The 20 ms allowance covers the early firing mentioned above.
    EXPECT_GE (elapsedMs (entered), Viewport::showMilliseconds - 20);

    // The wheel scrolls the view and brings the bars back for a second.
    const auto turned = juce::Time::getMillisecondCounter();
    // A wheel delta of -0.5 scrolls the view downward, so its Y grows above 0.
    mouse.turnWheel ({ 50, 50 }, -0.5f);
    EXPECT_TRUE (shown());
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (test::runMessageLoopUntil (hidden));
    EXPECT_GE (elapsedMs (turned), Viewport::showMilliseconds - 20);
}

} // namespace
} // namespace tep
