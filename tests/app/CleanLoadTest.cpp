/*
 * Checks that every way of opening a saved patch (the start-up reopen, the open command, the
 * recent-files menu and the patch browser) leaves it unmodified with an empty undo history, and
 * that restarting or switching the audio device changes nothing in it. Each road gets a fresh
 * `WindowRig` whose settings name the patch as the current file, so `open()` reopens it at
 * start-up. The other roads first add a unit and clear the modified flag, so the load has to
 * replace that state. `expectClean` then settles the message thread, flushes every parameter into
 * the patch and checks the flag, the history and the pitch unit's connection.
 */
#include <gtest/gtest.h>

#include "CleanLoad.h"
#include "ui/PatchBrowser.h"

namespace app
{
namespace
{

using test::WindowRig;

// The patch every road opens, written once per test.
class CleanLoadTest : public ::testing::Test
{
protected:
    // Runs after every member is built, so the patch lands in the temporary folder while both data
    // variables point into it.
    void SetUp() override { test::writeRichPatch (patch); }

    // Members are built in declaration order, so the folder must come first: the two environment
    // entries and the patch path below all take their paths from it.
    tep::test::TemporaryFolder folder;
    // The user data home points into the temporary folder, so the patch browser road copies into a
    // library under it.
    tep::test::ScopedEnvironment home { "XDG_DATA_HOME", folder.file ("home").getFullPathName() };
    tep::test::ScopedEnvironment dirs { "XDG_DATA_DIRS", folder.file ("system").getFullPathName() };
    juce::File patch = folder.file ("rich.teptools");
};

// Each road opens the same patch that start-up already reopened, so any change a load leaves
// behind shows up as a modified flag or an undo step.
TEST_F (CleanLoadTest, EveryRoadToAPatchLeavesItUnmodifiedWithNothingToUndo)
{
    // Opened again on top of itself: the previous sources and units go first.
    const struct Road
    {
        const char* name;
        std::function<void (WindowRig&, const juce::File&)> open;
    } roads[] = {
        { "start-up reopen", nullptr },
        { "open", [] (WindowRig& rig, const juce::File& file) {
              rig.files().getDialogs().chooseFile = [file] (const juce::String&, const juce::File&, const juce::String&, bool,
                                                            std::function<void (const juce::File&)> chosen) { chosen (file); };
              // Calls the command the command table lists as "Open..."; the chooser hook above
              // answers with the patch at once.
              rig.window->getCommandManager().invokeDirectly (0x4f70656e, false);
          } },
        { "open recent", [] (WindowRig& rig, const juce::File& file) {
              // The patch is added first, so its full path is an item of the recent-files menu
              // built next.
              rig.files().addToRecentFiles (file);
              auto menu = rig.files().makeRecentFilesMenu();
              for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                  if (it.getItem().text == file.getFullPathName())
                      it.getItem().action();
          } },
        { "patch browser", [] (WindowRig& rig, const juce::File& file) {
              const auto inLibrary = tep::common::FileManager::getUserPatchFolder().getChildFile (file.getFileName());
              inLibrary.getParentDirectory().createDirectory();
              ASSERT_TRUE (file.copyFileTo (inLibrary));
              tep::common::PatchBrowser browser (rig.files());
              juce::PopupMenu menu;
              browser.populatePopupMenu (menu);
              // The second argument makes the iterator search submenus too, where the browser may
              // file library patches.
              for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                  if (it.getItem().text == inLibrary.getFileNameWithoutExtension() || it.getItem().text == inLibrary.getFileName())
                      it.getItem().action();
          } },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.name);
        WindowRig rig;
        // With the patch as the saved current file, `rig.open()` reopens it, which is the first
        // road on its own.
        rig.settings.setValue ("currentFile", patch.getFullPathName());
        rig.open();
        ASSERT_EQ (rig.files().getCurrentFile(), patch);

        if (road.open != nullptr)
        {
            test::expectClean (rig.processor(), "after the start-up reopen");
            // A change of its own first, so that the load has something to clear.
            rig.processor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
            // Clears the flag the inserted unit set, so no question about unsaved changes is
            // raised when the road opens the patch.
            rig.processor().getDocument().setModified (false);
            road.open (rig, patch);
            // Before the load there are one unit per type plus the extra band unit; the wait ends
            // when the count drops back to one per type, as in the saved patch.
            ASSERT_TRUE (tep::test::runMessageLoopUntil ([&rig] {
                return test::numUnits (rig.processor()) == tep::common::getUnitDescriptions().size();
            }));
            EXPECT_TRUE (rig.errors.isEmpty()) << rig.errors.joinIntoString ("\n");
        }

        test::expectClean (rig.processor(), "after the load");
        // No question was put to the user on any road.
        EXPECT_TRUE (rig.questions.empty());
    }
}

TEST_F (CleanLoadTest, RestartingOrSwitchingTheDeviceChangesNothingInThePatch)
{
    WindowRig rig;
    rig.settings.setValue ("currentFile", patch.getFullPathName());
    rig.open();
    ASSERT_EQ (rig.files().getCurrentFile(), patch);

    auto& devices = rig.window->getProcessorHolder().getDeviceManager();
    // Another type at another rate, with other channels and buffers, as JACK often runs beside
    // ALSA: every unit is rebuilt.
    tep::test::FakeDeviceSetup other;
    // One input and four outputs differ from the default fake device, so the switch rebuilds every
    // unit.
    other.numInputs = 1;
    other.numOutputs = 4;
    other.sampleRates = { 44100.0 };
    other.bufferSizes = { 1024 };
    other.defaultBufferSize = 1024;
    devices.addAudioDeviceType (std::make_unique<tep::test::FakeAudioDeviceType> (
        "Other", juce::StringArray { "Other A" }, other, false));

    // Plays 20 blocks at the current buffer size through the fake device's callback.
    const auto runBlocks = [&devices] {
        auto* device = dynamic_cast<tep::test::FakeAudioDevice*> (devices.getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);
        const auto frames = device->getCurrentBufferSizeSamples();
        // At least one channel each way, so the pointer arrays are never empty when a device has
        // no active channels.
        juce::AudioBuffer<float> in (std::max (1, device->getActiveInputChannels().countNumberOfSetBits()), frames);
        juce::AudioBuffer<float> out (std::max (1, device->getActiveOutputChannels().countNumberOfSetBits()), frames);
        in.clear();
        for (int i = 0; i < 20; ++i)
            device->run (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), frames);
    };

    // Each step on its own: what an earlier one left behind is cleared before the next.
    const auto expectCleanAfter = [&rig] (const char* when) {
        test::expectClean (rig.processor(), when);
        // Clears what this step left, so the next step is judged only by what it changes.
        rig.processor().getGlobals().undoManager.clearUndoHistory();
        rig.processor().getDocument().setModified (false);
    };

    runBlocks();
    expectCleanAfter ("after playing");

    devices.closeAudioDevice();
    // Lets the close finish on the message thread before the same device is restarted.
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    devices.restartLastAudioDevice();
    runBlocks();
    expectCleanAfter ("after a restart");

    devices.setCurrentAudioDeviceType ("Other", true);
    ASSERT_EQ (devices.getCurrentAudioDeviceType(), "Other");
    runBlocks();
    expectCleanAfter ("after a switch of device type");

    // All four of its outputs: the main processor takes more channels.
    auto setup = devices.getAudioDeviceSetup();
    setup.useDefaultOutputChannels = false;
    // Sets bits 0 to 3, so all four outputs of the "Other" device are active.
    setup.outputChannels.setRange (0, 4, true);
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    runBlocks();
    expectCleanAfter ("with more outputs");

    // Back to the type named "Fake", which the rig uses at start.
    devices.setCurrentAudioDeviceType ("Fake", true);
    runBlocks();
    expectCleanAfter ("after switching back");
}

} // namespace
} // namespace app
