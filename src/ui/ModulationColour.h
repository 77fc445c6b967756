#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tep
{

// The colour of the modulation source with the given id (not negative): one of sixteen colours,
// its hue turned by a further 1/160 of a turn per id, so that sources sixteen apart differ by a
// tenth of a turn. Message thread.
juce::Colour modulationColour (int sourceId);

} // namespace tep
