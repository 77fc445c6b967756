#include <gtest/gtest.h>

#include "SettingsFolders.h"
#include "WindowRig.h"
#include "app/CommandLine.h"

#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace app
{
namespace
{

// The built program on a virtual display of its own, quit as a user quits it: Ctrl+Q typed into
// its window by xdotool (tests/app/run-and-quit.sh). The settings folders the test makes are the
// program's through the environment.
class ProgramRunWithFocus : public ::testing::Test
{
protected:
    struct Result
    {
        int exitCode = -1;
        juce::String output;
    };

    // The program under run-and-quit.sh: quit with Ctrl+Q, or with the signal named.
    Result run (const juce::StringArray& arguments, const juce::String& signal = {})
    {
        juce::StringArray command { juce::String (TEP_TEST_SOURCE_DIR "/app/run-and-quit.sh") };
        if (signal.isNotEmpty())
            command.addArray ({ "--signal", signal });
        command.add (TEP_PROGRAM_FILE);
        command.addArray (arguments);

        Result result;
        juce::ChildProcess process;
        if (! process.start (command))
            return result;
        result.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (90'000))
            result.exitCode = (int) process.getExitCode();
        else
            process.kill();
        return result;
    }

    struct Streams
    {
        int exitCode = -1;
        juce::String out, err;
    };

    // The program itself, its standard output and error apart, with DISPLAY unset; nothing in it
    // may wait for a window. Ends it after 30 s.
    Streams runWithoutDisplay (const juce::StringArray& arguments)
    {
        const tep::test::ScopedEnvironment display ("DISPLAY", "");
        ::unsetenv ("DISPLAY");

        const auto out = folders.folder.file ("stdout.txt");
        const auto err = folders.folder.file ("stderr.txt");
        std::vector<std::string> texts { TEP_PROGRAM_FILE };
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const auto spawned = posix_spawn (&pid, TEP_PROGRAM_FILE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        Streams result;
        if (spawned != 0)
            return result;

        int status = 0;
        for (int i = 0; i < 3000 && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
            juce::Thread::sleep (10);
        if (::waitpid (pid, &status, WNOHANG) == 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }

        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        result.out = out.loadFileAsString();
        result.err = err.loadFileAsString();
        return result;
    }

    test::SettingsFolders folders;
    tep::test::ScopedEnvironment data { "XDG_DATA_HOME", folders.folder.file ("data").getFullPathName() };
};

// Without a display the program says so and ends with 1; help and version need none and end
// with 0; an unknown option ends with 2. Nothing is written to the settings.
TEST_F (ProgramRunWithFocus, WithoutADisplay)
{
    const auto usage = CommandLine::usage();
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* out; // a regular expression for the whole of stdout
        juce::String err;
    };
    const Case cases[] = {
        { {}, 1, "", "tep-tools-quenda: cannot open the display: DISPLAY is not set (the program needs an X display)\n" },
        { { "/tmp/a.teptools" }, 1, "", "tep-tools-quenda: cannot open the display: DISPLAY is not set (the program needs an X display)\n" },
        { { "--version" }, 0, "TEP Tools Quenda 1\\.0\\.1 \\([0-9a-f]{7}\\)\n", "" },
        { { "-v" }, 0, "TEP Tools Quenda 1\\.0\\.1 \\([0-9a-f]{7}\\)\n", "" },
        { { "--help" }, 0, "Usage: tep-tools-quenda [\\s\\S]*", "" },
        { { "--bogus" }, 2, "", "tep-tools-quenda: unknown option \"--bogus\"\n" + usage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto result = runWithoutDisplay (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE (std::regex_match (result.out.toStdString(), std::regex (c.out))) << result.out;
        EXPECT_EQ (result.err, c.err);
    }
    EXPECT_FALSE (folders.user().exists());
}

// What a session's end, Ctrl+C in the terminal and a closed terminal send: the program quits in
// order, writes its settings and ends with 0.
TEST_F (ProgramRunWithFocus, SignalsQuitInOrder)
{
    for (const auto* signal : { "TERM", "INT", "HUP" })
    {
        SCOPED_TRACE (signal);
        folders.user().deleteFile();
        const auto result = run ({}, signal);
        EXPECT_EQ (result.exitCode, 0) << result.output;

        const auto keys = folders.storedKeys();
        for (const auto* key : { "windowState", "audioSetup", "shouldMuteInput" })
            EXPECT_TRUE (keys.contains (key)) << key << " in " << keys.joinIntoString (", ");
    }
}

TEST_F (ProgramRunWithFocus, OpensThePatchGivenAndStoresItAtQuit)
{
    const auto patch = folders.folder.file ("patches/two bands.teptools");
    patch.getParentDirectory().createDirectory();
    test::writePatch (patch, 2);

    const auto result = run ({ patch.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto stored = folders.storedValues();
    EXPECT_EQ (stored["currentFile"], patch.getFullPathName()) << stored.getDescription();
    EXPECT_TRUE (juce::StringArray::fromLines (stored["recentFiles"]).contains (patch.getFullPathName()))
        << stored["recentFiles"];
    EXPECT_FALSE (folders.backup().exists());

    // With "--no-load" the file is neither read nor written, whatever the run did.
    juce::MemoryBlock before;
    ASSERT_TRUE (folders.user().loadFileAsData (before));
    const auto noLoad = run ({ "--no-load", patch.getFullPathName() });
    ASSERT_EQ (noLoad.exitCode, 0) << noLoad.output;
    juce::MemoryBlock after;
    ASSERT_TRUE (folders.user().loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_FALSE (folders.backup().exists());
}

} // namespace
} // namespace app
