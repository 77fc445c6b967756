#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace tep
{

// The identifiers of one setting of every voice of a unit: the prefix followed by the voice's
// index, 0 to count - 1, without leading zeros ("gain_0" .. "gain_15").
template <std::size_t count>
std::array<juce::Identifier, count> makeIdentifierFamily (const char* prefix)
{
    std::array<juce::Identifier, count> result;
    for (std::size_t i = 0; i < count; ++i)
        result[i] = juce::Identifier (juce::String (prefix) + juce::String ((int) i));
    return result;
}

} // namespace tep
