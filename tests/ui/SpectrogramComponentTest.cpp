/*
 * Checks how the spectrogram view builds its image and paints it. The image width follows the FFT
 * size, pixels and rows are placed on a pitch axis, a size change restarts the picture at the
 * bottom, and silent or disabled channels leave transparent pixels while a sounding channel gives
 * its own hue. The fixture tests drive the analysis by hand: feedRows pushes samples and runs the
 * queued updates on the test's thread. Only the last test lets the view start and stop the real
 * spectrum thread.
 */
#include <gtest/gtest.h>

#include "model/PitchMath.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "support/SpectrumFeed.h"
#include "ui/SpectrogramComponent.h"

#include <cmath>
#include <memory>

namespace tep
{
namespace
{

// Shared by the fixture's processor and the pitch calculations, so the expected columns match the
// analysed bins.
constexpr float sampleRate = 48000.0f;

// A spectrogram on a real two-channel processor whose spectrum thread the test stands in for: a
// placeholder renderer registered first keeps the view from starting the thread, and each queued
// analysis runs on the test's thread, rendering one row as the thread would.
class Spectrogram : public ::testing::Test
{
protected:
    struct Placeholder : SpectrumsProcessor::Renderer
    {
        void render() override {}
    };

    Spectrogram()
    {
        processor.setFftSize (1); // 512 points
        processor.renderers.add (&placeholder);
        processor.stopped.store (false);
        view = std::make_unique<SpectrogramComponent> (processor, infos);
        view->minDb = -120.0f;
        view->maxDb = 0.0f;
        view->setVisible (true);
        view->setSize (300, 120);
    }

    // Blocks until at least `rows` more rows were rendered.
    void feedRows (int rows, const test::Feed::Signal& signal)
    {
        const auto start = renderedRows;
        // Blocks per hop, so that each push hands the processor one hop of new samples before its
        // queued analyses are run.
        const auto hopBlocks = processor.hop.load() / test::Feed::blockSize;
        while (renderedRows - start < rows)
        {
            feed.push (hopBlocks, signal);
            const auto before = processor.readIndex.load();
            // Runs the queued analyses on this thread; each one rendered advances readIndex, which
            // is how rendered rows are counted below.
            processor.processQueuedUpdates();
            // readIndex wraps at queueSize, so the advance is taken modulo it: before = queueSize
            // - 1 and after = 1 gives (1 - queueSize + 1 + queueSize) % queueSize = 2 rows.
            renderedRows += (processor.readIndex.load() - before + SpectrumsProcessor::queueSize) % SpectrumsProcessor::queueSize;
        }
    }

    static test::Feed::Signal noise()
    {
        // Depends only on the sample index and ignores the channel, so both channels get the same
        // deterministic signal and runs are repeatable.
        return [] (int, int64_t n)
        {
            // A fixed, full-band sequence: every bin well above the floor.
            auto x = (uint32_t) n * 2654435761u;
            x ^= x >> 13;
            x *= 0x5bd1e995u;
            x ^= x >> 15;
            // Scales the 32-bit value to [0, 1] and centres it on zero.
            return (float) x / 4294967296.0f - 0.5f;
        };
    }

    // Rows of the view's picture that hold anything.
    static juce::Rectangle<int> paintedArea (juce::Component& component)
    {
        // Paints the component offscreen and returns the bounds of its non-empty pixels.
        return test::paintedBounds (test::paintComponent (component));
    }

    SpectrumsProcessor processor { sampleRate, 2 };
    Placeholder placeholder;
    ChannelInfos infos { 2 };
    std::unique_ptr<SpectrogramComponent> view;
    test::Feed feed { processor };
    int renderedRows = 0;
};

// The expected widths are the whole part of the square root of the size times 32: 512 has root
// 22.6, so 22 * 32 = 704; 2048 gives 45 * 32 = 1440. A size of 0 gives width 0.
TEST (SpectrogramImage, IsTheSquareRootOfTheSizeTimesThirtyTwoWideAndFourThousandRowsHigh)
{
    struct Case { int fftSize; int width; };
    for (const auto& c : { Case { 256, 512 }, Case { 512, 704 }, Case { 1024, 1024 }, Case { 2048, 1440 },
                           Case { 32768, 5792 }, Case { 0, 0 } })
        EXPECT_EQ (SpectrogramComponent::imageWidthFor (c.fftSize), c.width) << c.fftSize;
    EXPECT_EQ (SpectrogramComponent::imageHeight, 4000);
}

TEST_F (Spectrogram, TheFirstRenderMakesTheImageForTheCurrentSize)
{
    // The image is created only on the first render, not in the constructor.
    EXPECT_FALSE (view->getImage().isValid()) << "nothing before the first pass";
    feedRows (1, noise());

    const auto image = view->getImage();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 704);
    EXPECT_EQ (image.getHeight(), 4000);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    // getRow is the number of rows written so far, which is also where the next row goes.
    EXPECT_EQ (view->getRow(), 1);
}

TEST_F (Spectrogram, APitchWindowOfTheAnalysedBinsFillsTheWholeWidth)
{
    // A window from the first to the last analysed pitch of a 512-point analysis, so the whole
    // image width maps onto the view width.
    view->pitchMin = SpectrogramComponent::firstPitch (sampleRate, 512);
    view->pitchSpan = SpectrogramComponent::lastPitch (sampleRate, 512) - view->pitchMin.load();
    feedRows (200, noise());

    const auto area = paintedArea (*view);
    EXPECT_EQ (area.getX(), 0);
    EXPECT_EQ (area.getRight(), view->getWidth());
    EXPECT_EQ (area.getBottom(), view->getHeight() - 1) << "the newest row above the last view row";
    // 200 rows exceed the 120-pixel view height, so the painted area reaches the top.
    EXPECT_EQ (area.getY(), 0) << "enough rows for the whole height";

    // A window twice as wide shows the image over its first half.
    view->pitchSpan = 2.0f * view->pitchSpan.load();
    // No new rows are fed: painting alone reads the changed span, and the same image now covers
    // only about half the width.
    const auto half = paintedArea (*view);
    EXPECT_EQ (half.getX(), 0);
    EXPECT_NEAR (half.getRight(), view->getWidth() / 2, 1);
}

TEST_F (Spectrogram, AfterASizeChangeTheFirstRowsAppearAtTheBottom)
{
    view->pitchMin = SpectrogramComponent::firstPitch (sampleRate, 512);
    view->pitchSpan = SpectrogramComponent::lastPitch (sampleRate, 512) - view->pitchMin.load();
    feedRows (150, noise());
    const auto rowBefore = view->getRow();

    // The processor changes size at once; the view learns of it only through a message, hence the
    // loop below.
    processor.setFftSize (2); // 1024 points: the change message sets sizeChanged
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return view->sizeChanged.load(); }));
    feedRows (5, noise());

    const auto image = view->getImage();
    EXPECT_EQ (image.getWidth(), 1024);
    // The image is rebuilt at the new width (1024 points give 1024 columns), but the row count is
    // not reset.
    EXPECT_EQ (view->getRow(), rowBefore + 5) << "the row index carries on";

    const auto area = paintedArea (*view);
    const auto h = view->getHeight();
    EXPECT_EQ (area.getBottom(), h - 1);
    // Rows from before the size change are not shown, so only the 5 new rows are painted, directly
    // above the last view row.
    EXPECT_EQ (area.getY(), h - 1 - 5) << "the rest stays transparent";
}

TEST_F (Spectrogram, SilentOrDisabledChannelsWriteTransparentPixels)
{
    struct Case
    {
        const char* what;
        bool enabled0, enabled1;
        test::Feed::Signal signal;
    };
    const auto loudOnChannel1 = [] (int c, int64_t n) { return c == 1 ? test::sine (3000.0, sampleRate) (c, n) : 0.0f; };
    const Case cases[] = {
        { "all silent", true, true, test::silence() },
        { "all disabled", false, false, noise() },
        { "the loud channel disabled", true, false, loudOnChannel1 },
    };

    // All cases share one fixture, so each case feeds on from where the previous one left the view
    // and processor.
    for (const auto& c : cases)
    {
        processor.channels[0].enabled = c.enabled0;
        processor.channels[1].enabled = c.enabled1;
        feedRows (12, c.signal); // every bin of the enabled channels analysed anew

        const auto image = view->getImage();
        // The newest row is one before getRow, wrapping at the image height: row 12 with height
        // 4000 gives 11, and row 0 gives 3999.
        const auto newest = (view->getRow() + image.getHeight() - 1) % image.getHeight();
        EXPECT_EQ (test::countPixels (image, { 0, newest, image.getWidth(), 1 },
                                      [] (juce::Colour p) { return p.getARGB() != 0; }), 0) << c.what;
    }
}

TEST_F (Spectrogram, APixelTakesTheHueOfTheChannelThatSoundsThere)
{
    view->pitchMin = SpectrogramComponent::firstPitch (sampleRate, 512);
    view->pitchSpan = SpectrogramComponent::lastPitch (sampleRate, 512) - view->pitchMin.load();

    for (int channel = 0; channel < 2; ++channel)
    {
        // Only the channel being tested plays the sine; the other is silent, so the pixel's hue
        // comes from that channel alone.
        feedRows (8, [channel] (int c, int64_t n) { return c == channel ? test::sine (3000.0, sampleRate) (c, n) : 0.0f; });

        const auto image = view->getImage();
        const auto newest = (view->getRow() + image.getHeight() - 1) % image.getHeight();
        // The column of 3 kHz on the image's pitch axis.
        const auto p1 = SpectrogramComponent::firstPitch (sampleRate, 512);
        const auto pTop = SpectrogramComponent::lastPitch (sampleRate, 512);
        // Maps the first analysed pitch to column 0 and the last to width - 1, matching the window
        // set above.
        const auto column = (int) std::round ((pitchOfFrequency (3000.0f) - p1) / (pTop - p1) * (float) (image.getWidth() - 1));

        const auto pixel = image.getPixelAt (column, newest);
        EXPECT_GT (pixel.getAlpha(), 200) << "a full-scale sine";
        EXPECT_NEAR (pixel.getHue(), infos.getColour (channel).getHue(), 0.02f) << channel;
    }
}

// No placeholder renderer here, so creating the view starts the real spectrum thread.
TEST (SpectrogramOnItsThread, RowsArriveFromTheSpectrumThread)
{
    SpectrumsProcessor processor (sampleRate, 1);
    processor.setFftSize (0);
    ChannelInfos infos (1);

    auto view = std::make_unique<SpectrogramComponent> (processor, infos);
    view->setVisible (true);
    view->setSize (200, 100);
    EXPECT_FALSE (processor.stopped.load());

    test::Feed feed (processor);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) test::defaultWaitMs;
    // Rows arrive asynchronously, so samples are fed and messages run until 8 rows are seen or the
    // default wait runs out.
    while (view->getRow() < 8 && juce::Time::getMillisecondCounter() < deadline)
    {
        feed.push (4, test::sine (1000.0, sampleRate));
        test::runMessageLoop (5);
    }
    EXPECT_GE (view->getRow(), 8);

    view.reset();
    // Destroying the only view is expected to set stopped.
    EXPECT_TRUE (processor.stopped.load()) << "the last view stops the thread";
}

} // namespace
} // namespace tep
