/*
 * Tests the gain unit's editor through a UnitEditorHost that runs a real unit at 48 kHz. It covers
 * the layout at several container sizes, the level and time scales following trim and distance,
 * and the geometry of distanceShapes worked out by hand. It also covers the painted pixels of the
 * visualization, the slider bindings and the editor factory's refusal of another unit's processor.
 * GainEditorHost shows and settles the editor on construction. Its publish() must be called after
 * each parameter change before reading values or pixels, since it runs the unit, flushes the
 * listener and drives one visualization frame by hand.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "engine/ModulatedParameter.h"
#include "support/UnitEditorHost.h"
#include "ui/ActiveModulations.h"
#include "units/band/BandDescription.h"
#include "units/band/BandProcessor.h"
#include "units/gain/GainDescription.h"
#include "units/gain/GainEditor.h"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace tep::gain
{
namespace
{

// Bounds come from float products, so each field is compared with a 1e-3 tolerance rather than
// exactly.
void expectNear (const juce::Rectangle<float>& actual, const juce::Rectangle<float>& expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f);
}

// A gain unit at 48 kHz with its editor shown in a container of the given size.
struct GainEditorHost : test::UnitEditorHost
{
    explicit GainEditorHost (int width = 120, int height = 400, int numChannels = 2)
        : UnitEditorHost (description, numChannels)
    {
        show (width, height);
        settle();
    }

    Editor& ed() { return editor<Editor>(); }

    // Lets the parameters settle and the readers publish, then the listeners catch up.
    void publish()
    {
        globals.morphTime = 0.0f;
        document().flushParameterValues();
        // Forty blocks of noise give the unit signal to process, so the readers have values to
        // publish.
        run (40, noise);
        ed().getParameterListener().flush();
        settle();
        // The frame is on no display, so nothing refreshes by itself: one frame by hand.
        ed().visualization.notifierCallback();
    }

    juce::Image paintVisualization()
    {
        auto& v = ed().visualization;
        return v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f);
    }
};

TEST (GainEditor, LayoutFollowsTheContainerHeight)
{
    // Each case gives the expected gain slider, the trim, muffle and distance rows, and the height
    // of the top area that the graduations and visualization fill.
    struct Case
    {
        int width, height;
        juce::Rectangle<int> gain;
        std::vector<juce::Rectangle<int>> rows; // trim, muffle, distance
        int top;
    };
    const juce::Rectangle<int> none;
    for (const auto& c : {
             // At 400 high the three 20-pixel rows take the bottom 60 pixels from 340, the top
             // area ends 5 pixels above them at 335, and the gain slider runs from 20 to 315; 301
             // is the lowest height here that still shows the rows.
             Case { 120, 400, { 25, 20, 70, 295 }, { { 10, 340, 107, 20 }, { 10, 360, 107, 20 }, { 10, 380, 107, 20 } }, 335 },
             Case { 120, 301, { 25, 20, 70, 196 }, { { 10, 241, 107, 20 }, { 10, 261, 107, 20 }, { 10, 281, 107, 20 } }, 236 },
             // Compact: the sliders have no size and the gain slider takes the whole height.
             Case { 120, 300, { 25, 20, 70, 260 }, { { 60, 300, 0, 0 }, { 60, 300, 0, 0 }, { 60, 300, 0, 0 } }, 300 },
             // A top area under 220 pixels narrows the slider and its margins.
             Case { 100, 219, { 30, 10, 40, 199 }, { { 50, 219, 0, 0 }, { 50, 219, 0, 0 }, { 50, 219, 0, 0 } }, 219 },
             Case { 90, 220, { 10, 20, 70, 180 }, { { 45, 220, 0, 0 }, { 45, 220, 0, 0 }, { 45, 220, 0, 0 } }, 220 },
         })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        GainEditorHost h (c.width, c.height);
        auto& e = h.ed();
        ASSERT_EQ (e.getBounds().getHeight(), c.height);
        EXPECT_EQ (e.gainSlider.getBounds(), c.gain);
        EXPECT_EQ (e.graduations.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.top));
        EXPECT_EQ (e.visualization.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.top));
        EXPECT_EQ (e.graduations.levelAxis.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.top));
        EXPECT_EQ (e.graduations.timeAxis.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.top));
        // A collapsed row sits as an empty rectangle at half the width on the bottom edge, e.g.
        // 60, 300 for a 120 x 300 container.
        EXPECT_EQ (e.trimSlider.getBounds(), c.rows[0]);
        EXPECT_EQ (e.muffleSlider.getBounds(), c.rows[1]);
        EXPECT_EQ (e.distanceSlider.getBounds(), c.rows[2]);
    }

    GainEditorHost h;
    EXPECT_EQ (h.ed().trimSlider.getLabel().getText(), "Trim");
    EXPECT_EQ (h.ed().muffleSlider.getLabel().getText(), "Muffle");
    EXPECT_EQ (h.ed().distanceSlider.getLabel().getText(), "Distance");
}

TEST (GainEditor, TheScalesFollowTrimAndDistance)
{
    GainEditorHost h;
    auto& g = h.ed().graduations;

    // From the start: trim 0 and distance 0.
    EXPECT_FLOAT_EQ (g.levelAxis.getSettings().range.start, -120.0f);
    // With trim 0 the level scale matches the gain parameter's own range and skew, and with
    // distance 0 the time scale is empty.
    EXPECT_FLOAT_EQ (g.levelAxis.getSettings().range.end, 0.0f);
    EXPECT_FLOAT_EQ (g.levelAxis.getSettings().range.skew, 3.6f);
    EXPECT_FLOAT_EQ (g.timeAxis.getSettings().range.start, 0.0f);
    EXPECT_FLOAT_EQ (g.timeAxis.getSettings().range.end, 0.0f);
    EXPECT_TRUE (g.levelAxis.isVisible());
    EXPECT_TRUE (g.timeAxis.isVisible());
    EXPECT_TRUE (g.levelAxis.getSettings().flip);
    EXPECT_FALSE (g.timeAxis.getSettings().flip);

    struct Case
    {
        float trim, echo;
    };
    // The last case puts both back to 0, so the loop also checks that the scales return to their
    // start.
    for (const auto& c : { Case { 6.0f, 0.5f }, Case { -48.0f, 1.0f }, Case { 24.0f, 0.1f }, Case { 0.0f, 0.0f } })
    {
        SCOPED_TRACE (c.trim);
        h.set ("trim", c.trim);
        h.set ("echo", c.echo);
        // The listener is flushed by hand so the new values reach the graduations before they are
        // read.
        h.ed().getParameterListener().flush();
        h.settle();
        const auto& level = g.levelAxis.getSettings().range;
        const auto& time = g.timeAxis.getSettings().range;
        // Trim shifts the whole level scale by its value, e.g. trim 6 gives -114 to 6, and the
        // time scale ends at 0.05 times the distance, 0.025 at 0.5.
        EXPECT_NEAR (level.start, -120.0f + c.trim, 1e-3f);
        EXPECT_NEAR (level.end, c.trim, 1e-3f);
        EXPECT_FLOAT_EQ (level.skew, 3.6f);
        EXPECT_FLOAT_EQ (time.start, 0.0f);
        EXPECT_NEAR (time.end, 0.05f * c.echo, 1e-6f);
    }
}

TEST (GainEditor, DistanceShapesByValue)
{
    // The same range as the gain parameter, so the shapes here follow the real scale.
    const juce::NormalisableRange<float> range (-120.0f, 0.0f, 0.0f, 3.6f);
    const auto W = 100.0f;
    const auto H = 300.0f;
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Four channels at 0 dB: full-height shapes at x 0, width W (1 - 0.8 e), square corners.
    {
        const auto shapes = distanceShapes (range, { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0.5f, 0.5f, 0.5f, 0.5f }, W, H);
        ASSERT_EQ (shapes.size(), 4u);
        // All four channels get the same values, so the falling alphas depend only on each shape's
        // place in the list.
        const juce::uint8 alphas[] = { 128, 85, 64, 51 };
        for (size_t i = 0; i < 4; ++i)
        {
            expectNear (shapes[i].bounds, { 0.0f, 0.0f, 60.0f, H });
            EXPECT_FLOAT_EQ (shapes[i].cornerSize, 0.0f);
            EXPECT_EQ (shapes[i].alpha, alphas[i]);
        }
    }

    struct Case
    {
        const char* what;
        float gain, muffle, echo;
        juce::Rectangle<float> bounds;
        float corner;
    };
    // d is how far down the height a gain lies: 0 at 0 dB and 1 at -120 dB.
    const auto d = 1.0f - range.convertTo0to1 (-30.0f);
    const auto r = W * (1.0f - 0.8f * 0.25f);
    for (const auto& c : {
             // The cases bear out x = 0.8 W echo d, width W (1 - 0.8 echo), corner = muffle d
             // width and height H - d H + corner; at -30 dB with echo 0.25 and muffle 0.5 that
             // gives x 20 d, width 80 and corner 40 d.
             Case { "echo 0 keeps x 0 and full width", -30.0f, 0.0f, 0.0f, { 0.0f, d * H, W, H - d * H }, 0.0f },
             Case { "-30 dB moves, shifts and rounds", -30.0f, 0.5f, 0.25f,
                    { 0.8f * W * 0.25f * d, d * H, r, 0.5f * d * r + H - d * H }, 0.5f * d * r },
             Case { "-120 dB leaves only the rounding", -120.0f, 1.0f, 1.0f, { 0.8f * W, H, 0.2f * W, 0.2f * W }, 0.2f * W },
             Case { "full distance with no muffle is a line", -120.0f, 0.0f, 1.0f, { 0.8f * W, H, 0.2f * W, 0.0f }, 0.0f },
         })
    {
        SCOPED_TRACE (c.what);
        const auto shapes = distanceShapes (range, { c.gain }, { c.muffle }, { c.echo }, W, H);
        ASSERT_EQ (shapes.size(), 1u);
        expectNear (shapes[0].bounds, c.bounds);
        EXPECT_NEAR (shapes[0].cornerSize, c.corner, 1e-3f);
        // A single shape always gets the first alpha, 128.
        EXPECT_EQ (shapes[0].alpha, 128);
    }

    // The first value that is not finite (a reader that has not read yet) ends the list, as does
    // the end of a shorter list.
    struct Stop
    {
        std::vector<float> gains, muffles, echoes;
        size_t count;
    };
    // Any of the three lists can stop it: a non-finite value at index i leaves i shapes, so a -inf
    // gain at index 1 leaves one and an infinite echo at index 0 leaves none.
    for (const auto& c : { Stop { { 0, -inf, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, 1 },
                           Stop { { 0, 0, 0 }, { 0, 0, nan }, { 0, 0, 0 }, 2 },
                           Stop { { 0, 0, 0 }, { 0, 0, 0 }, { inf, 0, 0 }, 0 },
                           Stop { { 0, 0, 0 }, { 0, 0 }, { 0, 0, 0 }, 2 },
                           Stop { {}, {}, {}, 0 } })
        EXPECT_EQ (distanceShapes (range, c.gains, c.muffles, c.echoes, W, H).size(), c.count);
}

TEST (GainEditor, TheVisualizationDrawsEachChannelOfARealUnit)
{
    // Four channels at 0 dB and distance 0.5: four overlapping shapes over the left 60% of the
    // width, the whole height, fading downwards.
    GainEditorHost h (120, 400, 4);
    h.set ("echo", 0.5f);
    h.publish();

    auto& v = h.ed().visualization;
    ASSERT_EQ (v.getGains().size(), 4u);
    for (auto value : v.getGains())
        EXPECT_FLOAT_EQ (value, 0.0f);

    const auto image = h.paintVisualization();
    const auto W = image.getWidth();
    const auto H = image.getHeight();
    // Probed 3 pixels either side of the 60% edge, where the shapes end at 0 dB with distance 0.5.
    const auto inside = image.getPixelAt ((int) (0.6f * W) - 3, 1);
    const auto lower = image.getPixelAt ((int) (0.6f * W) - 3, H - 30);
    const auto outside = image.getPixelAt ((int) (0.6f * W) + 3, 1);
    EXPECT_GT (inside.getAlpha(), 150) << "four shapes overlap at the top";
    EXPECT_LT (lower.getAlpha(), inside.getAlpha()) << "the colour fades downwards";
    EXPECT_EQ (outside.getAlpha(), 0);

    // Gain down: the shapes move down and to the right.
    h.set ("gain", -40.0f);
    h.publish();
    for (auto value : v.getGains())
        EXPECT_NEAR (value, -40.0f, 0.01f);
    const auto lowered = h.paintVisualization();
    EXPECT_EQ (lowered.getPixelAt (2, 1).getAlpha(), 0) << "nothing at the top left any more";
    const auto& range = h.param ("gain").getNormalisableRange();
    // The same d and x as in DistanceShapesByValue: at -40 dB with echo 0.5 the shapes start at x
    // and at d H down.
    const auto d = 1.0f - range.convertTo0to1 (-40.0f);
    const auto x = 0.8f * (float) W * 0.5f * d;
    // Just inside the shapes' top-left corner is painted, while 3 pixels left of their left edge
    // near the bottom stays clear.
    EXPECT_GT (lowered.getPixelAt ((int) x + 4, (int) (d * (float) H) + 4).getAlpha(), 0);
    EXPECT_EQ (lowered.getPixelAt ((int) x - 3, H - 2).getAlpha(), 0);
}

TEST (GainEditor, TheSlidersAreBoundToTheirParameters)
{
    GainEditorHost h;
    auto& e = h.ed();
    struct Case
    {
        Slider& slider;
        const char* id;
    };
    // Row sliders wrap their Slider, reached through getContent; the distance row is bound to the
    // "echo" parameter id.
    for (const auto& c : { Case { e.gainSlider, "gain" }, Case { e.trimSlider.getContent(), "trim" },
                           Case { e.muffleSlider.getContent(), "muffle" }, Case { e.distanceSlider.getContent(), "echo" } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.slider.getParameter(), &h.param (c.id));
    }
    EXPECT_EQ (e.gainSlider.getSettings().vertical, 1);
}

TEST (GainEditor, TheFactoryRefusesAnotherUnitsProcessor)
{
    test::UnitEditorHost band (band::description);
    // A band processor handed to the gain editor factory must throw std::bad_cast rather than
    // produce an editor.
    EXPECT_THROW (description.createEditor (band.processor<band::Processor>(), ChannelInfos (2)), std::bad_cast);
}

} // namespace
} // namespace tep::gain
