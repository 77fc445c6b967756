#include "app/App.h"

#include "app/MainWindow.h"
#include "app/Settings.h"
#include "engine/AppKeyListener.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"

namespace app
{

App::App()
{
    // Module editors answer keys only inside the program.
    tep::AppKeyListener::setApplicationRunning (true);
}

App::~App()
{
    tep::AppKeyListener::setApplicationRunning (false);
}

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
    // Tokens are split at white space, a quoted stretch staying one token, and unquoted; the option
    // may carry "=" and a value.
    const juce::ArgumentList arguments (TEP_APP_NAME, commandLine);
    for (const auto& argument : arguments.arguments)
        if (argument.text == "--no-load" || argument.text.upToFirstOccurrenceOf ("=", false, false) == "--no-load")
            return true;

    return false;
}

void App::initialise (const juce::String& commandLine)
{
    tep::initialiseRandomSeed();
    tep::initialiseFastMathTables();

    noLoad = commandLineHasNoLoad (commandLine);
    if (! noLoad)
        userSettings = std::make_unique<juce::PropertiesFile> (getSettingsFile(), getSettingsOptions());

    mainWindow = std::make_unique<MainWindow> (getApplicationName(), getSettings());
}

juce::PropertySet& App::getSettings()
{
    return userSettings != nullptr ? static_cast<juce::PropertySet&> (*userSettings) : inMemorySettings;
}

void App::shutdown()
{
    mainWindow.reset();

    if (userSettings != nullptr)
        userSettings->saveIfNeeded();
}

void App::systemRequestedQuit()
{
    quit();
}

void App::anotherInstanceStarted (const juce::String&)
{
}

} // namespace app
