#include "app/App.h"

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/Processor.h"
#include "engine/AppKeyListener.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"

#include <functional>
#include <iostream>

namespace app
{

namespace
{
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
    return CommandLine::parse (commandLine).noLoad;
}

std::optional<juce::File> App::commandLinePatch (const juce::String& commandLine)
{
    return CommandLine::parse (commandLine).patch;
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

    // First: a signal from now on quits in order, once the message loop runs.
    quitSignals = std::make_unique<QuitSignals> ([this] (int) { quitWithoutQuestions(); });

    const auto options = CommandLine::parse (commandLine);
    noLoad = options.noLoad;
    mainWindow = std::make_unique<MainWindow> (getSettings());
    mainWindow->setVisible (true);

    // Once the window is up, so that a question or an error shows over it.
    if (const auto patch = options.patch)
    {
        juce::MessageManager::callAsync ([patch = *patch] {
            auto* app = dynamic_cast<App*> (juce::JUCEApplicationBase::getInstance());
            if (app == nullptr || app->mainWindow == nullptr)
                return;

            auto& files = app->mainWindow->getProcessor().getFileManager();
            if (patch.existsAsFile())
            {
                files.loadStateFromFile (patch);
                return;
            }

            // A mistyped name is named back, in the window and to the shell that typed it.
            const auto text = "Could not open " + patch.getFullPathName() + ": there is no such file.";
            std::cerr << TEP_APP_NAME << ": " << text << std::endl;
            files.getDialogs().showError ("Loading error", text);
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
    quitSignals.reset();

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

bool App::dismissModalDialogsAndRetry (void (App::*retry)())
{
    auto& modals = *juce::ModalComponentManager::getInstance();

    const auto count = modals.getNumModalComponents();
    if (count == 0)
        return false;

    // From the one opened first to the topmost; the list changes as they close.
    juce::Array<juce::Component::SafePointer<juce::Component>> open;
    for (int i = count; --i >= 0;)
        open.add (modals.getModalComponent (i));

    for (auto& component : open)
        if (component != nullptr)
            component->exitModalState (0);

    callWhenDue (juce::Time::getMillisecondCounter() + (juce::uint32) quitRetryDelayMs, [retry] {
        if (auto* app = dynamic_cast<App*> (juce::JUCEApplicationBase::getInstance()))
            (app->*retry)();
    });
    return true;
}

void App::systemRequestedQuit()
{
    if (dismissModalDialogsAndRetry (&App::systemRequestedQuit))
        return;

    if (mainWindow != nullptr)
        mainWindow->quit();
    else
        quit();
}

void App::quitWithoutQuestions()
{
    if (dismissModalDialogsAndRetry (&App::quitWithoutQuestions))
        return;

    if (mainWindow != nullptr && mainWindow->quitApplication)
        mainWindow->quitApplication();
    else
        quit();
}

} // namespace app
