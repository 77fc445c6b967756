/*
 * Times advanceBlock over 200 parameters in two states: idle, and inside a gesture while ramping.
 * Each benchmark sets up the JUCE GUI runtime itself and builds parameters named p0, p1 and so on,
 * over 0..1 with 0.5 as default, each prepared at 48 kHz.
 */
#include <benchmark/benchmark.h>

#include "model/FloatParameter.h"

#include <memory>
#include <vector>

namespace
{

// One unit's worth of parameters, prepared at 48 kHz.
std::vector<std::unique_ptr<tep::FloatParameter>> makeParameters (int count)
{
    std::vector<std::unique_ptr<tep::FloatParameter>> parameters;
    for (int i = 0; i < count; ++i)
    {
        parameters.push_back (std::make_unique<tep::FloatParameter> (
            juce::Identifier ("p" + juce::String (i)), "P", "", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f, 0.01f));
        parameters.back()->prepare (48000.0f);
    }
    return parameters;
}

void advanceIdleParameters (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto parameters = makeParameters ((int) state.range (0));

    for (auto _ : state)
        for (auto& p : parameters)
            p->advanceBlock();

    // With iterations × 200 as items processed, the reported rate is parameter advances per
    // second.
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (advanceIdleParameters)->Arg (200);

// Every parameter smoothing inside a gesture and moving along a ramp that outlasts the run.
void advanceRampingParameters (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto parameters = makeParameters ((int) state.range (0));
    for (auto& p : parameters)
    {
        p->parameterGestureChanged (0, true);
        // The gesture begins first and then the ramp starts towards 1; its duration argument is
        // 1.0e-9.
        p->startRamp (1.0f, 1.0e-9f);
    }

    for (auto _ : state)
        for (auto& p : parameters)
            p->advanceBlock();

    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (advanceRampingParameters)->Arg (200);

} // namespace
