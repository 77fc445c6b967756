// Renders the gallery of the controls kit: one PNG per entry.
//
//     tep_gallery --out DIR [NAME...]   writes DIR/NAME.png for every entry (or the named ones)
//     tep_gallery --check               renders every entry into a temporary folder and checks
//                                       each PNG; the exit code tells
//     tep_gallery --list                prints the entries' names

#include "Gallery.h"
#include "Scene.h"

#include "app/ModuleTypes.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"
#include "ui/LookAndFeel.h"

#include <iostream>
#include <set>

namespace
{

using namespace tep::gallery;

bool write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

int run (const juce::StringArray& args)
{
    const auto entries = allEntries();

    std::set<juce::String> names;
    for (const auto& entry : entries)
        if (! names.insert (entry.name).second)
        {
            std::cerr << "two entries are named " << entry.name << "\n";
            return 1;
        }

    if (args.contains ("--list"))
    {
        for (const auto& entry : entries)
            std::cout << entry.name << "  " << entry.size.x << " x " << entry.size.y << "\n";
        return 0;
    }

    const auto check = args.contains ("--check");
    const auto outIndex = args.indexOf ("--out");
    if (! check && (outIndex < 0 || outIndex + 1 >= args.size()))
    {
        std::cerr << "usage: tep_gallery --out DIR [NAME...] | --check | --list\n";
        return 2;
    }

    const auto folder = check ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("tep-gallery-" + juce::Uuid().toString())
                              : juce::File::getCurrentWorkingDirectory().getChildFile (args[outIndex + 1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::StringArray wanted;
    for (int i = 0; i < args.size(); ++i)
        if (! args[i].startsWith ("--") && i != outIndex + 1)
            wanted.add (args[i]);

    Scene scene;
    int failures = 0;
    for (const auto& entry : entries)
    {
        if (! wanted.isEmpty() && ! wanted.contains (entry.name))
            continue;

        // A main window of an earlier entry takes the default look and feel away when it goes.
        juce::LookAndFeel::setDefaultLookAndFeel (&tep::common::getMainLookAndFeel());
        const auto file = folder.getChildFile (entry.name + ".png");
        auto problem = write (render (entry, scene), file) ? juce::String() : juce::String ("not written");
        if (problem.isEmpty() && check)
            problem = checkFile (entry, file);

        if (problem.isNotEmpty())
        {
            std::cerr << entry.name << ": " << problem << "\n";
            ++failures;
        }
        else if (! check)
        {
            std::cout << file.getFullPathName() << "\n";
        }
    }

    if (check)
    {
        folder.deleteRecursively();
        std::cout << entries.size() << " entries rendered, " << failures << " failed\n";
    }

    return failures == 0 ? 0 : 1;
}

} // namespace

int main (int argc, char** argv)
{
    // As the program does: JUCE then installs X error handlers that log instead of ending the
    // process on a display without a window manager.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    juce::ScopedJuceInitialiser_GUI juce;
    tep::initialiseRandomSeed();
    tep::initialiseFastMathTables();
    tep::common::registerModuleTypes();
    // As the main window makes it: what has no look and feel of its own, and the default fonts.
    juce::LookAndFeel::setDefaultLookAndFeel (&tep::common::getMainLookAndFeel());

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    const auto result = run (args);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
