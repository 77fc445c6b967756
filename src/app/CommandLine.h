#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <ostream>

namespace app
{

// What the program is asked to do by its command line. The options are "--no-load" (also with
// "=" and a value), "-h"/"--help" and "-v"/"--version"; "--" ends the options. Every other token
// that starts with "-" is an unknown option; the first remaining token names the patch to open,
// relative to the working folder. Options are case-sensitive.
struct CommandLine
{
    enum class Action
    {
        run,         // start the program
        showHelp,    // print the usage on stdout and exit with 0
        showVersion, // print the version line on stdout and exit with 0
        refuse       // print the refusal and the usage on stderr and exit with 2
    };

    Action action = Action::run;
    bool noLoad = false;
    std::optional<juce::File> patch;
    // One line naming the option refused (Action::refuse only).
    juce::String refusal;

    // The tokens one by one, as the system hands them to main.
    static CommandLine parse (const juce::StringArray& arguments);
    // The text the framework hands to initialise: split at white space, a stretch between
    // double quotes staying one token, each token trimmed and unquoted.
    static CommandLine parse (const juce::String& commandLine);

    // The usage text, several lines ending in a line feed.
    static juce::String usage();
    // "TEP Tools Quenda 1.0.1 (<build revision>)".
    static juce::String versionLine();
};

// What main does before the framework starts: answers --help and --version, refuses an unknown
// option, and checks that the X display opens, so that no window is ever built without one.
// Returns the exit code when the program must end here (0 after help or version, 2 for an
// unknown option, 1 without a display), nothing when it starts. Any thread; before the framework.
std::optional<int> handleCommandLineBeforeStart (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

// Whether the X display named by DISPLAY opens; when it does not, the reason as one line
// ("cannot open the display ...").
std::optional<juce::String> checkDisplay();

} // namespace app
