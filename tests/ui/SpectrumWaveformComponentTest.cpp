#include <gtest/gtest.h>

#include "model/PitchMath.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "support/SpectrumFeed.h"
#include "ui/DisplayMath.h"
#include "ui/SpectrumWaveformComponent.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tep
{
namespace
{

// 45056 Hz with 1024-point frames: bins are 44 Hz apart, so 440 Hz is bin 10.
constexpr float sampleRate = 45056.0f;
constexpr int fftOrderOffset = 2;
constexpr int fftSize = 1024;
constexpr int bins = fftSize / 2;
constexpr float binHertz = sampleRate / (float) fftSize;

// A curve view on a real processor whose spectrum thread the test stands in for: a placeholder
// renderer registered first keeps the view from starting the thread, and every queued analysis
// runs on the test's thread, calling the view's render as the thread would.
class SpectrumView : public ::testing::Test
{
protected:
    SpectrumView()
    {
        processor.setFftSize (fftOrderOffset);
        processor.renderers.add (&placeholder);
        processor.stopped.store (false);
        view = std::make_unique<SpectrumWaveformComponent> (processor, infos);

        view->minDb = -120.0f;
        view->maxDb = 0.0f;
        view->addTrace ({ 0, infos.getColour (0), 1.0f, 0.7f, 0.0f });
        view->addTrace ({ 1, infos.getColour (1), 1.0f, 0.7f, 0.5f });
        view->setVisible (true);
        view->setSize (600, 200);
    }

    // Both channels: a full-scale 440 Hz sine on channel 0, one at -40 dB and 2200 Hz on channel 1.
    void feedSines()
    {
        feed.pushAndAnalyse (fftSize / test::Feed::blockSize + 16, [] (int c, int64_t n)
        {
            const auto hertz = c == 0 ? 440.0 : 2200.0;
            const auto amplitude = c == 0 ? 1.0 : 0.01;
            return (float) (amplitude * std::sin (6.283185307179586 * hertz * (double) n / sampleRate));
        });
    }

    // Replaces a channel's published spectrum, as an analysis would.
    void setSpectrum (int channel, const std::function<float (int bin)>& decibels)
    {
        auto& c = processor.channels[channel];
        const juce::ScopedWriteLock sl (c.lock);
        for (int k = 0; k < c.spectrum.size(); ++k)
            c.spectrum[k] = decibels (k);
    }

    void renderNow()
    {
        const juce::ScopedReadLock pl (processor.processingLock);
        view->render();
    }

    // The view's x of a frequency.
    float xOf (float hertz) const
    {
        return (pitchOfFrequency (hertz) - view->pitchMin.load()) / view->pitchSpan.load() * (float) view->getWidth();
    }

    struct Placeholder : SpectrumsProcessor::Renderer
    {
        void render() override {}
    };

    SpectrumsProcessor processor { sampleRate, 2 };
    Placeholder placeholder;
    ChannelInfos infos { 2 };
    std::unique_ptr<SpectrumWaveformComponent> view;
    test::Feed feed { processor };
};

TEST_F (SpectrumView, ASineOnABinReadsItsLevelUnderThePointer)
{
    feedSines();

    view->pitchMin = 69.0f; // 440 Hz at the left edge
    view->pitchSpan = 48.0f;
    const auto w = (float) view->getWidth();

    EXPECT_EQ (view->getXText (view->getXValue (0.0f, w)), "x = 440 Hz (A4)");

    const auto level = view->getItemValueAt (0, 0.0f, w);
    ASSERT_TRUE (level.has_value());
    EXPECT_NEAR (*level, 0.0f, 0.5f) << "full scale";

    const auto quiet = view->getItemValueAt (1, xOf (2200.0f), w);
    ASSERT_TRUE (quiet.has_value());
    EXPECT_NEAR (*quiet, -40.0f, 0.5f);

    EXPECT_EQ (view->getItemText (0, -6.0206f), "Channel 1 = -6.02 dB");
    EXPECT_EQ (view->getItemText (1, -200.0f), "Channel 2 = -" + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) + " dB");
    EXPECT_EQ (view->getNumItems(), 2);
    EXPECT_EQ (view->getItemColour (1), infos.getColour (1));

    // The disc's height: the level on the view's dB scale.
    EXPECT_NEAR (*view->getItemY (0, -60.0f, 200.0f), 100.0f, 1.0e-3f);
}

TEST_F (SpectrumView, NoValueBelowBinOneNorWithinThreeBinsOfTheTop)
{
    feedSines();
    view->pitchMin = pitchOfFrequency (10.0f);
    view->pitchSpan = pitchOfFrequency (sampleRate / 2.0f) - view->pitchMin;
    const auto w = (float) view->getWidth();

    // Below bin 1 (44 Hz) nothing, for any channel.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FALSE (view->getItemValueAt (c, xOf (43.0f), w).has_value()) << c;
        EXPECT_TRUE (view->getItemValueAt (c, xOf (46.0f), w).has_value()) << c;
    }

    // A value exactly while the position in bins (minus one) is below B - 3: from there on the
    // interpolation would read past the last bin.
    for (float x = xOf (binHertz * (bins - 6)); x < w; x += 0.01f)
    {
        const auto p = view->getXValue (x, w) * (float) fftSize / sampleRate - 1.0f;
        const auto value = view->getItemValueAt (0, x, w);
        EXPECT_EQ (value.has_value(), p < (float) (bins - 3)) << "p = " << p;
        if (value)
        {
            EXPECT_TRUE (std::isfinite (*value));
        }
    }
}

TEST_F (SpectrumView, AnEmptyDecibelRangeScalesTheCurveOverAHundredthOfADecibel)
{
    view->minDb = -30.0f;
    view->maxDb = -30.0f;
    EXPECT_EQ (*view->getItemY (0, -30.0f, 100.0f), 100.0f);
    EXPECT_NEAR (*view->getItemY (0, -29.99f, 100.0f), 0.0f, 0.1f);

    setSpectrum (0, [] (int) { return -30.005f; });
    renderNow();
    const auto shapes = view->copyShapes();
    ASSERT_FALSE (shapes.empty());
    for (const auto& column : shapes[0].columns)
    {
        EXPECT_TRUE (std::isfinite (column.top));
        EXPECT_TRUE (std::isfinite (column.bottom));
    }
}

TEST_F (SpectrumView, CurveColumnsSpanTheBinsTheyJumpAndAreAtLeastTheThicknessTall)
{
    // Eight columns over bins 2 .. 400: each jumps about twice as far as the one before. Column 4
    // interpolates at bin 33.6 and spans bins 33 .. 47; a spike at bin 40 lies between two
    // interpolation points and only the span can show it.
    view->setSize (8, 200);
    view->pitchMin = pitchOfFrequency (3.0f * binHertz);
    view->pitchSpan = pitchOfFrequency (401.0f * binHertz) - view->pitchMin;
    setSpectrum (0, [] (int k) { return k == 40 ? -12.0f : -90.0f; });
    setSpectrum (1, [] (int) { return -90.0f; });
    renderNow();

    const auto shapes = view->copyShapes();
    ASSERT_EQ (shapes.size(), 2u);
    const auto& spiky = shapes[0].columns;
    ASSERT_EQ (spiky.size(), 8u);

    const auto spikeY = spectrumY (-12.0f, -120.0f, 0.0f, 200.0f);
    const auto highest = std::min_element (spiky.begin(), spiky.end(), [] (auto a, auto b) { return a.top < b.top; });
    EXPECT_NEAR (highest->top, spikeY, 1.0e-3f) << "the column that spans bin 40 reaches it";

    // A wide view of a flat spectrum: every column at least 1 px tall, neighbours touching.
    view->setSize (600, 200);
    view->pitchMin = 30.0f;
    view->pitchSpan = 100.0f;
    view->addTrace ({ 0, juce::Colours::white, 3.0f, 0.7f, 0.0f });
    renderNow();

    for (const auto& shape : view->copyShapes())
    {
        const auto thickness = shape.trace.thickness;
        const auto& columns = shape.columns;
        for (size_t x = 0; x < columns.size(); ++x)
        {
            if (columns[x].top == 200.0f && columns[x].bottom == 200.0f)
                break; // the curve stopped within three bins of the top
            EXPECT_GE (columns[x].bottom - columns[x].top, thickness - 1.0e-4f) << x;
            if (x > 0)
            {
                EXPECT_LE (columns[x].top, columns[x - 1].bottom - thickness + 1.0e-4f) << x;
                EXPECT_GE (columns[x].bottom, columns[x - 1].top + thickness - 1.0e-4f) << x;
            }
        }
    }
}

TEST_F (SpectrumView, ColumnsPastTheAnalysedBinsStayAtTheBottom)
{
    setSpectrum (0, [] (int) { return -20.0f; });
    view->pitchMin = pitchOfFrequency (10000.0f);
    view->pitchSpan = pitchOfFrequency (40000.0f) - view->pitchMin; // beyond Nyquist
    renderNow();

    const auto shapes = view->copyShapes();
    const auto& columns = shapes[0].columns;
    ASSERT_EQ (columns.size(), 600u);
    EXPECT_LT (columns.front().top, 200.0f);
    const auto lastBin = xOf (binHertz * (bins - 2)); // p = B - 3
    EXPECT_EQ (columns[(size_t) std::ceil (lastBin) + 1].top, 200.0f);
    EXPECT_EQ (columns.back().top, 200.0f);
    EXPECT_EQ (columns.back().bottom, 200.0f);
}

TEST_F (SpectrumView, AreasFadeWithTheChannelIndex)
{
    // Flat spectra at -60 dB: every curve's bottom is near y 100 of 200.
    setSpectrum (0, [] (int) { return -60.0f; });
    setSpectrum (1, [] (int) { return -60.0f; });

    for (const auto& c : { std::pair (0.0f, 0), std::pair (0.5f, 42) })
    {
        auto single = std::make_unique<SpectrumWaveformComponent> (processor, infos);
        single->minDb = -120.0f;
        single->maxDb = 0.0f;
        single->addTrace ({ 1, juce::Colours::white, 1.0f, 0.7f, c.first });
        single->setVisible (true);
        single->setSize (100, 200);

        const auto image = test::paintComponent (*single);
        // Just under the curve the area has its full alpha; it fades to 0 at the bottom.
        const auto bottom = (int) std::ceil (single->copyShapes()[0].columns[50].bottom);
        EXPECT_NEAR ((int) image.getPixelAt (50, bottom + 1).getAlpha(), c.second, 3) << "fill " << c.first;
        EXPECT_LT ((int) image.getPixelAt (50, 198).getAlpha(), 4);
    }
}

TEST_F (SpectrumView, ADisabledChannelDropsOutOfTheCurvesAndTheReadOut)
{
    feedSines();
    view->pitchMin = 60.0f;
    view->pitchSpan = 60.0f;
    renderNow();
    ASSERT_EQ (view->copyShapes().size(), 2u);

    processor.channels[1].enabled = false;
    feedSines();

    const auto shapes = view->copyShapes();
    ASSERT_EQ (shapes.size(), 1u);
    EXPECT_EQ (shapes[0].trace.channel, 0);
    EXPECT_TRUE (view->isItemVisible (0));
    EXPECT_FALSE (view->isItemVisible (1));
}

TEST_F (SpectrumView, NothingIsComputedWhileHidden)
{
    view->setVisible (false);
    setSpectrum (0, [] (int) { return -20.0f; });
    view->needsRepaint = false;
    renderNow();
    EXPECT_FALSE (view->needsRepaint.load());
}

TEST (SpectrumViewOnItsThread, TheSpectrumThreadRendersAndTheTimerRepaints)
{
    SpectrumsProcessor processor (sampleRate, 1);
    processor.setFftSize (fftOrderOffset);
    ChannelInfos infos (1);

    struct CountingView : SpectrumWaveformComponent
    {
        using SpectrumWaveformComponent::SpectrumWaveformComponent;
        void paint (juce::Graphics& g) override { ++paints; SpectrumWaveformComponent::paint (g); }
        int paints = 0;
    };

    juce::Component window;
    window.setSize (400, 200);
    CountingView view (processor, infos);
    view.addTrace ({ 0, infos.getColour (0), 1.0f, 0.7f, 0.5f });
    window.addAndMakeVisible (view);
    view.setBounds (window.getLocalBounds());
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    EXPECT_FALSE (processor.stopped.load()) << "the first view starts the thread";

    test::Feed feed (processor);
    feed.push (fftSize / test::Feed::blockSize, test::sine (440.0, sampleRate));
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return view.paints > 0 && ! view.copyShapes().empty(); }));
    const auto shapes = view.copyShapes();
    EXPECT_LT (std::min_element (shapes[0].columns.begin(), shapes[0].columns.end(),
                                 [] (auto a, auto b) { return a.top < b.top; })->top, 100.0f);

    window.removeFromDesktop();
}

} // namespace
} // namespace tep
