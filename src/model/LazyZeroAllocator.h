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
//
// Storage that the audio thread will write must not wait for the kernel there: while a
// ScopedTouching is alive on the allocating thread, the storage is touched (every page made
// resident) before allocateLazilyZeroed returns.
void* allocateLazilyZeroed (std::size_t bytes);
void releaseLazilyZeroed (void* storage, std::size_t bytes) noexcept;

// Makes every page of the bytes at storage resident, keeping what they hold; another thread may
// write the bytes meanwhile. Not on the audio thread.
void touchPages (void* storage, std::size_t bytes) noexcept;

// While alive, lazily zeroed storage allocated on this thread is touched at once (touch true) or
// left lazy (false); the previous choice returns with its end. Lazy is the default. The engine
// builds processors under touch, so that everything they allocate is ready for the audio thread;
// what stays unwritten until the user asks for it (a minute of recording) opts out inside.
class ScopedTouching
{
public:
    explicit ScopedTouching (bool touch) noexcept;
    ~ScopedTouching();

    ScopedTouching (const ScopedTouching&) = delete;
    ScopedTouching& operator= (const ScopedTouching&) = delete;

private:
    bool previous;
};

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
