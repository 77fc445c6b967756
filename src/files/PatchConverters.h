#pragma once

#include "files/DocumentVersionController.h"

#include <map>

namespace tep::common
{

// The steps that bring patches of older versions to the current format, in the order the
// version controller tries them. Each rewrites the whole patch root in place and never fails.

// 0.1 to 0.2: "direction_freq_0" to 15 of the modulation parameters become "direction_smooth_".
class Version_0_1_to_0_2_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_1_to_0_2_Converter() : Converter ("0.1", "0.2") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

// 0.2 to 0.3: the root becomes "TEPTools", "patch" becomes "units", the gain stages lose "bypass",
// and the one list of source parameters named by "active_modulations" becomes one element per
// agitation or control source; connections follow the sources to their new numbers, and those
// from a source the list does not name are removed.
class Version_0_2_to_0_3_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_2_to_0_3_Converter() : Converter ("0.2", "0.3") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;

private:
    // The old name of each source ("Agitation 1") with its new number.
    std::map<juce::String, int> sourceIds;
};

// 0.3 to 0.4: an agitation's "step" becomes "ease"; a time unit's delays are halved and its delay
// scale doubled, in the unit and in its snapshots.
class Version_0_3_to_0_4_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_3_to_0_4_Converter() : Converter ("0.3", "0.4") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

// 0.5 to 0.6: in a player and its snapshots, "start_positionK" becomes "start_K", the play switches
// are inverted while "global_play" is on, and "overview_separator_position" goes.
class Version_0_5_to_0_6_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_5_to_0_6_Converter() : Converter ("0.5", "0.6") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

// 0.7 to 0.8: an agitation's "free" becomes "multiplicity"; every "interpolator" element goes.
class Version_0_7_to_0_8_Converter : public DocumentVersionController::Converter
{
public:
    Version_0_7_to_0_8_Converter() : Converter ("0.7", "0.8") {}
    std::optional<juce::String> performConversion (juce::ValueTree& root) override;
};

} // namespace tep::common
