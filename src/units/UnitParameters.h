#pragma once

#include "engine/ModulatedValueReader.h"

#include <juce_core/juce_core.h>

namespace tep
{

class ActiveParameter;
class Document;
class FloatParameter;
class ModulatedFloatParameter;
class ModulatedParameter;

// How a unit's processor finds the parameters of its document when it is made. Each throws
// std::invalid_argument when the document has no parameter of that identifier and kind (a
// document of another unit type). Message thread.
FloatParameter& findFloatParameter (Document& document, const juce::Identifier& id);
ModulatedFloatParameter& findModulatedParameter (Document& document, const juce::Identifier& id);
ActiveParameter& findActiveParameter (Document& document, const juce::Identifier& id);
// Any modulatable parameter, float or switch.
ModulatedParameter& findModulatableParameter (Document& document, const juce::Identifier& id);

// An audio-thread reader of the modulatable parameter (float or switch) with that identifier;
// std::invalid_argument as above. Message thread, while a processor is built.
ModulatedValueReader makeUnitReader (Document& document, const juce::Identifier& id);

// The parameter's current value in its own range. Any thread.
float plainValue (const FloatParameter& parameter);
// An editor's write of a plain value: the value and its listeners, as one complete change, only
// when the normalised value differs from the current one. Message thread.
void writePlainValue (FloatParameter& parameter, float plain);

} // namespace tep
