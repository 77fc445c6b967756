#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "app/ModuleTypes.h"

// The framework's shutdown deletes its singletons (look and feel, fonts, timers): it has to run
// at the end of main, while the statics they may refer to still exist, not among the static
// destructors after main returned.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    tep::common::registerModuleTypes();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
