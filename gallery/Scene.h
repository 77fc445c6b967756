#pragma once

#include "engine/MainProcessor.h"
#include "engine/UnitProcessorWrapper.h"
#include "ui/ScopesProcessor.h"

#include <memory>

namespace tep::gallery
{

// The real objects the entries are built on, in a representative state: a main processor at
// 48 kHz with two channels in and out, a band and a comb unit in its chain, two modulation sources
// connected to the comb's mix (sources of a stand-in type that sends a constant level, set 1 and
// 0.5, at scales 0.3 and -0.2), and a second of a test signal (a slow sweep over noise) run
// through it, so that documents, level records, readers and rings hold values; a scope feed with
// the same output. Message thread only.
class Scene
{
public:
    Scene();
    ~Scene();

    common::MainProcessor& getProcessor() noexcept { return *processor; }
    // The units in chain order: 0 band, 1 comb.
    common::UnitProcessorWrapper& getUnit (int index);
    ScopesProcessor& getScopes() noexcept { return scopes; }
    // The sources in chain order.
    ModulationSource& getSource (int index);
    // A unit of the type outside the chain, on the processor's globals, files and sources; the
    // caller prepares it.
    std::unique_ptr<common::UnitProcessorWrapper> makeUnit (const ModuleDescription& type);

    // A main processor of the caller's own on the settings, empty, prepared like the scene's.
    static std::unique_ptr<common::MainProcessor> makeProcessor (juce::PropertySet& settings);
    // Closes the call-out box that shows the content, if one does: before the component it is
    // attached to goes.
    static void closeCallOut (const std::shared_ptr<juce::Component>& content);

    static constexpr double sampleRate = 48000.0;
    static constexpr int numChannels = 2;

private:
    void runSignal (int numSamples);

    juce::PropertySet settings;
    std::unique_ptr<common::MainProcessor> processor;
    ScopesProcessor scopes { numChannels, 1 << 16, 10, (float) sampleRate };
};

} // namespace tep::gallery
