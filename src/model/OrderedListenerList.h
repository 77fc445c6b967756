#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tep
{

// Listeners called in the order they were added (juce::ListenerList calls the newest first).
// A listener removed while the list is being called is not called afterwards, so a listener may
// remove itself or another one from inside a callback; one added during a call is called in it.
// A list destroyed from inside one of its callbacks (a listener deleting the list's owner) ends
// the call there. Message thread only.
template <typename ListenerType>
class OrderedListenerList
{
public:
    OrderedListenerList() = default;
    ~OrderedListenerList()
    {
        for (auto* pass = passes; pass != nullptr; pass = pass->outer)
            pass->listGone = true;
    }

    OrderedListenerList (const OrderedListenerList&) = delete;
    OrderedListenerList& operator= (const OrderedListenerList&) = delete;

    // Adds the listener at the end unless it is already there; returns whether it was added.
    bool add (ListenerType* listener)
    {
        if (listener == nullptr || contains (listener))
            return false;

        listeners.push_back (listener);
        return true;
    }

    void remove (ListenerType* listener)
    {
        const auto found = std::find (listeners.begin(), listeners.end(), listener);
        if (found == listeners.end())
            return;

        const auto index = (std::size_t) (found - listeners.begin());
        listeners.erase (found);

        // Calls in progress keep their place: an entry before their next one has moved down.
        for (auto* pass = passes; pass != nullptr; pass = pass->outer)
            if (pass->next > index)
                --pass->next;
    }

    // Removes every listener; calls in progress call no further one.
    void clear()
    {
        listeners.clear();
        for (auto* pass = passes; pass != nullptr; pass = pass->outer)
            pass->next = 0;
    }

    bool contains (const ListenerType* listener) const
    {
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    std::size_t size() const noexcept { return listeners.size(); }
    bool isEmpty() const noexcept { return listeners.empty(); }

    template <typename Callback>
    void call (Callback&& callback)
    {
        Pass pass { *this };
        while (! pass.listGone && pass.next < listeners.size())
            callback (*listeners[pass.next++]);
    }

private:
    struct Pass
    {
        explicit Pass (OrderedListenerList& l) : list (l), outer (l.passes) { list.passes = this; }
        ~Pass()
        {
            if (! listGone)
                list.passes = outer;
        }

        OrderedListenerList& list;
        Pass* outer;
        std::size_t next = 0;
        bool listGone = false;
    };

    std::vector<ListenerType*> listeners;
    Pass* passes = nullptr;
};

} // namespace tep
