#pragma once

#include "files/DocumentVersionController.h"

namespace tep::common
{

// The steps that bring patches of older versions to the current format, in the order the
// version controller tries them.

class Version_0_1_to_0_2_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_1_to_0_2_Converter() : Converter ("0.1", "0.2") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

class Version_0_2_to_0_3_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_2_to_0_3_Converter() : Converter ("0.2", "0.3") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

class Version_0_3_to_0_4_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_3_to_0_4_Converter() : Converter ("0.3", "0.4") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

class Version_0_5_to_0_6_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_5_to_0_6_Converter() : Converter ("0.5", "0.6") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

class Version_0_7_to_0_8_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_7_to_0_8_Converter() : Converter ("0.7", "0.8") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

} // namespace tep::common
