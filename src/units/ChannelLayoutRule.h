#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tep
{

// The layout rule of units that process each input channel into the output channel of the same
// index: a main input bus with at least one channel and a main output bus of the same size.
bool hasMatchingMainChannels (const juce::AudioProcessor::BusesLayout& layout);

// The layout rule of units that make their own sound: a main output bus with at least one
// channel, whatever the inputs are (none included).
bool hasMainOutputChannels (const juce::AudioProcessor::BusesLayout& layout);

} // namespace tep
