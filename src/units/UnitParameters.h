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

} // namespace tep
