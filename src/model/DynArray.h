#pragma once

#include "model/LargeBufferAllocator.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace tep
{

// A fixed-size array that either owns its elements or is a view on storage owned elsewhere.
// Its size is set once at construction (off the audio thread); a view can be made and assigned
// without allocating, which is how readers are handed another array's storage. Large arrays sit
// on huge pages where the system offers them (LargeBufferAllocator).
template <typename T, typename Allocator = LargeBufferAllocator<T>>
class DynArray
{
    using Traits = std::allocator_traits<Allocator>;

public:
    using value_type = T;
    using allocator_type = Allocator;

    DynArray() noexcept = default;

    // An owning array of `size` elements, each constructed from `args` (value-initialised when
    // there are none, so arithmetic elements start at zero).
    template <typename... Args>
    explicit DynArray (int size, const Args&... args)
        : DynArray (std::allocator_arg, Allocator(), size, args...)
    {
    }

    template <typename... Args>
    DynArray (std::allocator_arg_t, const Allocator& allocatorToUse, int size, const Args&... args)
        : allocator (allocatorToUse)
    {
        if (size < 0)
            throw std::bad_array_new_length();

        if (size == 0)
        {
            owned = 1;
            return;
        }

        auto* storage = Traits::allocate (allocator, (std::size_t) size);
        int constructed = 0;

        try
        {
            for (; constructed < size; ++constructed)
                Traits::construct (allocator, storage + constructed, args...);
        }
        catch (...)
        {
            while (constructed > 0)
                Traits::destroy (allocator, storage + --constructed);

            Traits::deallocate (allocator, storage, (std::size_t) size);
            throw;
        }

        owned = 1;
        count = size;
        elements = storage;
    }

    // A view on `size` elements at `data`: destroying it leaves the elements alone.
    static DynArray view (T* data, int size)
    {
        if (size < 0)
            throw std::bad_array_new_length();

        DynArray result;
        result.owned = 0;
        result.count = size;
        result.elements = data;
        return result;
    }

    // A view on this array's elements.
    DynArray view() const noexcept
    {
        DynArray result;
        result.owned = 0;
        result.count = count;
        result.elements = elements;
        return result;
    }

    DynArray (DynArray&& other) noexcept
        : owned (std::exchange (other.owned, 0)),
          count (std::exchange (other.count, 0)),
          elements (std::exchange (other.elements, nullptr)),
          allocator (std::move (other.allocator))
    {
    }

    DynArray& operator= (DynArray&& other) noexcept
    {
        if (this != &other)
        {
            release();
            owned = std::exchange (other.owned, 0);
            count = std::exchange (other.count, 0);
            elements = std::exchange (other.elements, nullptr);
            allocator = std::move (other.allocator);
        }

        return *this;
    }

    DynArray (const DynArray&) = delete;
    DynArray& operator= (const DynArray&) = delete;

    ~DynArray() { release(); }

    bool isOwned() const noexcept { return owned != 0; }
    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }

    T& operator[] (int index) noexcept { return elements[index]; }
    const T& operator[] (int index) const noexcept { return elements[index]; }

    T* begin() noexcept { return elements; }
    T* end() noexcept { return elements + count; }
    const T* begin() const noexcept { return elements; }
    const T* end() const noexcept { return elements + count; }

private:
    void release() noexcept
    {
        if (owned != 0 && elements != nullptr)
        {
            for (int i = 0; i < count; ++i)
                Traits::destroy (allocator, elements + i);

            Traits::deallocate (allocator, elements, (std::size_t) count);
        }

        owned = 0;
        count = 0;
        elements = nullptr;
    }

    int32_t owned = 0;
    int32_t count = 0;
    T* elements = nullptr;
    [[no_unique_address]] Allocator allocator;
};

} // namespace tep
