#include "app/Processor.h"

namespace app
{

juce::AudioProcessorEditor* Processor::createEditor()
{
    return nullptr; // The main editor does not exist yet.
}

} // namespace app
