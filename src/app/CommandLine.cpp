/*
 * Turns the program's arguments into a CommandLine holding the action, the "--no-load" flag, the
 * patch and the refusal. Both parse overloads end in the token parser: the one taking the
 * framework's single string splits it with juce::ArgumentList first. handleCommandLineBeforeStart
 * runs that parse before the framework starts, prints the usage or version line, or the refusal,
 * and returns an exit code, and only for a plain run checks that an X display opens.
 */
#include "app/CommandLine.h"

#include "app/BuildRevision.h"

#include <cstdlib>

// Last: Xlib defines macros (None, Status, Bool) that the framework's headers must not meet.
#include <X11/Xlib.h>

namespace app
{

CommandLine CommandLine::parse (const juce::StringArray& arguments)
{
    CommandLine result;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;

    for (const auto& argument : arguments)
    {
        if (! optionsEnded && argument.startsWithChar ('-'))
        {
            // After "--", tokens starting with "-" are no longer options, so such a token can
            // still name the patch.
            if (argument == "--")
                optionsEnded = true;
            else if (argument == "--no-load" || argument.upToFirstOccurrenceOf ("=", false, false) == "--no-load")
                result.noLoad = true;
            else if (argument == "--help" || argument == "-h")
                help = true;
            else if (argument == "--version" || argument == "-v")
                version = true;
            else if (result.refusal.isEmpty())
                result.refusal = "unknown option \"" + argument + "\"";
            // Every option token, known or unknown, is kept from becoming the patch; only the
            // first unknown one is named in the refusal.
            continue;
        }

        // A path typed in a shell is relative to where it was typed.
        if (! result.patch.has_value() && argument.isNotEmpty())
            result.patch = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    // Refusal beats help, which beats version: "--help --bogus" still refuses and exits with 2.
    if (result.refusal.isNotEmpty())
        result.action = Action::refuse;
    else if (help)
        result.action = Action::showHelp;
    else if (version)
        result.action = Action::showVersion;

    return result;
}

CommandLine CommandLine::parse (const juce::String& commandLine)
{
    juce::StringArray tokens;
    for (const auto& argument : juce::ArgumentList (TEP_APP_NAME, commandLine).arguments)
        tokens.add (argument.text);
    return parse (tokens);
}

juce::String CommandLine::usage()
{
    return "Usage: tep-tools-quenda [OPTION]... [PATCH]\n"
           "Real-time multichannel sound processing.\n"
           "\n"
           "  PATCH          a patch file (.teptools) to open\n"
           "  --no-load      start with default settings; the settings file is neither read nor written\n"
           "  -h, --help     print this help and exit\n"
           "  -v, --version  print the version and exit\n";
}

juce::String CommandLine::versionLine()
{
    return juce::String (TEP_APP_NAME) + " " + TEP_APP_VERSION + " (" + juce::String (getBuildRevision()) + ")";
}

std::optional<int> handleCommandLineBeforeStart (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    const auto commandLine = CommandLine::parse (arguments);

    switch (commandLine.action)
    {
        case CommandLine::Action::showHelp:
            out << CommandLine::usage() << std::flush;
            return 0;
        case CommandLine::Action::showVersion:
            out << CommandLine::versionLine() << std::endl;
            return 0;
        case CommandLine::Action::refuse:
            err << "tep-tools-quenda: " << commandLine.refusal << "\n" << CommandLine::usage() << std::flush;
            return 2;
        case CommandLine::Action::run:
            break;
    }

    // Only a plain run needs a display, so help, version and refusals work without one.
    if (const auto reason = checkDisplay())
    {
        err << "tep-tools-quenda: " << *reason << std::endl;
        return 1;
    }

    return std::nullopt;
}

std::optional<juce::String> checkDisplay()
{
    const auto* name = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (name == nullptr || *name == 0)
        return juce::String ("cannot open the display: DISPLAY is not set (the program needs an X display)");

    // A connection of its own, closed again: the framework opens the one the program uses.
    if (auto* display = XOpenDisplay (nullptr))
    {
        XCloseDisplay (display);
        return std::nullopt;
    }

    return "cannot open the display \"" + juce::String (name) + "\"";
}

} // namespace app
