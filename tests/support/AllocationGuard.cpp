#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int activeGuards = 0;
thread_local std::size_t guardedAllocations = 0;

void countAllocation() noexcept
{
    if (activeGuards > 0)
        ++guardedAllocations;
}

void* allocate (std::size_t size)
{
    countAllocation();
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    const auto align = (std::size_t) alignment;
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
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
    return guardedAllocations - startCount;
}

std::size_t allocationsOnThisThread() noexcept
{
    return guardedAllocations;
}

} // namespace tep::test

// Replacing the global allocation functions makes every new/delete of the test program countable.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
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
