#pragma once

// What the fuzz targets share: how a broken invariant is reported, and the patch they start from.

#include "app/ModuleTypes.h"
#include "engine/MainProcessor.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tep::fuzz
{

// Ends the run with the input as a finding.
[[noreturn]] inline void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "%s\n%s\n", what, detail.toRawUTF8());
    std::abort();
}

// The main processor with a patch that has something to lose: both unit types and changed values.
inline std::unique_ptr<common::MainProcessor> makeProcessor (juce::PropertySet& settings)
{
    initialiseRandomSeed();
    initialiseFastMathTables();
    common::registerModuleTypes();

    auto processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                              std::map<juce::Identifier, juce::var>(), nullptr);
    auto& modules = processor->getUnitChain().getDocument().getModules();
    modules.insertModule (-1, band::description.id, {});
    modules.insertModule (-1, comb::description.id, {});
    processor->getDocument().getParameter ("random_amount")->setValueNotifyingHost (0.3f);
    processor->getInputStage().getDocument().getParameter ("gain")->setValueNotifyingHost (0.25f);

    // The values reach the tree on a timer, which no message loop runs here: copied in now, so that
    // the patch is what a checker of it finds.
    processor->getDocument().flushParameterValues();
    processor->getInputStage().getDocument().flushParameterValues();
    processor->getOutputStage().getDocument().flushParameterValues();
    for (int i = 0; i < 2; ++i)
        processor->getUnitChain().flushModuleParameterValues (i);
    return processor;
}

} // namespace tep::fuzz
