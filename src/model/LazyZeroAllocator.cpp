#include "model/LazyZeroAllocator.h"

#include <cstdlib>

namespace tep
{

// calloc, not an anonymous mapping of our own: the C library serves large blocks from fresh
// mappings whose pages it does not touch, and every allocation still goes through malloc's road,
// where memory limits (and the tests' allocation counters) see it.
void* allocateLazilyZeroed (std::size_t bytes)
{
    if (auto* storage = std::calloc (bytes == 0 ? 1 : bytes, 1))
        return storage;
    throw std::bad_alloc();
}

void releaseLazilyZeroed (void* storage, std::size_t) noexcept
{
    std::free (storage);
}

} // namespace tep
