#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace app
{

class MainWindow;

// The application object: owns the main window for the lifetime of the program.
class App : public juce::JUCEApplication
{
public:
    App();
    ~App() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    // True when the program was started with "--no-load": settings are neither read nor written.
    bool isNoLoad() const noexcept { return noLoad; }

    static bool commandLineHasNoLoad (const juce::String& commandLine);

    // The settings every part of the program reads and writes: the user's file, or the empty
    // in-memory set with "--no-load".
    juce::PropertySet& getSettings();

private:
    bool noLoad = false;
    // The user's settings file, opened in initialise unless "--no-load" was given.
    std::unique_ptr<juce::PropertiesFile> userSettings;
    std::unique_ptr<MainWindow> mainWindow;
    // The settings of a run started with "--no-load": neither read nor written.
    juce::PropertySet inMemorySettings { false };
};

} // namespace app
