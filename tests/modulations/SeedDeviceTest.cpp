/*
 * Checks seed drawing. When a device cannot be read (a missing path, a non-path, or an empty
 * /dev/null), drawSeed returns the next value of the process-wide randomSeed and advances it.
 * Reading /dev/urandom leaves that seed untouched.
 */
#include <gtest/gtest.h>

#include "model/RandomSeed.h"
#include "modulations/SeedDevice.h"

#include <set>

namespace tep
{
namespace
{

TEST (SeedDevice, ADeviceThatCannotBeReadGivesTheProcessWideSeedsNextDraw)
{
    // The process-wide seed is saved and restored so that other tests see it unchanged.
    const auto saved = randomSeed.load();

    for (const auto* device : { "/nonexistent/quenda-test-device", "no such token", "/dev/null" })
    {
        SCOPED_TRACE (device);
        randomSeed.store (1234u);
        EXPECT_EQ (drawSeed (device), nextRandom (1234u));
        // The second draw starts from the advanced seed, which shows that drawSeed stores the
        // value it returns.
        EXPECT_EQ (drawSeed (device), nextRandom (nextRandom (1234u)));
    }

    // The system device is read: the process-wide seed stays where it was.
    randomSeed.store (1234u);
    std::set<uint32_t> seeds;
    for (int i = 0; i < 8; ++i)
        seeds.insert (drawSeed ("/dev/urandom"));
    EXPECT_GT (seeds.size(), 1u);
    EXPECT_EQ (randomSeed.load(), 1234u);

    randomSeed.store (saved);
}

TEST (SeedDevice, SettingTheDeviceReturnsThePreviousOne)
{
    const auto original = setSeedDevice ("/nonexistent/quenda-test-device");
    // The default device is /dev/urandom.
    EXPECT_EQ (original, "/dev/urandom");

    const auto saved = randomSeed.load();
    randomSeed.store (99u);
    // With no argument, drawSeed uses the device that was set, here the unreadable one, so it
    // falls back to the seed.
    EXPECT_EQ (drawSeed(), nextRandom (99u));
    randomSeed.store (saved);

    EXPECT_EQ (setSeedDevice (original), "/nonexistent/quenda-test-device");
}

} // namespace
} // namespace tep
