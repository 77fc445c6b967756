#include <gtest/gtest.h>

#include "model/DelayLine.h"
#include "support/AllocationGuard.h"

#include <stdexcept>
#include <vector>

namespace tep
{
namespace
{

// The sample written with a given write count: distinct, exactly representable values.
float oldValue (uint64_t count)
{
    return 1000.0f + (float) (count % 4096);
}

float newValue (int k)
{
    return -1.0f - (float) k;
}

// Writes `count` samples of oldValue after the line's present, in one block.
void prefill (DelayLine& line, int count)
{
    std::vector<float> x;
    for (int k = 0; k < count; ++k)
        x.push_back (oldValue (line.writeCount + 1 + (uint64_t) k));
    line.write (x.data(), count);
}

TEST (DelayLine, ANewLineHoldsZerosWithItsMostRecentSampleAtTheEnd)
{
    for (const auto size : { 1, 7, 960, 4096 })
    {
        const DelayLine line (size);
        EXPECT_EQ (line.getSize(), (uint32_t) size);
        EXPECT_EQ (line.data.size(), size);
        EXPECT_EQ (line.writeCount, (uint64_t) size - 1);
        EXPECT_EQ (line.present(), line.writeCount);
        EXPECT_EQ (line.restartRemaining, 0u);
        EXPECT_EQ (line.restartGain, 0xFFFFFFFFu);
        EXPECT_EQ (line.restartStep, 0u);
        for (const auto x : line.data)
            ASSERT_EQ (x, 0.0f) << size;
    }

    EXPECT_THROW (DelayLine (0), std::invalid_argument);
    EXPECT_THROW (DelayLine (-5), std::invalid_argument);

    // One line per channel, each of the length; a view reads the same samples.
    DynArray<DelayLine> lines (3, 100);
    ASSERT_EQ (lines.size(), 3);
    for (const auto& line : lines)
        EXPECT_EQ (line.getSize(), 100u);
    EXPECT_NE (lines[0].data.data(), lines[1].data.data());
    const auto view = lines.view();
    EXPECT_FALSE (view.isOwned());
    EXPECT_EQ (view[2].data.data(), lines[2].data.data());
}

TEST (DelayLine, SamplesLandAfterTheMostRecentOneAcrossTheWrap)
{
    struct Case
    {
        int size;
        std::vector<int> blocks;
    };

    const Case cases[] = {
        { 7, { 3, 10, 4, 1 } },
        { 64, { 64, 64, 1, 63 } },
        { 100, { 64, 64, 64, 0, 64 } },
        { 1, { 5, 1 } },
    };

    for (const auto& c : cases)
    {
        DelayLine line (c.size);
        const auto start = line.writeCount;
        uint64_t written = 0;

        for (const auto n : c.blocks)
        {
            prefill (line, n);
            written += (uint64_t) n;
            EXPECT_EQ (line.writeCount, start + written) << c.size;
            EXPECT_EQ (line.present(), line.writeCount);

            // The newest samples, as many as the line holds, sit at their counts.
            for (uint64_t back = 0; back < std::min<uint64_t> (written, (uint64_t) c.size); ++back)
            {
                const auto count = line.writeCount - back;
                ASSERT_EQ (line.data[(int) (count % (uint64_t) c.size)], oldValue (count)) << c.size << ", back " << back;
                ASSERT_EQ (line.at (count), oldValue (count));
            }
        }
    }
}

TEST (DelayLine, RestartStepIsTheFullGainOverTheLength)
{
    struct Case
    {
        uint32_t length, step;
    };

    // 20 ms at 48 and 44.1 kHz; a length of 0 does not divide.
    const Case cases[] = { { 960, 4473924 }, { 882, 4869577 }, { 0, 0 }, { 1, 0xFFFFFFFFu }, { 0xFFFFFFFFu, 1 } };

    for (const auto& c : cases)
    {
        DelayLine line (16);
        line.restartGain = 5; // left by an earlier restart
        line.restart (c.length);
        EXPECT_EQ (line.restartRemaining, c.length);
        EXPECT_EQ (line.restartGain, 0xFFFFFFFFu);
        EXPECT_EQ (line.restartStep, c.step) << c.length;
    }
}

TEST (DelayLine, ARestartBlendsTheNewInputOverTheLastPositions)
{
    struct Case
    {
        int size, length, blockSize, prefill;
    };

    const Case cases[] = {
        { 100, 20, 8, 250 },     // ends part-way through a block
        { 100, 20, 1, 250 },     // one sample at a time
        { 2048, 960, 64, 3000 }, // 20 ms at 48 kHz: ends with a block
        { 1024, 882, 64, 1500 }, // 20 ms at 44.1 kHz: ends part-way
        { 50, 20, 7, 60 },       // the last positions straddle the end of the line
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "size " << c.size << ", restart over " << c.length << ", blocks of "
                                         << c.blockSize);
        DelayLine line (c.size);
        prefill (line, c.prefill);

        const auto w = line.writeCount;
        line.restart ((uint32_t) c.length);
        const auto step = line.restartStep;

        // Blocks of new input until two blocks past the restart.
        const int total = c.length + 2 * c.blockSize;
        std::vector<float> x;
        for (int k = 0; k < total; ++k)
            x.push_back (newValue (k));

        for (int done = 0; done < total; done += c.blockSize)
        {
            const auto n = std::min (c.blockSize, total - done);
            line.write (x.data() + done, n);
            const auto written = done + n;

            // While it runs, writeCount stays and the present moves on one per sample.
            if (written <= c.length)
            {
                EXPECT_EQ (line.writeCount, w) << written;
                EXPECT_EQ (line.restartRemaining, (uint32_t) (c.length - written));
                EXPECT_EQ (line.present(), w - (uint64_t) c.length + (uint64_t) written);
            }
            else
            {
                EXPECT_EQ (line.restartRemaining, 0u);
                EXPECT_EQ (line.writeCount, w + (uint64_t) (written - c.length)) << written;
                EXPECT_EQ (line.present(), line.writeCount);
            }
        }

        // The last L positions: new × (1 - g) + old × g, g falling from 1 by step × 2^-32.
        for (int m = 0; m < c.length; ++m)
        {
            const auto count = w - (uint64_t) c.length + 1 + (uint64_t) m;
            const auto g = (double) (0xFFFFFFFFu - (uint64_t) m * step) / 4294967296.0;
            const auto expected = (double) newValue (m) * (1.0 - g) + (double) oldValue (count) * g;
            ASSERT_NEAR (line.at (count), expected, 5.0e-3) << m;
        }

        // After them, plain writing.
        for (int j = 0; j < total - c.length; ++j)
            ASSERT_EQ (line.at (w + 1 + (uint64_t) j), newValue (c.length + j)) << j;

        // What came before the restarted stretch is left alone.
        ASSERT_EQ (line.at (w - (uint64_t) c.length), oldValue (w - (uint64_t) c.length));
    }
}

TEST (DelayLine, ARestartOverZeroChangesNothing)
{
    DelayLine plain (37), restarted (37);
    prefill (plain, 50);
    prefill (restarted, 50);
    restarted.restart (0);

    std::vector<float> x;
    for (int k = 0; k < 64; ++k)
        x.push_back (newValue (k));
    plain.write (x.data(), 64);
    restarted.write (x.data(), 64);

    EXPECT_EQ (restarted.writeCount, plain.writeCount);
    EXPECT_FALSE (restarted.isRestarting());
    EXPECT_TRUE (std::equal (plain.data.begin(), plain.data.end(), restarted.data.begin()));
}

TEST (DelayLine, WritingNeverAllocates)
{
    DelayLine line (4096);
    std::vector<float> x (64, 0.5f);

    EXPECT_NO_ALLOCATION (line.write (x.data(), 64));

    line.restart (100);
    EXPECT_NO_ALLOCATION (line.write (x.data(), 64));
    EXPECT_TRUE (line.isRestarting());
    EXPECT_NO_ALLOCATION (line.write (x.data(), 64)); // the restart ends in this block
    EXPECT_FALSE (line.isRestarting());
}

} // namespace
} // namespace tep
