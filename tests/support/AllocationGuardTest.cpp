/*
 * Checks that EXPECT_NO_ALLOCATION reports a failure both for a std::vector's operator new and for
 * a direct std::malloc call, the second showing that C allocations are counted too. Each test
 * skips in sanitizer builds.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "support/AllocationGuard.h"

#include <cstdlib>
#include <vector>

namespace tep::test
{
namespace
{
// Keeps the allocation observable so the optimiser cannot drop it.
float* volatile sink = nullptr;
} // namespace

TEST (AllocationGuard, CatchesAnAllocation)
{
    if (! allocationsAreCounted)
        GTEST_SKIP() << "the sanitizer's allocator is not replaced";

    // Passes only when the inner check fails with this message, that is, when the guard saw the
    // allocation.
    EXPECT_NONFATAL_FAILURE (EXPECT_NO_ALLOCATION ({
                                 std::vector<float> buffer (256);
                                 sink = buffer.data();
                             }),
                             "allocated on this thread");
    sink = nullptr;
}

TEST (AllocationGuard, CatchesAnAllocationInsideCCode)
{
    if (! allocationsAreCounted)
        GTEST_SKIP() << "the sanitizer's allocator is not replaced";

    EXPECT_NONFATAL_FAILURE (EXPECT_NO_ALLOCATION ({
                                 void* p = std::malloc (64);
                                 sink = static_cast<float*> (p);
                                 std::free (p);
                             }),
                             "allocated on this thread");
    sink = nullptr;
}

} // namespace tep::test
