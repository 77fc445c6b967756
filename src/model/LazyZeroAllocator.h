#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tep
{

// Large zeroed storage that costs no memory until it is written: large blocks come from fresh
// mappings whose pages the kernel zero-fills on their first touch, so buffers sized for the worst
// case (a minute of recording on every channel at the highest rate) take only what is used.
// Message thread (or any thread but the audio thread): both calls may enter the kernel. Throws
// std::bad_alloc.
void* allocateLazilyZeroed (std::size_t bytes);
void releaseLazilyZeroed (void* storage, std::size_t bytes) noexcept;

// An allocator for DynArray and the standard containers on that storage. Value-initialising an
// element writes nothing: the storage is all zero bytes already, which is the value of the element
// types it serves (plain numbers and aggregates of them), so untouched pages stay unmapped.
template <typename T>
struct LazyZeroAllocator
{
    static_assert (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                   "zero bytes must be a valid value of the element type");

    using value_type = T;

    LazyZeroAllocator() noexcept = default;
    template <typename U>
    LazyZeroAllocator (const LazyZeroAllocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t count)
    {
        if (count > (std::size_t) -1 / sizeof (T))
            throw std::bad_array_new_length();
        return static_cast<T*> (allocateLazilyZeroed (count * sizeof (T)));
    }

    void deallocate (T* storage, std::size_t count) noexcept { releaseLazilyZeroed (storage, count * sizeof (T)); }

    // Value-initialisation: the zero bytes stand.
    template <typename U>
    void construct (U*) noexcept
    {
    }

    template <typename U, typename First, typename... Rest>
    void construct (U* element, First&& first, Rest&&... rest)
    {
        ::new ((void*) element) U (std::forward<First> (first), std::forward<Rest> (rest)...);
    }

    template <typename U>
    bool operator== (const LazyZeroAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace tep
