/*
 * Drives a real stereo viz editor inside a sized unit panel and checks its layout and behaviour:
 * the default separator positions written when it first opens, how the meter column follows stored
 * pixel or percent text and the panel height, dragging the separator, pausing by key and by click,
 * how the spectrum restarts after a pause, and separators following a replaced document state.
 * Panel sets up the host, processor and stored data before the editor exists, and several checks
 * wait on the message loop before reading the layout.
 */
#include <gtest/gtest.h>

#include "engine/AppKeyListener.h"
#include "engine/Globals.h"
#include "model/Document.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/VizEditor.h"
#include "units/viz/VizHost.h"

#include <memory>

namespace tep
{
namespace
{

using test::VizHost;
using viz::Editor;

// A real stereo viz unit (48 kHz) with its panel filling a unit panel of the given size; the data
// values given are stored before the panel opens, as a patch would hold them.
class Panel
{
public:
    // Stored values go in with setData, without undo, before the editor is built, so the editor
    // finds them on opening as it would in a loaded patch.
    explicit Panel (int width = 600, int height = 600, std::map<juce::String, juce::String> stored = {})
        : unitInfos (2)
    {
        host.document.setGlobals (globals);
        host.make (48000.0f, 2);
        for (const auto& [id, text] : stored)
            host.setData (id, text);
        editor = std::make_unique<Editor> (*host.processor, unitInfos);
        container.setSize (width, height);
        container.addAndMakeVisible (*editor);
        // The editor fills the container, so its size is the panel size given.
        editor->setBounds (container.getLocalBounds());
    }

    // The editor goes first, before the container that holds it and the host whose processor and
    // document it uses.
    ~Panel() { editor.reset(); }

    // Reads a data entry back as text; the empty default reads as an empty string.
    juce::String data (const char* id) { return host.document.getValueById (id).toString(); }

    VizHost host;
    Globals globals;
    ChannelInfos unitInfos;
    ResponsiveDesign::ContainerComponent container;
    std::unique_ptr<Editor> editor;
};

//==============================================================================
TEST (VizEditor, NewUnitStoresTheDefaultPositionsWithoutAnUndoStep)
{
    Panel p;
    EXPECT_EQ (p.data ("main_separator_position"), "54%");
    EXPECT_EQ (p.data ("spectrum_separator_position"), "70");
    EXPECT_EQ (p.data ("scope_separator_position"), "40%");
    // Neither undo manager records anything, so the positions the editor writes on opening do not
    // leave an undo step.
    EXPECT_FALSE (p.host.undoManager.canUndo());
    EXPECT_FALSE (p.globals.undoManager.canUndo());

    auto& column = p.editor->controlsAndMeters;
    // 70 is defaultMeterColumnWidth (3) for the sum and two channels; the meters start 10 pixels
    // in and take the other 60.
    EXPECT_EQ (column.getWidth(), 70);
    EXPECT_EQ (column.meters.getX(), 10);
    EXPECT_EQ (column.meters.getWidth(), 60);
    // 600 - 8 shared 54 : 46 and 40 : 60, in whole pixels.
    EXPECT_EQ (p.editor->spectrumSeparator.getHeight(), 319);
    EXPECT_EQ (p.editor->correlation.getWidth(), 236);

    struct Case
    {
        int meters, width;
    };
    // n x floor(min(35 sqrt n, 128) / n) + 10.
    const Case widths[] = { { 1, 45 }, { 2, 58 }, { 3, 70 }, { 9, 109 }, { 17, 129 }, { 64, 138 }, { 200, 10 } };
    for (const auto& c : widths)
        EXPECT_EQ (Editor::defaultMeterColumnWidth (c.meters), c.width) << c.meters;
}

TEST (VizEditorWithPointer, MeterColumnFollowsTheStoredTextAndThePanel)
{
    struct Case
    {
        const char* stored;
        int panelHeight;
        int columnWidth;
        // controls is relative to the column, while selector and pause are relative to the
        // controls.
        juce::Rectangle<int> controls, selector, pause;
    };
    const Case cases[] = {
        // 60 pixels of meters: a selector of 30 under a 60-pixel button.
        { "70", 600, 70, { 10, 0, 60, 95 }, { 0, 65, 60, 30 }, { 0, 0, 60, 60 } },
        // Pixels beyond the maximum are held at it.
        { "300", 600, 138, { 10, 0, 126, 100 }, { 0, 37, 126, 63 }, { 0, 0, 126, 32 } },
        // mw + s + 5 below 50: 13 pixels of selector, no button.
        { "35", 600, 35, { 10, 0, 24, 13 }, { 0, 1, 24, 12 }, { 0, 0, 24, 0 } },
        // A low panel: no global controls at all.
        { "70", 250, 70, { 10, 0, 60, 0 }, { 0, 0, 60, 0 }, { 0, 0, 60, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.stored << " in " << c.panelHeight);
        Panel p (600, c.panelHeight, { { "spectrum_separator_position", c.stored } });
        auto& column = p.editor->controlsAndMeters;
        EXPECT_EQ (column.getWidth(), c.columnWidth);
        EXPECT_EQ (column.globalControls.getBounds(), c.controls);
        EXPECT_EQ (column.globalControls.channelSelector.getBounds(), c.selector);
        EXPECT_EQ (column.globalControls.pauseButton.getBounds(), c.pause);
        // The meters sit 10 pixels in, below the controls, as wide as them and taking the rest of
        // the column's height.
        EXPECT_EQ (column.meters.getBounds(),
                   juce::Rectangle<int> (10, c.controls.getHeight(), c.controls.getWidth(),
                                         column.getHeight() - c.controls.getHeight()));
        // The text stays as stored even when the width is clamped, as with "300" shown at 138
        // pixels.
        EXPECT_EQ (p.data ("spectrum_separator_position"), c.stored) << "kept as stored";
    }

    // Dragging keeps a pixel count in pixels.
    {
        // The column starts clamped at 138 and is dragged 30 pixels left; the stored text must
        // become a plain pixel count below 138.
        Panel p (600, 600, { { "spectrum_separator_position", "300" } });
        test::DesktopMouse mouse (p.container);
        auto& bar = p.editor->spectrumSeparator.getResizer();
        // DesktopMouse takes points in the container's coordinates, so the bar's centre is mapped
        // into them.
        const auto centre = p.container.getLocalPoint (&bar, bar.getLocalBounds().getCentre());
        mouse.press (centre);
        mouse.dragTo (centre - juce::Point<int> (30, 0));
        mouse.release();
        const auto text = p.data ("spectrum_separator_position");
        EXPECT_FALSE (text.endsWith ("%")) << text;
        EXPECT_LT (text.getIntValue(), 138) << text;
        // Waits on the message loop until the column matches the stored count, since the layout
        // may follow only after queued messages run.
        test::runMessageLoopUntil ([&] { return p.editor->controlsAndMeters.getWidth() == text.getIntValue(); });
        EXPECT_EQ (p.editor->controlsAndMeters.getWidth(), text.getIntValue());
    }

    // A proportion stays one, and is held at the maximum too.
    for (const auto& [stored, width] : { std::pair { "20%", 118 }, std::pair { "25%", 138 } })
    {
        Panel p (600, 600, { { "spectrum_separator_position", stored } });
        EXPECT_EQ (p.editor->controlsAndMeters.getWidth(), width) << stored;
        EXPECT_EQ (p.data ("spectrum_separator_position"), stored);
    }
}

TEST (VizEditorWithPointer, SpaceBarTogglesThePauseAsAClickDoes)
{
    Panel p;
    auto& processor = *p.host.processor;
    auto& pause = p.editor->controlsAndMeters.globalControls.pauseButton;
    // As in the running program, until the block ends.
    struct Running
    {
        Running() { AppKeyListener::setApplicationRunning (true); }
        ~Running() { AppKeyListener::setApplicationRunning (false); }
    };
    {
        // The application-running flag is set only while this block lasts, so the last check below
        // runs with it cleared.
        Running running;
        test::DesktopMouse mouse (p.container);
        p.editor->setWantsKeyboardFocus (true);
        p.editor->grabKeyboardFocus();

        struct Step
        {
            juce::KeyPress key;
            bool paused;
        };
        // Only an unmodified space toggles: shift or command with space, and 'p', leave the pause
        // on, and a second plain space turns it off.
        const Step steps[] = {
            { juce::KeyPress (' '), true },
            { juce::KeyPress (' ', juce::ModifierKeys::shiftModifier, 0), true },
            { juce::KeyPress (' ', juce::ModifierKeys::commandModifier, 0), true },
            { juce::KeyPress ('p'), true },
            { juce::KeyPress (' '), false },
        };
        for (const auto& step : steps)
        {
            mouse.pressKey (step.key);
            EXPECT_EQ (processor.paused.load(), step.paused) << step.key.getTextDescription();
            EXPECT_EQ (pause.getToggleState(), step.paused) << step.key.getTextDescription();
        }

        // A click runs the same handler.
        const auto centre = pause.getScreenBounds().getCentre() - p.container.getScreenPosition();
        mouse.click (centre);
        EXPECT_TRUE (processor.paused.load());
        mouse.click (centre);
        EXPECT_FALSE (processor.paused.load());
    }

    // Outside the running program the space bar is nobody's.
    EXPECT_FALSE (p.editor->keyPressed (juce::KeyPress (' ')));
}

TEST (VizEditor, ResumingMakesTheSpectrumWaitForAWholeFrame)
{
    Panel p;
    auto& processor = *p.host.processor;
    auto& pause = p.editor->controlsAndMeters.globalControls.pauseButton;
    auto& spectrum = processor.spectrum;
    // 100 blocks of a repeating ramp fill the spectrum engine before pausing.
    p.host.render (100, [] (int, int64_t n) { return (float) (n % 7) * 0.1f; });

    pause.triggerClick();
    // The flag is read only after the message loop has run, since it is not assumed to be set the
    // moment the click fires.
    test::runMessageLoopUntil ([&] { return processor.paused.load(); });
    ASSERT_TRUE (processor.paused.load());
    const auto writes = spectrum.writeIndex.load();
    p.host.render (100, [] (int, int64_t) { return 0.5f; });
    EXPECT_EQ (spectrum.writeIndex.load(), writes) << "frozen while paused";

    pause.triggerClick();
    test::runMessageLoopUntil ([&] { return ! processor.paused.load(); });
    // After resuming, the pending count stands at hop minus fftSize, so one full fftSize of new
    // samples must arrive before the next frame.
    EXPECT_EQ (spectrum.pendingSamples.load(), spectrum.hop.load() - spectrum.fftSize);
    // The next update comes after one FFT size of new samples, not before.
    p.host.render (spectrum.fftSize / 64 - 1, [] (int, int64_t) { return 0.5f; });
    EXPECT_EQ (spectrum.writeIndex.load(), writes);
    p.host.render (1, [] (int, int64_t) { return 0.5f; });
    // The write index wraps around the spectrum queue, hence the modulo.
    EXPECT_EQ (spectrum.writeIndex.load(), (writes + 1) % SpectrumsProcessor::queueSize);
}

TEST (VizEditor, LoadingAPatchMovesTheSeparators)
{
    Panel p;
    // Edits go to a copy, so the live document changes only when replaceState takes the whole
    // tree.
    auto tree = p.host.document.state.createCopy();
    for (const auto& [id, text] : { std::pair { "main_separator_position", "30%" },
                                    std::pair { "spectrum_separator_position", "100" },
                                    std::pair { "scope_separator_position", "250" } })
        Document::findChildWithId (tree, id).setProperty (Document::valueProperty, text, nullptr);
    // An empty optional from replaceState is what this test treats as success.
    ASSERT_FALSE (p.host.document.replaceState (tree).has_value());
    test::runMessageLoopUntil ([&] { return p.editor->controlsAndMeters.getWidth() == 100; });

    // 592 × 0.30 = 177.6 gives 177, while the two pixel counts apply as given.
    EXPECT_EQ (p.editor->spectrumSeparator.getHeight(), 177); // 30% of 592
    EXPECT_EQ (p.editor->controlsAndMeters.getWidth(), 100);
    EXPECT_EQ (p.editor->correlation.getWidth(), 250);
}

} // namespace
} // namespace tep
