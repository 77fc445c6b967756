#pragma once

#include "files/UnitDocument.h"

namespace tep::common
{

// Factory snapshot n (0 to 7) of the unit type with the module tag, read for the document from the
// patch carried inside the program. Parsed on the first call; empty when the patch holds no such
// snapshot. Message thread.
UnitDocument::Preset getFactoryUnitPreset (const UnitDocument& document, const juce::String& moduleTag, int n);

// The same from a given factory patch root ("TEPTools"): "units", the first element of the tag,
// its "presets", then "preset_" and n. The player's snapshots never set its sound file ("source").
UnitDocument::Preset readFactoryUnitPreset (const juce::ValueTree& factoryRoot, const UnitDocument& document,
                                            const juce::String& moduleTag, int n);

} // namespace tep::common
