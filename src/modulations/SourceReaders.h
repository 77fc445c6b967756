#pragma once

#include "engine/ModulatedValueReader.h"

#include <juce_core/juce_core.h>

namespace tep
{

class Document;

// A reader of one of a modulation source's own parameters (a modulatable float or switch),
// looked up by identifier in the source's document. The source's layout always makes its
// parameters, so a missing one is a programming error: std::logic_error. Message thread; like
// every reader it may throw RecursionSentinel::RecursionDetected on a modulation loop.
ModulatedValueReader makeSourceReader (Document& document, const juce::Identifier& id);

// The current plain value of one of the source's own parameters (no smoothing, no modulation),
// read from its atomic: for seeding and previews. Any thread; a missing id is std::logic_error.
float currentPlainValue (const Document& document, const juce::Identifier& id);

} // namespace tep
