/*
 * Finds a unit's parameters in its document by identifier and kind, throwing when either misses,
 * and converts float parameters between normalised and plain values. Every finder goes through one
 * template that casts the document's parameter to the requested kind.
 */
#include "units/UnitParameters.h"

#include "engine/ModulatedParameter.h"
#include "model/BoolParameter.h"
#include "model/Document.h"

#include <stdexcept>

namespace tep
{
namespace
{
template <typename Kind>
Kind& find (Document& document, const juce::Identifier& id, const char* kind)
{
    // A parameter of another kind casts to null just as a missing one does, so one error covers
    // both. The message names the document's state type, the kind's wording and the identifier.
    auto* parameter = dynamic_cast<Kind*> (document.getParameter (id.toString()));
    if (parameter == nullptr)
        throw std::invalid_argument (document.state.getType().toString().toStdString() + " has no " + kind + " "
                                     + id.toString().toStdString());
    return *parameter;
}
} // namespace

FloatParameter& findFloatParameter (Document& document, const juce::Identifier& id)
{
    return find<FloatParameter> (document, id, "parameter");
}

ModulatedFloatParameter& findModulatedParameter (Document& document, const juce::Identifier& id)
{
    return find<ModulatedFloatParameter> (document, id, "modulatable parameter");
}

ActiveParameter& findActiveParameter (Document& document, const juce::Identifier& id)
{
    return find<ActiveParameter> (document, id, "switch");
}

ModulatedParameter& findModulatableParameter (Document& document, const juce::Identifier& id)
{
    return find<ModulatedParameter> (document, id, "modulatable parameter");
}

ModulatedValueReader makeUnitReader (Document& document, const juce::Identifier& id)
{
    return ModulatedValueReader (findModulatableParameter (document, id));
}

float plainValue (const FloatParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

void writePlainValue (FloatParameter& parameter, float plain)
{
    const auto normalised = parameter.convertTo0to1 (plain);
    // An equal normalised value sends no host notification, so writing the current value again
    // reaches no listener.
    if (normalised != parameter.getValue())
        parameter.setValueNotifyingHost (normalised);
}

} // namespace tep
