#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace app
{

// The settings file: an XML properties file named after the bundle identifier in the user's
// configuration folder (${XDG_CONFIG_HOME:-~/.config}), saved 3000 ms after a change.
juce::File getSettingsFile();
juce::PropertiesFile::Options getSettingsOptions();

} // namespace app
