#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tep
{

class Document;
class FloatParameter;

namespace viz
{

// The viz views' access to the unit's document: its float parameters by identifier, their plain
// values, a complete change of a normalised value, and a document value that writes through the
// undo manager and follows patch loads. Message thread.
FloatParameter& floatParameter (Document& document, const juce::Identifier& id);
float plainValue (const FloatParameter& parameter);
// Sets the normalised value and notifies the parameter's listeners, when it differs.
void setNormalised (FloatParameter& parameter, float normalised);
juce::Value documentValue (Document& document, const juce::Identifier& id);

} // namespace viz
} // namespace tep
