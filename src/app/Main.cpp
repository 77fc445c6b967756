#include "app/App.h"
#include "app/CommandLine.h"

#include <iostream>

JUCE_CREATE_APPLICATION_DEFINE (app::App)

// The framework's entry point, after what needs no display: help, version, refused options and a
// display that does not open end the program before any part of it is built.
int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    if (const auto exitCode = app::handleCommandLineBeforeStart (arguments, std::cout, std::cerr))
        return *exitCode;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
