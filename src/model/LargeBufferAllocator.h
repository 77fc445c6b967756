#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace tep
{

// Raw storage for DynArray. Arrays of hugePageSize bytes and more start on a hugePageSize
// boundary and are marked for the system's transparent huge pages before anything touches them:
// the long sample buffers of the delay units (hundreds of megabytes at high rates and channel
// counts) are then made and zeroed in a fraction of the time, and their random reads miss the
// address cache less often. Smaller arrays are plain allocations. From 64 KiB on, the pages are
// mapped in one call before DynArray builds the elements, instead of a fault per page. Off the
// audio thread.
namespace largeBuffers
{
    inline constexpr std::size_t hugePageSize = std::size_t (2) << 20;

    // Throws std::bad_alloc when the memory cannot be had.
    void* allocate (std::size_t bytes, std::size_t alignment);
    // The same bytes and alignment as the allocation.
    void release (void* p, std::size_t bytes, std::size_t alignment) noexcept;
}

template <typename T>
struct LargeBufferAllocator
{
    using value_type = T;

    LargeBufferAllocator() noexcept = default;
    template <typename U>
    LargeBufferAllocator (const LargeBufferAllocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof (T))
            throw std::bad_array_new_length();
        return static_cast<T*> (largeBuffers::allocate (n * sizeof (T), alignof (T)));
    }

    void deallocate (T* p, std::size_t n) noexcept { largeBuffers::release (p, n * sizeof (T), alignof (T)); }

    template <typename U>
    bool operator== (const LargeBufferAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace tep
