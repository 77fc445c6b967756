/*
 * Finds the settings files by the XDG rules and opens them as a chain of properties files: the
 * user's writable file first, then each readable all-users file in the order of XDG_CONFIG_DIRS,
 * each the fallback of the one before. Every candidate passes isReadableSettingsFile first, so
 * nothing that is not a regular file of XML with a PROPERTIES root reaches the properties parser.
 * SettingsFiles builds the chain on the first getUserSettings call and tears it down in closeFiles
 * after a last save.
 */
#include "app/Settings.h"

#include "engine/XmlText.h"
#include "files/RegularFile.h"

#include <cstdlib>
#include <iostream>
#include <limits>

namespace app
{

namespace
{
constexpr const char* settingsFileName = "com.OLUtep.TEPTools.Quenda.settings";

void report (const juce::String& text)
{
    std::cerr << "TEP Tools Quenda: " << text << std::endl;
}
} // namespace

juce::File getSettingsFile()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules ask.
    juce::File folder;
    if (const auto* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && juce::File::isAbsolutePath (config))
        folder = juce::File (config);
    else
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return folder.getChildFile (settingsFileName);
}

juce::Array<juce::File> getCommonSettingsFiles()
{
    juce::StringArray folders;
    // Split on every colon with no quoting, so "/a::rel:/a" gives "/a", "", "rel" and "/a": the
    // empty and relative entries fail isAbsolutePath below, and the repeated /a is kept once, at
    // its first place.
    if (const auto* dirs = std::getenv ("XDG_CONFIG_DIRS"))
        folders.addTokens (dirs, ":", {});

    juce::Array<juce::File> files;
    for (const auto& folder : folders)
        if (juce::File::isAbsolutePath (folder))
            files.addIfNotAlreadyThere (juce::File (folder).getChildFile (settingsFileName));

    // Unset, empty or without a usable entry: the default.
    if (files.isEmpty())
        files.add (juce::File ("/etc/xdg").getChildFile (settingsFileName));

    return files;
}

juce::PropertiesFile::Options getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "com.OLUtep.TEPTools.Quenda";
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

bool isReadableSettingsFile (const juce::File& file)
{
    // Nothing may wait at start-up: a FIFO in the file's place is no settings file.
    juce::MemoryBlock bytes;
    // Any result other than read counts as unreadable.
    if (tep::common::readRegularFile (file, std::numeric_limits<int>::max(), bytes) != tep::common::FileReadResult::read)
        return false;

    const auto xml = tep::common::readXmlText (bytes.getData(), bytes.getSize());
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}

//==============================================================================
SettingsFile::SettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options)
    : juce::PropertiesFile (file, options), neverSaved (options.doNotSave)
{
}

bool SettingsFile::saveReportingFailure()
{
    // A file opened with doNotSave reports success without trying, so a read-only run prints
    // nothing; saveIfNeeded itself returns true when there is nothing unsaved.
    if (neverSaved || saveIfNeeded())
        return true;

    report ("could not write the settings to " + getFile().getFullPathName());
    return false;
}

void SettingsFile::timerCallback()
{
    // Replaces the base class's delayed save, so a failure at the save 3000 ms after a change is
    // reported too.
    saveReportingFailure();
}

//==============================================================================
SettingsFiles::~SettingsFiles()
{
    closeFiles();
}

juce::PropertiesFile& SettingsFiles::getUserSettings()
{
    // The first call, and the first after closeFiles, builds the whole chain.
    if (userFile == nullptr)
        openFiles();

    return *userFile;
}

bool SettingsFiles::saveIfNeeded()
{
    return userFile == nullptr || userFile->saveReportingFailure();
}

void SettingsFiles::closeFiles()
{
    saveIfNeeded();
    // The user's file saves itself when it goes: nothing may be left for it to write.
    if (userFile != nullptr)
        userFile->setNeedsToBeSaved (false);

    // The user's file goes first: its fallback points into commonFiles, which must not dangle
    // while it is destroyed.
    userFile.reset();
    commonFiles.clear();
}

void SettingsFiles::openFiles()
{
    auto options = getSettingsOptions();

    auto commonOptions = options;
    commonOptions.commonToAllUsers = true;
    // All-users files are read only and are never written, not even when they are destroyed.
    commonOptions.doNotSave = true;

    for (const auto& commonPath : getCommonSettingsFiles())
    {
        if (! commonPath.existsAsFile() || ! isReadableSettingsFile (commonPath))
            continue;

        auto file = std::make_unique<juce::PropertiesFile> (commonPath, commonOptions);
        // With /a and /b both readable, a key missing from the user's file is looked up in /a's
        // file, then in /b's.
        if (! commonFiles.empty())
            commonFiles.back()->setFallbackPropertySet (file.get());
        commonFiles.push_back (std::move (file));
    }

    auto userPath = getSettingsFile();
    if (userPath.exists() && ! isReadableSettingsFile (userPath))
    {
        const juce::File aside (userPath.getFullPathName() + ".bak");
        // Only a plain file is moved aside; a directory or anything else that is not a file falls
        // to the branch below.
        if (userPath.existsAsFile() && userPath.moveFileTo (aside))
        {
            report ("the settings in " + userPath.getFullPathName() + " could not be read; they were moved to "
                    + aside.getFullPathName());
        }
        else
        {
            // Neither read (the framework's parser must not see it) nor ever written over.
            report ("the settings in " + userPath.getFullPathName()
                    + " could not be read nor moved aside: this run starts with defaults and saves nothing");
            // An empty File loads nothing; doNotSave also sets neverSaved, so saveReportingFailure
            // stays silent for the whole run.
            userPath = juce::File();
            options.doNotSave = true;
        }
    }

    userFile = std::make_unique<SettingsFile> (userPath, options);
    // The user's file heads the chain; with no readable all-users file it has no fallback.
    userFile->setFallbackPropertySet (commonFiles.empty() ? nullptr : commonFiles.front().get());
}

} // namespace app
