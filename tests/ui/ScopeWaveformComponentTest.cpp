/*
 * Checks how the oscilloscope view turns the min/max history held by a ScopesProcessor into
 * drawable shapes. The fixture owns a two-channel processor and a view built over it. Each test
 * feeds samples through push, then resizes the view or calls rebuild, and inspects the per-channel
 * envelopes, the points, the square dots or the painted pixels. Ramps make a sample's value encode
 * its age, so a drawn y can be checked against the time of its column. The later tests cover the
 * push path itself: rebuilds that do not allocate, pushes taken while a rebuild holds the busy
 * lock, and rebuilds driven by the display refresh.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/ScopeWaveformComponent.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

// Converts sample counts into the seconds that timeRange and timeOffset take; 200 samples are 200
// / 48000 s.
constexpr float sampleRate = 48000.0f;

// A real two-channel feed of 2^17 samples with 14 levels, filled by the test as the audio thread
// would, and an oscilloscope view on it.
class ScopeView : public ::testing::Test
{
protected:
    using Signal = std::function<float (int channel, int64_t index)>;

    // The processor and infos are members, so they exist before this body creates the view over
    // them.
    ScopeView()
    {
        view = std::make_unique<ScopeWaveformComponent> (scopes, infos, ScopeWaveformComponent::Settings {});
        view->setVisible (true);
    }

    // Pushes the samples in blocks of 64 (the last one shorter).
    void push (int64_t numSamples, const Signal& signal)
    {
        std::vector<float> samples[2];
        float* channels[2];
        for (int64_t done = 0; done < numSamples;)
        {
            // The last block takes what is left: 100 samples go in as 64 then 36.
            const auto n = (int) std::min<int64_t> (64, numSamples - done);
            for (int c = 0; c < 2; ++c)
            {
                samples[c].resize ((size_t) n);
                // The signal receives the absolute index next + i, so a ramp continues across
                // separate push calls.
                for (int i = 0; i < n; ++i)
                    samples[c][(size_t) i] = signal (c, next + i);
                channels[c] = samples[c].data();
            }
            // The buffer only points into the two vectors, which are resized and refilled for the
            // next block.
            scopes.push (DynBuffer<Float> (channels, 2, n));
            next += n;
            done += n;
        }
    }

    // A ramp from -1 at sample 0 to +1 at sample `length`: a sample's value tells its time.
    static Signal ramp (int64_t length)
    {
        // For length 48000, sample 12000 reads -1 + 2 * 12000 / 48000 = -0.5.
        return [length] (int, int64_t n) { return -1.0f + 2.0f * (float) n / (float) length; };
    }

    // Only channel c drawn.
    void showOnly (int channel)
    {
        for (int c = 0; c < 2; ++c)
            view->channelSettings[(size_t) c].shown = c == channel;
    }

    // 1 << 17 = 131072 samples hold about 2.73 s at 48 kHz, which bounds how far back the
    // read-outs can reach.
    ScopesProcessor scopes { 2, 1 << 17, 14, sampleRate };
    ChannelInfos infos { 2 };
    std::unique_ptr<ScopeWaveformComponent> view;
    // Index of the next sample to push, shared by every push call in a test.
    int64_t next = 0;
};

TEST_F (ScopeView, AmplitudesMapFromPlusAAtTheTopToMinusAAtTheBottom)
{
    // With a range of 0.5 on a view 200 pixels high, the expectations below follow y = 100 * (1 -
    // 2 * value).
    view->amplitudeRange = 0.5f;
    push (48000, [] (int c, int64_t) { return c == 0 ? 0.5f : -0.5f; });
    // Sizing the view builds the shapes; no explicit rebuild follows.
    view->setSize (480, 200);

    // A constant signal gives each envelope zero height, so its top and bottom coincide.
    const auto top = view->channelShapes[0].envelope.getBounds();
    const auto bottom = view->channelShapes[1].envelope.getBounds();
    EXPECT_EQ (top.getY(), 0.0f);
    EXPECT_EQ (top.getBottom(), 0.0f);
    EXPECT_EQ (bottom.getY(), 200.0f);
    EXPECT_EQ (bottom.getBottom(), 200.0f);

    struct Case { float value; float y; };
    // 1.0 maps to -100, above the top edge: the mapping is not clamped to the view.
    for (const auto& c : { Case { 0.5f, 0.0f }, Case { -0.5f, 200.0f }, Case { 0.0f, 100.0f }, Case { 1.0f, -100.0f } })
        EXPECT_EQ (*view->getItemY (0, c.value, 200.0f), c.y) << c.value;
}

TEST_F (ScopeView, EachColumnShowsTheSamplesOfItsTime)
{
    // One second of a ramp over 480 px: each column spans about 100 samples and reads level 7.
    push (48000, ramp (48000));
    // 48000 samples over 480 columns gives 100 samples per column.
    view->setSize (480, 300);

    // Channel 1's, the last rebuilt. A column gets a point only when a 128-sample entry starts in
    // its 100 samples: about 100 / 128 of them.
    const auto& points = view->points;
    // 480 columns times 100 / 128 is about 375 points.
    ASSERT_GE (points.size(), 360u);
    ASSERT_LE (points.size(), 390u);
    for (const auto& p : points)
    {
        // Newest at the right: x = 479 - (samples back) / (48000 / 479); the ramp's y grows with
        // the samples back. A level-7 entry spans 128 samples, about 0.8 px.
        ASSERT_GE (p.x, -1.0f);
        ASSERT_LE (p.x, 479.0f);
        // Inverts the column mapping: x = 479 gives 0 samples back, x = 0 gives 48000.
        const auto back = (479.0f - p.x) * 48000.0f / 479.0f;
        // The newest sample reads about +1 and is drawn at y 0; 48000 back reads -1, at y 300.
        const auto expectedY = 300.0f * back / 48000.0f;
        // The tolerance is two level-7 entries (256 samples, 1.6 px) plus half a pixel for
        // rounding.
        EXPECT_NEAR (p.top, expectedY, 300.0f * 256.0f / 48000.0f + 0.5f) << p.x;
        EXPECT_LE (p.top, p.bottom);
        // A 128-sample entry of the ramp spans 127 sample steps: 300 * 127 / 48000 is about 0.79
        // px.
        EXPECT_NEAR (p.bottom - p.top, 300.0f * 127.0f / 48000.0f, 0.01f) << "one level-7 entry";
    }
}

TEST_F (ScopeView, ASkewedAxisGivesTheNewestEdgeMoreRoom)
{
    push (48000, ramp (48000));
    // 401 pixels give columns 0 to 400, so x = 200 is exactly halfway.
    view->setSize (401, 300);

    // With skew 2, a quarter second back sits halfway across (0.5^2 = 0.25).
    view->channelSettings[1].skew = 2.0f;
    // Changing a setting does not rebuild by itself, so the test rebuilds before reading points.
    view->rebuild();
    const auto& points = view->points;
    const auto middle = std::min_element (points.begin(), points.end(), [] (auto a, auto b)
                                          { return std::abs (a.x - 200.0f) < std::abs (b.x - 200.0f); });
    ASSERT_NE (middle, points.end());
    EXPECT_NEAR (middle->top, 300.0f * 0.25f, 2.0f);

    // Columns near the newest edge read finer levels: thinner bands.
    const auto newest = points.front();
    const auto oldest = points.back();
    EXPECT_GT (newest.x, oldest.x);
    EXPECT_LT (newest.bottom - newest.top, oldest.bottom - oldest.top);
}

TEST_F (ScopeView, SquaresShowOnceFewerThanHalfTheWidthInSamplesAreShown)
{
    push (4096, ramp (4096));
    // At 400 pixels wide, squares should appear below 200 samples shown.
    view->setSize (400, 100);

    struct Case { float samplesShown; bool squares; };
    for (const auto& c : { Case { 199.0f, true }, Case { 150.0f, true }, Case { 201.0f, false }, Case { 4000.0f, false } })
    {
        // timeRange is in seconds; 199 samples is 199 / 48000 s.
        view->timeRange = c.samplesShown / sampleRate;
        view->rebuild();
        const auto& dots = view->channelShapes[0].dots;
        EXPECT_EQ (! dots.empty(), c.squares) << c.samplesShown;
        if (c.squares)
        {
            EXPECT_NEAR ((float) dots.size(), c.samplesShown, 1.0f) << "one per sample shown";
            EXPECT_EQ (dots.front().getCentreX(), 399.0f) << "the newest at the right edge";
            EXPECT_EQ (dots.front().getWidth(), 4.0f);
            // The newest pushed sample is index 4095. These expectations put +1 at y 0 and -1 at y
            // 100, so its y is 100 * (1 - v) / 2, about 0.02.
            const auto v = -1.0f + 2.0f * 4095.0f / 4096.0f;
            EXPECT_NEAR (dots.front().getCentreY(), 100.0f * (1.0f - v) / 2.0f, 1.0e-3f);
        }
    }

    // Newest at the left, squares start at x = 0 and walk right.
    view->channelSettings[0].newestAtRight = false;
    view->timeRange = 100.0f / sampleRate;
    view->rebuild();
    const auto& dots = view->channelShapes[0].dots;
    ASSERT_GE (dots.size(), 2u);
    EXPECT_EQ (dots[0].getCentreX(), 0.0f);
    EXPECT_NEAR (dots[1].getCentreX(), 4.0f, 1.0e-4f);
}

TEST_F (ScopeView, BandsFadeWithTheChannelIndex)
{
    // Full-scale alternation: every column's band covers the whole height.
    push (48000, [] (int, int64_t n) { return (n & 1) != 0 ? 1.0f : -1.0f; });
    // Every column spans -1 to +1, so each band fills the full height.
    view->setSize (200, 100);

    struct Case { int channel; int alpha; };
    // 128 and 85 are about 255 / 2 and 255 / 3, so the second channel's band is fainter.
    for (const auto& c : { Case { 0, 128 }, Case { 1, 85 } })
    {
        showOnly (c.channel);
        for (auto& settings : view->channelSettings)
        {
            // With full fill and no lines, only the band's fill colours the sampled pixels.
            settings.fill = 1.0f;
            settings.drawLines = false;
        }
        view->rebuild();
        // paintComponent renders the shapes from the explicit rebuild above.
        const auto image = test::paintComponent (*view);
        EXPECT_NEAR ((int) image.getPixelAt (100, 0).getAlpha(), c.alpha, 2) << c.channel;
        EXPECT_LT ((int) image.getPixelAt (100, 99).getAlpha(), 3) << "fades to nothing at the bottom";
    }
}

TEST_F (ScopeView, TheReadOutAtTheRightEdgeReadsTheTimeOffsetAgo)
{
    push (48000, ramp (48000));
    view->setSize (400, 100);
    view->timeOffset = 0.25f;
    view->timeRange = 0.5f;

    // With an offset of 0.25 s and a range of 0.5 s, the right edge reads 0.25 s ago and the left
    // edge 0.75 s ago.
    EXPECT_EQ (view->getXValue (400.0f, 400.0f), -0.25f);
    EXPECT_EQ (view->getXValue (0.0f, 400.0f), -0.75f);
    EXPECT_EQ (view->getXText (view->getXValue (400.0f, 400.0f)), "x = -250 ms");

    // 0.25 s is 12000 samples back from the newest index, 47999.
    const auto value = view->getItemValueAt (0, 400.0f, 400.0f);
    ASSERT_TRUE (value.has_value());
    EXPECT_NEAR (*value, -1.0f + 2.0f * (47999.0f - 12000.0f) / 48000.0f, 1.0e-5f) << "12000 samples back";

    EXPECT_TRUE (view->getItemValueAt (0, 0.0f, 400.0f).has_value()) << "0.75 s back";
    view->timeOffset = 0.75f;
    // 1.25 s is 60000 samples back, more than the 48000 pushed.
    EXPECT_FALSE (view->getItemValueAt (0, 0.0f, 400.0f).has_value()) << "1.25 s back: never pushed";
    EXPECT_TRUE (view->getItemValueAt (1, 400.0f, 400.0f).has_value());
    // 10 s is 480000 samples, more than the 131072 the rings hold.
    view->timeOffset = 10.0f;
    EXPECT_FALSE (view->getItemValueAt (1, 400.0f, 400.0f).has_value()) << "beyond the held history";

    // The text numbers items from one and shows values to four decimals: 0.12345 becomes 0.1235.
    EXPECT_EQ (view->getItemText (1, 0.12345f), "Channel 2 = 0.1235");
    EXPECT_EQ (view->getItemText (0, -1.0f), "Channel 1 = -1");
    EXPECT_EQ (view->getNumItems(), 2);
    showOnly (1);
    EXPECT_FALSE (view->isItemVisible (0));
    EXPECT_TRUE (view->isItemVisible (1));
}

TEST_F (ScopeView, RebuildsAfterAResizeDoNotAllocate)
{
    push (48000, ramp (48000));
    view->setSize (640, 200);

    struct Case { float seconds; float skew; };
    // The last case shows 200 samples over 640 pixels, fewer than half the width, so it draws
    // squares; the others draw bands.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 0.2f, 2.0f }, Case { 200.0f / sampleRate, 1.0f } })
    {
        view->timeRange = c.seconds;
        for (auto& settings : view->channelSettings)
            settings.skew = c.skew;
        // setSize above sized the buffers, so rebuilds for other ranges and skews must reuse them.
        EXPECT_NO_ALLOCATION (view->rebuild());
    }
    EXPECT_FALSE (view->channelShapes[0].dots.empty()) << "the last case draws squares";
}

TEST_F (ScopeView, AViewOnePixelWideDoesNothing)
{
    push (48000, ramp (48000));
    // At one pixel wide nothing is built, neither envelope nor squares.
    view->setSize (1, 100);
    for (const auto& shape : view->channelShapes)
    {
        EXPECT_TRUE (shape.envelope.isEmpty());
        EXPECT_TRUE (shape.dots.empty());
    }

    view->setSize (300, 100);
    const auto before = view->channelShapes[0].envelope.getBounds();
    // Shrinking to one pixel after a real build leaves the earlier shapes in place.
    view->setSize (1, 100);
    EXPECT_EQ (view->channelShapes[0].envelope.getBounds(), before) << "keeps what it had";
    // Painting the kept shapes at one pixel wide must still go through.
    test::paintComponent (*view);
}

TEST_F (ScopeView, APushDuringARebuildAppendsWithoutWaitingOrAllocating)
{
    push (4096, ramp (4096));
    view->setSize (300, 100);

    std::vector<float> block (64, 0.25f);
    float* channels[2] = { block.data(), block.data() };
    // These record the level's and the cursor's positions before the held push.
    const auto written = scopes.rings[0].levels[0].writePosition;
    const auto published = scopes.rings[0].cursors[0].writePosition;

    {
        // What a rebuild holds for its whole pass.
        const ScopesProcessor::Hold hold (scopes.busy);
        EXPECT_NO_ALLOCATION (scopes.push (DynBuffer<Float> (channels, 2, 64)));
    }

    EXPECT_EQ (scopes.rings[0].levels[0].writePosition, written + 64) << "appended";
    EXPECT_EQ (scopes.rings[0].cursors[0].writePosition, published) << "not published while the view reads";

    // With the view rebuilding on this thread, a writer thread pushes its blocks without waiting.
    std::atomic<bool> done { false };
    std::atomic<size_t> allocations { 0 };
    constexpr int numBlocks = 4000;
    std::thread writer ([&]
    {
        // The guard counts allocations made while the writer pushes. Meanwhile the main thread
        // keeps rebuilding and taking busy, so many pushes land while it is held.
        test::AllocationGuard guard;
        for (int b = 0; b < numBlocks; ++b)
            scopes.push (DynBuffer<Float> (channels, 2, 64));
        allocations = guard.allocations();
        done = true;
    });
    // Rebuilds repeat until the writer sets done after its last push.
    while (! done.load())
        view->rebuild();
    writer.join();

    EXPECT_EQ (allocations.load(), 0u);
    // Channel 1's level advances by the same count as channel 0's, since every block carries both
    // channels.
    EXPECT_EQ (scopes.rings[1].levels[0].writePosition, written + 64 + 64 * numBlocks);
}

TEST (ScopeViewOnTheDisplay, NewDataRebuildsAtTheDisplayRefresh)
{
    // One channel, 4096 samples and 8 levels; 16 blocks of 64 give 1024 samples.
    ScopesProcessor scopes (1, 1 << 12, 8, sampleRate);
    ChannelInfos infos (1);
    ScopeWaveformComponent view (scopes, infos, {});
    view.setSize (200, 100);
    // A real desktop window lets the display refresh drive rebuilds; nothing in this test calls
    // rebuild.
    view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view.setVisible (true);

    std::vector<float> block (64, 0.5f);
    float* channels[1] = { block.data() };
    for (int b = 0; b < 16; ++b)
        scopes.push (DynBuffer<Float> (channels, 1, 64));

    // points fill only once a rebuild has read the pushed data.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! view.points.empty(); }));
    view.removeFromDesktop();
}

} // namespace
} // namespace tep
