/*
 * Looks up a modulation source's own parameters in its document by identifier. It either wraps one
 * in a modulated value reader or reads its current plain value, and throws std::logic_error when
 * the identifier is missing.
 */
#include "modulations/SourceReaders.h"

#include "engine/ModulatedParameter.h"
#include "model/Document.h"

#include <stdexcept>

namespace tep
{

ModulatedValueReader makeSourceReader (Document& document, const juce::Identifier& id)
{
    // The cast also yields null for a parameter that exists but is not modulatable, which throws
    // the same way.
    auto* parameter = dynamic_cast<ModulatedParameter*> (document.getParameter (id.toString()));
    if (parameter == nullptr)
        throw std::logic_error ("modulation source without the modulatable parameter " + id.toString().toStdString());
    return ModulatedValueReader (*parameter);
}

float currentPlainValue (const Document& document, const juce::Identifier& id)
{
    const auto* parameter = document.getParameter (id.toString());
    if (parameter == nullptr)
        throw std::logic_error ("modulation source without the parameter " + id.toString().toStdString());
    // The stored normalised value mapped back through the parameter's range.
    return parameter->convertFrom0to1 (parameter->getValue());
}

} // namespace tep
