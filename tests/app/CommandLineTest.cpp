/*
 * Tests the command-line front end: `CommandLine::parse` turns arguments into an action, a no-load
 * flag, an optional patch and a refusal text. `handleCommandLineBeforeStart` acts on that result
 * by writing to the given streams and returning an exit code. No exit code means the program goes
 * on to start. The last test checks that a missing or unreachable X display is reported before
 * anything is built.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "files/FileTestSupport.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace app
{
namespace
{

using Action = CommandLine::Action;

// The cases show that an unknown option is refused wherever it stands. Of help and version, the
// first one given is taken; only the first patch counts, and a relative path is taken from the
// working directory.
TEST (CommandLine, ReadsOptionsAndThePatch)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    struct Case
    {
        juce::StringArray arguments;
        Action action;
        bool noLoad;
        std::optional<juce::File> patch;
        const char* refusal;
    };
    // For example, `{ "--no-load", "/tmp/a.teptools", "/tmp/b.teptools" }` gives run with no load
    // and patch a, and b is dropped; `{ "-x", "--help" }` is refused on "-x" even though help
    // follows.
    const Case cases[] = {
        { {}, Action::run, false, std::nullopt, "" },
        { { "--no-load", "/tmp/a.teptools", "/tmp/b.teptools" }, Action::run, true, juce::File ("/tmp/a.teptools"), "" },
        { { "--no-load=yes" }, Action::run, true, std::nullopt, "" },
        { { "patches/a b.teptools" }, Action::run, false, here.getChildFile ("patches/a b.teptools"), "" },
        { { "--help" }, Action::showHelp, false, std::nullopt, "" },
        { { "/tmp/a.teptools", "-h" }, Action::showHelp, false, juce::File ("/tmp/a.teptools"), "" },
        { { "--version" }, Action::showVersion, false, std::nullopt, "" },
        { { "-v", "--no-load" }, Action::showVersion, true, std::nullopt, "" },
        { { "--help", "--version" }, Action::showHelp, false, std::nullopt, "" },
        { { "-x", "--help" }, Action::refuse, false, std::nullopt, "unknown option \"-x\"" },
        { { "--NO-LOAD" }, Action::refuse, false, std::nullopt, "unknown option \"--NO-LOAD\"" },
        { { "-no-load", "--versions" }, Action::refuse, false, std::nullopt, "unknown option \"-no-load\"" },
        { { "-" }, Action::refuse, false, std::nullopt, "unknown option \"-\"" },
        // After "--" nothing is an option: a file whose name starts with "-" opens too.
        { { "--", "-odd.teptools", "--help" }, Action::run, false, here.getChildFile ("-odd.teptools"), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" | "));
        // The parse depends only on the list given, so each case stands alone.
        const auto line = CommandLine::parse (c.arguments);
        EXPECT_EQ (line.action, c.action);
        EXPECT_EQ (line.noLoad, c.noLoad);
        EXPECT_EQ (line.patch, c.patch);
        EXPECT_EQ (line.refusal, c.refusal);
    }

    // The framework's text is split and unquoted first.
    const auto joined = CommandLine::parse (juce::String ("\"--no-load\" \"/tmp/with blanks/a.teptools\""));
    EXPECT_TRUE (joined.noLoad);
    EXPECT_EQ (joined.patch, juce::File ("/tmp/with blanks/a.teptools"));
}

// What the program would print and return before start; an empty exit code means it goes on to
// start.
struct Answer
{
    std::optional<int> exitCode;
    std::string out, err;
};

Answer answer (const juce::StringArray& arguments)
{
    std::ostringstream out, err;
    // Output goes into string streams, so the test reads exactly what the user would see.
    const auto exitCode = handleCommandLineBeforeStart (arguments, out, err);
    return { exitCode, out.str(), err.str() };
}

TEST (CommandLine, HelpVersionAndRefusalsEndTheProgramFirst)
{
    const auto usage = CommandLine::usage().toStdString();
    // `rfind` from position 0 returns 0 only when the usage text begins with this line.
    EXPECT_EQ (usage.rfind ("Usage: tep-tools-quenda [OPTION]... [PATCH]\n", 0), 0u) << usage;

    for (const auto* option : { "--help", "-h" })
    {
        const auto help = answer ({ option });
        EXPECT_EQ (help.exitCode, 0) << option;
        EXPECT_EQ (help.out, usage) << option;
        EXPECT_EQ (help.err, "") << option;
    }

    for (const auto* option : { "--version", "-v" })
    {
        const auto version = answer ({ option });
        EXPECT_EQ (version.exitCode, 0) << option;
        // The version line ends with seven lowercase hex digits in parentheses, then a newline.
        EXPECT_TRUE (std::regex_match (version.out, std::regex ("TEP Tools Quenda 1\\.0\\.1 \\([0-9a-f]{7}\\)\n"))) << version.out;
        EXPECT_EQ (version.err, "") << option;
    }

    const auto refused = answer ({ "--frobnicate", "/tmp/a.teptools" });
    // A refusal exits with 2 and writes nothing to standard output. Standard error gets the
    // program name, the reason and then the whole usage text.
    EXPECT_EQ (refused.exitCode, 2);
    EXPECT_EQ (refused.out, "");
    EXPECT_EQ (refused.err, "tep-tools-quenda: unknown option \"--frobnicate\"\n" + usage);

    // With a display (the test's own), the program goes on to start.
    const auto run = answer ({ "--no-load" });
    // No exit code with a display present: parsing passed and start-up may go ahead.
    EXPECT_FALSE (run.exitCode.has_value()) << run.err;
    EXPECT_EQ (run.out + run.err, "");
}

TEST (CommandLine, NoDisplayIsReportedBeforeAnythingIsBuilt)
{
    const juce::String display (std::getenv ("DISPLAY"));
    ASSERT_TRUE (display.isNotEmpty()) << "the test runs on a display of its own";

    {
        // The scoped entry covers this block; `unsetenv` then removes the variable outright, so
        // the check meets an unset DISPLAY, not an empty one.
        const tep::test::ScopedEnvironment unset ("DISPLAY", "");
        ::unsetenv ("DISPLAY");
        const auto none = answer ({});
        EXPECT_EQ (none.exitCode, 1);
        EXPECT_EQ (none.err, "tep-tools-quenda: cannot open the display: DISPLAY is not set (the program needs an X display)\n");

        // Help and version need no display.
        EXPECT_EQ (answer ({ "--version" }).exitCode, 0);
    }
    {
        const tep::test::ScopedEnvironment wrong ("DISPLAY", ":4711");
        // A display that cannot be opened is reported with its name in quotes, even when a patch
        // is given.
        const auto unreachable = answer ({ "/tmp/a.teptools" });
        EXPECT_EQ (unreachable.exitCode, 1);
        EXPECT_EQ (unreachable.err, "tep-tools-quenda: cannot open the display \":4711\"\n");
        // `checkDisplay` returns the reason without the program-name prefix that the error stream
        // adds.
        EXPECT_EQ (checkDisplay(), juce::String ("cannot open the display \":4711\""));
    }

    // With the test's own display back in place, the check finds nothing to report.
    EXPECT_EQ (checkDisplay(), std::nullopt);
}

} // namespace
} // namespace app
