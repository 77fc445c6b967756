#include "model/LargeBufferAllocator.h"

#include "model/LazyZeroAllocator.h"

#include <sys/mman.h>

namespace tep::largeBuffers
{
namespace
{
bool isLarge (std::size_t bytes) noexcept
{
    return bytes >= hugePageSize;
}

bool needsAlignment (std::size_t alignment) noexcept
{
    return alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

// From this size on, the pages are made resident in one call before the elements are built.
constexpr std::size_t populatedSize = std::size_t (64) << 10;
} // namespace

void* allocate (std::size_t bytes, std::size_t alignment)
{
    void* p = nullptr;
    if (isLarge (bytes))
    {
        p = ::operator new (bytes, std::align_val_t (hugePageSize));
        // Advice only: without huge pages the buffer works the same, just slower to make.
        ::madvise (p, bytes & ~(hugePageSize - 1), MADV_HUGEPAGE);
    }
    else
    {
        p = needsAlignment (alignment) ? ::operator new (bytes, std::align_val_t (alignment)) : ::operator new (bytes);
    }

    // The array constructs every element right away, so every page is touched anyway; the kernel
    // maps them in one call far faster than a fault per page (on a virtual machine, 192 MB of
    // lines took 85 ms instead of 560 ms), which shortens a patch's preparation at start-up.
    if (bytes >= populatedSize)
        touchPages (p, bytes);
    return p;
}

void release (void* p, std::size_t bytes, std::size_t alignment) noexcept
{
    if (p == nullptr)
        return;

    if (isLarge (bytes))
        ::operator delete (p, std::align_val_t (hugePageSize));
    else if (needsAlignment (alignment))
        ::operator delete (p, std::align_val_t (alignment));
    else
        ::operator delete (p);
}

} // namespace tep::largeBuffers
