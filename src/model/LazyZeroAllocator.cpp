#include "model/LazyZeroAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tep
{
namespace
{
thread_local bool touchOnAllocation = false;

// A write that keeps the byte as it is, in one access: a read first would map the shared zero
// page and the write then fault a second time.
void touchByte (std::uintptr_t at) noexcept
{
    __atomic_fetch_or ((char*) at, (char) 0, __ATOMIC_RELAXED);
}
} // namespace

// calloc, not an anonymous mapping of our own: the C library serves large blocks from fresh
// mappings whose pages it does not touch, and every allocation still goes through malloc's road,
// where memory limits (and the tests' allocation counters) see it.
void* allocateLazilyZeroed (std::size_t bytes)
{
    auto* storage = std::calloc (bytes == 0 ? 1 : bytes, 1);
    if (storage == nullptr)
        throw std::bad_alloc();

    if (touchOnAllocation)
        touchPages (storage, bytes);
    return storage;
}

void releaseLazilyZeroed (void* storage, std::size_t) noexcept
{
    std::free (storage);
}

void touchPages (void* storage, std::size_t bytes) noexcept
{
    if (storage == nullptr || bytes == 0)
        return;

    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto begin = (std::uintptr_t) storage;
    const auto end = begin + bytes;

#if defined(MADV_POPULATE_WRITE)
    // The kernel maps the pages that hold the bytes in one call (Linux 5.14 and later), faster
    // than a fault per page, and writes nothing: another thread may be writing the bytes meanwhile.
    const auto first = begin & ~(pageSize - 1);
    const auto last = (end + pageSize - 1) & ~(pageSize - 1);
    if (madvise ((void*) first, last - first, MADV_POPULATE_WRITE) == 0)
        return;
#endif

    for (auto at = begin; at < end; at = (at & ~(pageSize - 1)) + pageSize)
        touchByte (at);
    touchByte (end - 1);
}

ScopedTouching::ScopedTouching (bool touch) noexcept : previous (touchOnAllocation)
{
    touchOnAllocation = touch;
}

ScopedTouching::~ScopedTouching()
{
    touchOnAllocation = previous;
}

} // namespace tep
