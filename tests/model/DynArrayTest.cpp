/*
 * Tests DynArray, an array that either owns elements it allocates through an allocator or views
 * elements owned elsewhere. The global counts are shared by Counted, ThrowsOnThird and
 * CountingAllocator and reset by the fixture's SetUp, so each test can check how many elements
 * were built and destroyed and how many blocks were taken and freed. The checks cover moves,
 * views, assignment over an owner, zero and negative sizes, and a constructor that throws partway
 * through. A last test checks alignment and zeroing of large and over-aligned arrays, and
 * bad_alloc when an allocation limit is set.
 */
#include <gtest/gtest.h>

#include "model/DynArray.h"
#include "support/AllocationGuard.h"

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

namespace tep
{
namespace
{

struct Counts
{
    int constructed = 0;
    int destroyed = 0;
    int allocations = 0;
    int deallocations = 0;
};

// Global because the element and allocator types are default-constructed and have nowhere else to
// report; only the TEST_F tests reset it through SetUp.
Counts counts;

struct Counted
{
    Counted() { ++counts.constructed; }
    explicit Counted (int v) : value (v) { ++counts.constructed; }
    ~Counted() { ++counts.destroyed; }

    int value = 0;
};

// Throws on the third construction, to check that a half-built array cleans up.
struct ThrowsOnThird
{
    ThrowsOnThird()
    {
        // Checked before the increment: the first two constructions bring constructed to 2 and the
        // third throws, so it ends at 2.
        if (counts.constructed == 2)
            throw std::runtime_error ("third");
        ++counts.constructed;
    }
    ~ThrowsOnThird() { ++counts.destroyed; }
};

template <typename T>
struct CountingAllocator
{
    using value_type = T;

    CountingAllocator() = default;
    // The converting constructor lets the allocator be rebound to another element type, and
    // operator== returning true makes every instance interchangeable; the allocator holds no
    // state.
    template <typename U>
    CountingAllocator (const CountingAllocator<U>&) noexcept {}

    T* allocate (std::size_t n)
    {
        ++counts.allocations;
        return std::allocator<T>().allocate (n);
    }

    void deallocate (T* p, std::size_t n) noexcept
    {
        ++counts.deallocations;
        std::allocator<T>().deallocate (p, n);
    }

    template <typename U>
    bool operator== (const CountingAllocator<U>&) const noexcept { return true; }
};

template <typename T>
using CountedArray = DynArray<T, CountingAllocator<T>>;

class DynArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { counts = {}; }
};

TEST_F (DynArrayTest, OwningArrayConstructsEveryElementAndFreesThemOnce)
{
    {
        CountedArray<Counted> array (5, 7);
        EXPECT_TRUE (array.isOwned());
        EXPECT_EQ (array.size(), 5);
        for (const auto& element : array)
            EXPECT_EQ (element.value, 7);
        EXPECT_EQ (counts.constructed, 5);
        EXPECT_EQ (counts.allocations, 1);

        // Moving hands the storage over without touching the elements.
        CountedArray<Counted> moved (std::move (array));
        // The source is left empty, and destroyed is still 0, so no element was moved or destroyed
        // one by one.
        EXPECT_EQ (array.size(), 0);
        EXPECT_EQ (moved.size(), 5);
        EXPECT_EQ (counts.destroyed, 0);
    }

    EXPECT_EQ (counts.destroyed, 5);
    EXPECT_EQ (counts.deallocations, 1);
}

TEST_F (DynArrayTest, ViewFreesNothing)
{
    {
        CountedArray<Counted> owner (4);

        {
            auto view = owner.view();
            EXPECT_FALSE (view.isOwned());
            EXPECT_EQ (view.size(), 4);
            EXPECT_EQ (view.data(), owner.data());

            // A view over elements 1 and 2 of the owner, built from a raw pointer and a count.
            auto other = CountedArray<Counted>::view (owner.data() + 1, 2);
            EXPECT_EQ (other.size(), 2);

            // Assigning a view over another view releases nothing either.
            view = std::move (other);
        }

        EXPECT_EQ (counts.destroyed, 0);
        EXPECT_EQ (counts.deallocations, 0);
        EXPECT_EQ (owner.size(), 4);
    }

    EXPECT_EQ (counts.destroyed, 4);
    EXPECT_EQ (counts.deallocations, 1);
}

TEST_F (DynArrayTest, AssigningOverAnOwningArrayFreesItsOldElements)
{
    CountedArray<Counted> array (3);
    // The three old elements are destroyed and their block freed; the temporary's block passes to
    // array without being freed here, so only one deallocation is counted.
    array = CountedArray<Counted> (2);

    EXPECT_EQ (counts.destroyed, 3);
    EXPECT_EQ (counts.deallocations, 1);
    EXPECT_EQ (array.size(), 2);
}

TEST_F (DynArrayTest, ValueInitialisesArithmeticElements)
{
    DynArray<float> array (16);
    for (auto x : array)
        EXPECT_EQ (x, 0.0f);
}

TEST_F (DynArrayTest, ZeroSizeAllocatesNothing)
{
    {
        CountedArray<Counted> array (0);
        EXPECT_EQ (array.size(), 0);
        // No storage is taken for zero elements, and the data pointer is null.
        EXPECT_EQ (array.data(), nullptr);
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.deallocations, 0);
}

TEST_F (DynArrayTest, NegativeSizeThrows)
{
    // Both the owning constructor and view reject a negative size before allocating or
    // constructing anything.
    EXPECT_THROW (CountedArray<Counted> (-1), std::bad_array_new_length);
    EXPECT_THROW (CountedArray<Counted>::view (nullptr, -3), std::bad_array_new_length);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.constructed, 0);
}

TEST_F (DynArrayTest, FailedElementConstructionUndoesTheElementsBuiltSoFar)
{
    EXPECT_THROW (CountedArray<ThrowsOnThird> (5), std::runtime_error);
    // Two elements were built before the third threw; both are destroyed and the single block is
    // freed.
    EXPECT_EQ (counts.constructed, 2);
    EXPECT_EQ (counts.destroyed, 2);
    EXPECT_EQ (counts.allocations, 1);
    EXPECT_EQ (counts.deallocations, 1);
}

TEST (DynArrayStorage, LargeArraysStartOnAHugePageBoundaryAndEveryArrayKeepsItsAlignment)
{
    struct alignas (64) Wide
    {
        float x[16];
    };

    const auto address = [] (const void* p) { return (std::uintptr_t) p; };

    // 4 MiB of samples, zeroed, on a 2 MiB boundary; below 2 MiB an ordinary allocation.
    for (const auto size : { 1 << 20, (1 << 19) + 3 })
    {
        DynArray<float> samples (size);
        // 1 << 20 floats are 4,194,304 bytes and (1 << 19) + 3 floats are 2,097,164 bytes; the
        // boundary is checked only when the byte size reaches hugePageSize.
        if ((size_t) size * sizeof (float) >= largeBuffers::hugePageSize)
        {
            EXPECT_EQ (address (samples.data()) % largeBuffers::hugePageSize, 0u) << size;
        }
        for (const auto x : samples)
            ASSERT_EQ (x, 0.0f);
    }

    for (const auto size : { 3, 40000 })
    {
        // Wide is declared alignas(64), so a small and a large array must both start on a 64-byte
        // boundary.
        const DynArray<Wide> wide (size);
        EXPECT_EQ (address (wide.data()) % 64, 0u) << size;
    }

    // Memory that cannot be had throws, large or small (where the allocator can be limited).
    if (test::allocationsAreCounted)
    {
        // Under the limit, a 4 MiB request and a 4000-byte one must both throw bad_alloc, so the
        // large-buffer path reports failure the same way as an ordinary allocation.
        const test::AllocationLimit limit (1024);
        EXPECT_THROW (DynArray<float> (1 << 20), std::bad_alloc);
        EXPECT_THROW (DynArray<float> (1000), std::bad_alloc);
    }
}

} // namespace
} // namespace tep
