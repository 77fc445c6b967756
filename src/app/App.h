#pragma once

#include "app/Settings.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace app
{

class MainWindow;
class QuitSignals;

// The application object: chooses the settings (the user's file, or an empty in-memory set with
// "--no-load"), owns the one main window from initialise to shutdown, opens a patch named on the
// command line or handed over later, and turns quit requests into the window's quit sequence.
// Several instances may run; they share the settings file. Message thread.
class App : public juce::JUCEApplication
{
public:
    // Makes the process a standalone program for the processors built later; opens no file.
    App();
    ~App() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    // Creates and shows the main window with the chosen settings; a patch named on the command
    // line is then opened, once the window is up (one that does not exist is named in an error).
    // The options main handles itself (help, version) never reach it.
    void initialise (const juce::String& commandLine) override;
    // Destroys the window (which stores its settings), then writes the user's file if needed.
    void shutdown() override;
    // Opens the whole text, unquoted, as one patch path. Linux never calls it (instances do not
    // hand over), but a caller may.
    void anotherInstanceStarted (const juce::String& commandLine) override;
    // Dismisses open modal dialogs and asks again 100 ms later; without any, the window's quit
    // sequence (or an immediate quit without a window).
    void systemRequestedQuit() override;

    // What SIGTERM, SIGINT and SIGHUP lead to: the quit without its question. Open modal dialogs
    // are dismissed and the request repeated 100 ms later; then the window's final step
    // (MainWindow::quitApplication) runs at once, unsaved changes of the patch left unsaved and
    // its file as it is. Shut-down then completes a running recording and writes the settings.
    void quitWithoutQuestions();

    // True when the program was started with "--no-load": settings are neither read nor written.
    bool isNoLoad() const noexcept { return noLoad; }

    // "--no-load" given plainly, quoted, or followed by "=" and a value; case-sensitive.
    static bool commandLineHasNoLoad (const juce::String& commandLine);
    // The first token that is no option, as a file (relative to the working folder); nothing when
    // there is none (see CommandLine).
    static std::optional<juce::File> commandLinePatch (const juce::String& commandLine);

    // The settings every part of the program reads and writes.
    juce::PropertySet& getSettings();
    MainWindow* getMainWindow() noexcept { return mainWindow.get(); }

    // The delay before a quit request that closed modal dialogs is repeated.
    static constexpr int quitRetryDelayMs = 100;

private:
    static juce::File fileFromArgument (const juce::String& text);
    // Dismisses every open modal dialog and has the action called again on the application after
    // quitRetryDelayMs; false, doing nothing, when none is open.
    bool dismissModalDialogsAndRetry (void (App::*retry)());

    SettingsFiles appProperties;
    std::unique_ptr<MainWindow> mainWindow;
    // From initialise to shutdown.
    std::unique_ptr<QuitSignals> quitSignals;
    // The settings of a run started with "--no-load": neither read nor written.
    juce::PropertySet inMemorySettings { false };
    bool noLoad = false;

    JUCE_DECLARE_NON_COPYABLE (App)
};

} // namespace app
