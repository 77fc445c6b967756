#include "app/App.h"

#include "app/MainWindow.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"

namespace app
{

App::App() = default;
App::~App() = default;

const juce::String App::getApplicationName()
{
    return TEP_APP_NAME;
}

const juce::String App::getApplicationVersion()
{
    return TEP_APP_VERSION;
}

bool App::moreThanOneInstanceAllowed()
{
    return true;
}

bool App::commandLineHasNoLoad (const juce::String& commandLine)
{
    return juce::StringArray::fromTokens (commandLine, true).contains ("--no-load");
}

void App::initialise (const juce::String& commandLine)
{
    tep::initialiseRandomSeed();
    tep::initialiseFastMathTables();

    noLoad = commandLineHasNoLoad (commandLine);
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void App::shutdown()
{
    mainWindow.reset();
}

void App::systemRequestedQuit()
{
    quit();
}

void App::anotherInstanceStarted (const juce::String&)
{
}

} // namespace app
