#include "model/LazyZeroAllocator.h"

#include <cstdlib>

#include <sys/mman.h>

namespace tep
{

void* allocateLazilyZeroed (std::size_t bytes)
{
    if (bytes < lazyZeroThreshold)
    {
        if (auto* storage = std::calloc (bytes == 0 ? 1 : bytes, 1))
            return storage;
        throw std::bad_alloc();
    }

    // Not reserved against the commit limit: the pages are taken one by one as they are written.
    auto* storage = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (storage == MAP_FAILED)
        throw std::bad_alloc();
    return storage;
}

void releaseLazilyZeroed (void* storage, std::size_t bytes) noexcept
{
    if (storage == nullptr)
        return;

    if (bytes < lazyZeroThreshold)
        std::free (storage);
    else
        ::munmap (storage, bytes);
}

} // namespace tep
