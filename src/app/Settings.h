#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace app
{

// The settings file: an XML properties file named after the bundle identifier in the user's
// configuration folder (${XDG_CONFIG_HOME:-~/.config}), saved 3000 ms after a change.
juce::File getSettingsFile();
juce::PropertiesFile::Options getSettingsOptions();

// The all-users files of the same name in the folders of ${XDG_CONFIG_DIRS:-/etc/xdg}, most
// important first; relative entries are ignored, as the XDG rules ask.
juce::Array<juce::File> getCommonSettingsFiles();

// Whether the file holds settings the program can read: a regular file (read without waiting on
// it) of XML with the properties root, checked by the safe reader first (the framework's own
// parser can hang on some malformed text).
bool isReadableSettingsFile (const juce::File& file);

// A settings file that says so on stderr when it cannot be written, at each delayed save.
class SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options);

    // Writes the file when it holds unsaved changes; false, with a line on stderr, when that fails.
    bool saveReportingFailure();

private:
    void timerCallback() override;

    const bool neverSaved;
};

// The user's settings file with the all-users files as its fallbacks: a key missing from the user's
// file is looked up in each readable all-users file in the order of ${XDG_CONFIG_DIRS}. None is
// opened before the user settings are first asked for. A user file that exists but cannot be read is moved aside
// (its name + ".bak") before the program uses the name, so that the next save does not destroy
// it; when it cannot be moved, the run starts with defaults and writes nothing. The all-users
// files are read only.
// Message thread.
class SettingsFiles
{
public:
    SettingsFiles() = default;
    ~SettingsFiles();

    juce::PropertiesFile& getUserSettings();

    // Saves the user's file if it holds unsaved changes and was opened; false when that failed.
    bool saveIfNeeded();

    // Saves as saveIfNeeded, then closes both files; the next request opens them again.
    void closeFiles();

private:
    void openFiles();

    std::unique_ptr<SettingsFile> userFile;
    // Each one falls back on the next.
    std::vector<std::unique_ptr<juce::PropertiesFile>> commonFiles;

    JUCE_DECLARE_NON_COPYABLE (SettingsFiles)
};

} // namespace app
