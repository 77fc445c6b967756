#include "model/LargeBufferAllocator.h"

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
} // namespace

void* allocate (std::size_t bytes, std::size_t alignment)
{
    if (isLarge (bytes))
    {
        auto* p = ::operator new (bytes, std::align_val_t (hugePageSize));
        // Advice only: without huge pages the buffer works the same, just slower to make.
        ::madvise (p, bytes & ~(hugePageSize - 1), MADV_HUGEPAGE);
        return p;
    }

    return needsAlignment (alignment) ? ::operator new (bytes, std::align_val_t (alignment)) : ::operator new (bytes);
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
