/*
 * Thin helpers for reading and writing the viz unit's parameters and data values on its document,
 * so each view does not repeat the lookup and notification steps.
 */
#include "units/viz/ViewParameters.h"

#include "model/Document.h"
#include "model/FloatParameter.h"

namespace tep::viz
{

FloatParameter& floatParameter (Document& document, const juce::Identifier& id)
{
    // The jassert only checks debug builds; the identifier must name a float parameter.
    auto* parameter = dynamic_cast<FloatParameter*> (document.getParameter (id.toString()));
    jassert (parameter != nullptr);
    return *parameter;
}

float plainValue (const FloatParameter& parameter)
{
    // Maps the stored 0-to-1 value back into the parameter's own range.
    return parameter.convertFrom0to1 (parameter.getValue());
}

void setNormalised (FloatParameter& parameter, float normalised)
{
    // An equal value returns early, so listeners get no repeated notification.
    if (normalised != parameter.getValue())
    {
        parameter.setValue (normalised);
        parameter.sendValueChangedMessageToListeners (normalised);
    }
}

juce::Value documentValue (Document& document, const juce::Identifier& id)
{
    return document.getValueById (id.toString());
}

} // namespace tep::viz
