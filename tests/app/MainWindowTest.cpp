#include <gtest/gtest.h>

#include "WindowRig.h"
#include "resources/Resources.h"
#include "ui/LookAndFeel.h"

#include <cstdlib>

namespace app
{
namespace
{

using test::WindowRig;
using Answer = tep::common::FileManager::Dialogs::Answer;

TEST (MainWindow, BuildsItsTitleBarAndStoresItsSettingsWhenItGoes)
{
    test::ScopedDefaultZoom zoom;
    WindowRig rig;
    auto& window = rig.open();

    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_EQ (window.getName(), "TEP Tools Quenda");
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getTitle().getContent().getWords(), juce::StringArray ({ "TEP", "Tools", "Quenda" }));
    bool titleTakesClicks = true, itsWordsTakeClicks = true;
    window.getTitle().getInterceptsMouseClicks (titleTakesClicks, itsWordsTakeClicks);
    EXPECT_FALSE (titleTakesClicks || itsWordsTakeClicks);

    // Close, minimise and maximise, side by side from the left end.
    auto* close = window.getCloseButton();
    auto* minimise = window.getMinimiseButton();
    auto* maximise = window.getMaximiseButton();
    ASSERT_TRUE (close != nullptr && minimise != nullptr && maximise != nullptr);
    EXPECT_EQ (close->getX(), 0);
    EXPECT_EQ (minimise->getX(), close->getRight());
    EXPECT_EQ (maximise->getX(), minimise->getRight());

    // The main look and feel is everyone's default; the window is opaque in its background.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &tep::common::getMainLookAndFeel());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xff1a1d1d));
    EXPECT_TRUE (window.isOpaque());

    // The veil waits hidden on top; the resize edges lie above everything else.
    EXPECT_FALSE (window.getOverlay().isVisible());
    EXPECT_TRUE (window.getOverlay().isAlwaysOnTop());
    EXPECT_NEAR (window.getOverlay().getAlpha(), 0.1f, 0.5f / 255.0f);
    EXPECT_GT (window.getIndexOfChildComponent (&window.getResizeBorder()),
               window.getIndexOfChildComponent (window.getContentComponent()));
    EXPECT_EQ (window.getConstrainer()->getMinimumWhenOffTheTop(), 16777215);
    EXPECT_EQ (window.getConstrainer()->getMinimumWhenOffTheLeft(), 20);

    // The window owns the device host, which runs the main processor on the fake device.
    EXPECT_EQ (window.getProcessor().getDocument().state.getType().toString(), "TEPTools");
    EXPECT_EQ (&window.getProcessorHolder().getCommandManager(), &window.getCommandManager());
    ASSERT_NE (window.getProcessorHolder().getDeviceManager().getCurrentAudioDevice(), nullptr);

    window.setBounds (120, 90, 900, 700);
    rig.close();

    EXPECT_TRUE (rig.settings.getValue ("windowState").startsWith ("120 90 900 700")) << rig.settings.getValue ("windowState");
    EXPECT_EQ (rig.settings.getDoubleValue ("scaleFactor"), 1.0);
    // The device manager states a setup only once one was chosen; the muting follows the inputs.
    EXPECT_TRUE (rig.settings.containsKey ("audioSetup"));
    EXPECT_TRUE (rig.settings.getBoolValue ("shouldMuteInput", false));
    EXPECT_TRUE (rig.settings.containsKey ("currentFile"));
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &tep::common::getMainLookAndFeel());

    // The next window comes back where this one was; a zoom is kept for the one after.
    auto& again = rig.open();
    EXPECT_EQ (again.getBounds(), juce::Rectangle<int> (120, 90, 900, 700));
    tep::common::ScaleFactor::zoomIn();
    rig.close();
    EXPECT_EQ (rig.settings.getDoubleValue ("scaleFactor"), (double) tep::common::ScaleFactor::step);
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    rig.open();
    EXPECT_EQ (tep::common::ScaleFactor::getScale(), tep::common::ScaleFactor::step);
}

// The title bar's height and margin follow the window's height; the title takes the middle and
// the logo the right end of the inner area.
TEST (MainWindow, TitleBarFollowsTheWindowHeight)
{
    struct Case
    {
        int width, height;
        int titleBarHeight, margin;
    };
    const Case cases[] = {
        { 800, 149, 0, 0 }, { 800, 150, 50, 5 }, { 800, 649, 50, 5 }, { 800, 650, 75, 10 }, { 1200, 900, 75, 10 },
        // Narrow: the title has no width, the logo no more than the inner width.
        { 30, 700, 75, 10 }, { 4, 200, 50, 5 },
        // Lower than the framework's title-bar getter allows for: laid out once, not without end.
        { 600, 3, 0, 0 }, { 600, 1, 0, 0 },
    };

    WindowRig rig;
    auto& window = rig.open();
    const auto logoBounds = tep::Resources::logo().getDrawableBounds();
    // The editor's limits hold the window at 300 pixels of editor and more (see MainEditorTest):
    // a plain content lets the title bar be seen at every height.
    window.setContentOwned (new juce::Component(), false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        window.setBounds (40, 40, c.width, c.height);
        // Lower than its bars, the window keeps its height; its content has none.
        const auto height = c.height;
        EXPECT_EQ (window.getHeight(), height);

        const auto m = c.margin;
        const auto t = std::min (height, c.titleBarHeight);
        const auto innerWidth = std::max (0, c.width - 2 * m);
        const auto innerHeight = std::max (0, t - 2 * m);
        const auto logoWidth = (int) ((float) innerHeight * logoBounds.getWidth() / logoBounds.getHeight());

        if (c.height >= 4)
        {
            EXPECT_EQ (window.getTitleBarHeight(), c.titleBarHeight);
        }
        // The content below the title bar and the menu bar.
        const auto top = c.titleBarHeight + MainWindow::menuBarHeight;
        EXPECT_EQ (window.getContentComponent()->getBounds(), juce::Rectangle<int> (0, top, c.width, std::max (0, height - top)));
        EXPECT_EQ (window.getOverlay().getBounds(), window.getLocalBounds());
        EXPECT_EQ (window.getResizeBorder().getBounds(), window.getLocalBounds());

        EXPECT_EQ (window.getTitle().getBounds(),
                   juce::Rectangle<int> (m + logoWidth, m + 10, std::max (0, innerWidth - 2 * logoWidth),
                                         std::max (0, t - 2 * m - 20)));

        const auto& logo = window.getLogo();
        EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (m + innerWidth - std::min (innerWidth, logoWidth), m,
                                                          std::min (innerWidth, logoWidth), innerHeight));
        EXPECT_LE (logo.getWidth(), innerWidth);
        EXPECT_GE (window.getTitle().getWidth(), 0);
    }

    // The numbers as the user sees them.
    window.setBounds (40, 40, 900, 700);
    EXPECT_EQ (window.getLogo().getBounds(), juce::Rectangle<int> (770, 10, 120, 55));
    EXPECT_EQ (window.getTitle().getBounds().getY(), 20);
    window.setBounds (40, 40, 30, 700);
    EXPECT_EQ (window.getTitle().getWidth(), 0);
    EXPECT_EQ (window.getLogo().getBounds(), juce::Rectangle<int> (10, 10, 10, 55));
}

TEST (MainWindow, CentresOnTheUserAreaCutToIt)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int width, height;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, 1001, 701, { 460, 190, 1001, 701 } },
        { { 0, 0, 1366, 768 }, 1365, 767, { 1, 1, 1365, 767 } },
        // Larger than the area: centred by the full size, then cut to the area's.
        { { 100, 50, 800, 600 }, 1000, 700, { 0, 0, 800, 600 } },
        { { -1280, 24, 1280, 1000 }, 3, 3, { -641, 523, 3, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MainWindow::centredOn (c.area, c.width, c.height), c.expected) << c.area.toString();
}

// "windowState" restores position and size; anything else centres the window on the primary
// display, within its user area.
TEST (MainWindow, RestoresItsBoundsOrCentres)
{
    const auto user = test::primaryUserArea();
    const juce::String centred = "centred";
    const struct Case
    {
        juce::String stored;
        juce::String expected; // bounds, or "centred"
    } cases[] = {
        { "100 80 900 700", "100 80 900 700" },
        { "", centred },
        { "not a window state", centred },
        { "10 10 0 0", centred },
        { "fs", centred },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.stored + "\"");
        WindowRig rig;
        rig.settings.setValue ("windowState", c.stored);
        auto& window = rig.open();

        if (c.expected == centred)
        {
            const auto w = window.getWidth();
            const auto h = window.getHeight();
            ASSERT_TRUE (w <= user.getWidth() && h <= user.getHeight());
            EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (user.getX() + user.getWidth() / 2 - w / 2,
                                                                 user.getY() + user.getHeight() / 2 - h / 2, w, h));
        }
        else
        {
            EXPECT_EQ (window.getBounds(), juce::Rectangle<int>::fromString (c.expected));
        }
    }

    // A window larger than the display is cut to the user area; its title bar stays on screen.
    WindowRig rig;
    auto& window = rig.open();
    window.getContentComponent()->setSize (user.getWidth() + 500, user.getHeight() + 400);
    ASSERT_GT (window.getHeight(), user.getHeight());
    window.restoreWindowState ({});
    EXPECT_EQ (window.getWidth(), user.getWidth());
    EXPECT_EQ (window.getHeight(), user.getHeight());
    EXPECT_EQ (window.getX(), user.getX() - 250);
    EXPECT_GE (window.getY(), user.getY());
}

TEST (MainWindow, MaximisesToTheUserAreaAndBackButNotInFullScreen)
{
    const auto user = test::primaryUserArea();
    WindowRig rig;
    auto& window = rig.open();
    const juce::Rectangle<int> normal (200, 150, 900, 700);
    window.setBounds (normal);

    window.toggleMaximised();
    EXPECT_TRUE (window.isMaximised());
    EXPECT_EQ (window.getBounds(), user);
    window.toggleMaximised();
    EXPECT_FALSE (window.isMaximised());
    EXPECT_EQ (window.getBounds(), normal);

    // Alt-click on the maximise button maximises; a plain click toggles full-screen mode.
    const auto clickMaximise = [&window] (juce::ModifierKeys modifiers) {
        juce::ModifierKeys::currentModifiers = modifiers;
        window.maximiseButtonPressed();
        juce::ModifierKeys::currentModifiers = {};
        tep::test::deliverPendingMessages();
    };

    clickMaximise (juce::ModifierKeys::altModifier);
    EXPECT_TRUE (window.isMaximised());
    clickMaximise (juce::ModifierKeys::altModifier);
    EXPECT_EQ (window.getBounds(), normal);

    clickMaximise ({});
    ASSERT_TRUE (window.isFullScreen());
    EXPECT_FALSE (window.getResizeBorder().isVisible());
    const auto fullScreenBounds = window.getBounds();
    window.toggleMaximised();
    EXPECT_FALSE (window.isMaximised());
    EXPECT_EQ (window.getBounds(), fullScreenBounds);
    EXPECT_TRUE (window.isFullScreen());

    clickMaximise ({});
    EXPECT_FALSE (window.isFullScreen());
    EXPECT_TRUE (window.getResizeBorder().isVisible());
}

// A stored "currentFile" that still names a patch reopens it; anything else starts with the
// initial patch, no file and no message.
TEST (MainWindow, ReopensTheCurrentPatchOrStartsAnew)
{
    tep::test::TemporaryFolder folder;
    const auto patch = folder.file ("two bands.teptools");
    test::writePatch (patch, 2);
    const auto deleted = folder.file ("deleted.teptools");
    test::writePatch (deleted, 1);
    deleted.deleteFile();
    const auto notAPatch = folder.write ("notes.teptools", "no patch in here");
    const tep::test::ScopedFifo fifo (folder.file ("fifo.teptools"));
    ASSERT_TRUE (fifo.wasMade());

    const struct Case
    {
        const char* name;
        juce::String stored;
        juce::File expectedFile;
        size_t expectedUnits;
        bool error;
    } cases[] = {
        { "patch", patch.getFullPathName(), patch, 2, false },
        { "deleted", deleted.getFullPathName(), {}, 0, false },
        { "folder", folder.get().getFullPathName(), {}, 0, false },
        { "relative", "two bands.teptools", {}, 0, false },
        { "empty", "", {}, 0, false },
        // Reported, and not left as the current file: a save would write over it.
        { "unreadable", notAPatch.getFullPathName(), {}, 0, true },
        // Never waited on: the start-up goes on at once.
        { "FIFO", fifo.get().getFullPathName(), {}, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowRig rig;
        rig.settings.setValue ("currentFile", c.stored);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto& window = rig.open();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
        ASSERT_TRUE (tep::test::deliverPendingMessages());

        EXPECT_EQ (rig.files().getCurrentFile(), c.expectedFile);
        EXPECT_EQ (test::numUnits (window.getProcessor()), c.expectedUnits);
        EXPECT_EQ (test::anyModalDialog(), c.error);
        EXPECT_EQ (rig.settings.getValue ("currentFile"), c.expectedFile.getFullPathName());

        // The load's error box (the default one: the load ran before the test could step in).
        for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (i))
                modal->exitModalState (0);
        ASSERT_TRUE (tep::test::deliverPendingMessages());
    }
}

// Exactly one patch file, whatever the case of its extension, shows the veil while it is over
// the window and is opened when dropped; anything else is refused.
TEST (MainWindow, OpensASinglePatchFileDroppedOnIt)
{
    tep::test::TemporaryFolder folder;
    const auto patch = folder.file ("A.TEPTOOLS");
    test::writePatch (patch, 1);
    const auto other = folder.file ("B.teptools");
    test::writePatch (other, 2);
    const auto sound = folder.write ("sound.wav", "RIFF");

    const struct Case
    {
        const char* name;
        juce::StringArray files;
        bool accepted;
    } cases[] = {
        { "one patch", { patch.getFullPathName() }, true },
        { "two patches", { patch.getFullPathName(), other.getFullPathName() }, false },
        { "a sound", { sound.getFullPathName() }, false },
        { "nothing", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowRig rig;
        auto& window = rig.open();
        auto& peer = *window.getPeer();

        // Over the status bar: the unit row takes sounds itself.
        juce::ComponentPeer::DragInfo drag;
        drag.files = c.files;
        auto& bar = dynamic_cast<MainContentComponent&> (*window.getContentComponent()).getStatusBar();
        drag.position = window.getLocalPoint (&bar, juce::Point<int> (bar.getWidth() / 2, bar.getHeight() / 2));

        EXPECT_EQ (peer.handleDragMove (drag), c.accepted);
        EXPECT_EQ (window.getOverlay().isVisible(), c.accepted);
        peer.handleDragExit (drag);
        EXPECT_FALSE (window.getOverlay().isVisible());

        peer.handleDragMove (drag);
        peer.handleDragDrop (drag);
        ASSERT_TRUE (tep::test::deliverPendingMessages());

        EXPECT_FALSE (window.getOverlay().isVisible());
        EXPECT_EQ (rig.files().getCurrentFile(), c.accepted ? patch : juce::File());
        EXPECT_EQ (test::numUnits (window.getProcessor()), c.accepted ? 1u : 0u);
        EXPECT_TRUE (rig.errors.isEmpty()) << rig.errors.joinIntoString ("\n");
    }
}

// Quitting with unsaved changes asks first; cancelling leaves everything as it was.
// The title bar's buttons take clicks only while the window is the active one: the test needs
// the display's keyboard focus, which the other tests on a shared display take too.
TEST (MainWindowWithFocus, QuitOffersToSaveUnsavedChanges)
{
    tep::test::TemporaryFolder folder;

    const struct Case
    {
        const char* name;
        bool modified;
        std::optional<Answer> answer; // none: no question expected
        int quits;
        bool modifiedAfter;
    } cases[] = {
        { "unmodified", false, std::nullopt, 1, false },
        { "cancel", true, Answer::cancel, 0, true },
        { "don't save", true, Answer::no, 1, true },
        { "save", true, Answer::yes, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowRig rig;
        auto& window = rig.open();
        const auto file = folder.file (juce::String (c.name) + ".teptools");
        ASSERT_TRUE (rig.files().saveStateToFile (file));
        window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
        // The edit marks the patch modified asynchronously; a loaded machine can take a while.
        ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return window.getProcessor().getDocument().isModified(); }));
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        // Set just before quitting: later asynchronous echoes of the edit can mark it again.
        auto& document = window.getProcessor().getDocument();
        document.setModified (c.modified);
        window.closeButtonPressed();

        ASSERT_EQ (rig.questions.size(), c.answer.has_value() ? 1u : 0u);
        if (c.answer.has_value())
        {
            EXPECT_EQ (rig.quits, 0);
            rig.questions[0].answer (*c.answer);
        }

        EXPECT_EQ (rig.quits, c.quits);
        EXPECT_EQ (window.getProcessor().getDocument().isModified(), c.modifiedAfter);
        EXPECT_TRUE (window.isOnDesktop());
        // Saved, the patch holds the unit added after the first save.
        EXPECT_EQ (file.loadFileAsString().contains (tep::band::description.id.toString()), c.name == juce::String ("save"));
    }

    // The close button runs the same sequence; its click arrives through the message loop.
    WindowRig rig;
    rig.open().getCloseButton()->triggerClick();
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return rig.quits > 0; }, 10000));
    EXPECT_TRUE (rig.questions.empty());
}

// Undo-history and recent-file changes make the command manager refresh menus and buttons.
TEST (MainWindow, HistoryAndRecentFilesRefreshTheCommands)
{
    struct Counter : juce::ApplicationCommandManagerListener
    {
        void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
        void applicationCommandListChanged() override { ++changes; }
        int changes = 0;
    };

    tep::test::TemporaryFolder folder;
    WindowRig rig;
    auto& window = rig.open();
    Counter counter;
    window.getCommandManager().addListener (&counter);
    EXPECT_NE (window.getCommandManager().getFirstCommandTarget (0), nullptr);

    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return counter.changes > 0; }));

    counter.changes = 0;
    const auto file = folder.file ("recent.teptools");
    test::writePatch (file, 0);
    rig.files().addToRecentFiles (file);
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return counter.changes > 0; }));

    window.getCommandManager().removeListener (&counter);
}

// The program on whatever devices the machine has (none on a build machine).
TEST (MainWindow, OpensOnThePlatformDevicesOrNone)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    juce::PropertySet settings;
    auto window = std::make_unique<MainWindow> (settings);
    window->quitApplication = [] {};
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    EXPECT_TRUE (window->isOnDesktop());

    window.reset();
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    for (const auto* key : { "windowState", "scaleFactor", "audioSetup", "shouldMuteInput" })
        EXPECT_TRUE (settings.containsKey (key)) << key;
}

} // namespace
} // namespace app

namespace app
{
namespace
{

// Double-clicks on the title reach the window through it: they maximise and restore, except in
// full-screen mode.
// A picture of a window just built (as the gallery takes it) shows what the program shows once
// the messages posted while building it are delivered: the status bar's command buttons in the
// states the commands have, not in the states they were built with.
TEST (MainWindow, PictureAfterPendingMessagesShowsTheCommandStates)
{
    juce::PropertySet settings;
    juce::Component holder;
    auto window = std::make_unique<MainWindow> (settings, test::makeFakeDevices());
    window->quitApplication = [] {};
    holder.addAndMakeVisible (*window);
    holder.setSize (1024, 768);
    window->setBounds (holder.getLocalBounds());

    tep::test::deliverPendingMessages();
    auto& bar = window->getMainContent().getStatusBar();
    const auto picture = [&] (juce::Component& button) {
        return holder.createComponentSnapshot (holder.getLocalArea (&button, button.getLocalBounds()), true, 1.0f);
    };
    std::vector<juce::Component*> buttons { &bar.undoRedoButtons.getUndoButton(), &bar.undoRedoButtons.getRedoButton(), &bar.newButton,
                                            &bar.openButton, &bar.saveAsButton };
    std::vector<juce::Image> pictures;
    for (auto* button : buttons)
        pictures.push_back (picture (*button));

    // The same buttons after the program had time to settle.
    EXPECT_TRUE (tep::test::catchUp());
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SCOPED_TRACE (buttons[i]->getName());
        const auto settled = picture (*buttons[i]);
        int differing = 0;
        for (int y = 0; y < settled.getHeight(); ++y)
            for (int x = 0; x < settled.getWidth(); ++x)
                differing += settled.getPixelAt (x, y) != pictures[i].getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
    EXPECT_FALSE (bar.undoRedoButtons.getUndoButton().isEnabled());
    EXPECT_TRUE (bar.newButton.isEnabled());

    holder.removeChildComponent (window.get());
    window.reset();
    tep::test::deliverPendingMessages();
}

TEST (MainWindowWithPointer, DoubleClickOnTheTitleMaximises)
{
    test::WindowRig rig;
    auto& window = rig.open();
    const juce::Rectangle<int> normal (150, 120, 900, 700);
    window.setBounds (normal);
    ASSERT_TRUE (tep::test::deliverPendingMessages());

    const auto doubleClick = [&window] {
        auto& peer = *window.getPeer();
        const auto at = window.getTitle().getBounds().getCentre();
        juce::Desktop::setMousePosition (window.localPointToGlobal (at));
        const auto now = juce::Time::currentTimeMillis();
        for (int i = 0; i < 2; ++i)
            for (const auto down : { true, false })
                peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                       down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                       now + 2 * i + (down ? 0 : 1));
        juce::ModifierKeys::currentModifiers = {};
        tep::test::deliverPendingMessages();
    };

    doubleClick();
    EXPECT_TRUE (window.isMaximised());
    EXPECT_EQ (window.getBounds(), test::primaryUserArea());
    doubleClick();
    EXPECT_FALSE (window.isMaximised());
    EXPECT_EQ (window.getBounds(), normal);

    window.setFullScreen (true);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    ASSERT_TRUE (window.isFullScreen());
    const auto fullScreenBounds = window.getBounds();
    doubleClick();
    EXPECT_FALSE (window.isMaximised());
    EXPECT_EQ (window.getBounds(), fullScreenBounds);

    juce::Desktop::setMousePosition ({ 1, 1 });
}

} // namespace
} // namespace app
