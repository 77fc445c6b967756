#pragma once

#include "engine/ModulatedValueReader.h"
#include "model/Document.h"
#include "model/ModulatedParameter.h"

#include <stdexcept>

namespace tep
{

// The parameter of the unit's document with that identifier, of class P; std::invalid_argument
// naming it when the document has none of that class. Message thread, while a processor is built.
template <typename P>
P& findUnitParameter (Document& document, const juce::Identifier& id)
{
    auto* parameter = dynamic_cast<P*> (document.getParameter (id.toString()));
    if (parameter == nullptr)
        throw std::invalid_argument ("unit parameter missing: " + id.toString().toStdString());
    return *parameter;
}

// An audio-thread reader of the unit's modulatable parameter P with that identifier.
template <typename P = ModulatedParameter>
ModulatedValueReader makeUnitReader (Document& document, const juce::Identifier& id)
{
    return ModulatedValueReader (findUnitParameter<P> (document, id));
}

} // namespace tep
