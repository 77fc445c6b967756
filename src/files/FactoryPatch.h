#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// The patch document carried inside the program (src/resources/factory.teptools, a patch file the
// program itself opens and saves), as XML text: its units' "presets" elements are the factory
// snapshots of each unit type. It is in the current patch format and stamped as such, so no
// conversion step touches it. A unit type without an element there gets eight empty factory
// snapshots. The player's snapshots leave "record" out: recalling one never starts or ends a
// recording.
juce::String getFactoryPatchText();

} // namespace tep::common
