#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "app/ModuleTypes.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Count as a standalone program, as the real one does: JUCE then installs its own X error
    // handlers, which log the harmless errors a window manager-less display produces instead of
    // letting Xlib end the process.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    // The message manager and the start-up tables exist in every test, as in the program.
    juce::ScopedJuceInitialiser_GUI juce;
    tep::initialiseRandomSeed();
    tep::initialiseFastMathTables();
    tep::common::registerModuleTypes();

    return RUN_ALL_TESTS();
}
