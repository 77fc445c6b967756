#pragma once

#include "engine/MainProcessor.h"

namespace app
{

// The application's main processor: the engine's, with the editor the main content shows.
class Processor : public tep::common::MainProcessor
{
public:
    using MainProcessor::MainProcessor;

    juce::AudioProcessorEditor* createEditor() override;
};

} // namespace app
