#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tep::common
{

// Follows a chain's move in a chain editor's panel list: the panel at from goes to to, where a to
// at or beyond the end (or negative) means the last place. An invalid from, or from equal to to,
// changes nothing.
template <typename Panel>
void movePanel (std::vector<Panel*>& panels, int from, int to)
{
    const auto count = (int) panels.size();
    if (from == to || ! juce::isPositiveAndBelow (from, count))
        return;
    auto* panel = panels[(size_t) from];
    panels.erase (panels.begin() + from);
    const auto at = juce::isPositiveAndBelow (to, count) ? to : count - 1;
    panels.insert (panels.begin() + at, panel);
}

} // namespace tep::common
