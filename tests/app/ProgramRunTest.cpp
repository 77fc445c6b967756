#include <gtest/gtest.h>

#include "SettingsFolders.h"
#include "WindowRig.h"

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

    Result run (const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::String (TEP_TEST_SOURCE_DIR "/app/run-and-quit.sh"), juce::String (TEP_PROGRAM_FILE) };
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

    test::SettingsFolders folders;
    tep::test::ScopedEnvironment data { "XDG_DATA_HOME", folders.folder.file ("data").getFullPathName() };
};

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
