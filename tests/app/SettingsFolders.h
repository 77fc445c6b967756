#pragma once

#include "app/Settings.h"
#include "files/FileTestSupport.h"
#include "files/XmlText.h"

#include <juce_core/juce_core.h>

namespace app::test
{

// A settings folder of its own for each test, with an all-users folder that the test controls.
// The environment names them, so a program started by the test uses them too.
struct SettingsFolders
{
    tep::test::TemporaryFolder folder;
    tep::test::ScopedEnvironment home { "XDG_CONFIG_HOME", folder.file ("home").getFullPathName() };
    tep::test::ScopedEnvironment common { "XDG_CONFIG_DIRS", folder.file ("common").getFullPathName() };

    juce::File user() const { return getSettingsFile(); }
    juce::File backup() const { return juce::File (getSettingsFile().getFullPathName() + ".bak"); }

    juce::File writeUser (const juce::MemoryBlock& bytes) const
    {
        user().getParentDirectory().createDirectory();
        // The framework deletes a file replaced by nothing: an empty one is made instead.
        if (bytes.isEmpty())
        {
            user().deleteFile();
            user().create();
        }
        else
            user().replaceWithData (bytes.getData(), bytes.getSize());
        return user();
    }

    // The values of the user's file by key, read back through the safe reader.
    juce::StringPairArray storedValues() const
    {
        juce::MemoryBlock bytes;
        user().loadFileAsData (bytes);
        juce::StringPairArray values (false);
        if (const auto xml = tep::common::readXmlText (bytes.getData(), bytes.getSize()))
            for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            {
                // A value that is XML itself is stored as the entry's child element.
                const auto* element = value->getFirstChildElement();
                values.set (value->getStringAttribute ("name"),
                            element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                               : value->getStringAttribute ("val"));
            }
        return values;
    }

    // The keys of the user's file in the order it holds them.
    juce::StringArray storedKeys() const { return storedValues().getAllKeys(); }
};

} // namespace app::test
