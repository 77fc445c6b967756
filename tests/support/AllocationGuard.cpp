/*
 * Counts and can refuse heap allocations per thread by replacing the C allocation functions and
 * the global operator new and delete, which reach them through std::malloc. Three thread-local
 * values hold the state: how many guards are alive, how many allocations were made while any was,
 * and the byte limit. A guard notes the running count when made and reports the difference, so
 * nested guards each see only their own span. A limit saves the one in force and puts it back when
 * it ends, so limits must end in reverse order of creation. In sanitizer builds only the two
 * classes are built and nothing is counted or refused.
 */
#include "support/AllocationGuard.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
// Guards alive on this thread; counting is on only while this is above zero.
thread_local int activeGuards = 0;
thread_local std::size_t guardedAllocations = 0;
thread_local std::size_t allocationLimit = SIZE_MAX;
} // namespace

namespace tep::test
{

AllocationGuard::AllocationGuard() noexcept
    : startCount (guardedAllocations)
{
    ++activeGuards;
}

AllocationGuard::~AllocationGuard()
{
    --activeGuards;
}

std::size_t AllocationGuard::allocations() const noexcept
{
    // Subtracting the count noted at construction leaves only the allocations made since, even
    // when an outer guard was already counting.
    return guardedAllocations - startCount;
}

std::size_t allocationsOnThisThread() noexcept
{
    return guardedAllocations;
}

AllocationLimit::AllocationLimit (std::size_t maxBytes) noexcept
    : previousLimit (allocationLimit)
{
    allocationLimit = maxBytes;
}

AllocationLimit::~AllocationLimit()
{
    allocationLimit = previousLimit;
}

} // namespace tep::test

#if ! TEP_TEST_SANITIZED

namespace
{
// A request larger than the thread's limit fails with errno set as for a failed malloc; a size
// equal to the limit passes.
bool refused (std::size_t size) noexcept
{
    if (size <= allocationLimit)
        return false;

    errno = ENOMEM;
    return true;
}

bool refused (std::size_t count, std::size_t size) noexcept
{
    // A product that would overflow size_t becomes SIZE_MAX, so it exceeds every limit below
    // SIZE_MAX: count 3 and size SIZE_MAX / 2 give SIZE_MAX, not a small wrapped number.
    return refused (size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
}

void countAllocation() noexcept
{
    if (activeGuards > 0)
        ++guardedAllocations;
}

void* allocate (std::size_t size)
{
    // Zero bytes asks malloc for one, so a successful new never yields null; std::malloc here is
    // the replacement below, which counts and applies the limit.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto align = (std::size_t) alignment;
    // Rounds the size up to a multiple of the alignment, as aligned_alloc needs: size 10 at
    // alignment 16 gives (10 + 15) / 16 * 16 = 16.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

// The C allocation functions are replaced too, so that allocations made inside C libraries (FFTW's
// work buffers, for one) are counted as well; operator new reaches them through std::malloc.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    // Counted before the limit is checked, so a refused request still shows in a guard's count.
    countAllocation();
    if (refused (size))
        return nullptr;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    if (refused (count, size))
        return nullptr;
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    countAllocation();
    if (refused (size))
        return nullptr;
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    if (refused (size))
        return nullptr;
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    if (refused (size))
        return nullptr;
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    countAllocation();
    // Alignment must be a power of two of at least pointer size; n & (n - 1) is zero only for
    // powers of two, while 24 & 23 = 16.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    if (refused (size))
        return 12; // ENOMEM
    auto* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *result = p;
    return 0;
}
}

// Replacing the global allocation functions makes every new/delete of the test program countable.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Turns the bad_alloc from allocate, including one caused by the limit, into a null result.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#endif // ! TEP_TEST_SANITIZED
