#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// The patch document carried inside the program, as XML text: its units' "presets" elements are
// the factory snapshots of each unit type.
juce::String getFactoryPatchText();

} // namespace tep::common
