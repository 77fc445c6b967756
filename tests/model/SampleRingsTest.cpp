/*
 * Checks that SampleRings builds count rings, each owning length zeroed samples. The write
 * position is at the last index, the read length is 0, the read index −1 and the read position 0.
 * A negative count or length throws std::bad_array_new_length.
 */
#include <gtest/gtest.h>

#include "model/SampleRings.h"

#include <new>

namespace tep
{
namespace
{

TEST (SampleRings, BuildsCountRingsOfLengthZeroedSamples)
{
    struct Case { int count; int length; };
    for (const auto c : { Case { 2, 48000 }, Case { 1, 1 }, Case { 3, 0 }, Case { 0, 16 } })
    {
        SampleRings rings (c.count, c.length);
        ASSERT_EQ (rings.size(), c.count);

        for (const auto& ring : rings)
        {
            EXPECT_TRUE (ring.samples.isOwned());
            ASSERT_EQ (ring.samples.size(), c.length);
            // Writing starts at length − 1, which is −1 for a zero-length ring.
            EXPECT_EQ (ring.writePosition, c.length - 1);
            EXPECT_EQ (ring.readLength, 0);
            EXPECT_EQ (ring.readIndex, -1);
            EXPECT_EQ (ring.readPosition, 0);

            if (c.length == 0)
            {
                // A zero-length ring holds no storage at all.
                EXPECT_EQ (ring.samples.data(), nullptr);
            }

            for (auto x : ring.samples)
                ASSERT_EQ (x, 0.0f);
        }

        // Each ring has storage of its own.
        if (c.count > 1 && c.length > 0)
        {
            EXPECT_NE (rings[0].samples.data(), rings[1].samples.data());
        }
    }
}

TEST (SampleRings, NegativeCountOrLengthThrows)
{
    EXPECT_THROW (SampleRings (-1, 16), std::bad_array_new_length);
    EXPECT_THROW (SampleRings (2, -1), std::bad_array_new_length);
}

} // namespace
} // namespace tep
