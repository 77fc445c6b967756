#include "files/PatchConverters.h"

namespace tep::common
{

// The rewrites of the old layouts are not in place yet: each step only carries the version on.

std::optional<juce::String> Version_0_1_to_0_2_Converter::performConversion (juce::ValueTree&)
{
    return std::nullopt;
}

std::optional<juce::String> Version_0_2_to_0_3_Converter::performConversion (juce::ValueTree&)
{
    return std::nullopt;
}

std::optional<juce::String> Version_0_3_to_0_4_Converter::performConversion (juce::ValueTree&)
{
    return std::nullopt;
}

std::optional<juce::String> Version_0_5_to_0_6_Converter::performConversion (juce::ValueTree&)
{
    return std::nullopt;
}

std::optional<juce::String> Version_0_7_to_0_8_Converter::performConversion (juce::ValueTree&)
{
    return std::nullopt;
}

} // namespace tep::common
