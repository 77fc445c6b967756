/*
 * Two checks on a bus layout, each looking only at the first input and output bus.
 */
#include "units/ChannelLayoutRule.h"

namespace tep
{

bool hasMatchingMainChannels (const juce::AudioProcessor::BusesLayout& layout)
{
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    const auto numInputs = layout.inputBuses.getReference (0).size();
    // Requiring input channels keeps two empty main buses from counting as matching.
    return numInputs > 0 && layout.outputBuses.getReference (0).size() == numInputs;
}

bool hasMainOutputChannels (const juce::AudioProcessor::BusesLayout& layout)
{
    return ! layout.outputBuses.isEmpty() && layout.outputBuses.getReference (0).size() > 0;
}

} // namespace tep
