/*
 * Checks the play unit's cursor area on a 48 kHz stereo unit: the corner controls' layout against
 * the container height, cursor visibility and colour against the playhead switches, the pitch axis
 * and quantize against the rate, and the live view's region and window over a loaded file.
 * CursorAreaHost holds the unit, a temporary folder for the files, the channel infos and the
 * container holding the area. Tests change parameters through setPlain and then call flush, which
 * pushes the values through the document and every listener of the area before anything is read
 * back.
 */
#include <gtest/gtest.h>

#include "ui/ResponsiveDesign.h"
#include "ui/UnitEditorLayout.h"
#include "units/play/CursorArea.h"
#include "engine/ChannelInfos.h"
#include "files/FileTestSupport.h"
#include "support/UnitEditorHost.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"

#include <memory>

namespace tep
{
namespace
{

namespace ids = play::ids;

// A play unit at 48 kHz in stereo, as the program holds it, with a cursor area filling a
// container of the given size; files are written by the tests.
struct CursorAreaHost : test::UnitEditorHost
{
    // The area fills the container exactly, so any bounds read later are in the container's
    // coordinates.
    explicit CursorAreaHost (int w = 600, int h = 400) : UnitEditorHost (play::description)
    {
        area = std::make_unique<play::CursorArea> (unit(), channelInfos);
        container.addAndMakeVisible (*area);
        container.setSize (w, h);
        area->setBounds (0, 0, w, h);
        settle();
    }

    // The area is destroyed here, in the destructor body, before the container it is a child of
    // and the host that owns the unit it refers to.
    ~CursorAreaHost() { area.reset(); }

    play::Processor& unit() { return processor<play::Processor>(); }

    // A stereo sine of the duration at 48 kHz, named in "source" and loaded.
    void load (const juce::String& name, double seconds)
    {
        // A 3 Hz stereo sine at 48 kHz: 10 seconds make 480000 frames. The file is loaded by
        // naming it in the document's "source" value, as a user would.
        const auto file = test::writeWav (folder.file (name), test::makeSine (2, (int) (seconds * 48000.0), 3.0, 48000.0), 48000.0);
        document().getValueById (ids::source.toString()).setValue (file.getFullPathName());
        // Loading runs off the message thread, so the message loop runs until the unit stops
        // loading, for up to 20 seconds.
        EXPECT_TRUE (test::runMessageLoopUntil ([this] { return ! unit().isLoading(); }, 20000));
    }

    void setPlain (const juce::Identifier& id, float v) { set (id.toString(), v); }
    float plainOf (const juce::Identifier& id) { return plain (id.toString()); }

    // The document's values go first, so the area's listener and then the live view's listener see
    // the new values when they flush; the live view is only there once a file is loaded.
    void flush()
    {
        document().flushParameterValues();
        area->getParameterListener().flush();
        if (auto* live = area->getVisualization())
            live->getParameterListener().flush();
        settle();
    }

    test::TemporaryFolder folder;
    ChannelInfos channelInfos { 2 };
    ResponsiveDesign::ContainerComponent container;
    std::unique_ptr<play::CursorArea> area;
};

TEST (PlayCursorArea, CornerControlsFollowTheContainerHeight)
{
    // The heights 225 and 226 fall on either side of the point where the corner controls appear,
    // and 400 is well above it.
    for (const auto height : { 225, 226, 400 })
    {
        SCOPED_TRACE (height);
        CursorAreaHost h (600, height);
        auto& area = *h.area;
        const auto inner = UnitEditorLayout::cursorValueArea (area.getCursors());
        EXPECT_EQ (area.getPitchAxis().getBounds(), inner);
        // Below 226 pixels both controls shrink to an empty rectangle at the middle of the
        // 600-pixel-wide container, for example (300, 112) at height 225.
        if (height < 226)
        {
            EXPECT_EQ (area.getQuantizeButton().getBounds(), juce::Rectangle<int> (300, height / 2, 0, 0));
            EXPECT_EQ (area.getRateSlider().getBounds(), juce::Rectangle<int> (300, height / 2, 0, 0));
            continue;
        }
        EXPECT_EQ (area.getQuantizeButton().getBounds(), juce::Rectangle<int> (inner.getX() + 10, inner.getY() + 10, 25, 25));
        const auto slider = area.getRateSlider().getBounds();
        // The slider's height is seven eighths of a, capped at 180: an a of 160 gives 140, an a of
        // 240 gives 210, which the cap cuts to 180.
        const auto a = inner.getHeight() - 20;
        EXPECT_EQ (slider.getHeight(), std::min (a * 7 / 8, 180));
        EXPECT_EQ (slider.getWidth(), 25);
        EXPECT_EQ (slider.getRight(), inner.getRight() - 30) << "near the right edge";
        EXPECT_EQ (slider.getCentreY(), inner.getY() + 10 + a / 2) << "centred vertically";
    }
}

TEST (PlayCursorArea, CursorsFollowTheirPlayheadsAndASecondOneRecoloursTheFirst)
{
    CursorAreaHost h;
    auto& cursors = h.area->getCursors();
    // One cursor for each of the 16 playheads, named from 1, so index 3 is "Playhead 4".
    ASSERT_EQ (cursors.size(), 16);
    EXPECT_EQ (cursors[3]->getName(), "Playhead 4");

    h.setPlain (ids::spread, 0.0f);
    h.setPlain (ids::active[0], 1.0f);
    h.setPlain (ids::active[1], 0.0f);
    h.flush();
    ASSERT_TRUE (cursors[0]->isVisible());
    ASSERT_FALSE (cursors[1]->isVisible());
    // The colour of playhead 1 while it is the only active one, so that the next step can show it
    // changing.
    const auto alone = cursors[0]->getSettings().colour;

    h.setPlain (ids::active[1], 1.0f);
    h.flush();
    ASSERT_TRUE (cursors[1]->isVisible());
    EXPECT_NE (cursors[0]->getSettings().colour, alone);
    // With two active, each cursor's colour is ChannelInfos::blendedColour for its own index, with
    // 2 and with the spread of 0 set above.
    EXPECT_EQ (cursors[0]->getSettings().colour, h.channelInfos.blendedColour (0, 2, 0.0f));
    EXPECT_EQ (cursors[1]->getSettings().colour, h.channelInfos.blendedColour (1, 2, 0.0f));
}

TEST (PlayCursorArea, ThePitchAxisShowsTheSoundingTransposition)
{
    struct Case
    {
        float rate;
        bool shown;
        float start, end;
    };
    CursorAreaHost h;
    auto& axis = h.area->getPitchAxis();
    // Rates 0 and 0.00005 hide the axis. Otherwise the -24 to 24 st range moves by 12·log2|rate|:
    // rate 2 adds 12 (-12 to 36), rate -0.5 takes 12 off (-36 to 12), and only the magnitude
    // counts.
    for (const auto& c : { Case { 0.0f, false, 0, 0 }, Case { 0.00005f, false, 0, 0 }, Case { 2.0f, true, -12.0f, 36.0f },
                           Case { -0.5f, true, -36.0f, 12.0f }, Case { 1.0f, true, -24.0f, 24.0f } })
    {
        SCOPED_TRACE (c.rate);
        h.setPlain (ids::rate, c.rate);
        h.flush();
        EXPECT_EQ (axis.isVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_NEAR (axis.getSettings().range.start, c.start, 1.0e-4f);
            EXPECT_NEAR (axis.getSettings().range.end, c.end, 1.0e-4f);
        }
    }
    // Positive values get a plus sign and zero gets none.
    EXPECT_EQ (axis.getSettings().toText (12.0f), "+12 st");
    EXPECT_EQ (axis.getSettings().toText (0.0f), "0 st");
    EXPECT_EQ (axis.getSettings().toText (-2.5f), "-2.5 st");
}

TEST (PlayCursorArea, QuantizeRoundsWhatThePlayheadsSoundInOneUndoStep)
{
    struct Case
    {
        float rate, pitch, expected;
    };
    // The sounding pitch, pitch plus 12·log2|rate|, is rounded and stored back: at rate 2, 0.4
    // sounds as 12.4, rounds to 12 and stores 0; at rate -2, 0.6 sounds as 12.6, rounds to 13 and
    // stores 1; halves round away from zero.
    for (const auto& c : { Case { 1.0f, 2.5f, 3.0f }, Case { 1.0f, -2.5f, -3.0f }, Case { 1.0f, 2.4f, 2.0f },
                           Case { 2.0f, 0.4f, 0.0f }, Case { -2.0f, 0.6f, 1.0f }, Case { 0.0f, 2.5f, 2.5f } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " " + juce::String (c.pitch));
        CursorAreaHost h;
        h.setPlain (ids::rate, c.rate);
        h.setPlain (ids::pitch[0], c.pitch);
        // Playhead 16 is inactive by default and holds the mirrored pitch, yet it is rounded too:
        // -2.4 at rate 1 becomes -2, so its result is the negated expectation.
        h.setPlain (ids::pitch[15], -c.pitch);
        h.document().flushParameterValues();
        // Closing the transaction here keeps the parameter setup out of the step that the click
        // adds.
        h.globals.undoManager.beginNewTransaction();

        h.area->getQuantizeButton().triggerClick();
        h.settle();
        h.document().flushParameterValues();

        // The tolerance leaves room for the parameter's normalised round trip.
        EXPECT_NEAR (h.plainOf (ids::pitch[0]), c.expected, 0.003f);
        EXPECT_NEAR (h.plainOf (ids::pitch[15]), c.rate == 0.0f ? -c.pitch : -c.expected, 0.003f);
        // At rate 0 no pitch sounds: nothing moves and nothing enters the history.
        EXPECT_EQ (h.undoNames()[0] == "quantize all pitches", c.rate != 0.0f);
    }
}

TEST (PlayCursorArea, TheLiveViewCentresTheRegionInTwiceItsLength)
{
    struct Case
    {
        // The position and duration are fractions of the file, the declick is in seconds, and the
        // expected region and window are in seconds of the 10 s file.
        float position, duration, declick;
        float regionStart, regionEnd, windowStart, windowEnd;
    };
    CursorAreaHost h;
    EXPECT_EQ (h.area->getVisualization(), nullptr) << "nothing loaded";

    h.load ("ten.wav", 10.0);
    auto* live = h.area->getVisualization();
    ASSERT_NE (live, nullptr);
    EXPECT_EQ (live->getBounds(), UnitEditorLayout::cursorValueArea (h.area->getCursors()));
    // Child index 0 paints first, so the cursors are drawn over the live view.
    EXPECT_EQ (h.area->getIndexOfChildComponent (live), 0) << "behind the cursors";

    // At position 0.5 and duration 0.1, the 1 s region sits at 4.5 to 5.5 and the window doubles
    // it to 4 to 6. A 2 ms region with a 10 ms declick gets a 10 ms window, 4.995 to 5.005. At
    // position 0 the region stays inside the file (0 to 1), but the window, 0.5 s on each side,
    // starts before the file.
    for (const auto& c : { Case { 0.5f, 0.1f, 0.0f, 4.5f, 5.5f, 4.0f, 6.0f },
                           Case { 0.5f, 0.0002f, 0.01f, 4.999f, 5.001f, 4.995f, 5.005f },
                           Case { 0.0f, 0.1f, 0.0f, 0.0f, 1.0f, -0.5f, 1.5f } })
    {
        SCOPED_TRACE (juce::String (c.duration));
        h.setPlain (ids::envelopeDeclick, c.declick);
        h.setPlain (ids::regionPosition, c.position);
        h.setPlain (ids::regionDuration, c.duration);
        h.flush();
        EXPECT_NEAR (live->getRegion().getStart(), c.regionStart, 1.0e-4f);
        EXPECT_NEAR (live->getRegion().getEnd(), c.regionEnd, 1.0e-4f);
        EXPECT_NEAR (live->getWindow().getStart(), c.windowStart, 1.0e-4f);
        EXPECT_NEAR (live->getWindow().getEnd(), c.windowEnd, 1.0e-4f);
        EXPECT_NEAR (live->getWaveform().timeRange, c.windowEnd - c.windowStart, 1.0e-4f);
        // The waveform's offset counts back from the end of the file: a window ending at 6 s of a
        // 10 s file gives 4.
        EXPECT_NEAR (live->getWaveform().timeOffset, 10.0f - c.windowEnd, 1.0e-3f);
        EXPECT_NEAR (live->getTimeAxis().getSettings().range.start, c.windowStart, 1.0e-4f);
    }

    // A failed load takes the live view away.
    h.area->loadFailed ("gone");
    // Calling loadFailed directly on the area, with no load running, is enough to drop the live
    // view.
    EXPECT_EQ (h.area->getVisualization(), nullptr);
}

} // namespace
} // namespace tep
