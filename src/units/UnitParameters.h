#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace tep
{

class ActiveParameter;
class Document;
class ModulatedFloatParameter;

// How a unit's processor finds its own parameters in the unit's document, to read them on the
// audio thread. Each throws std::invalid_argument, naming the id, when the document holds no
// parameter of that id and kind: a unit made on another unit's document. Message thread.
// The identifiers of a per-voice parameter family: the prefix followed by 0 .. N - 1 ("gain_0").
template <std::size_t N>
std::array<juce::Identifier, N> indexedIdentifiers (const char* prefix)
{
    std::array<juce::Identifier, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = juce::Identifier (juce::String (prefix) + juce::String ((int) i));
    return result;
}

ModulatedFloatParameter& findModulatedParameter (Document& document, const juce::Identifier& id);
ActiveParameter& findActiveParameter (Document& document, const juce::Identifier& id);

} // namespace tep
