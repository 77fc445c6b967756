/*
 * Tests the correlation meter view of a viz unit. A fixture builds a real processor with some
 * channels and puts the meter, 200 x 200, into a unit panel. It renders a signal until the
 * correlation side publishes, and update() then draws that frame into the trail image. The tests
 * check where the discs land for correlated, antiphase and mono signals, how level maps to size
 * and opacity, and how the trails fade in silence. They also check the zoom slider layout, how
 * zoom places sources and grids, how dragged sources stay inside the view, and the
 * proportional-fit helper.
 */
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "support/DesktopMouse.h"
#include "support/Pixels.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/CorrelationMeterComponent.h"
#include "units/viz/VizHost.h"
#include "units/viz/VizLayout.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

using test::VizHost;
using viz::CorrelationMeterComponent;

constexpr double twoPi = 6.283185307179586;
constexpr float sampleRate = 48000.0f;

// A real viz unit of some channels with the correlation meter on it, 200 x 200 inside a tall
// unit panel, at the default zoom of 0.5 (the sources on a circle of radius 50 around (100, 100)).
class CorrelationView
{
public:
    explicit CorrelationView (int numChannels, int panelHeight = 400) : infos (numChannels)
    {
        // The document gets the globals before make() builds the processor. The view is built only
        // after make(), since it is handed host.processor->correlation.
        host.document.setGlobals (globals);
        host.make (sampleRate, numChannels);
        view = std::make_unique<CorrelationMeterComponent> (host.processor->correlation, host.document, infos);
        panel.setSize (400, panelHeight);
        panel.addAndMakeVisible (*view);
        // The view sits at the panel's top left, so view and panel coordinates agree for the mouse
        // tests.
        view->setBounds (0, 0, 200, 200);
    }

    // The view goes first, before the panel it is a child of and before the host whose processor
    // it reads.
    ~CorrelationView() { view.reset(); }

    // Renders until the correlation publishes, then draws that frame.
    void publish (const VizHost::Signal& signal)
    {
        // The guard caps this at 100 one-block renders, so a processor that never publishes ends
        // the loop. The assertion then fails, returning only from this helper.
        for (int guard = 0; guard < 100 && ! host.processor->correlation.newData.load(); ++guard)
            host.render (1, signal);
        ASSERT_TRUE (view->update());
    }

    // Alpha (0 to 1) of the trail image at a point in view pixels.
    float trailAlpha (juce::Point<float> p) const
    {
        // The trail image has twice the view's resolution: view point (100, 100) reads pixel (200,
        // 200), truncated toward zero.
        return view->trail.getPixelAt ((int) (2.0f * p.x), (int) (2.0f * p.y)).getFloatAlpha();
    }

    juce::Point<int> sourceCentre (int i) const { return view->sourcesComponent.sources[(size_t) i]->getCentre(); }

    VizHost host;
    Globals globals;
    ChannelInfos infos;
    ResponsiveDesign::ContainerComponent panel;
    std::unique_ptr<CorrelationMeterComponent> view;
};

// A sine of RMS 1 (0 dB); the second channel times `sign`.
VizHost::Signal sinePair (float sign)
{
    // An amplitude of sqrt 2 gives the sine an RMS of 1. A sign of -1 makes the second channel its
    // exact antiphase.
    return [sign] (int channel, int64_t n) {
        const auto x = (float) (std::sqrt (2.0) * std::sin (twoPi * 440.0 * (double) n / sampleRate));
        return channel == 0 ? x : sign * x;
    };
}

//==============================================================================
TEST (CorrelationMeter, DiscsLieWhereTheCorrelationsPullThem)
{
    struct Case
    {
        const char* name;
        int channels;
        float sign;
        juce::Point<float> disc0, disc1;
    };
    // Sources at (50, 100) and (150, 100).
    const Case cases[] = {
        { "identical", 2, 1.0f, { 100.0f, 100.0f }, { 100.0f, 100.0f } },
        { "antiphase", 2, -1.0f, { 0.0f, 100.0f }, { 200.0f, 100.0f } },
        { "mono", 1, 1.0f, { 50.0f, 100.0f }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh view, so no trail is left over from the previous case.
        CorrelationView t (c.channels);
        // At zoom 0.5 the circle has radius 50 around (100, 100), so source 0 sits at (50, 100).
        EXPECT_EQ (t.sourceCentre (0), juce::Point<int> (50, 100)) << "source 0 left of the centre";
        if (c.channels == 2)
        {
            EXPECT_EQ (t.sourceCentre (1), juce::Point<int> (150, 100));
        }

        t.publish (sinePair (c.sign));

        // The centres are read after publishing, and computeDisc places each disc relative to
        // these source positions.
        std::vector<juce::Point<int>> centres;
        for (int i = 0; i < c.channels; ++i)
            centres.push_back (t.sourceCentre (i));

        const juce::Point<float> expected[] = { c.disc0, c.disc1 };
        for (int i = 0; i < c.channels; ++i)
        {
            // Identical channels pull both discs to the midpoint (100, 100). Antiphase pushes each
            // one 50 pixels outward, to x 0 and x 200.
            const auto disc = CorrelationMeterComponent::computeDisc (t.host.processor->correlation, centres, i);
            EXPECT_NEAR (disc.centre.x, expected[i].x, 0.5f) << i;
            EXPECT_NEAR (disc.centre.y, expected[i].y, 0.5f) << i;
            // 0 dB: L = 96 / 108, a disc of 20 L^2 = 15.8 pixels at opacity 0.89.
            EXPECT_NEAR (disc.level, 96.0f / 108.0f, 2e-3f) << i;

            // Drawn, then faded once: opaque within its radius of 7.9 pixels (both discs of
            // identical channels cover each other), nothing 9 pixels off; inside the view.
            const auto coverage = c.sign > 0.0f && c.channels == 2 ? 1.0f - std::pow (1.0f - disc.level, 2.0f) : disc.level;
            // The x is clamped to 198 so that the antiphase disc at x 200 is probed inside the
            // trail image.
            const juce::Point<float> on (juce::jlimit (0.0f, 198.0f, expected[i].x), expected[i].y);
            // The trail was faded once by 5 % after drawing, so the expected alpha is coverage
            // times 0.95.
            EXPECT_NEAR (t.trailAlpha (on), coverage * 0.95f, 0.02f) << i;
            EXPECT_NEAR (t.trailAlpha (on + juce::Point<float> (0.0f, 6.0f)), coverage * 0.95f, 0.02f) << i;
            // Nine pixels off is beyond the 7.9-pixel radius, so the trail there stays empty.
            EXPECT_EQ (t.trailAlpha (on + juce::Point<float> (0.0f, 9.0f)), 0.0f) << i;
        }
    }
}

TEST (CorrelationMeter, LevelGivesSizeAndOpacity)
{
    struct Case
    {
        float rms, level;
    };
    // The cases fit level = (dB + 96) / 108, clamped to 0..1. For example, 0.5 is -6 dB, giving 90
    // / 108, and 3.981 is +12 dB, giving 1. Zero, NaN and anything at or below -96 dB give 0.
    const Case cases[] = {
        { 1.0f, 96.0f / 108.0f }, { 3.981f, 1.0f }, { 10.0f, 1.0f }, { 1.5849e-5f, 0.0f },
        { 0.5f, 90.0f / 108.0f }, { 1.9e-6f, 0.0f }, { 0.0f, 0.0f }, { std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (CorrelationMeterComponent::levelFor (c.rms), c.level, 1e-3f) << c.rms;
}

TEST (CorrelationMeter, SilenceFadesTheTrailsFivePercentPerFrame)
{
    CorrelationView t (2);
    // A correlated pair draws one opaque disc at the midpoint, which the fade is then measured on.
    t.publish (sinePair (1.0f));
    const juce::Point<float> midpoint (100.0f, 100.0f);
    auto alpha = t.trailAlpha (midpoint);
    ASSERT_GT (alpha, 0.8f);

    // The view scales the trails over the grid and the sources.
    const auto shown = test::paintComponent (*t.view);
    EXPECT_GT (shown.getPixelAt (103, 103).getFloatAlpha(), 0.8f);
    EXPECT_LT (shown.getPixelAt (150, 30).getFloatAlpha(), 0.2f);

    // The count of drawn pixels before the silent frames is the ceiling that the later counts must
    // stay under.
    const auto painted = test::countPixels (t.view->trail, t.view->trail.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; });
    for (int frame = 0; frame < 4; ++frame)
    {
        // Each silent publication fades the trail once and adds a disc of level 0.
        t.publish ([] (int, int64_t) { return 0.0f; });
        const auto faded = t.trailAlpha (midpoint);
        // The tolerance of 1.5 / 255 allows for 8-bit alpha rounding at each fade.
        EXPECT_NEAR (faded, alpha * 0.95f, 1.5f / 255.0f) << frame;
        alpha = faded;
        EXPECT_LE (test::countPixels (t.view->trail, t.view->trail.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }),
                   painted)
            << "no new disc";
    }

    // No publication, nothing drawn and nothing faded.
    EXPECT_FALSE (t.view->update());
    // Without a new publication, update() returns false and leaves the trail untouched.
    EXPECT_EQ (t.trailAlpha (midpoint), alpha);
}

TEST (CorrelationMeter, ZoomSliderFollowsThePanelAndTheViewSize)
{
    struct Case
    {
        int panelHeight, width, height;
        juce::Rectangle<int> slider;
    };
    // A panel of 225 hides the slider and one of 226 shows it. Inside a 3-pixel margin, 20 x 100
    // fits 54 x 54 as 11 x 54, and fits 14 x 194 as 14 x 70.
    const Case cases[] = {
        { 225, 200, 200, {} },
        { 226, 200, 200, { 3, 3, 20, 100 } },
        { 400, 60, 60, { 3, 3, 11, 54 } }, // shrunk into 54 x 54 keeping 100 : 20
        { 400, 20, 200, { 3, 3, 14, 70 } },
    };
    for (const auto& c : cases)
    {
        CorrelationView t (2, c.panelHeight);
        t.view->setSize (c.width, c.height);
        t.view->resized();
        EXPECT_EQ (t.view->zoomSlider.getBounds(), c.slider) << c.panelHeight << " " << c.width << "x" << c.height;
        // The view itself stays visible even when the slider has no room.
        EXPECT_TRUE (t.view->isVisible());
    }
}

TEST (CorrelationMeter, ZoomScalesTheCircleAndTheGrid)
{
    struct Case
    {
        float zoom;
        juce::Point<int> source0, source1;
        float gridEnd;
    };
    // The circle's radius is 100 times the zoom, and the grids span plus or minus 1 / zoom. For
    // example, zoom 0.1 puts the sources 10 pixels from the centre with grids to 10.
    const Case cases[] = {
        { 0.5f, { 50, 100 }, { 150, 100 }, 2.0f },
        { 0.1f, { 90, 100 }, { 110, 100 }, 10.0f },
        { 1.0f, { 0, 100 }, { 200, 100 }, 1.0f },
    };
    for (const auto& c : cases)
    {
        CorrelationView t (2);
        // A dragged source goes back on the circle at the next zoom change.
        t.view->sourcesComponent.sources[0]->setTopLeftPosition (3, 3);
        t.host.set ("vector_scope_zoom_id", c.zoom);
        // Flushing delivers the parameter change to the view before the sources are placed.
        t.view->listener.flush();
        t.view->placeSources();

        EXPECT_FLOAT_EQ (t.view->zoom, c.zoom);
        EXPECT_EQ (t.sourceCentre (0), c.source0) << c.zoom;
        EXPECT_EQ (t.sourceCentre (1), c.source1) << c.zoom;
        for (auto* grid : { &t.view->sourcesComponent.horizontalGrid, &t.view->sourcesComponent.verticalGrid })
        {
            EXPECT_FLOAT_EQ (grid->getSettings().range.start, -c.gridEnd);
            EXPECT_FLOAT_EQ (grid->getSettings().range.end, c.gridEnd);
            EXPECT_EQ (grid->getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
        }
    }
}

TEST (CorrelationMeterWithPointer, SourcesShowTheirChannelsAndStayInside)
{
    // With three channels, source 1 is neither left nor right of the centre, so its height shows
    // the direction of the placement.
    CorrelationView t (3);
    auto& source = *t.view->sourcesComponent.sources[1];
    EXPECT_EQ (source.getTooltip(), t.infos.getName (1));
    EXPECT_EQ (source.colour, t.infos.getColour (1));
    // Sources clockwise from the left: the second at the upper right.
    EXPECT_LT (t.sourceCentre (1).y, 100);

    const auto image = test::paintComponent (source);
    // The source's centre is painted in its channel colour, and its corner is half transparent.
    EXPECT_EQ (image.getPixelAt (6, 6), t.infos.getColour (1));
    EXPECT_NEAR (image.getPixelAt (0, 0).getFloatAlpha(), 0.5f, 0.01f);

    // Dragged far beyond the view, a source stops at its edge.
    test::DesktopMouse mouse (t.panel);
    mouse.press (source.getBounds().getCentre());
    mouse.dragTo ({ 900, 900 });
    mouse.release();
    // The source stops with its top left at 188, which keeps its whole box inside the 200-pixel
    // view.
    EXPECT_EQ (source.getPosition(), juce::Point<int> (188, 188));
    mouse.press (source.getBounds().getCentre());
    mouse.dragTo ({ -300, -300 });
    mouse.release();
    EXPECT_EQ (source.getPosition(), juce::Point<int> (0, 0));
}

TEST (VizLayout, ShrinksKeepingTheProportion)
{
    struct Case
    {
        int width, height, availableWidth, availableHeight;
        juce::Point<int> size;
    };
    // The size is scaled by the smaller of the two available ratios, then rounded. For example, 20
    // x 120 into 100 x 85 scales by 85 / 120, giving 14.17, rounded to 14 x 85.
    const Case cases[] = {
        { 20, 100, 54, 54, { 11, 54 } },  { 20, 100, 14, 194, { 14, 70 } }, { 20, 120, 100, 85, { 14, 85 } },
        { 125, 25, 100, 25, { 100, 20 } }, { 125, 25, 200, 20, { 100, 20 } },
        // Halves go to the even integer: 87 / 6 = 14.5, 81 / 6 = 13.5.
        { 20, 120, 100, 87, { 14, 87 } },  { 20, 120, 100, 81, { 14, 81 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (viz::fitKeepingProportion (c.width, c.height, c.availableWidth, c.availableHeight), c.size)
            << c.availableWidth << "x" << c.availableHeight;
}

} // namespace
} // namespace tep
