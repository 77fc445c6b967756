#pragma once

#include "engine/ModuleProcessor.h"

#include <memory>
#include <new>
#include <utility>

namespace tep
{

class Document;

// The body of a unit type's processor factory: a new UnitProcessor made from (settings, document)
// and whatever else its constructor takes, or null when memory runs short, which the module
// framework treats as a refused channel configuration. Any other exception of the constructor
// passes on. Message thread.
template <typename UnitProcessor, typename... More>
std::unique_ptr<ModuleProcessor> createUnitProcessor (ProcessorSettings settings, Document& document, More&&... more)
{
    try
    {
        return std::make_unique<UnitProcessor> (settings, document, std::forward<More> (more)...);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

} // namespace tep
