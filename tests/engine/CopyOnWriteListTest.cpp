#include <gtest/gtest.h>

#include "engine/CopyOnWriteList.h"
#include "support/AllocationGuard.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tep
{
namespace
{

using IntList = std::vector<std::shared_ptr<int>>;

TEST (CopyOnWriteList, WritesArePublishedWhole)
{
    CopyOnWriteList<IntList> list;

    {
        const CopyOnWriteList<IntList>::ScopedBorrow borrowed (list);
        ASSERT_TRUE (borrowed);
        EXPECT_TRUE (borrowed->empty());
    }

    auto& copy = list.beginWrite();
    copy.push_back (std::make_shared<int> (1));
    copy.push_back (std::make_shared<int> (2));

    // Not visible before it is published.
    auto* before = list.borrow();
    ASSERT_NE (before, nullptr);
    EXPECT_TRUE (before->empty());
    list.giveBack (before);

    list.endWrite();

    auto* after = list.borrow();
    ASSERT_NE (after, nullptr);
    ASSERT_EQ (after->size(), 2u);
    EXPECT_EQ (*(*after)[1], 2);

    // Only one borrower at a time: a second borrow gets nothing, and giving nothing back leaves
    // the list with the first borrower.
    EXPECT_EQ (list.borrow(), nullptr);
    list.giveBack (nullptr);
    list.giveBack (after);

    // An element removed from the list dies when the list that held it last is freed.
    std::weak_ptr<int> first;
    {
        const CopyOnWriteList<IntList>::ScopedBorrow borrowed (list);
        first = (*borrowed)[0];
    }
    auto& edit = list.beginWrite();
    edit.erase (edit.begin());
    EXPECT_FALSE (first.expired()) << "the published list still holds it";
    list.endWrite();
    EXPECT_TRUE (first.expired());
    {
        const CopyOnWriteList<IntList>::ScopedBorrow borrowed (list);
        ASSERT_EQ (borrowed->size(), 1u);
        EXPECT_EQ (*(*borrowed)[0], 2);
    }
}

// A read copies the published list, also while the reader holds it, and publishes nothing.
TEST (CopyOnWriteList, ReadCopiesWithoutPublishing)
{
    CopyOnWriteList<IntList> list;
    auto& edit = list.beginWrite();
    edit.push_back (std::make_shared<int> (1));
    edit.push_back (std::make_shared<int> (2));
    list.endWrite();

    auto* held = list.borrow();
    ASSERT_NE (held, nullptr);
    const auto copy = list.read();
    ASSERT_EQ (copy.size(), 2u);
    EXPECT_EQ (copy[1], (*held)[1]);
    list.giveBack (held);

    auto* again = list.borrow();
    EXPECT_EQ (again, held) << "a read published a new list";
    list.giveBack (again);
}

TEST (CopyOnWriteList, ScopedBorrowGivesBackOnException)
{
    CopyOnWriteList<juce::Array<int*>> list;

    EXPECT_THROW (
        {
            const CopyOnWriteList<juce::Array<int*>>::ScopedBorrow borrowed (list);
            throw std::runtime_error ("while reading");
        },
        std::runtime_error);

    // A writer would spin forever if the list had not come back.
    int value = 3;
    list.beginWrite().add (&value);
    list.endWrite();
    const CopyOnWriteList<juce::Array<int*>>::ScopedBorrow borrowed (list);
    ASSERT_EQ (borrowed->size(), 1);
    EXPECT_EQ (*borrowed->getFirst(), 3);
}

// An element that knows the list it was published in; it counts its destructions by thread.
thread_local bool onReaderThread = false;
std::atomic<int> alive { 0 };
std::atomic<int> destroyedOnReader { 0 };

struct Element
{
    Element (int generationToUse, int indexToUse) : generation (generationToUse), index (indexToUse) { ++alive; }
    ~Element()
    {
        --alive;
        if (onReaderThread)
            ++destroyedOnReader;
    }

    const int generation;
    const int index;
};

using ElementList = std::vector<std::shared_ptr<const Element>>;

// The list of generation g has g mod 17 elements; it keeps the elements of the previous
// generation that still fit and appends new ones, so elements are shared between lists.
int sizeOf (int generation) { return generation % 17; }

// A writer publishes while a reader borrows and gives back as the audio thread does. The reader
// must only ever see whole lists, in publication order, never allocate and never be the one that
// destroys an element.
TEST (CopyOnWriteList, ReaderSeesWholeListsAndNeverFreesElements)
{
    alive = 0;
    destroyedOnReader = 0;

    {
        CopyOnWriteList<ElementList> list;
        std::atomic<bool> writerDone { false };
        std::atomic<bool> readerStarted { false };
        std::atomic<long> borrows { 0 };
        int tornLists = 0, outOfOrder = 0, nothingBorrowed = 0;
        std::atomic<int> generationsSeen { 0 };
        std::size_t readerAllocations = 0;

        std::thread reader ([&]
        {
            onReaderThread = true;
            const test::AllocationGuard guard;
            int last = 0;
            readerStarted = true;

            while (! writerDone.load())
            {
                const auto* l = list.borrow();
                if (l == nullptr)
                {
                    ++nothingBorrowed;
                    continue;
                }

                // The generation of a list is that of its newest element, the last one.
                const int size = (int) l->size();
                const int generation = size == 0 ? last : l->back()->generation;
                bool whole = sizeOf (generation) == size || size == 0;
                for (int i = 0; i < size; ++i)
                    whole = whole && (*l)[(size_t) i]->index == i && (*l)[(size_t) i]->generation <= generation;

                list.giveBack (l);

                tornLists += whole ? 0 : 1;
                outOfOrder += generation < last ? 1 : 0;
                generationsSeen += generation != last ? 1 : 0;
                last = generation;
                ++borrows;
            }

            readerAllocations = guard.allocations();
        });

        while (! readerStarted.load())
            std::this_thread::yield();

        // Bounded in time: enough rounds on both sides, or ten seconds on a very busy machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        int generation = 0;
        while ((generation < 3000 || borrows.load() < 30000 || generationsSeen.load() < 2) && std::chrono::steady_clock::now() < deadline)
        {
            ++generation;
            auto& copy = list.beginWrite();
            copy.resize ((size_t) std::min ((int) copy.size(), sizeOf (generation)));
            while ((int) copy.size() < sizeOf (generation))
                copy.push_back (std::make_shared<const Element> (generation, (int) copy.size()));
            list.endWrite();
        }

        writerDone = true;
        reader.join();

        EXPECT_GE (generation, 3000);
        EXPECT_GE (borrows.load(), 30000);
        EXPECT_GT (generationsSeen.load(), 1) << "the reader ran alongside the writer";
        EXPECT_EQ (tornLists, 0);
        EXPECT_EQ (outOfOrder, 0);
        EXPECT_EQ (nothingBorrowed, 0);
        EXPECT_EQ (readerAllocations, 0u);
    }

    EXPECT_EQ (destroyedOnReader.load(), 0);
    EXPECT_EQ (alive.load(), 0) << "every element is freed with the list";
}

} // namespace
} // namespace tep
