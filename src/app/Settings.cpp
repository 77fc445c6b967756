#include "app/Settings.h"

#include <cstdlib>

namespace app
{

juce::File getSettingsFile()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules ask.
    juce::File folder;
    if (const auto* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && juce::File::isAbsolutePath (config))
        folder = juce::File (config);
    else
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return folder.getChildFile ("com.OLUtep.TEPTools.Quenda.settings");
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

} // namespace app
