#include <gtest/gtest.h>

#include "model/Formatters.h"
#include "support/Pixels.h"
#include "units/viz/AutocorrelationComponent.h"
#include "units/viz/VizHost.h"

#include <cmath>
#include <memory>

namespace tep
{
namespace
{

using test::VizHost;
using viz::AutocorrelationComponent;
using viz::ScopeTriggerProcessor;

constexpr double twoPi = 6.283185307179586;
constexpr float sampleRate = 48000.0f;
constexpr int64_t one = int64_t (1) << 24; // 1.0 in the frames' fixed point

// A mono viz unit in the autocorrelation trigger mode with the view over its trigger, set up as
// the oscilloscope leaves it: 25 ms across 400 x 200 pixels, "scope_vrange" 1.
class AutocorrelationView : public ::testing::Test
{
protected:
    AutocorrelationView()
    {
        host.set ("trigger_source", (float) viz::autocorrelationTrigger);
        host.make (sampleRate, 1);
        view = std::make_unique<AutocorrelationComponent> (host.processor->trigger);
        view->timeRange = 0.025f;
        view->halfRange = 1.0f;
        view->setSize (400, 200);
    }

    ScopeTriggerProcessor& trigger() { return host.processor->trigger; }

    void playSine (double periodSamples)
    {
        host.render (300, [=] (int, int64_t n) { return 0.5f * (float) std::sin (twoPi * (double) n / periodSamples); });
    }

    // Both published frames set to the same values, as after a steady signal.
    void publish (const std::function<int64_t (int lag)>& value)
    {
        for (auto& frame : trigger().acfFrames)
            for (int j = 0; j < ScopeTriggerProcessor::numLags; ++j)
                frame[(size_t) j] = value (j);
    }

    juce::Image paint() { return test::paintComponent (*view); }

    VizHost host;
    std::unique_ptr<AutocorrelationComponent> view;
};

//==============================================================================
TEST (AutocorrelationPeriod, ParabolaThroughThreeLagsFindsTheHighestPositivePeak)
{
    struct Case
    {
        const char* name;
        std::function<double (int)> acf;
        float period;
    };
    const Case cases[] = {
        // A parabola peaking at 40.3 on a falling slope: the vertex is found exactly.
        { "vertex between lags", [] (int j) { return 100.0 - 0.5 * (j - 40.3) * (j - 40.3); }, 40.3f },
        // Two peaks: the higher (second) one wins even though the first comes earlier.
        { "higher later peak",
          [] (int j) { return j < 60 ? 10.0 - std::abs (j - 20.0) : 30.0 - std::abs (j - 100.0); }, 100.0f },
        { "only negative peaks", [] (int j) { return -50.0 - std::abs (j % 50 - 25.0); }, 0.0f },
        { "falling from lag 0", [] (int j) { return 1000.0 - j; }, 0.0f },
        { "silence", [] (int) { return 0.0; }, 0.0f },
    };

    for (const auto& c : cases)
    {
        ScopeTriggerProcessor::Frame frame {};
        for (int j = 0; j < ScopeTriggerProcessor::numLags; ++j)
            frame[(size_t) j] = (int64_t) std::llround (c.acf (j) * (double) one);
        EXPECT_NEAR (AutocorrelationComponent::findPeriod (frame), c.period, 1e-3f) << c.name;
    }
}

TEST_F (AutocorrelationView, SineGivesItsPeriodToTriggerMarkerAndReadOut)
{
    for (const double periodSamples : { 96.0, 130.0, 333.0 })
    {
        SCOPED_TRACE (periodSamples);
        playSine (periodSamples);
        const auto image = paint();

        const auto lags = (float) (periodSamples / 4.0);
        EXPECT_NEAR (trigger().period.load(), lags, 0.02f * lags);

        // 25 ms over 400 pixels: 0.75 lags per pixel.
        EXPECT_EQ (view->lagsPerPixel (400.0f), 49152u);
        ASSERT_TRUE (view->markerX.has_value());
        EXPECT_NEAR (*view->markerX, 400.0f - trigger().period.load() / 0.75f, 1e-3f);
        EXPECT_NEAR (*view->markerX, 400.0f - lags / 0.75f, 1.0f);

        // The dashed grey marker: about a third of its column painted.
        const auto column = (int) std::floor (*view->markerX);
        const auto marked = test::countPixels (image, { column - 1, 0, 3, 200 }, [] (juce::Colour c) {
            return c.getAlpha() > 40 && std::abs (c.getRed() - 128) < 20;
        });
        EXPECT_GT (marked, 40);

        // The read-out: its period in seconds and as a frequency.
        const auto seconds = view->getItemValueAt (1, 0.0f, 400.0f);
        ASSERT_TRUE (seconds.has_value());
        EXPECT_NEAR (*seconds, periodSamples / sampleRate, 0.02 * periodSamples / sampleRate);
        EXPECT_EQ (view->getItemText (1, *seconds),
                   "f = " + formatFrequency (1.0f / *seconds, 0.0f) + " (" + formatTime (*seconds, 0.0f) + ")");
        EXPECT_TRUE (view->getItemText (1, *seconds).startsWith ("f = "));

        // The curve: lag 0 at the right edge at the top of the positive half, the first minimum
        // half a period to the left.
        EXPECT_FALSE (view->curve.isEmpty());
        const auto bounds = view->curve.getBounds();
        EXPECT_NEAR (bounds.getRight(), 400.0f, 1e-3f);
        EXPECT_NEAR (bounds.getX(), -1.0f, 1e-3f);
    }
}

TEST_F (AutocorrelationView, ReadOutFollowsTheCurve)
{
    // A ramp of 2 per lag: the value under a pixel is twice its lag.
    publish ([] (int j) { return 2 * j * one; });
    paint();

    struct Case
    {
        float x;
        std::optional<float> value;
    };
    // 25 ms at 12000 lags per second: 300 lags across, lag 0 at the right edge.
    const Case cases[] = {
        { 400.0f, 0.0f }, { 200.0f, 300.0f }, { 0.0f, 600.0f }, { 399.0f, 1.5f },
    };
    for (const auto& c : cases)
    {
        const auto value = view->getItemValueAt (0, c.x, 400.0f);
        ASSERT_TRUE (value.has_value()) << c.x;
        EXPECT_NEAR (*value, *c.value, 1e-3f) << c.x;
    }

    // Beyond 510 lags the curve has no value.
    view->timeRange = 0.05f; // 600 lags across
    EXPECT_FALSE (view->getItemValueAt (0, 0.0f, 400.0f).has_value());
    EXPECT_FALSE (view->getItemValueAt (0, 59.0f, 400.0f).has_value()) << "511.5 lags";
    EXPECT_TRUE (view->getItemValueAt (0, 61.0f, 400.0f).has_value()) << "508.5 lags";

    EXPECT_EQ (view->getItemText (0, 1.2345f), "acf = 1.23");
    EXPECT_EQ (view->getXText (0.01f), "x = " + formatTime (0.01f, 0.0f));
    EXPECT_FLOAT_EQ (view->getXValue (100.0f, 400.0f), 0.0375f);
    EXPECT_EQ (view->getItemColour (0), juce::Colour (85, 85, 85));
    EXPECT_EQ (view->getItemColour (1), juce::Colour (128, 128, 128));

    EXPECT_EQ (view->getNumItems(), 2);
    view->enabled = false;
    EXPECT_EQ (view->getNumItems(), 0) << "hidden in the other trigger modes";
}

TEST_F (AutocorrelationView, NoPositivePeakMeansNoPeriodAndNoMarker)
{
    trigger().period.store (24.0f);
    publish ([] (int j) { return -(int64_t) j * one; });
    const auto image = paint();

    EXPECT_EQ (trigger().period.load(), 0.0f);
    EXPECT_FALSE (view->markerX.has_value());
    EXPECT_EQ (test::countPixels (image, image.getBounds(), [] (juce::Colour c) {
                   return c.getAlpha() > 40 && std::abs (c.getRed() - 128) < 20;
               }),
               0);
    // The read-out's period: 0 seconds and the text of an infinite frequency.
    EXPECT_EQ (view->getItemValueAt (1, 0.0f, 400.0f), 0.0f);
    EXPECT_TRUE (view->getItemText (1, 0.0f).startsWith ("f = "));
}

TEST_F (AutocorrelationView, BeyondFiveHundredElevenLagsPerPixelOnlyTheMarker)
{
    // A slowly decaying cosine: the first peak, at 40 lags, is the highest.
    publish ([] (int j) { return (int64_t) std::llround ((100.0 - 0.1 * j) * std::cos (twoPi * j / 40.0) * (double) one); });

    struct Case
    {
        float timeRange;
        bool curve;
    };
    // 511 lags per pixel over 400 pixels at 12000 lags per second: 17.0333 s.
    const Case cases[] = { { 17.0f, true }, { 17.1f, false }, { 0.025f, true } };
    for (const auto& c : cases)
    {
        view->timeRange = c.timeRange;
        const auto image = paint();
        EXPECT_EQ (view->curve.getBounds().getWidth() > 0.0f, c.curve) << c.timeRange;
        ASSERT_TRUE (view->markerX.has_value()) << c.timeRange;
        EXPECT_NEAR (trigger().period.load(), 40.0f, 0.1f);

        const auto column = juce::jlimit (1, 398, (int) std::floor (*view->markerX));
        EXPECT_GT (test::countPixels (image, { column - 1, 0, 3, 200 }, [] (juce::Colour p) { return p.getAlpha() > 40; }), 40)
            << c.timeRange;
        if (! c.curve)
        {
            const auto painted = test::paintedBounds (image, 40);
            EXPECT_GE (painted.getX(), 398) << "nothing but the marker";
        }
    }
}

TEST_F (AutocorrelationView, VerticalScaleMatchesTheOscilloscope)
{
    struct Case
    {
        float vrange, value, y;
    };
    // y = h (0.5 - v / (384 k)) with k = 1 / "scope_vrange".
    const Case cases[] = {
        { 1.0f, 192.0f, 0.0f }, { 1.0f, -192.0f, 200.0f }, { 1.0f, 0.0f, 100.0f },
        { 2.0f, 96.0f, 0.0f },  { 0.5f, 192.0f, 50.0f },
    };
    for (const auto& c : cases)
    {
        view->halfRange = 1.0f / c.vrange;
        publish ([&] (int) { return (int64_t) c.value * one; });
        paint();
        const auto bounds = view->curve.getBounds();
        EXPECT_NEAR (bounds.getY(), c.y, 1e-3f) << c.vrange << " " << c.value;
        EXPECT_NEAR (bounds.getHeight(), 0.0f, 1e-3f);
        EXPECT_NEAR (*view->getItemY (0, c.value, 200.0f), c.y, 1e-3f);
    }
    EXPECT_FALSE (view->getItemY (1, 0.01f, 200.0f).has_value());
}

TEST_F (AutocorrelationView, EachPaintTakesTheFrameTheAudioThreadLeft)
{
    trigger().acfFrames[0].fill (5 * one);
    trigger().acfFrames[1].fill (7 * one);
    trigger().frameIndex.store (1);
    paint();
    EXPECT_EQ (trigger().frameIndex.load(), 0);
    EXPECT_EQ (trigger().viewFrame[100], 7 * one);
    paint();
    EXPECT_EQ (trigger().frameIndex.load(), 1);
    EXPECT_EQ (trigger().viewFrame[100], 5 * one);
}

} // namespace
} // namespace tep
