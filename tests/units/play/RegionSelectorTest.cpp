/*
 * Tests the play unit's region geometry helpers: region placement, the mapping between position
 * and x, label placement, envelope pixels and fill alpha. It also tests the region selector's trim
 * handles and beam under pointer drags, and the overview's envelope and playhead layers.
 * RegionHost loads a 10 s file shown whole in a 1000 px view and sets the region. Tests read
 * parameters back through plainOf and undo through the host's undo manager.
 */
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "support/Pixels.h"
#include "ui/Cursor.h"
#include "units/play/OverviewGeometry.h"
#include "units/play/OverviewHost.h"
#include "units/play/RegionMath.h"

#include <cmath>

namespace tep
{
namespace
{

using test::OverviewHost;
namespace ids = play::ids;

// The position units of one frame; positions below are frame counts times this.
constexpr int64_t frame = play::Playhead::oneFrame;

// A 10 s file in a 1000 x 200 view shown whole, with the region set: 100 px a second.
struct RegionHost : OverviewHost
{
    // The defaults give a region from 0.2 to 0.4 of the file, which is 2 to 4 s, or x 200 to 400.
    explicit RegionHost (float position = 0.3f, float duration = 0.2f)
    {
        load (writeFile ("ten.wav", 10.0));
        show();
        setRegion (position, duration);
    }

    play::RegionSelector& selector() { return content().getRegionSelector(); }
};

//==============================================================================
TEST (RegionGeometry, RegionPlacementMappingLabelsAndEnvelopeCurveByValue)
{
    // The region keeps its duration and slides inside the file.
    struct Placement
    {
        double position, duration, start, end;
    };
    // Position is the region's centre and its duration is kept. A region that would leave the file
    // slides back inside: 0.05 with 0.2 would span -0.05 to 0.15, so it becomes 0 to 0.2.
    const Placement placements[] = { { 0.5, 0.2, 0.4, 0.6 }, { 0.05, 0.2, 0.0, 0.2 }, { 0.95, 0.2, 0.8, 1.0 },
                                     { 0.5, 1.0, 0.0, 1.0 }, { 0.2, 0.0, 0.2, 0.2 }, { 0.0, 1.0, 0.0, 1.0 } };
    for (const auto& p : placements)
    {
        const auto r = play::placeRegion (p.position, p.duration);
        EXPECT_NEAR (r.start, p.start, 1.0e-12) << p.position << " " << p.duration;
        EXPECT_NEAR (r.end, p.end, 1.0e-12) << p.position << " " << p.duration;
    }

    // Position and x: a 10 s file at 48 kHz, 1000 px, seconds 7 to 9; an empty source maps to 0.
    play::OverviewWindow w { 480000, 48000.0f, 48000.0f, 2.0f, 1.0f, 1000.0f };
    // Second 8 is 1 s past second 7, giving 500 px.
    EXPECT_NEAR (play::positionToX (w, 8 * 48000 * frame), 500.0f, 1.0e-3f);
    // Positions past the view are not clamped: second 10 is 3 s × 500 = 1500 px.
    EXPECT_NEAR (play::positionToX (w, 10 * 48000 * frame), 1500.0f, 1.0e-2f);
    // 250 px is 0.5 s past second 7.
    EXPECT_NEAR ((double) play::xToPosition (w, 250.0f) / (double) frame, 7.5 * 48000.0, 1.0e-3);
    auto empty = w;
    empty.length = 0;
    EXPECT_EQ (play::positionToX (empty, 5 * frame), 0.0f);
    auto narrow = w;
    narrow.width = 0.0f;
    // With zero width, any x maps to the view's start, second 7.
    EXPECT_NEAR ((double) play::xToPosition (narrow, 10.0f) / (double) frame, 7.0 * 48000.0, 1.0e-3);

    // Labels: inside the band from 90 px, else outside, unless that leaves the view.
    struct Labels
    {
        float x0, x1;
        bool startInside, endInside;
        float startX, endX;
    };
    // Boxes are 42 × 12 and sit 3 px from an edge. For 100 to 190 (90 px wide), both fit inside:
    // 103 and 190 - 45 = 145. At 89 px wide both go outside: 55 and 192. For 40 to 60, an outside
    // start at -5 would leave the view, so it stays inside at 43. For 900 to 960, an outside end
    // would reach 1005, so it stays inside at 915.
    const Labels labels[] = { { 100.0f, 190.0f, true, true, 103.0f, 145.0f },   { 100.0f, 189.0f, false, false, 55.0f, 192.0f },
                              { 40.0f, 60.0f, true, false, 43.0f, 63.0f },      { 900.0f, 960.0f, false, true, 855.0f, 915.0f },
                              { 45.0f, 955.0f, true, true, 48.0f, 910.0f },     { 46.0f, 46.0f, false, false, 1.0f, 49.0f } };
    for (const auto& l : labels)
    {
        SCOPED_TRACE (juce::String (l.x0) + " " + juce::String (l.x1));
        const auto placed = play::placeRegionLabels (l.x0, l.x1, 1000.0f);
        EXPECT_EQ (placed.startInside, l.startInside);
        EXPECT_EQ (placed.endInside, l.endInside);
        EXPECT_EQ (placed.startBox, juce::Rectangle<float> (l.startX, 0.0f, 42.0f, 12.0f));
        EXPECT_EQ (placed.endBox, juce::Rectangle<float> (l.endX, 0.0f, 42.0f, 12.0f));
        // Inside labels are aligned toward their edge and outside labels away from it, so text
        // always sits against the edge.
        EXPECT_EQ (placed.startJustification, l.startInside ? juce::Justification::centredLeft : juce::Justification::centredRight);
        EXPECT_EQ (placed.endJustification, l.endInside ? juce::Justification::centredRight : juce::Justification::centredLeft);
    }

    // The envelope in pixels: 100 px with fades of a quarter and a tenth of E.
    const auto e = play::EnvelopePixels::make (50.0f, 150.0f, 1000 * frame, 250 * frame, 100 * frame, 1.0f);
    struct Gain
    {
        float t, gain;
    };
    // The fades are curved: halfway through either fade the gain is 0.75, not 0.5. Gain is 0
    // outside the span.
    const Gain gains[] = { { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 12.5f, 0.75f }, { 25.0f, 1.0f },
                           { 60.0f, 1.0f }, { 95.0f, 0.75f }, { 100.0f, 0.0f }, { 101.0f, 0.0f } };
    for (const auto& g : gains)
        EXPECT_NEAR (e.gainAt (g.t), g.gain, 1.0e-5f) << g.t;
    // A zero length gives zero-width fades and a gain of 1 throughout.
    const auto flat = play::EnvelopePixels::make (50.0f, 150.0f, 0, 250 * frame, 100 * frame, 1.0f);
    EXPECT_EQ (flat.fadeIn, 0.0f);
    EXPECT_EQ (flat.gainAt (0.0f), 1.0f) << "an envelope of no length draws without fades";
    // With the last argument at 2, halfway through a 50 px fade gives 0.4375 instead of 0.75.
    EXPECT_NEAR (play::EnvelopePixels::make (0.0f, 100.0f, 100 * frame, 50 * frame, 0, 2.0f).gainAt (25.0f), 0.4375f, 1.0e-5f);

    // The fill's alpha at the top: 0.15 / sqrt (n).
    EXPECT_EQ (play::envelopeFillAlpha (1), 38);
    EXPECT_EQ (play::envelopeFillAlpha (2), 27);
    EXPECT_EQ (play::envelopeFillAlpha (16), 10);
    EXPECT_EQ (play::envelopeFillAlpha (0), 0);
}

//==============================================================================
TEST (RegionSelectorWithPointer, TrimHandlesMoveOneEdgeWithPrecisionAndAreOneUndoStep)
{
    RegionHost h;
    auto& view = h.content();
    auto& selector = h.selector();
    // At 100 px a second the region spans 200 to 400. The 4 px handles sit inside it, so the end
    // handle starts at 397. They are 188 tall, leaving the top 12 px for the beam.
    EXPECT_EQ (selector.getBeginHandle().getBounds(), juce::Rectangle<int> (200, 0, 4, 188));
    EXPECT_EQ (selector.getEndHandle().getBounds(), juce::Rectangle<int> (397, 0, 4, 188));
    EXPECT_EQ (selector.getBeam().getBounds().withWidth (0), juce::Rectangle<int> (200, 0, 0, 12));
    // The beam's width is truncated from the edges' x, so it may be off by a pixel.
    EXPECT_NEAR (selector.getBeam().getWidth(), 200, 1) << "truncated from the edges' x";
    EXPECT_EQ (selector.getBeginHandle().getTooltip(), "Begin of region  |[Shift precision]|");
    EXPECT_EQ (selector.getEndHandle().getTooltip(), "End of region  |[Shift precision]|");

    // 480 frames a pixel, 24 with Shift; pressing or releasing Shift never makes the edge jump.
    struct Step
    {
        int x;
        bool shift;
        float start, end;
    };
    // 480000 frames over 1000 px is 480 frames a pixel, or 24 with Shift. Dragging the begin from
    // 201 to 501 passes the end and pushes it to 240000, where it stays. 411 with Shift adds 10 ×
    // 24 = 240 frames, and 431 without Shift adds 20 × 480 = 9600 from there, so there is no jump.
    const Step steps[] = { { 301, false, 144000.0f, 192000.0f }, { 501, false, 240000.0f, 240000.0f },
                           { 401, false, 192000.0f, 240000.0f }, { 411, true, 192240.0f, 240000.0f },
                           { 431, false, 201840.0f, 240000.0f } };
    auto& mouse = h.mouseOver();
    mouse.press ({ 201, 100 });
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.x);
        mouse.setModifiers (s.shift ? juce::ModifierKeys::shiftModifier : 0);
        mouse.dragTo ({ s.x, 100 });
        EXPECT_FLOAT_EQ (view.getRegionStart(), s.start);
        EXPECT_FLOAT_EQ (view.getRegionEnd(), s.end);
    }
    mouse.setModifiers ({});
    mouse.release();
    // Position is the centre over the file length; the duration is 240000 - 201840 = 38160 frames.
    EXPECT_NEAR (h.plainOf (ids::regionPosition), (201840.0f + 240000.0f) / 2.0f / 480000.0f, 1.0e-6f);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 38160.0f / 480000.0f, 1.0e-6f);

    EXPECT_EQ (h.undoManager.getUndoDescription(), "change play region");
    h.undoManager.undo();
    EXPECT_NEAR (h.plainOf (ids::regionPosition), 0.3f, 1.0e-6f);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 0.2f, 1.0e-6f);
    // One undo restores both parameters, so the whole drag is a single step.
    EXPECT_FALSE (h.undoManager.canUndo() && h.undoManager.getUndoDescription() == "change play region");

    // A double-click on "End" takes the end to the file's end and leaves the start.
    h.setRegion (0.3f, 0.2f);
    // x 398 is on the end handle.
    mouse.doubleClick ({ 398, 100 });
    // The start stays at 0.2 and the end goes to 1.0, giving a centre of 0.6 and a duration of
    // 0.8.
    EXPECT_NEAR (h.plainOf (ids::regionPosition), 0.6f, 1.0e-6f);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 0.8f, 1.0e-6f);
}

TEST (RegionSelectorWithPointer, AutomationDuringAHandleDragDoesNotMoveTheDrawnRegion)
{
    RegionHost h;
    auto& view = h.content();
    auto& mouse = h.mouseOver();
    mouse.press ({ 201, 100 });
    mouse.dragTo ({ 301, 100 });
    const auto beam = h.selector().getBeam().getBounds();

    auto& position = h.param (ids::regionPosition.toString());
    // Changes the position parameter in the middle of the drag.
    position.setValueNotifyingHost (position.convertTo0to1 (0.9f));
    h.settle();
    // The drawn start stays at the drag's 100 px × 480 = 144000.
    EXPECT_FLOAT_EQ (view.getRegionStart(), 144000.0f);
    EXPECT_EQ (h.selector().getBeam().getBounds(), beam);

    // Released, the drawn region follows the parameters again.
    mouse.release();
    h.settle();
    const auto expected = play::placeRegion (h.plainOf (ids::regionPosition), h.plainOf (ids::regionDuration));
    EXPECT_NEAR (view.getRegionStart(), expected.start * 480000.0, 1.0);
    EXPECT_NEAR (view.getRegionEnd(), expected.end * 480000.0, 1.0);
}

TEST (RegionSelectorWithPointer, TheBeamMovesStopsAtTheEdgesResizesAndIsTheRegionsDropTarget)
{
    // 0.5 and 0.4 give a region from 0.3 to 0.7, so the beam spans x 300 to 700.
    RegionHost h (0.5f, 0.4f);
    auto& beam = h.selector().getBeam();
    EXPECT_EQ (beam.getBounds(), juce::Rectangle<int> (300, 0, 400, 12));
    EXPECT_EQ (beam.getTooltip(), "Move or resize region  |[Shift precision]|");

    // As a drop target: no parameter of its own, the two region parameters in order.
    EXPECT_EQ (beam.getParameter(), nullptr);
    EXPECT_EQ (beam.getPriority(), 0);
    // The anchor is the beam's centre in its own coordinates: 400 / 2 and 12 / 2.
    EXPECT_EQ (beam.getAnchorPoint(), juce::Point<int> (200, 6));
    const auto targets = beam.getModulatedParameters();
    ASSERT_EQ (targets.size(), 2);
    EXPECT_EQ (targets[0]->getParameterID(), "region_position");
    EXPECT_EQ (targets[1]->getParameterID(), "region_duration");

    // 0.001 of the file a pixel; stuck at 0.8, it turns back at once; up lengthens, pushing the
    // centre away from the nearer end.
    struct Step
    {
        int x, y;
        float position, duration;
    };
    // The centre cannot pass 0.8 with a duration of 0.4. Past that point extra movement is not
    // stored, so going from 950 back to 940 gives 0.79 at once. Moving 100 px up adds 0.1 to the
    // duration, and the centre moves to 0.75 so the region ends at 1.0.
    const Step steps[] = { { 700, 6, 0.7f, 0.4f },  { 900, 6, 0.8f, 0.4f },  { 950, 6, 0.8f, 0.4f },
                           { 940, 6, 0.79f, 0.4f }, { 940, -94, 0.75f, 0.5f }, { 930, -94, 0.74f, 0.5f } };
    auto& mouse = h.mouseOver();
    mouse.press ({ 500, 6 });
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.x) + ", " + juce::String (s.y));
        mouse.dragTo ({ s.x, s.y });
        EXPECT_NEAR (h.plainOf (ids::regionPosition), s.position, 1.0e-5f);
        EXPECT_NEAR (h.plainOf (ids::regionDuration), s.duration, 1.0e-5f);
    }
    mouse.release();
    // The beam has its own undo description, different from a handle trim.
    EXPECT_EQ (h.undoManager.getUndoDescription(), "drag play region");
    h.undoManager.undo();
    EXPECT_NEAR (h.plainOf (ids::regionPosition), 0.5f, 1.0e-6f);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 0.4f, 1.0e-6f);

    // A double-click selects the whole file.
    h.settle();
    // A double-click on the beam sets the duration to 1 with the centre at 0.5.
    mouse.doubleClick ({ 500, 6 });
    EXPECT_NEAR (h.plainOf (ids::regionPosition), 0.5f, 1.0e-6f);
    EXPECT_NEAR (h.plainOf (ids::regionDuration), 1.0f, 1.0e-6f);
}

//==============================================================================
TEST (SampleOverviewLayers, EnvelopeFillStartsAtAlphaOf015OverRootNAndPlayheadsShowWhereTheyPlay)
{
    RegionHost h (0.5f, 0.5f);
    // Sets fades and declick to zero and starts playback.
    h.set ("envelope_fade", 0.0f);
    h.set ("envelope_declick", 0.0f);
    h.set ("global_play", 1.0f);

    // The fill's alpha at y, as the gradient gives it, composited over n layers.
    const auto& overlay = h.content().getEnvelopes();
    const auto hgt = (float) overlay.getHeight();
    ASSERT_EQ (overlay.getHeight(), 188);
    // The fill's alpha falls linearly from envelopeFillAlpha at the top to 0 at the bottom,
    // sampled at each pixel's centre. n layers composite as 1 - (1 - a)^n.
    const auto expectedAlpha = [&] (int n, int y) {
        const auto layer = (float) play::envelopeFillAlpha (n) / 255.0f * (1.0f - ((float) y + 0.5f) / hgt);
        return 1.0f - std::pow (1.0f - layer, (float) n);
    };

    for (const auto n : { 1, 2 })
    {
        SCOPED_TRACE (n);
        // Turning on a second playhead gives two envelope layers.
        h.set ("active_1", n == 2 ? 1.0f : 0.0f);
        // Renders blocks so the player's state reaches the view before painting.
        for (int b = 0; b < 20; ++b)
            h.render (OverviewHost::silence);
        h.settle();
        auto image = test::paintComponent (h.content().getEnvelopes());
        for (const auto y : { 5, 60, 150 })
            EXPECT_NEAR (image.getPixelAt (500, y).getFloatAlpha(), expectedAlpha (n, y), 2.5f / 255.0f) << y;
        // x 100 is at 1 s, outside the region from 2.5 to 7.5 s.
        EXPECT_EQ (image.getPixelAt (100, 60).getAlpha(), 0) << "nothing outside the region";
    }

    // Each playing voice: a bar around the middle; its marker 9.5 px above the bottom.
    const auto& voice = h.unit().getPlayer().getPlayhead (0).getVoice (h.unit().getPlayer().getPlayhead (0).getCurrentVoiceIndex());
    ASSERT_TRUE (voice.isPlaying());
    auto image = test::paintComponent (h.content().getPlayheads());
    const auto x = (int) std::floor (h.content().positionToX (voice.getShownPosition()));
    // Looks for the marker in a 13 px wide box near the bottom, centred on the voice's x.
    const auto marker = test::paintedBounds (image, 0, { x - 6, 186, 13, 10 });
    EXPECT_FALSE (marker.isEmpty());
    EXPECT_NEAR (marker.getCentreX(), x, 3);
    // The first 200 px (2 s) lie before the region, so nothing is painted there.
    EXPECT_EQ (test::paintedBounds (image, 0, { 0, 0, 200, 200 }), juce::Rectangle<int>()) << "no playhead there";

    // With the editor's cursors: the marker takes its cursor's colour and a ring when selected.
    Globals globals;
    h.document.setGlobals (globals);
    juce::OwnedArray<Cursor> bank;
    for (size_t i = 0; i < (size_t) play::numPlayheads; ++i)
        bank.add (new Cursor ({ 0, false, true, juce::Colours::white, 12.0f, 0.0f, {} }, h.document, ids::start[i], ids::pitch[i],
                              std::nullopt, ids::active[i], std::nullopt));
    // Makes playhead 0's cursor red, so its marker can be found by colour.
    bank[0]->getSettings().colour = juce::Colours::red;
    Cursors cursors (h.document, std::move (bank), false, nullptr, { 0, 10.0f, 10.0f });
    h.cursors = &cursors;
    h.show();
    const juce::Rectangle<int> around { x - 8, 180, 17, 20 };
    const auto plain = test::paintComponent (h.content().getPlayheads());
    // More than 4 strongly red, nearly opaque pixels must appear around the marker.
    EXPECT_GT (test::countPixels (plain, around, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getAlpha() > 200; }), 4);
    const auto unringed = test::paintedBounds (plain, 0, around);

    // Selecting cursor 0 adds a ring, which widens the painted bounds to at least 10 px.
    cursors.getLassoSelection().selectOnly (cursors[0]);
    const auto ringed = test::paintedBounds (test::paintComponent (h.content().getPlayheads()), 0, around);
    EXPECT_GE (ringed.getWidth(), 10);
    EXPECT_GT (ringed.getWidth(), unringed.getWidth());
    h.frame.reset();
}

} // namespace
} // namespace tep
