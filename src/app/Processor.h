#pragma once

#include "engine/MainProcessor.h"

namespace app
{

// The application's main processor: the engine's, with the editor the main content shows (an
// app::Editor).
class Processor : public tep::common::MainProcessor
{
public:
    using MainProcessor::MainProcessor;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
};

} // namespace app
