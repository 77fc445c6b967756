/*
 * Builds the percent-shown fraction parameter from the caller's identifier, texts, default and
 * smoothing. Every other constructor argument is fixed here, so all such parameters share one
 * range and one skew.
 */
#include "units/MixParameter.h"

#include <optional>

namespace tep
{

std::unique_ptr<PercentTrait<ModulatedFloatParameter>> makeMixParameter (const juce::Identifier& id, const juce::String& name,
                                                                          const juce::String& description,
                                                                          float defaultValue, float smoothingSeconds)
{
    // Skew 1 and the 0 to 1 range, then no optional value and an empty snap list.
    return std::make_unique<PercentTrait<ModulatedFloatParameter>> (id, name, description, defaultValue, smoothingSeconds,
                                                                    1.0f, juce::Range<float> (0.0f, 1.0f), std::nullopt,
                                                                    std::initializer_list<float> {});
}

} // namespace tep
