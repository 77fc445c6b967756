/*
 * Checks the Elastic band, a component drawn on a host between a thumb point and a grab point, and
 * the Ctrl-drag mode of a parameter slider that shows one. The band tests place points in the
 * source's coordinates, then read the host-space bounds and the coverage of one rendered column.
 * The slider tests drive a DesktopMouse over an editor host and follow the targets through the
 * recorded calls, the listener log and the parameter's value after a block.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/Pixels.h"
#include "ui/Elastic.h"
#include "ui/SliderTestSupport.h"

#include <vector>

namespace tep
{
namespace
{

TEST (Elastic, BoundsSpanBothEndsGrownByTheThickness)
{
    juce::Component host, source;
    host.setSize (400, 300);
    host.addAndMakeVisible (source);
    source.setBounds (20, 30, 200, 20);

    // The thumb point (10, 10) of the source, which sits at (20, 30), lands at (30, 40) of the
    // host; growing it by the thickness 6 on each side gives (24, 34, 12, 12).
    Elastic band ({ 10.0f, 10.0f }, 6.0f, &source, &host);
    EXPECT_EQ (band.getParentComponent(), &host);
    EXPECT_TRUE (band.isVisible());
    EXPECT_FLOAT_EQ (band.getAlpha(), 0.8f);
    EXPECT_EQ (band.getThumbPoint(), juce::Point<float> (30.0f, 40.0f));
    EXPECT_EQ (band.getBounds(), juce::Rectangle<int> (24, 34, 12, 12));

    struct Case
    {
        juce::Point<float> grab; // source coordinates
        juce::Rectangle<int> bounds;
    };
    const std::vector<Case> cases {
        { { 110.0f, 40.0f }, { 24, 34, 112, 42 } },
        { { -5.25f, 2.25f }, { 9, 26, 27, 20 } }, // up and to the left
    };
    for (const auto& c : cases)
    {
        band.setGrabPoint (c.grab);
        EXPECT_EQ (band.getBounds(), c.bounds) << c.grab.toString();
    }

    band.setThumbPoint ({ -5.25f, 2.25f });
    // Thumb and grab now sit on the same point, so the bounds shrink back to that point grown by
    // the thickness.
    EXPECT_EQ (band.getBounds(), juce::Rectangle<int> (9, 26, 12, 12));
}

TEST (Elastic, HalfAsWideEvery200Pixels)
{
    // The band's width at its middle: the fill plus the outline's 0.75 on each side.
    struct Case
    {
        float length;
        float width;
    };
    // A thickness of 20 halves every 200 pixels of length: 20 · 2^(−20/200) ≈ 18.66, 20 · 2^(−1) =
    // 10 and 20 · 2^(−2) = 5.
    const std::vector<Case> cases { { 20.0f, 18.66066f }, { 200.0f, 10.0f }, { 400.0f, 5.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        juce::Component host;
        host.setSize (500, 100);
        host.setLookAndFeel (&common::getUnitLookAndFeel());
        Elastic band ({ 40.0f, 50.0f }, 20.0f, &host, &host);
        band.setGrabPoint ({ 40.0f + c.length, 50.0f });

        const auto image = band.createComponentSnapshot (band.getLocalBounds(), true, 1.0f);
        // The band's local x starts at the thumb less the thickness, 40 − 20 = 20, so its middle
        // is at 20 + length / 2.
        const auto column = juce::roundToInt (20.0f + c.length / 2.0f);
        float coverage = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            coverage += (float) image.getPixelAt (column, y).getAlpha() / 255.0f;
        EXPECT_NEAR (coverage, c.width + 1.5f, 0.35f);
        // The look-and-feel is cleared while the host is still alive.
        host.setLookAndFeel (nullptr);
    }
}

// A horizontal stock slider of 200 x 20 at (20, 20) of an editor host, on the "drywet"
// parameter (0 to 1) at 0.2: the thumb at x 67, y 30 of the host.
struct ElasticSlider
{
    explicit ElasticSlider (bool withHost = true)
    {
        mix.setValueNotifyingHost (0.2f);
        slider = std::make_unique<test::ParameterSlider> (Slider::horizontalSettings, mix, u.undoManager, calls);
        slider->addListener (&log);
        // Without an editor host the slider goes into a plain component, which covers the case
        // where no band can be shown.
        auto& parent = withHost ? (juce::Component&) host : (juce::Component&) plainParent;
        parent.setSize (240, 60);
        parent.addAndMakeVisible (*slider);
        slider->setBounds (20, 20, 200, 20);
    }

    ~ElasticSlider() { slider.reset(); }

    // The normalised value after the next block.
    float afterBlock()
    {
        mix.advanceBlock();
        return mix.getValue();
    }

    test::ModulatedUnit u;
    FloatParameter& mix { u.unit.param ("drywet") };
    test::EditorHost& host { u.host };
    juce::Component plainParent;
    test::Calls calls;
    test::ListenerLog log;
    std::unique_ptr<test::ParameterSlider> slider;
};

// This is JUCE's command modifier, which is Ctrl outside macOS.
constexpr int ctrl = juce::ModifierKeys::commandModifier;

TEST (SliderElasticWithPointer, CtrlDragPullsTheValueWithABandAndReleasingCtrlStopsIt)
{
    ElasticSlider s;
    test::DesktopMouse mouse (s.host);
    mouse.setModifiers (ctrl);
    mouse.press ({ 67, 30 });

    auto* band = s.slider->getElastic();
    ASSERT_NE (band, nullptr);
    EXPECT_EQ (band->getParentComponent(), &s.host);
    // The track starts at x 32 and is 176 pixels long, so the value 0.2 puts the thumb at 32 +
    // 35.2 = 67.2.
    EXPECT_EQ (band->getThumbPoint(), juce::Point<float> (67.2f, 30.0f));
    EXPECT_EQ (s.calls, (test::Calls { "begin" }));

    // The grab end goes where a normal drag would put the thumb; the value only approaches.
    mouse.dragTo ({ 111, 36 });
    EXPECT_EQ (band->getGrabPoint(), juce::Point<float> (111.2f, 36.0f));
    // Dragging 44 pixels from 67 adds 44 / 176 = 0.25 to 0.2.
    EXPECT_EQ (s.calls.back(), "elastic 0.4500");
    EXPECT_EQ (s.log.last ("elastic"), "elastic 0.4500");
    EXPECT_FLOAT_EQ (s.mix.getValue(), 0.2f);
    EXPECT_FLOAT_EQ (s.afterBlock(), 0.45f);

    // Beyond the end the target is not clamped; the value stops at the end.
    mouse.dragTo ({ 250, 30 });
    // From 67 to 250 is 183 pixels, giving 0.2 + 183 / 176 ≈ 1.2398, which is past the parameter's
    // top.
    EXPECT_EQ (s.calls.back(), "elastic 1.2398");
    EXPECT_FLOAT_EQ (s.afterBlock(), 1.0f);

    // Without Ctrl the band goes, the approach stops and the drag goes on normally.
    mouse.setModifiers ({});
    mouse.dragTo ({ 240, 30 });
    EXPECT_EQ (s.slider->getElastic(), nullptr);
    EXPECT_EQ (s.log.last ("elastic ended"), "elastic ended");
    EXPECT_EQ (s.calls.back(), "set 1.0000");
    // A value set by hand stays after a block because the elastic approach no longer pulls it.
    s.mix.setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (s.afterBlock(), 0.5f);

    // Ctrl again makes a new band.
    mouse.setModifiers (ctrl);
    mouse.dragTo ({ 230, 30 });
    EXPECT_NE (s.slider->getElastic(), nullptr);

    mouse.release();
    EXPECT_EQ (s.slider->getElastic(), nullptr);
    EXPECT_EQ (s.calls.back(), "end");
}

TEST (SliderElasticWithPointer, CtrlClickOnTheTrackSetsATargetNotTheValue)
{
    ElasticSlider s;
    test::DesktopMouse mouse (s.host);
    mouse.setModifiers (ctrl);
    // The target comes from the pressed position on the track, (164 − 32) / 176; the parameter
    // stays at 0.2 until a block runs.
    mouse.press ({ 164, 30 }); // 0.75

    ASSERT_NE (s.slider->getElastic(), nullptr);
    EXPECT_EQ (s.slider->getElastic()->getGrabPoint(), juce::Point<float> (164.0f, 30.0f));
    EXPECT_EQ (s.calls, (test::Calls { "begin", "elastic 0.7500" }));
    EXPECT_EQ (s.log.calls, (test::Calls { "started", "elastic 0.7500" }));
    EXPECT_FLOAT_EQ (s.mix.getValue(), 0.2f);
    mouse.release();
}

TEST (SliderElasticWithPointer, NoBandWithoutAHostOrAParameter)
{
    {
        SCOPED_TRACE ("no editor host: the targets are still set");
        ElasticSlider s (false);
        test::DesktopMouse mouse (s.plainParent);
        mouse.setModifiers (ctrl);
        mouse.press ({ 67, 30 });
        mouse.dragTo ({ 111, 30 });
        EXPECT_EQ (s.slider->getElastic(), nullptr);
        EXPECT_EQ (s.calls.back(), "elastic 0.4500");
        mouse.release();
    }
    {
        SCOPED_TRACE ("a value-bound slider drags normally");
        test::ValueSliderHost h (Slider::horizontalSettings);
        test::DesktopMouse mouse (h.host);
        mouse.setModifiers (ctrl);
        mouse.press ({ 67, 30 });
        mouse.dragTo ({ 111, 30 });
        EXPECT_EQ (h.slider->getElastic(), nullptr);
        EXPECT_EQ (h.log.count ("elastic"), 0);
        // The value started at 35.2 and grew by one unit per pixel over the 44-pixel drag, as a
        // plain drag does.
        EXPECT_FLOAT_EQ (h.value(), 35.2f + 44.0f);
        mouse.release();
    }
}

} // namespace
} // namespace tep
