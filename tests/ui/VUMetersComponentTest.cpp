#include <gtest/gtest.h>

#include "model/Formatters.h"
#include "support/DesktopMouse.h"
#include "support/DrawnText.h"
#include "support/Pixels.h"
#include "ui/VUMetersComponent.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// The range of the visualisation meters.
juce::NormalisableRange<float> meterRange()
{
    return { -120.0f, 12.0f, 0.0f, 1.5f };
}

// A linear level of the given decibels, as the meters read them back.
float levelOf (float decibels)
{
    return std::exp2 (decibels / 6.0206f);
}

// Records at 48 kHz, their channel infos and a strip on them.
struct StripHost
{
    StripHost (int numChannels, bool firstMinimal, bool withGraduations, juce::Rectangle<int> bounds)
        : levels (numChannels, 48000.0f), infos (numChannels)
    {
        strip = std::make_unique<VUMetersComponent> (levels, infos, meterRange(), firstMinimal, withGraduations);
        strip->setBounds (bounds);
    }

    void setMaxPeaks (float level)
    {
        for (int i = 0; i < levels.size(); ++i)
            levels[i].maxPeak = level;
    }

    VUMeterComponent& meter (int index) { return dynamic_cast<VUMeterComponent&> (*strip->getMeter (index)); }

    DynArray<Levels> levels;
    ChannelInfos infos;
    std::unique_ptr<VUMetersComponent> strip;
};

TEST (MeterStrip, LaysOutOneOrTwoRowsWithTheSummedMeterBehind)
{
    struct Case
    {
        const char* name;
        int channels;
        bool firstMinimal;
        juce::Rectangle<int> size;
        std::vector<std::pair<int, juce::Rectangle<int>>> bounds;
    };
    const std::vector<Case> cases {
        // A summed channel alone has no full meter to lie behind: nothing is laid out.
        { "summed alone", 1, true, { 100, 200 }, { { 0, {} } } },
        { "two", 2, false, { 20, 200 }, { { 0, { 1, 1, 8, 198 } }, { 1, { 11, 1, 8, 198 } } } },
        // 80 / 20 = 4 pixels: two rows of ten meters 8 pixels wide.
        { "twenty in 80", 20, false, { 80, 200 },
          { { 0, { 1, 1, 6, 98 } }, { 9, { 73, 1, 6, 98 } }, { 10, { 1, 101, 6, 98 } }, { 19, { 73, 101, 6, 98 } } } },
        // Odd counts put the extra meter in the first row; 23 / 3 = 7 leaves 2 pixels empty.
        { "five in 23", 5, false, { 23, 201 },
          { { 0, { 1, 1, 5, 98 } }, { 2, { 15, 1, 5, 98 } }, { 3, { 1, 101, 5, 99 } }, { 4, { 8, 101, 5, 99 } } } },
        // Two pixels or less: no gaps.
        { "thirty in 40", 30, false, { 40, 100 }, { { 0, { 0, 1, 2, 48 } }, { 15, { 0, 51, 2, 48 } } } },
        // The summed channel never makes two rows; it spans the others from below their peak boxes.
        { "summed and two", 3, true, { 60, 200 },
          { { 0, { 1, 33, 58, 166 } }, { 1, { 1, 1, 28, 198 } }, { 2, { 31, 1, 28, 198 } } } },
        { "summed and nine in 30", 10, true, { 30, 200 },
          { { 0, { 1, 6, 25, 193 } }, { 1, { 1, 1, 1, 198 } }, { 9, { 25, 1, 1, 198 } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripHost h (c.channels, c.firstMinimal, false, c.size);
        ASSERT_EQ (h.strip->getNumMeters(), c.channels);
        for (const auto& [index, expected] : c.bounds)
        {
            SCOPED_TRACE (index);
            EXPECT_EQ (h.strip->getMeter (index)->getBounds(), expected);
        }
    }
}

TEST (MeterStrip, MeterPutsThePeakBoxAboveTheBarAndTheGraduationOverIt)
{
    struct Case
    {
        juce::Rectangle<int> size;
        juce::Rectangle<int> box;
        juce::Rectangle<int> bar;
    };
    const std::vector<Case> cases {
        { { 30, 200 }, { 0, 0, 30, 30 }, { 0, 32, 30, 168 } },
        { { 80, 200 }, { 0, 0, 80, 50 }, { 0, 52, 80, 148 } },
        { { 10, 11 }, { 0, 0, 10, 10 }, { 0, 11, 10, 0 } },
        { { 10, 5 }, { 0, 0, 10, 5 }, { 0, 5, 10, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size.toString());
        Levels levels (48000.0f);
        VUMeterComponent meter (levels, juce::Colours::green, "Channel 1", meterRange(), true);
        meter.setBounds (c.size);
        EXPECT_EQ (meter.getPeakDisplay().getBounds(), c.box);
        EXPECT_EQ (meter.getLevelDisplay().getBounds(), c.bar);
        EXPECT_EQ (meter.getGraduation().getBounds(), c.bar);
    }
}

// A 30 x 200 meter on a black background with white text.
struct MeterHost
{
    explicit MeterHost (int width = 30, int height = 200)
    {
        meter.setColour (juce::Slider::backgroundColourId, juce::Colours::black);
        meter.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        meter.setSize (width, height);
    }

    Levels levels { 48000.0f };
    VUMeterComponent meter { levels, juce::Colours::green, "Channel 1", meterRange(), false };
};

TEST (MeterStrip, PeakBoxTurnsRedFromFullScale)
{
    struct Case
    {
        float maxPeak;
        bool red;
    };
    const std::vector<Case> cases {
        { 1.0f, true },
        { levelOf (-0.01f), false },
        { 2.0f, true },
        { 0.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maxPeak);
        MeterHost h;
        h.levels.maxPeak = c.maxPeak;
        const auto image = test::paintComponent (h.meter);
        const auto corner = image.getPixelAt (1, 1);
        if (c.red)
        {
            EXPECT_EQ (corner.getAlpha(), 0xCC);
            // Stored premultiplied: a little off when read back.
            EXPECT_NEAR (corner.getRed(), 255, 2);
            EXPECT_EQ (corner.getGreen(), 0);
        }
        else
        {
            EXPECT_EQ (corner, juce::Colours::black);
        }
    }
}

TEST (MeterStrip, PeakBoxShowsItsNumberFromTwelvePixelText)
{
    struct Case
    {
        int width; // also the box's height
        bool text;
    };
    // Text size 0.6 x height: 9 for 15 pixels, 12 for 20.
    const std::vector<Case> cases { { 15, false }, { 19, false }, { 20, true }, { 30, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        MeterHost h (c.width, 200);
        h.levels.maxPeak = 0.5f;
        const auto image = test::paintComponent (h.meter);
        const auto lit = test::countPixels (image, { 0, 0, c.width, c.width },
                                            [] (juce::Colour p) { return p.getBrightness() > 0.3f; });
        EXPECT_EQ (lit > 0, c.text);
    }
}

TEST (MeterStrip, PeakNumberIsFittedToItsBoxAndNeverCut)
{
    // A number the box cannot hold is drawn smaller, then rounded to fewer decimals; what is drawn
    // always reads as the value (one of its roundings) and lies whole inside the box.
    const std::vector<float> values { -5.5f, -14.5f, -6.02f, -0.01f, -60.25f, -119.5f, 6.02f, 0.0f, -100.0f, minusInfinity };
    for (const int width : { 20, 24, 30, 36, 44, 60, 80 })
    {
        for (const auto value : values)
        {
            SCOPED_TRACE (juce::String (value) + " dB in a meter " + juce::String (width) + " wide");
            MeterHost h (width, 200);
            h.levels.maxPeak = std::isinf (value) ? 0.0f : levelOf (value);
            const auto shown = levelToDecibels (h.levels.maxPeak.load());
            const auto box = h.meter.getPeakDisplay().getBounds().toFloat();

            const auto runs = test::drawnTexts (h.meter);
            ASSERT_LE (runs.size(), 1u);
            // From 30 pixels on every value fits somehow.
            if (width >= 30)
                ASSERT_EQ (runs.size(), 1u);
            if (runs.empty())
                continue;

            const auto& run = runs.front();
            const juce::StringArray roundings { formatDecibels (false, shown), formatNumber (1, shown, 0.0f),
                                                formatNumber (0, shown, 0.0f) };
            EXPECT_TRUE (roundings.contains (run.text)) << run.text;
            EXPECT_TRUE (box.contains (run.box)) << run.box.toString();
            EXPECT_GE (run.fontHeight, 12.0f);
        }
    }
}

TEST (MeterStrip, TooltipsGiveTheLevelsOfTheLastPaint)
{
    MeterHost h;
    // Silent: the bar's tooltip names the channel and shows minus infinity twice.
    test::paintComponent (h.meter);
    const auto minusInfinityText = juce::String::fromUTF8 ("-\xe2\x88\x9e dB");
    EXPECT_EQ (h.meter.getLevelDisplay().getTooltip(),
               "Channel 1: Peak " + minusInfinityText + ", RMS " + minusInfinityText);
    EXPECT_EQ (h.meter.getPeakDisplay().getTooltip(), "Max peak: " + minusInfinityText + " (click to reset)");

    h.levels.peak = 0.5f;
    h.levels.rms = 0.25f;
    h.levels.maxPeak = 1.0f;
    test::paintComponent (h.meter);
    EXPECT_EQ (h.meter.getLevelDisplay().getTooltip(), "Channel 1: Peak -6.02 dB, RMS -12.04 dB");
    EXPECT_EQ (h.meter.getPeakDisplay().getTooltip(), "Max peak: 0 dB (click to reset)");
}

TEST (MeterStrip, PeakLineAndGradientBarSitWhereTheRangePutsThem)
{
    // 20 x 200, background transparent: only the line and the bar paint.
    struct Case
    {
        const char* name;
        float peakDb;
        float rmsDb;
        int lineRow; // fully covered row of the 2-pixel line
        int aboveLine; // empty row above it
        int barTop; // first fully covered row of the bar
        int aboveBar; // empty row above the bar, below the line
    };
    // Proportion ((dB + 120) / 132)^1.5: -6 dB at 0.8026 (line from y 39.48), -30 dB at 0.5630
    // (bar from y 87.40); -60 dB at 0.3065 (line from 138.71), -90 dB at 0.1083 (bar from 178.33).
    const std::vector<Case> cases {
        { "loud", -6.0f, -30.0f, 40, 38, 88, 86 },
        { "quiet", -60.0f, -90.0f, 139, 137, 179, 177 },
    };
    const auto green = juce::Colour (0xff20c040);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LevelDisplay display (green, "Channel 1", meterRange());
        display.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        display.setSize (20, 200);
        display.setLevels (c.rmsDb, c.peakDb);
        const auto image = test::paintComponent (display);

        EXPECT_EQ (image.getPixelAt (10, c.lineRow), green);
        EXPECT_EQ (image.getPixelAt (10, c.aboveLine).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (10, c.aboveBar).getAlpha(), 0);
        // The gradient belongs to the display: alpha 255 x (1 - y / 200) wherever the bar starts.
        for (const int y : { c.barTop, c.barTop + 5, 199 })
        {
            SCOPED_TRACE (y);
            const auto pixel = image.getPixelAt (10, y);
            EXPECT_NEAR (pixel.getAlpha(), 255.0f * (1.0f - ((float) y + 0.5f) / 200.0f), 3.0f);
            if (pixel.getAlpha() > 40)
            {
                EXPECT_NEAR (pixel.getGreen(), green.getGreen(), 8);
            }
        }
    }

    // Silence and levels below the range paint nothing; levels above it reach the top.
    LevelDisplay display (green, "Channel 1", meterRange());
    display.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    display.setSize (20, 200);
    display.setLevels (minusInfinity, minusInfinity);
    EXPECT_TRUE (test::paintedBounds (test::paintComponent (display)).isEmpty());
    display.setLevels (-130.0f, -125.0f);
    EXPECT_TRUE (test::paintedBounds (test::paintComponent (display)).isEmpty());
    display.setLevels (20.0f, 20.0f);
    const auto full = test::paintComponent (display);
    EXPECT_EQ (full.getPixelAt (10, 0), green);
    EXPECT_GT (full.getPixelAt (10, 2).getAlpha(), 250);
}

TEST (MeterStrip, VisualisationStyleDrawsTheSumFaintlyBehindWithGraduations)
{
    struct Case
    {
        bool firstMinimal;
        bool withGraduations;
    };
    for (const auto& c : { Case { true, true }, Case { false, false }, Case { false, true } })
    {
        SCOPED_TRACE (juce::String ((int) c.firstMinimal) + " " + juce::String ((int) c.withGraduations));
        StripHost h (3, c.firstMinimal, c.withGraduations, { 0, 0, 60, 200 });
        const auto first = c.firstMinimal ? 1 : 0;

        if (c.firstMinimal)
        {
            auto* summed = dynamic_cast<MinimalVUMeterComponent*> (h.strip->getMeter (0));
            ASSERT_NE (summed, nullptr);
            // First child: every other meter paints over it.
            EXPECT_EQ (h.strip->getIndexOfChildComponent (summed), 0);
            const auto colour = h.infos.getColour (0);
            EXPECT_EQ (summed->getLevelDisplay().getColour(), colour.withAlpha ((juce::uint8) 51));
            EXPECT_EQ (summed->getLevelDisplay().getBounds(), summed->getLocalBounds());
        }

        for (int i = first; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            auto& graduation = h.meter (i).getGraduation();
            EXPECT_EQ (graduation.isVisible() && graduation.getParentComponent() != nullptr, c.withGraduations);
            EXPECT_EQ (h.meter (i).getLevelDisplay().getColour(), h.infos.getColour (i));
            if (c.withGraduations)
            {
                bool self = true, children = true;
                graduation.getInterceptsMouseClicks (self, children);
                EXPECT_FALSE (self);
                EXPECT_FALSE (children);
                EXPECT_NE (graduation.getCachedComponentImage(), nullptr);
                EXPECT_EQ (graduation.getSettings().range.start, -120.0f);
                EXPECT_EQ (graduation.getSettings().range.skew, 1.5f);
            }
        }

        // The strip is opaque and paints its meters over its background.
        EXPECT_TRUE (h.strip->isOpaque());
        const auto image = test::paintComponent (*h.strip);
        EXPECT_EQ (image.getPixelAt (0, 199).getAlpha(), 255);
    }
}

TEST (MeterStrip, RepaintsOnlyWhenARecordChanged)
{
    StripHost h (2, false, false, { 0, 0, 20, 200 });
    // The first refresh paints.
    EXPECT_TRUE (h.strip->poll());
    EXPECT_FALSE (h.strip->poll());

    std::array<Float, 128> silence {};
    for (int i = 0; i < 10; ++i)
        accumulatePeaks (2, h.levels.data(), silence.data());
    EXPECT_FALSE (h.strip->poll());

    // A block on the second channel only.
    std::array<Float, 128> block {};
    block[64 + 10] = 0.5f;
    accumulatePeaks (2, h.levels.data(), block.data());
    EXPECT_TRUE (h.strip->poll());

    // A reset is a change too.
    h.levels[0].resetMaxPeak();
    EXPECT_TRUE (h.strip->poll());
}

TEST (MeterStripWithPointer, AClickAnywhereResetsEveryMaximumPeak)
{
    struct Case
    {
        const char* name;
        juce::Point<int> position;
    };
    // Three meters of 20 pixels in 60 x 200: peak boxes 18 high, bars from y 21.
    const std::vector<Case> cases {
        { "peak box of the third", { 50, 8 } },
        { "bar of the first", { 10, 150 } },
        { "graduation over the second's bar", { 22, 120 } },
        { "gap between meters", { 20, 100 } },
        { "bottom edge", { 30, 199 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StripHost h (3, false, true, { 0, 0, 60, 200 });
        test::DesktopMouse mouse (*h.strip);
        h.setMaxPeaks (0.75f);
        mouse.click (c.position);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (h.levels[i].maxPeak.load(), 0.0f) << i;
    }

    // A meter outside a strip: its peak box resets its own channel.
    Levels levels (48000.0f);
    VUMeterComponent meter (levels, juce::Colours::green, "Channel 1", meterRange(), false);
    meter.setSize (30, 200);
    levels.maxPeak = 0.75f;
    test::DesktopMouse mouse (meter);
    mouse.click ({ 15, 10 });
    EXPECT_EQ (levels.maxPeak.load(), 0.0f);
}

} // namespace
} // namespace tep
