#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tep
{

// The identifiers of one per-voice parameter: the prefix followed by the voice index in decimal,
// 0 to count - 1 ("pitch_0", "pitch_1", ...). Made once, when the program starts.
template <int count>
std::array<juce::Identifier, count> makeIdentifierFamily (const char* prefix)
{
    std::array<juce::Identifier, count> result;
    for (int i = 0; i < count; ++i)
        result[(size_t) i] = juce::Identifier (juce::String (prefix) + juce::String (i));
    return result;
}

} // namespace tep
