#pragma once

#include <juce_core/juce_core.h>

namespace tep
{

class ActiveParameter;
class Document;
class FloatParameter;
class ModulatedBoolParameter;
class ModulatedFloatParameter;

// How a unit's processor finds the parameters of its document when it is made. Each throws
// std::invalid_argument when the document has no parameter of that identifier and kind (a
// document of another unit type). Message thread.
FloatParameter& findFloatParameter (Document& document, const juce::Identifier& id);
ModulatedFloatParameter& findModulatedParameter (Document& document, const juce::Identifier& id);
ActiveParameter& findActiveParameter (Document& document, const juce::Identifier& id);
ModulatedBoolParameter& findModulatedSwitch (Document& document, const juce::Identifier& id);

} // namespace tep
