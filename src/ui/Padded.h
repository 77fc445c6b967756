#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>

namespace tep
{

// A T with a margin of N pixels on every side.
template <int N, typename T>
class Padded : public juce::Component
{
public:
    template <typename... Args>
    explicit Padded (Args&&... args) : content (std::forward<Args> (args)...)
    {
        addAndMakeVisible (content);
    }

    T& getContent() noexcept { return content; }

    void resized() override
    {
        content.setBounds (N, N, std::max (getWidth() - 2 * N, 0), std::max (getHeight() - 2 * N, 0));
    }

private:
    T content;
};

} // namespace tep
