#include <gtest/gtest.h>

#include "units/play/OverviewHost.h"
#include "support/Pixels.h"
#include "units/play/SampleRecordOverview.h"

namespace tep
{
namespace
{

using test::OverviewHost;
namespace ids = play::ids;

// The labels the time axis draws at its size, first and last.
std::pair<juce::String, juce::String> axisLabelEnds (const GraduationComponent& axis)
{
    const auto& settings = axis.getSettings();
    const auto w = (float) axis.getWidth(), h = (float) axis.getHeight();
    const auto scale = GraduationComponent::computeScale (settings, w, h);
    const juce::Font font (settings.fontHeight);
    const auto labels = GraduationComponent::layoutLabels (settings, scale, w, h,
                                                           [&font] (const juce::String& t) { return font.getStringWidthFloat (t); });
    if (labels.empty())
        return {};
    return { labels.front().text, labels.back().text };
}

//==============================================================================
TEST (SampleOverview, TheFrameShowsNothingLoadedLoadingAfter200MsAndFailuresByFileName)
{
    OverviewHost h;
    auto& frame = h.show();

    // Nothing loaded.
    EXPECT_EQ (frame.getContent(), nullptr);
    EXPECT_TRUE (frame.getMessage().isVisible());
    EXPECT_EQ (frame.getMessage().getText(), "Drag file or press record");
    // Centred, 150 wide or as wide as its one line needs.
    const auto message = frame.getMessage().getBounds();
    EXPECT_EQ (message.withX (0).withWidth (0), juce::Rectangle<int> (0, 80, 0, 40));
    EXPECT_GE (message.getWidth(), 150);
    EXPECT_NEAR (message.getCentreX(), 500, 1);

    // A file view, then loads that answer fast or slowly.
    h.load (h.writeFile ("a.wav", 1.0));
    ASSERT_NE (frame.getContent(), nullptr);
    EXPECT_FALSE (frame.getMessage().isVisible());
    auto* view = frame.getContent();

    double progress = 0.3;
    frame.loadProgress (progress);
    ASSERT_NE (frame.getProgressBar(), nullptr);
    EXPECT_FALSE (frame.getProgressBar()->isVisible());
    EXPECT_EQ (frame.getProgressBar()->getBounds(), juce::Rectangle<int> (425, 115, 150, 5));
    // Looked at again and again while less than 150 ms have passed (on a busy machine maybe only
    // once or not at all).
    const auto asked = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - asked < 150)
    {
        EXPECT_EQ (frame.getContent(), view) << "the previous view stays for the first 200 ms";
        test::runMessageLoop (5);
    }
    frame.sourceChanged (h.unit().getPlayer().getSource());
    // Past the time "Loading" would have come.
    ASSERT_TRUE (test::runTimersOnce (play::SampleOverview::loadingDelayMs));
    EXPECT_EQ (frame.getProgressBar(), nullptr);
    EXPECT_NE (frame.getContent(), nullptr);
    EXPECT_FALSE (frame.getMessage().isVisible()) << "a fast load never shows \"Loading\"";

    frame.loadProgress (progress);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return frame.getContent() == nullptr; }));
    EXPECT_TRUE (frame.getMessage().isVisible());
    EXPECT_EQ (frame.getMessage().getText(), juce::String (juce::CharPointer_UTF8 ("Loading\xe2\x80\xa6")));
    ASSERT_NE (frame.getProgressBar(), nullptr);
    EXPECT_TRUE (frame.getProgressBar()->isVisible());
    EXPECT_EQ (frame.getMessage().getBounds(), juce::Rectangle<int> (425, 80, 150, 35));

    // A failure names the file without its folders; the cause is the editor's to show.
    h.load (h.folder.file ("deep/er/missing take.wav"));
    EXPECT_EQ (frame.getContent(), nullptr);
    EXPECT_EQ (frame.getProgressBar(), nullptr);
    EXPECT_TRUE (frame.getMessage().isVisible());
    EXPECT_EQ (frame.getMessage().getText(), "Error loading missing take.wav");

    // A frame built while a file is loaded shows it at once.
    h.load (h.writeFile ("b.wav", 0.5));
    EXPECT_NE (h.show().getContent(), nullptr);
}

TEST (SampleOverviewWithPointer, TheFileViewShowsTheWindowOfItsDataValuesAndFollowsWheelScrollBarAndDoubleClick)
{
    OverviewHost h;
    h.load (h.writeFile ("ten.wav", 10.0));
    h.show();
    auto& view = h.content();

    // Span and offset 0 at load: the whole file.
    EXPECT_DOUBLE_EQ (h.data (ids::regionHrange), 10.0);
    EXPECT_DOUBLE_EQ (h.data (ids::regionHoffset), 0.0);
    EXPECT_FLOAT_EQ (view.positionToX (0), 0.0f);
    EXPECT_FLOAT_EQ (view.positionToX (480000 * play::Playhead::oneFrame), 1000.0f);

    // Span 2 and offset 1: seconds 7 to 9.
    h.setData (ids::regionHrange, 2.0);
    h.setData (ids::regionHoffset, 1.0);
    EXPECT_FLOAT_EQ (view.getWaveform().timeRange, 2.0f);
    EXPECT_FLOAT_EQ (view.getWaveform().timeOffset, 1.0f);
    EXPECT_NEAR (view.positionToX (7 * 48000 * play::Playhead::oneFrame), 0.0f, 1.0e-3f);
    EXPECT_NEAR (view.positionToX (9 * 48000 * play::Playhead::oneFrame), 1000.0f, 1.0e-2f);
    EXPECT_NEAR ((double) view.xToPosition (500.0f) / (double) play::Playhead::oneFrame, 8.0 * 48000.0, 1.0);
    const auto range = view.getTimeAxis().getSettings().range;
    EXPECT_FLOAT_EQ (range.start, 7.0f);
    EXPECT_FLOAT_EQ (range.end, 9.0f);
    const auto [first, last] = axisLabelEnds (view.getTimeAxis());
    EXPECT_EQ (first, "7 s");
    EXPECT_EQ (last, "9 s");
    EXPECT_EQ (view.getScrollBar().getCurrentRange(), juce::Range<double> (-3.0, -1.0));
    EXPECT_EQ (view.getScrollBar().getRangeLimit(), juce::Range<double> (-10.0, 0.0));

    // Alt and a sideways wheel step of 1 moves the window by 0.4 spans, kept inside the file.
    struct WheelCase
    {
        double offset;
        float deltaX;
        double expected;
    };
    const WheelCase wheels[] = { { 1.0, 1.0f, 1.8 }, { 7.5, 1.0f, 8.0 }, { 0.5, -1.0f, 0.0 }, { 3.0, -0.5f, 2.6 } };
    auto& mouse = h.mouseOver();
    for (const auto& c : wheels)
    {
        SCOPED_TRACE (c.offset);
        h.setData (ids::regionHoffset, c.offset);
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        mouse.turnWheel ({ 500, 100 }, 0.0f, c.deltaX);
        EXPECT_NEAR (h.data (ids::regionHoffset), c.expected, 1.0e-6);
    }
    // Without Alt the wheel is the parent's.
    mouse.setModifiers ({});
    mouse.turnWheel ({ 500, 100 }, 0.0f, 1.0f);
    EXPECT_NEAR (h.data (ids::regionHoffset), 2.6, 1.0e-6);

    // The scroll bar's start is minus the window's far end.
    view.getScrollBar().setCurrentRangeStart (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (h.data (ids::regionHoffset), 4.0, 1.0e-9);

    // A double-click shows the whole file.
    mouse.doubleClick ({ 500, 100 });
    EXPECT_DOUBLE_EQ (h.data (ids::regionHrange), 10.0);
    EXPECT_DOUBLE_EQ (h.data (ids::regionHoffset), 0.0);
    EXPECT_EQ (view.getScrollBar().getCurrentRange(), juce::Range<double> (-10.0, 0.0));

    // X11 has no pinch: the dragger's magnify path, called as a trackpad would, zooms around the
    // pointer (the offset counts from the right) and never past the whole file.
    struct PinchCase
    {
        float x, scale;
        double span, offset;
    };
    const PinchCase pinches[] = { { 1000.0f, 2.0f, 5.0, 0.0 }, { 500.0f, 2.0f, 5.0, 2.5 }, { 500.0f, 0.5f, 10.0, 0.0 } };
    for (const auto& c : pinches)
    {
        SCOPED_TRACE (c.x);
        h.setData (ids::regionHrange, 10.0);
        h.setData (ids::regionHoffset, 0.0);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent pinch (juce::Desktop::getInstance().getMainMouseSource(), { c.x, 100.0f }, {},
                                      juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                      juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                      juce::MouseInputSource::defaultTiltY, &view, &view, now, { c.x, 100.0f }, now, 1, false);
        view.getZoomDragger().mouseMagnify (pinch, c.scale);
        EXPECT_NEAR (h.data (ids::regionHrange), c.span, 1.0e-5);
        EXPECT_NEAR (h.data (ids::regionHoffset), c.offset, 1.0e-5);
    }
}

TEST (SampleOverviewWithPointer, AltDragDrawsANewRegionAsOneUndoStepAndShiftSlowsTheEdge)
{
    OverviewHost h;
    h.load (h.writeFile ("ten.wav", 10.0));
    h.show();
    auto& mouse = h.mouseOver();
    h.setRegion (0.5f, 1.0f);
    auto& view = h.content();
    EXPECT_EQ (view.getTooltip(), "Zoom & pan |[Alt-drag sets new region]|");

    // The pointer tells what a drag would do: pan, draw, or draw with precision (hidden).
    struct Pointer
    {
        int modifiers;
        juce::MouseCursor::StandardCursorType cursor;
    };
    const Pointer pointers[] = { { 0, juce::MouseCursor::DraggingHandCursor },
                                 { juce::ModifierKeys::altModifier, juce::MouseCursor::CrosshairCursor },
                                 { juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, juce::MouseCursor::NoCursor },
                                 { juce::ModifierKeys::shiftModifier, juce::MouseCursor::DraggingHandCursor } };
    mouse.moveTo ({ 500, 100 });
    EXPECT_TRUE (view.getScrollBar().isVisible()) << "the scroll bar shows while the pointer is over the view";
    for (const auto& p : pointers)
    {
        mouse.setModifiers (p.modifiers);
        EXPECT_EQ (view.getMouseCursor(), juce::MouseCursor (p.cursor)) << p.modifiers;
    }
    mouse.setModifiers ({});
    mouse.moveAway();
    EXPECT_FALSE (view.getScrollBar().isVisible());

    struct Step
    {
        int x;
        bool shift;
        float position, duration;
    };
    // 100 px a second; with Shift 5 px a second, and toggling Shift never makes the edge jump.
    const Step steps[] = { { 400, false, 0.3f, 0.2f },    { 100, false, 0.15f, 0.1f },   { 100, true, 0.15f, 0.1f },
                           { 300, true, 0.155f, 0.09f },  { 300, false, 0.155f, 0.09f }, { 400, false, 0.205f, 0.01f } };

    mouse.setModifiers (juce::ModifierKeys::altModifier);
    mouse.press ({ 200, 100 });
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.x);
        mouse.setModifiers (juce::ModifierKeys (juce::ModifierKeys::altModifier | (s.shift ? juce::ModifierKeys::shiftModifier : 0)));
        mouse.dragTo ({ s.x, 100 });
        EXPECT_NEAR (h.plainOf (ids::regionPosition), s.position, 1.0e-5f);
        EXPECT_NEAR (h.plainOf (ids::regionDuration), s.duration, 1.0e-5f);
    }
    mouse.release();
    mouse.setModifiers ({});

    EXPECT_EQ (h.undoManager.getUndoDescription(), "change play region");
    h.undoManager.undo();
    EXPECT_NEAR (h.plainOf (ids::regionPosition), 0.5f, 1.0e-6f);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 1.0f, 1.0e-6f);

    // A plain drag zooms and pans, and leaves the region alone.
    mouse.press ({ 500, 100 });
    mouse.dragTo ({ 500, 150 });
    mouse.release();
    EXPECT_LT (h.data (ids::regionHrange), 10.0);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 1.0f, 1.0e-6f);
}

// A patch naming a file but no span shows the whole file, and showing it is no edit: the patch
// stays unmodified.
TEST (SampleOverview, AFileWithoutASpanIsShownWholeWithoutAnEdit)
{
    OverviewHost h;
    h.load (h.writeFile ("ten.wav", 10.0));
    ASSERT_EQ (h.data (ids::regionHrange), 0.0);
    h.undoManager.clearUndoHistory();

    h.show();
    h.settle();

    EXPECT_DOUBLE_EQ (h.data (ids::regionHrange), 10.0);
    EXPECT_FLOAT_EQ (h.content().getWaveform().timeRange, 10.0f);
    EXPECT_FALSE (h.undoManager.canUndo()) << h.undoManager.getUndoDescription();
}

TEST (SampleOverview, StartingARecordingShowsTheGrowingRecordingWithItsAxisAtTheRecordedDuration)
{
    OverviewHost h;
    h.load (h.writeFile ("ten.wav", 10.0));
    auto& frame = h.show();
    ASSERT_NE (dynamic_cast<play::SampleOverviewContent*> (frame.getContent()), nullptr);

    h.set ("record", 1.0f);
    for (int b = 0; b < 60; ++b)
        h.render ([] (int c, int i) { return test::noise (c, i) * 0.5f; });
    auto& recorder = h.unit().getRecorder();
    ASSERT_TRUE (recorder.isRecording());
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return recorder.getFedLength().load() > 0; }));

    auto* recording = dynamic_cast<play::SampleRecordOverview*> (frame.getContent());
    ASSERT_NE (recording, nullptr);
    EXPECT_FALSE (frame.getMessage().isVisible());
    EXPECT_EQ (recording->getBounds(), frame.getLocalBounds());

    for (int round = 0; round < 2; ++round)
    {
        for (int b = 0; b < 40; ++b)
            h.render ([] (int c, int i) { return test::noise (c, i) * 0.5f; });
        const auto before = recorder.getFedLength().load();
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return recorder.getFedLength().load() > before; }));
        recording->refresh();
        const auto seconds = (float) recorder.getFedLength().load() / 48000.0f;
        EXPECT_FLOAT_EQ (recording->getTimeAxis().getSettings().range.end, seconds);
        EXPECT_FLOAT_EQ (recording->getWaveform().timeRange, seconds);
    }

    // Stopping installs the recording as the source: a file view of it.
    h.set ("record", 0.0f);
    for (int b = 0; b < 30; ++b)
        h.render ([] (int, int) { return 0.0f; });
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return dynamic_cast<play::SampleOverviewContent*> (frame.getContent()) != nullptr; }));
    EXPECT_EQ (h.content().getLength(), recorder.getRecordedLength());
}

} // namespace
} // namespace tep

namespace tep
{
namespace
{

TEST (SampleOverview, AFileViewKeepsItsSourceAliveAfterTheUnitHasLetGoOfIt)
{
    test::OverviewHost h;
    h.load (h.writeFile ("one.wav", 1.0));
    for (int b = 0; b < 4; ++b)
        h.render (test::OverviewHost::silence);

    auto source = h.unit().getPlayer().getSource();
    ASSERT_NE (source, nullptr);
    const std::weak_ptr<play::Player::Source> watched = source;
    auto view = std::make_unique<play::SampleOverviewContent> (h.unit(), std::move (source), nullptr);
    view->setSize (400, 100);

    // Another file replaces it: the player and then its collector let go; the view's copy keeps
    // it drawable.
    h.load (h.writeFile ("two.wav", 0.5));
    for (int b = 0; b < 8; ++b)
        h.render (test::OverviewHost::silence);
    // The collector has swept.
    ASSERT_TRUE (test::runTimersOnce (play::Player::Collector::sweepIntervalMs));
    EXPECT_FALSE (watched.expired());
    EXPECT_EQ (test::paintComponent (*view).getWidth(), 400);

    view.reset();
    for (int b = 0; b < 8; ++b)
        h.render (test::OverviewHost::silence);
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return watched.expired(); }));
}

} // namespace
} // namespace tep
