#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace tep
{

// The identifiers of one parameter of every voice of a unit: the prefix followed by the voice's
// index from 0, without leading zeros ("pitch_0" .. "pitch_15"). Message thread, or static
// initialisation.
template <std::size_t numVoices>
std::array<juce::Identifier, numVoices> indexedIdentifiers (const char* prefix)
{
    std::array<juce::Identifier, numVoices> result;
    for (std::size_t i = 0; i < numVoices; ++i)
        result[i] = juce::Identifier (juce::String (prefix) + juce::String ((int) i));
    return result;
}

} // namespace tep
