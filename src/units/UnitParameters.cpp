#include "units/UnitParameters.h"

#include "model/BoolParameter.h"
#include "model/Document.h"
#include "model/ModulatedParameter.h"

#include <stdexcept>

namespace tep
{
namespace
{
template <typename Kind>
Kind& findParameter (Document& document, const juce::Identifier& id, const char* kind)
{
    auto* parameter = dynamic_cast<Kind*> (document.getParameter (id.toString()));
    if (parameter == nullptr)
        throw std::invalid_argument (std::string ("unit without the ") + kind + " " + id.toString().toStdString());

    return *parameter;
}
} // namespace

ModulatedFloatParameter& findModulatedParameter (Document& document, const juce::Identifier& id)
{
    return findParameter<ModulatedFloatParameter> (document, id, "modulatable parameter");
}

ActiveParameter& findActiveParameter (Document& document, const juce::Identifier& id)
{
    return findParameter<ActiveParameter> (document, id, "voice switch");
}

} // namespace tep
