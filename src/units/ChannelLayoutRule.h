#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tep
{

// The layout rule of units that process each input channel into the output channel of the same
// index: a main input bus with at least one channel and a main output bus of the same size.
bool hasMatchingMainChannels (const juce::AudioProcessor::BusesLayout& layout);

} // namespace tep
