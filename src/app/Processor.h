#pragma once

#include "engine/MainProcessor.h"

namespace app
{

// The application's main processor: the engine's, with the editor the main content shows.
class Processor : public tep::common::MainProcessor
{
public:
    using MainProcessor::MainProcessor;

    // No editor yet: the main content then shows its status bar alone.
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
};

} // namespace app
