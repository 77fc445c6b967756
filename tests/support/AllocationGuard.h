#pragma once

#include <cstddef>

// The sanitizers bring their own allocator: replacing malloc and operator new as the guard does
// crashes a ThreadSanitizer build before main and hides allocations from AddressSanitizer. Under
// them the guard counts nothing and the limit refuses nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define TEP_TEST_SANITIZED 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define TEP_TEST_SANITIZED 1
    #endif
#endif
#ifndef TEP_TEST_SANITIZED
    #define TEP_TEST_SANITIZED 0
#endif

namespace tep::test
{

// False in sanitizer builds, where tests that need the guard or the limit to work skip.
inline constexpr bool allocationsAreCounted = ! TEP_TEST_SANITIZED;

// Counts heap allocations made by the current thread while at least one guard is alive on it.
// Audio-thread code is run inside a guard to show that it never allocates.
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    // Allocations seen on this thread since this guard was made.
    std::size_t allocations() const noexcept;

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

private:
    std::size_t startCount;
};

// Allocations counted on the calling thread while a guard was alive.
std::size_t allocationsOnThisThread() noexcept;

// While alive, allocations of more than maxBytes made by the current thread fail, as when memory
// runs out: malloc and its kin return null, operator new throws std::bad_alloc.
class AllocationLimit
{
public:
    explicit AllocationLimit (std::size_t maxBytes) noexcept;
    ~AllocationLimit();

    AllocationLimit (const AllocationLimit&) = delete;
    AllocationLimit& operator= (const AllocationLimit&) = delete;

private:
    std::size_t previousLimit;
};

} // namespace tep::test

// Runs the statements and fails the test when they allocated on this thread.
#define EXPECT_NO_ALLOCATION(...)                                                          \
    do                                                                                     \
    {                                                                                      \
        ::tep::test::AllocationGuard tepAllocationGuard_;                                  \
        __VA_ARGS__;                                                                       \
        EXPECT_EQ (tepAllocationGuard_.allocations(), 0u) << "allocated on this thread";   \
    } while (false)
