#pragma once

#include "engine/ModulatedParameter.h"
#include "model/ValueTraits.h"

#include <memory>

namespace tep
{

// The one maker of the units' "mix" parameters, also used for their other plain fractions: a
// modulatable value from 0 to 1 shown in percent, skew 1, no snap values. smoothingSeconds as the
// parameter's smoothing time. Message thread, while a layout is built.
std::unique_ptr<PercentTrait<ModulatedFloatParameter>> makeMixParameter (const juce::Identifier& id, const juce::String& name,
                                                                          const juce::String& description,
                                                                          float defaultValue, float smoothingSeconds);

} // namespace tep
