#include <gtest/gtest.h>

#include "ui/ModulationsIndicator.h"
#include "ui/SliderTestSupport.h"

#include <vector>

namespace tep
{
namespace
{

Slider::Settings barStyle (Slider::Settings settings)
{
    settings.thumbStyle = 1;
    return settings;
}

Slider::Settings labelStyle (Slider::Settings settings)
{
    settings.valueLabel = 1;
    return settings;
}

void expectLine (juce::Line<float> actual, juce::Line<float> expected)
{
    EXPECT_NEAR (actual.getStartX(), expected.getStartX(), 1e-4f);
    EXPECT_NEAR (actual.getStartY(), expected.getStartY(), 1e-4f);
    EXPECT_NEAR (actual.getEndX(), expected.getEndX(), 1e-4f);
    EXPECT_NEAR (actual.getEndY(), expected.getEndY(), 1e-4f);
}

TEST (SliderLayout, TrackTravelThumbAndIndicatorStrip)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Point<int> size;
        float thumbSize;
        juce::Line<float> track, travel;
        juce::Rectangle<int> strip;
        juce::Rectangle<int> label;
    };
    // Thickness c, thumb t = 0.2 c, capsule reach e = 1.5 t: the track is shortened by
    // 0.375 c + 0.25 e at each end, the travel by e / 2 more; the strip lies t / 2 + 2 beside the
    // track, min (t, 5) thick, and reaches t / 2 past its ends.
    const std::vector<Case> cases {
        { "horizontal", Slider::horizontalSettings, { 200, 20 }, 4.0f, { 9, 10, 191, 10 }, { 12, 10, 188, 10 },
          { 7, 14, 186, 4 }, {} },
        { "vertical", Slider::verticalSettings, { 20, 200 }, 4.0f, { 10, 191, 10, 9 }, { 10, 188, 10, 12 },
          { 14, 7, 4, 186 }, {} },
        // No capsule: the travel is the track, which then loses half a thumb at each end.
        { "horizontal bar", barStyle (Slider::horizontalSettings), { 200, 20 }, 4.0f, { 9.5f, 10, 190.5f, 10 },
          { 7.5f, 10, 192.5f, 10 }, { 6, 14, 189, 4 }, {} },
        { "vertical bar", barStyle (Slider::verticalSettings), { 30, 200 }, 6.0f, { 15, 185.75f, 15, 14.25f },
          { 15, 188.75f, 15, 11.25f }, { 20, 8, 5, 184 }, {} },
        // The label takes 40 pixels at the right, or 25 at the bottom, of the slider.
        { "horizontal label", labelStyle (Slider::horizontalSettings), { 200, 20 }, 4.0f, { 9, 10, 151, 10 },
          { 12, 10, 148, 10 }, { 7, 14, 146, 4 }, { 160, -1, 40, 20 } },
        { "vertical label", labelStyle (Slider::verticalSettings), { 40, 200 }, 8.0f, { 20, 157, 20, 18 },
          { 20, 151, 20, 24 }, { 26, 14, 5, 147 }, { 0, 175, 40, 25 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ValueSliderHost host (c.settings);
        auto& slider = *host.slider;
        slider.setSize (c.size.x, c.size.y);

        EXPECT_FLOAT_EQ (slider.getThumbSize(), c.thumbSize);
        expectLine (slider.getTrackLine(), c.track);
        expectLine (slider.getTravelLine(), c.travel);
        EXPECT_FLOAT_EQ (slider.getTravelLength(), c.travel.getLength());
        EXPECT_FLOAT_EQ (slider.getDotSize(), c.thumbSize / 2.0f);
        EXPECT_EQ (slider.getModulationsIndicator().getBounds(), c.strip);
        EXPECT_EQ (slider.getThumb().getBounds(), slider.getLocalBounds());

        if (c.settings.valueLabel != 0)
        {
            ASSERT_EQ (slider.getPopup(), nullptr);
            EXPECT_EQ (slider.getValueDisplay()->getLabel().getBounds(), c.label);
            EXPECT_EQ (slider.getValueDisplay()->getLabel().getParentComponent(), &slider);
        }
        else
        {
            ASSERT_NE (slider.getPopup(), nullptr);
        }

        // The thumb sits on the travel line at the value (0.2 of the range).
        const auto expected = c.travel.getPointAlongLineProportionally (0.2f);
        EXPECT_NEAR (slider.getThumb().getThumbPosition().x, expected.x, 1e-3f);
        EXPECT_NEAR (slider.getThumb().getThumbPosition().y, expected.y, 1e-3f);
        EXPECT_EQ (slider.getAnchorPoint(), juce::Point<int> ((int) expected.x, (int) expected.y));
    }
}

TEST (SliderLayout, ThumbShapesAndHitArea)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Rectangle<float> halo;
    };
    // A 200 x 20 slider: thumb 4, capsule 10 x 4; the halo is 0.75 x 20 thick and reaches
    // 1.5 times the capsule's half axis (4.5) plus its round ends. The bar style's halo is a disc.
    const std::vector<Case> cases {
        { "capsule", Slider::horizontalSettings, { -12.0f, -7.5f, 24.0f, 15.0f } },
        { "bar", barStyle (Slider::horizontalSettings), { -7.5f, -7.5f, 15.0f, 15.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ValueSliderHost host (c.settings);
        auto& thumb = host.slider->getThumb();
        const auto halo = thumb.getHaloBounds();
        EXPECT_NEAR (halo.getX(), c.halo.getX(), 0.1f);
        EXPECT_NEAR (halo.getY(), c.halo.getY(), 0.1f);
        EXPECT_NEAR (halo.getWidth(), c.halo.getWidth(), 0.1f);
        EXPECT_NEAR (halo.getHeight(), c.halo.getHeight(), 0.1f);

        // The hit area is the halo's box around the thumb, left and top edges included.
        const auto centre = thumb.getThumbPosition();
        const auto box = halo.translated (centre.x, centre.y);
        EXPECT_TRUE (thumb.hitTest ((int) std::ceil (box.getX()), (int) centre.y));
        EXPECT_FALSE (thumb.hitTest ((int) std::floor (box.getX()) - 1, (int) centre.y));
        EXPECT_FALSE (thumb.hitTest ((int) centre.x, (int) std::floor (box.getY()) - 1));
        EXPECT_TRUE (thumb.hitTest ((int) centre.x, (int) centre.y));
    }
}

TEST (SliderLayout, LockShortensTheTrackAtItsEnd)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Point<int> size;
        juce::Rectangle<int> button;
        juce::Line<float> lockedTrack, track;
    };
    // The padlock takes a square of at most 25 pixels: from the top of a vertical slider (0.1 of
    // it left above), from the right of a horizontal one (0.2 of it left beside).
    const std::vector<Case> cases {
        { "vertical", Slider::verticalSettings, { 20, 200 }, { 0, 2, 20, 18 }, { 10, 191, 10, 29 }, { 10, 191, 10, 9 } },
        { "horizontal", Slider::horizontalSettings, { 200, 20 }, { 180, 0, 16, 20 }, { 9, 10, 171, 10 }, { 9, 10, 191, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ModulatedUnit u;
        test::Calls calls;
        test::ParameterSlider slider (c.settings, u.gain, u.undoManager, calls);
        test::ListenerLog log;
        slider.addListener (&log);
        slider.setSize (c.size.x, c.size.y);
        slider.setLockButton (std::make_unique<juce::TextButton>());
        auto& locked = u.gain.getLockedValue();

        EXPECT_TRUE (slider.getLockButton()->getBounds().isEmpty());
        expectLine (slider.getTrackLine(), c.track);

        // The lock reaches the slider as a value change message.
        locked = true;
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_EQ (slider.getLockButton()->getBounds(), c.button);
        EXPECT_EQ (slider.getLockButtonMargin(), 4);
        expectLine (slider.getTrackLine(), c.lockedTrack);
        EXPECT_EQ (log.calls, (test::Calls { "locked" }));

        locked = false;
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_TRUE (slider.getLockButton()->getBounds().isEmpty());
        expectLine (slider.getTrackLine(), c.track);
        EXPECT_EQ (log.last ("unlocked"), "unlocked");
    }
}

} // namespace
} // namespace tep
