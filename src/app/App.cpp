#include "app/App.h"

#include "app/MainWindow.h"
#include "app/Processor.h"
#include "engine/AppKeyListener.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"

#include <functional>

namespace app
{

namespace
{
juce::ArgumentList parseCommandLine (const juce::String& commandLine)
{
    // Tokens are split at white space, a quoted stretch staying one token, trimmed and unquoted.
    return juce::ArgumentList (TEP_APP_NAME, commandLine);
}

// Runs the action on the message thread once the time is reached. The framework's timer thread
// can fire a new timer up to one of its passes early: an early call waits out the rest.
void callWhenDue (juce::uint32 due, std::function<void()> action)
{
    const auto now = juce::Time::getMillisecondCounter();
    if ((juce::int32) (due - now) <= 0)
    {
        action();
        return;
    }

    juce::Timer::callAfterDelay ((int) (due - now), [due, action = std::move (action)]() mutable {
        callWhenDue (due, std::move (action));
    });
}
} // namespace

App::App()
{
    // The main processor takes its wrapper type when it is built.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    // Module editors answer keys only inside the program.
    tep::AppKeyListener::setApplicationRunning (true);
}

App::~App()
{
    // The window may hold the in-memory settings: it goes first, should shutdown not have run.
    mainWindow.reset();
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
    for (const auto& argument : parseCommandLine (commandLine).arguments)
        if (argument.text == "--no-load" || argument.text.upToFirstOccurrenceOf ("=", false, false) == "--no-load")
            return true;

    return false;
}

std::optional<juce::File> App::commandLinePatch (const juce::String& commandLine)
{
    for (const auto& argument : parseCommandLine (commandLine).arguments)
        if (! argument.text.startsWith ("-"))
            return fileFromArgument (argument.text);

    return std::nullopt;
}

juce::File App::fileFromArgument (const juce::String& text)
{
    // A path typed in a shell is relative to where it was typed.
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

void App::initialise (const juce::String& commandLine)
{
    tep::initialiseRandomSeed();
    tep::initialiseFastMathTables();

    noLoad = commandLineHasNoLoad (commandLine);
    mainWindow = std::make_unique<MainWindow> (getSettings());
    mainWindow->setVisible (true);

    // Once the window is up, so that a question or an error shows over it.
    if (const auto patch = commandLinePatch (commandLine))
    {
        juce::MessageManager::callAsync ([patch = *patch] {
            auto* app = dynamic_cast<App*> (juce::JUCEApplicationBase::getInstance());
            if (app != nullptr && app->mainWindow != nullptr)
                app->mainWindow->getProcessor().getFileManager().loadStateFromFile (patch);
        });
    }
}

juce::PropertySet& App::getSettings()
{
    return noLoad ? inMemorySettings : static_cast<juce::PropertySet&> (appProperties.getUserSettings());
}

void App::shutdown()
{
    mainWindow.reset();

    // With "--no-load" no file was opened: this writes nothing.
    appProperties.saveIfNeeded();
}

void App::anotherInstanceStarted (const juce::String& commandLine)
{
    // One path, never split: a handed-over name may hold blanks.
    const auto path = commandLine.trim().unquoted();
    if (path.isEmpty() || mainWindow == nullptr)
        return;

    mainWindow->getProcessor().getFileManager().loadStateFromFile (fileFromArgument (path));
}

void App::systemRequestedQuit()
{
    auto& modals = *juce::ModalComponentManager::getInstance();

    if (const auto count = modals.getNumModalComponents(); count > 0)
    {
        // From the one opened first to the topmost; the list changes as they close.
        juce::Array<juce::Component::SafePointer<juce::Component>> open;
        for (int i = count; --i >= 0;)
            open.add (modals.getModalComponent (i));

        for (auto& component : open)
            if (component != nullptr)
                component->exitModalState (0);

        callWhenDue (juce::Time::getMillisecondCounter() + (juce::uint32) quitRetryDelayMs, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    if (mainWindow != nullptr)
        mainWindow->quit();
    else
        quit();
}

} // namespace app
