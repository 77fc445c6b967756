#pragma once

#include "model/FloatParameter.h"
#include "model/ValueTraits.h"

namespace tep
{

// A parameter that selects one of a list of texts.
class ChoiceParameter : public ChoiceTrait<FloatParameter>
{
public:
    using ChoiceTrait<FloatParameter>::ChoiceTrait;
};

} // namespace tep
