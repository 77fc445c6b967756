#pragma once

#include "model/Nocopy.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

namespace tep
{

// A list that the message thread edits by copy and publication while the audio thread reads it
// for one block at a time without ever waiting.
//
// Writers (message thread, or any thread but the audio thread): beginWrite locks the writers'
// mutex and returns a copy of the published list; endWrite publishes that copy and frees the old
// list. endWrite spins (without sleeping) while the reader holds the list, which is at most the
// time of one block's read. Elements whose last owner was the old list (shared pointers) are
// therefore destroyed on the writer's thread, never on the audio thread. A writer's thread that
// only looks copies the published list with read, which publishes nothing.
//
// The reader (audio thread, one at a time): borrow takes the published list by exchanging it
// with null and giveBack puts it back; in between the list never changes. The audio thread never
// calls beginWrite or endWrite (nor destroys the list): it would spin forever on the list it holds.
// Debug builds assert when a thread that holds the borrowed list begins a write.
//
// List is a copyable container: a std::vector of shared pointers, a juce::Array of plain pointers.
template <typename List>
class CopyOnWriteList : private Nocopy
{
public:
    CopyOnWriteList() : current (new List()), published (current) {}

    ~CopyOnWriteList()
    {
        while (published.load() == nullptr)
        {
        }

        {
            const std::lock_guard lock (mutex);
        }

        delete pending;
        delete current;
    }

    // Writer: locks out other writers and returns a copy of the published list to edit. Always
    // followed by endWrite on the same thread.
    List& beginWrite()
    {
        assert (! holdsBorrowedList() && "the reader never writes: endWrite would wait for itself");
        mutex.lock();

        try
        {
            auto* copy = new List (*current);
            delete pending;
            pending = copy;
        }
        catch (...)
        {
            mutex.unlock();
            throw;
        }

        return *pending;
    }

    // Writer's thread, outside a write: a copy of the published list, taken under the writers'
    // mutex so that no write changes it meanwhile. It neither publishes nor waits for the reader,
    // which never changes the list it borrows. The audio thread never calls it: it locks.
    List read() const
    {
        const std::lock_guard lock (mutex);
        return *current;
    }

    // Writer: publishes the edited copy, frees the old list and lets the next writer in.
    void endWrite()
    {
        // Fails exactly while the reader holds the list (published is null).
        for (auto* expected = current; ! published.compare_exchange_weak (expected, pending); expected = current)
        {
        }

        auto* old = current;
        current = pending;
        pending = nullptr;
        delete old;
        mutex.unlock();
    }

    // Writer: drops the copy unpublished, in place of endWrite (when editing it failed), and lets
    // the next writer in.
    void cancelWrite() noexcept
    {
        delete pending;
        pending = nullptr;
        mutex.unlock();
    }

    // Reader: takes the list; never waits. Null only when another reader holds it, which the
    // single audio thread never does (a nested borrow on the same thread gets null too).
    const List* borrow() noexcept
    {
        auto* list = published.exchange (nullptr);
#ifndef NDEBUG
        if (list != nullptr)
            readerThread.store (std::this_thread::get_id(), std::memory_order_relaxed);
#endif
        return list;
    }

    // Reader: puts back what borrow returned. Giving back null does nothing.
    void giveBack (const List* list) noexcept
    {
        if (list == nullptr)
            return;

#ifndef NDEBUG
        readerThread.store ({}, std::memory_order_relaxed);
#endif
        published.store (const_cast<List*> (list), std::memory_order_release);
    }

    // Borrows for the lifetime of a scope, and gives back however the scope is left.
    class ScopedBorrow
    {
    public:
        explicit ScopedBorrow (CopyOnWriteList& owner) noexcept : list (owner), borrowed (owner.borrow()) {}

        // Borrows only when asked to; otherwise holds nothing (get() is null).
        ScopedBorrow (CopyOnWriteList& owner, bool shouldBorrow) noexcept
            : list (owner), borrowed (shouldBorrow ? owner.borrow() : nullptr)
        {
        }
        ~ScopedBorrow() { list.giveBack (borrowed); }

        ScopedBorrow (const ScopedBorrow&) = delete;
        ScopedBorrow& operator= (const ScopedBorrow&) = delete;

        // Null when nothing could be borrowed.
        const List* get() const noexcept { return borrowed; }
        const List* operator->() const noexcept { return borrowed; }
        const List& operator*() const noexcept { return *borrowed; }
        explicit operator bool() const noexcept { return borrowed != nullptr; }

    private:
        CopyOnWriteList& list;
        const List* borrowed;
    };

private:
    // Debug builds remember which thread holds the list, to catch a writer that would deadlock.
    bool holdsBorrowedList() const noexcept
    {
#ifndef NDEBUG
        return readerThread.load (std::memory_order_relaxed) == std::this_thread::get_id();
#else
        return false;
#endif
    }

    List* current;
    std::atomic<List*> published;
    mutable std::mutex mutex;
    List* pending = nullptr;
    std::atomic<std::thread::id> readerThread {}; // written in debug builds only
};

} // namespace tep
