#include <gtest/gtest.h>

#include "CleanLoad.h"
#include "SettingsFolders.h"
#include "WindowRig.h"
#include "app/App.h"
#include "app/BuildRevision.h"
#include "app/DeviceWatch.h"
#include "app/Settings.h"
#include "engine/AppKeyListener.h"
#include "files/XmlText.h"
#include "support/DummyJackServer.h"

#include <csignal>
#include <cstdlib>
#include <regex>

namespace app
{
namespace
{

using test::SettingsFolders;
using tep::test::ScopedEnvironment;
using tep::test::TemporaryFolder;

TEST (AppCommandLine, RecognisesNoLoad)
{
    struct Case { const char* line; bool noLoad; };
    const Case cases[] = {
        { "", false },
        { "--no-load", true },
        { "/tmp/a.teptools --no-load", true },
        { "\"/tmp/--no-load.teptools\"", false },
        { "--no-loader", false },
        { "\"--no-load\"", true },
        { "--no-load=1", true },
        { "--NO-LOAD", false },
        { "-no-load", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (App::commandLineHasNoLoad (c.line), c.noLoad) << c.line;
}

// The first token not starting with "-" names the patch, relative to the working folder.
TEST (AppCommandLine, FindsThePatchPath)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    struct Case { const char* line; std::optional<juce::File> patch; };
    const Case cases[] = {
        { "", std::nullopt },
        { "--no-load", std::nullopt },
        { "/tmp/a.teptools", juce::File ("/tmp/a.teptools") },
        { "--no-load /tmp/a.teptools /tmp/b.teptools", juce::File ("/tmp/a.teptools") },
        { "\"/tmp/with blanks/a b.teptools\" --no-load", juce::File ("/tmp/with blanks/a b.teptools") },
        { "'/tmp/single.teptools'", juce::File ("/tmp/single.teptools") },
        { "patches/a.teptools", here.getChildFile ("patches/a.teptools") },
        { "-x \"-also an option\"", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (App::commandLinePatch (c.line), c.patch) << c.line;
}

TEST (AppSettings, FilesFollowTheXdgConfigFolders)
{
    {
        const ScopedEnvironment home ("XDG_CONFIG_HOME", "/tmp/quenda-config");
        EXPECT_EQ (getSettingsFile().getFullPathName(), "/tmp/quenda-config/com.OLUtep.TEPTools.Quenda.settings");
    }
    {
        const ScopedEnvironment home ("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ (getSettingsFile().getParentDirectory(),
                   juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config"));
    }

    const auto fileIn = [] (const char* folder) { return juce::File (folder).getChildFile ("com.OLUtep.TEPTools.Quenda.settings"); };
    struct Case { const char* dirs; juce::Array<juce::File> files; };
    const Case cases[] = {
        { nullptr, { fileIn ("/etc/xdg") } },
        { "", { fileIn ("/etc/xdg") } },
        { "/etc/xdg/xdg-ubuntu:/etc/xdg", { fileIn ("/etc/xdg/xdg-ubuntu"), fileIn ("/etc/xdg") } },
        { "relative:/srv/xdg::/opt/xdg", { fileIn ("/srv/xdg"), fileIn ("/opt/xdg") } },
        { "relative", { fileIn ("/etc/xdg") } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dirs != nullptr ? c.dirs : "(unset)");
        const ScopedEnvironment dirs ("XDG_CONFIG_DIRS", c.dirs != nullptr ? c.dirs : "");
        if (c.dirs == nullptr)
            ::unsetenv ("XDG_CONFIG_DIRS");
        EXPECT_EQ (getCommonSettingsFiles(), c.files);
    }

    const auto options = getSettingsOptions();
    EXPECT_EQ (options.applicationName, "com.OLUtep.TEPTools.Quenda");
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
}

juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

const char* const validSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<PROPERTIES>\n  <VALUE name=\"recordingDirectory\" val=\"/tmp\"/>\n"
                                  "  <VALUE name=\"scaleFactor\" val=\"1.5\"/>\n</PROPERTIES>\n";

// A file that exists but cannot be read is moved aside before anything is written under its
// name; one that cannot be moved is never written over.
TEST (AppSettings, UnreadableFilesAreMovedAsideNotOverwritten)
{
    const struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "not XML", bytesOf ("scaleFactor=2") },
        { "empty", {} },
        { "other root", bytesOf ("<?xml version=\"1.0\"?><OTHER/>") },
        // Text the framework's parser would loop on forever.
        { "instruction after the declaration", bytesOf ("<?xml version=\"1.0\"?><?x?>text") },
        { "not UTF-8", bytesOf ("<PROPERTIES><VALUE name=\"a\" val=\"\xff\xfe\"/></PROPERTIES>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SettingsFolders folders;
        folders.writeUser (c.bytes);

        testing::internal::CaptureStderr();
        {
            SettingsFiles files;
            auto& settings = files.getUserSettings();
            EXPECT_FALSE (settings.containsKey ("scaleFactor"));
            settings.setValue ("windowState", "1 2 300 400");
        }
        const auto said = testing::internal::GetCapturedStderr();

        juce::MemoryBlock aside;
        ASSERT_TRUE (folders.backup().loadFileAsData (aside));
        EXPECT_EQ (aside, c.bytes);
        EXPECT_EQ (folders.storedKeys(), juce::StringArray ("windowState"));
        EXPECT_NE (said.find (".bak"), std::string::npos) << said;
    }

    // A readable file is used as it is; the all-users file answers what it lacks and is never written.
    SettingsFolders folders;
    folders.writeUser (bytesOf (validSettings));
    const auto commonFile = getCommonSettingsFiles().getFirst();
    commonFile.getParentDirectory().createDirectory();
    commonFile.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"lastUpdateCheck\" val=\"x\"/>"
                                "<VALUE name=\"scaleFactor\" val=\"0.7\"/></PROPERTIES>");
    const auto commonBefore = commonFile.loadFileAsString();
    {
        SettingsFiles files;
        auto& settings = files.getUserSettings();
        EXPECT_EQ (settings.getDoubleValue ("scaleFactor"), 1.5);
        EXPECT_EQ (settings.getValue ("lastUpdateCheck"), "x");
        settings.setValue ("shouldMuteInput", false);
        EXPECT_TRUE (files.saveIfNeeded());
    }
    EXPECT_FALSE (folders.backup().exists());
    EXPECT_EQ (folders.storedKeys(), juce::StringArray ({ "recordingDirectory", "scaleFactor", "shouldMuteInput" }));
    EXPECT_EQ (commonFile.loadFileAsString(), commonBefore);

    // FIFOs in the files' places are never waited on: the user's is moved aside, the all-users one
    // is not read.
    {
        SettingsFolders fifos;
        fifos.user().getParentDirectory().createDirectory();
        getCommonSettingsFiles().getFirst().getParentDirectory().createDirectory();
        const tep::test::ScopedFifo userFifo (fifos.user());
        const tep::test::ScopedFifo commonFifo (getCommonSettingsFiles().getFirst());
        ASSERT_TRUE (userFifo.wasMade() && commonFifo.wasMade());

        testing::internal::CaptureStderr();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        {
            SettingsFiles files;
            EXPECT_FALSE (files.getUserSettings().containsKey ("scaleFactor"));
        }
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE (fifos.backup().exists());
    }

    // A folder in the file's place can be neither read nor moved: defaults, nothing written.
    SettingsFolders blocked;
    ASSERT_TRUE (blocked.user().createDirectory());
    {
        SettingsFiles files;
        files.getUserSettings().setValue ("windowState", "1 2 300 400");
        EXPECT_TRUE (files.saveIfNeeded());
    }
    EXPECT_TRUE (blocked.user().isDirectory());
    EXPECT_FALSE (blocked.backup().exists());
}

// Every folder of XDG_CONFIG_DIRS is searched, the first one listed winning a key that several
// hold; a folder without the file, or with one that cannot be read, is passed over.
TEST (AppSettings, AllUsersFilesAreSearchedInEveryConfigFolder)
{
    SettingsFolders folders;
    const auto first = folders.folder.file ("xdg-first");
    const auto unreadable = folders.folder.file ("xdg-unreadable");
    const auto last = folders.folder.file ("xdg-last");
    const ScopedEnvironment dirs ("XDG_CONFIG_DIRS", first.getFullPathName() + ":" + folders.folder.file ("xdg-missing").getFullPathName()
                                                       + ":" + unreadable.getFullPathName() + ":" + last.getFullPathName());

    const auto write = [] (const juce::File& folder, const char* text) {
        folder.createDirectory();
        folder.getChildFile ("com.OLUtep.TEPTools.Quenda.settings").replaceWithText (text);
    };
    write (first, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scaleFactor\" val=\"1.25\"/></PROPERTIES>");
    write (unreadable, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=");
    write (last, "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scaleFactor\" val=\"2\"/>"
                 "<VALUE name=\"recordingDirectory\" val=\"/srv/takes\"/></PROPERTIES>");

    SettingsFiles files;
    auto& settings = files.getUserSettings();
    EXPECT_EQ (settings.getDoubleValue ("scaleFactor"), 1.25);
    EXPECT_EQ (settings.getValue ("recordingDirectory"), "/srv/takes");
    EXPECT_FALSE (settings.containsKey ("scaleFactor")) << "the user's own file holds nothing yet";
}

TEST (AppSettings, AFailedSaveIsReportedOnStderr)
{
    TemporaryFolder folder;
    // The configuration "folder" is a file: nothing can be written below it.
    const auto notAFolder = folder.write ("config", "a file");
    const ScopedEnvironment home ("XDG_CONFIG_HOME", notAFolder.getFullPathName());

    SettingsFiles files;
    files.getUserSettings().setValue ("windowState", "1 2 300 400");

    testing::internal::CaptureStderr();
    EXPECT_FALSE (files.saveIfNeeded());
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_NE (said.find ("could not write the settings to " + getSettingsFile().getFullPathName().toStdString()),
               std::string::npos)
        << said;
}

// An application object in a test: the process's one instance while it lives, with the state it
// changes put back afterwards.
class AppRun : public ::testing::Test
{
protected:
    ~AppRun() override
    {
        if (started)
            app->shutdown();
        app.reset();
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        tep::test::deliverPendingMessages();
    }

    MainWindow& start (const juce::String& commandLine)
    {
        app->initialise (commandLine);
        started = true;
        auto& window = *app->getMainWindow();
        window.quitApplication = [this] { ++quits; };
        rig.recordDialogs (window.getProcessor().getFileManager());
        return window;
    }

    void stop()
    {
        app->shutdown();
        started = false;
    }

    SettingsFolders folders;
    ScopedEnvironment data { "XDG_DATA_HOME", folders.folder.file ("data").getFullPathName() };
    std::unique_ptr<App> app = std::make_unique<App>();
    test::WindowRig rig; // only its dialog records
    int quits = 0;
    bool started = false;
};

TEST_F (AppRun, NamesItselfAndItsBuild)
{
    EXPECT_EQ (app->getApplicationName(), "TEP Tools Quenda");
    EXPECT_EQ (app->getApplicationVersion(), "1.0.1");
    EXPECT_TRUE (app->moreThanOneInstanceAllowed());
    EXPECT_TRUE (std::regex_match (getBuildRevision(), std::regex ("[0-9a-f]{7}"))) << getBuildRevision();
    EXPECT_EQ (juce::PluginHostType::jucePlugInClientCurrentWrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_TRUE (tep::AppKeyListener::isApplicationRunning());
    EXPECT_EQ (juce::JUCEApplicationBase::getInstance(), app.get());
}

// "--no-load": every key takes its default and the file stays as it was, byte for byte, however
// the window was moved, zoomed and used.
TEST_F (AppRun, NoLoadLeavesTheSettingsFileUnchanged)
{
    const auto before = bytesOf (validSettings);
    folders.writeUser (before);

    auto& window = start ("--no-load");
    EXPECT_TRUE (app->isNoLoad());
    EXPECT_EQ (tep::common::ScaleFactor::getScale(), 1.0f) << "the file's zoom was read";

    window.setBounds (70, 60, 800, 600);
    tep::common::ScaleFactor::zoomIn();
    ASSERT_TRUE (window.getProcessor().getFileManager().saveStateToFile (folders.folder.file ("saved.teptools")));
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    stop();

    juce::MemoryBlock after;
    ASSERT_TRUE (folders.user().loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_FALSE (folders.backup().exists());
}

// A normal run creates the file 3000 ms after its first change, and stores everything at the end;
// a file it cannot read is kept aside first.
TEST_F (AppRun, WritesTheSettingsFileAfterAChangeAndAtTheEnd)
{
    auto& window = start ({});
    EXPECT_FALSE (app->isNoLoad());
    EXPECT_FALSE (folders.user().exists()) << "written at once";
    // Building the window stored settings: the file follows.
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return folders.user().exists(); }));

    // From a change on, 3000 ms: not written before (give or take a timer's early call).
    ASSERT_TRUE (folders.user().deleteFile());
    window.getProcessor().getFileManager().setRecordingDirectory (folders.folder.get());
    const auto changed = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return folders.user().exists(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - changed, 2900u) << "written too early";

    stop();
    const auto keys = folders.storedKeys();
    for (const auto* key : { "windowState", "scaleFactor", "audioSetup", "shouldMuteInput", "currentFile", "recordingDirectory" })
        EXPECT_TRUE (keys.contains (key)) << key;
    EXPECT_FALSE (folders.backup().exists());
}

TEST_F (AppRun, AMalformedFileBecomesTheBackup)
{
    const auto malformed = bytesOf ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=");
    folders.writeUser (malformed);

    start ({});
    stop();

    juce::MemoryBlock aside;
    ASSERT_TRUE (folders.backup().loadFileAsData (aside));
    EXPECT_EQ (aside, malformed);
    EXPECT_TRUE (folders.storedKeys().contains ("windowState"));
}

// A patch named on the command line, or handed over later as one path, is opened once the window
// is up; a path that is no patch is reported and the initial patch stays.
TEST_F (AppRun, OpensThePatchItIsGiven)
{
    const auto patch = folders.folder.file ("with blanks/two bands.teptools");
    patch.getParentDirectory().createDirectory();
    test::writePatch (patch, 2);
    const auto notAPatch = folders.folder.write ("notes.txt", "no patch");

    auto& window = start ("--no-load \"" + notAPatch.getFullPathName() + "\"");
    auto& files = window.getProcessor().getFileManager();
    EXPECT_TRUE (rig.errors.isEmpty()) << "opened before the window was up";

    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return ! rig.errors.isEmpty(); }));
    EXPECT_TRUE (rig.errors[0].startsWith ("Loading error: ")) << rig.errors[0];
    EXPECT_EQ (files.getCurrentFile(), juce::File());
    EXPECT_EQ (test::numUnits (window.getProcessor()), 0u);
    EXPECT_FALSE (window.getProcessor().getDocument().isModified());

    // Handed over, quoted because of its blanks: one path, never split.
    app->anotherInstanceStarted ("\"" + patch.getFullPathName() + "\"");
    EXPECT_EQ (files.getCurrentFile(), patch);
    EXPECT_EQ (test::numUnits (window.getProcessor()), 2u);
    EXPECT_EQ (rig.errors.size(), 1);

    app->anotherInstanceStarted ({});
    EXPECT_EQ (files.getCurrentFile(), patch);
    EXPECT_EQ (rig.errors.size(), 1);
}

// A path that names no file is named back in the error, so that a typing mistake shows.
TEST_F (AppRun, AMissingPatchIsNamedInTheError)
{
    const auto missing = folders.folder.file ("no such folder/typo.teptools");
    testing::internal::CaptureStderr();
    auto& window = start ("--no-load \"" + missing.getFullPathName() + "\"");
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return ! rig.errors.isEmpty(); }));
    const auto said = testing::internal::GetCapturedStderr();

    EXPECT_EQ (rig.errors, juce::StringArray ("Loading error: Could not open " + missing.getFullPathName() + ": there is no such file."));
    EXPECT_NE (said.find (missing.getFullPathName().toStdString()), std::string::npos) << said;
    EXPECT_EQ (window.getProcessor().getFileManager().getCurrentFile(), juce::File());
}

TEST_F (AppRun, OpensThePatchOnTheCommandLineOverTheLastOne)
{
    const auto last = folders.folder.file ("last.teptools");
    test::writePatch (last, 1);
    const auto given = folders.folder.file ("given.teptools");
    test::writePatch (given, 2);
    getSettingsFile().getParentDirectory().createDirectory();
    {
        SettingsFiles files;
        files.getUserSettings().setValue ("currentFile", last.getFullPathName());
    }

    auto& window = start (given.getFullPathName());
    auto& files = window.getProcessor().getFileManager();
    EXPECT_EQ (files.getCurrentFile(), last);
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return files.getCurrentFile() == given; }));
    EXPECT_EQ (test::numUnits (window.getProcessor()), 2u);
    EXPECT_TRUE (rig.errors.isEmpty());
}

// A patch named on the command line opens unmodified with nothing to undo: over the same patch
// remembered as the current one, and with "--no-load".
TEST_F (AppRun, APatchFromTheCommandLineOpensUnmodified)
{
    const auto patch = folders.folder.file ("rich.teptools");
    test::writeRichPatch (patch);
    getSettingsFile().getParentDirectory().createDirectory();
    {
        SettingsFiles files;
        files.getUserSettings().setValue ("currentFile", patch.getFullPathName());
    }

    for (const auto* options : { "", "--no-load " })
    {
        SCOPED_TRACE (options);
        auto& window = start (options + patch.getFullPathName().quoted());
        // A device before the load, which comes through the message loop: the units' editors
        // are then built with their processors, as on a machine with sound hardware.
        auto& devices = window.getProcessorHolder().getDeviceManager();
        devices.addAudioDeviceType (test::makeFakeDevices());
        devices.setCurrentAudioDeviceType ("Fake", true);
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
        ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return test::numUnits (window.getProcessor()) == tep::common::getUnitDescriptions().size(); }));
        EXPECT_EQ (window.getProcessor().getFileManager().getCurrentFile(), patch);
        test::expectClean (window.getProcessor(), "after the command line's load");
        EXPECT_TRUE (rig.errors.isEmpty()) << rig.errors.joinIntoString ("\n");
        EXPECT_TRUE (rig.questions.empty());
        stop();
        app.reset();
        app = std::make_unique<App>();
    }
}

// A quit request under a modal dialog closes it and asks again 100 ms later; the window's quit
// then offers to save first.
TEST_F (AppRun, QuitRequestClosesModalDialogsAndRetries)
{
    auto& window = start ("--no-load");

    auto* alert = new juce::AlertWindow ("An alert", "in the way", juce::MessageBoxIconType::NoIcon);
    alert->addButton ("OK", 1);
    alert->enterModalState (true, nullptr, true);
    auto* second = new juce::AlertWindow ("A second one", "on top", juce::MessageBoxIconType::NoIcon);
    second->enterModalState (true, nullptr, true);
    ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    const auto asked = juce::Time::getMillisecondCounter();
    app->systemRequestedQuit();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (quits, 0);

    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return quits > 0; }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - asked, (juce::uint32) App::quitRetryDelayMs);
    EXPECT_EQ (quits, 1);

    // With unsaved changes the retry asks; nothing quits until the answer.
    quits = 0;
    window.getProcessor().getDocument().setModified (true);
    app->systemRequestedQuit();
    ASSERT_EQ (rig.questions.size(), 1u);
    EXPECT_EQ (quits, 0);
    rig.questions[0].answer (tep::common::FileManager::Dialogs::no);
    EXPECT_EQ (quits, 1);
}

// SIGTERM, SIGINT and SIGHUP quit as the quit command does, but ask nothing: open dialogs are
// closed, unsaved changes stay unsaved.
TEST_F (AppRun, SignalsQuitWithoutQuestions)
{
    auto& window = start ("--no-load");
    window.getProcessor().getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return window.getProcessor().getDocument().isModified(); }));

    for (const auto signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        struct sigaction current {};
        ::sigaction (signalNumber, nullptr, &current);
        ASSERT_NE (current.sa_handler, SIG_DFL) << "the signal would end the test";

        auto* alert = new juce::AlertWindow ("An alert", "in the way", juce::MessageBoxIconType::NoIcon);
        alert->enterModalState (true, nullptr, true);

        quits = 0;
        ::raise (signalNumber);
        ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return quits > 0; }));
        EXPECT_EQ (quits, 1);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (rig.questions.empty());
        EXPECT_TRUE (window.getProcessor().getDocument().isModified());
    }

    // After shut-down the signals are the framework's again.
    stop();
    struct sigaction after {};
    ::sigaction (SIGTERM, nullptr, &after);
    EXPECT_EQ (after.sa_handler, SIG_DFL);
}

// Under a JACK server, chosen at first start: a signal during a recording completes its file with
// every frame recorded up to the signal, and the shut-down that follows stores the device.
TEST_F (AppRun, ASignalCompletesTheRecording)
{
    if (! tep::test::isInstalled ("jackd"))
        GTEST_SKIP() << "jackd is not installed (apt-get install jackd2)";

    const tep::test::ScopedJackEnvironment environment;
    tep::test::DummyJackServer jack (environment.serverName);
    auto* probe = jack.connect (10000);
    ASSERT_NE (probe, nullptr) << "the dummy server did not answer";
    jack_client_close (probe);

    const auto takes = folders.folder.file ("takes");
    ASSERT_TRUE (takes.createDirectory());
    folders.writeUser (bytesOf (("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"recordingDirectory\" val=\""
                                 + takes.getFullPathName() + "\"/></PROPERTIES>")
                                    .toRawUTF8()));

    auto& window = start ({});
    auto& holder = window.getProcessorHolder();
    ASSERT_TRUE (holder.getDeviceWatch().isDeviceRunning());
    ASSERT_EQ (holder.getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    // The processor is prepared for the device's channels once the server runs its callback.
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return holder.getLoadMeter().getMaximumLoad() > 0.0f; }));
    // What the first start set off (the device list's change messages, the watch's first look) is
    // done before recording: a device prepared again for other channels ends a running recording.
    ASSERT_TRUE (tep::test::catchUp (DeviceWatch::checkIntervalMs));

    auto& recorder = window.getProcessor().getRecorder();
    const auto refusal = recorder.startRecording();
    ASSERT_FALSE (refusal.has_value()) << *refusal;
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return recorder.getRecordedSamples() >= 12000; }))
        << "recording: " << recorder.isRecording() << ", samples: " << recorder.getRecordedSamples();
    window.getProcessor().getDocument().setModified (true);

    struct sigaction current {};
    ::sigaction (SIGTERM, nullptr, &current);
    ASSERT_NE (current.sa_handler, SIG_DFL) << "the signal would end the test";
    ::raise (SIGTERM);
    const auto atSignal = recorder.getRecordedSamples();
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return quits > 0; }));
    EXPECT_TRUE (rig.questions.empty());
    const auto file = recorder.getRecordings().getLast().file;

    // What the framework does once its loop has ended.
    stop();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr) << file.getFullPathName();
    EXPECT_GE (reader->lengthInSamples, atSignal);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    const auto stored = folders.storedValues();
    EXPECT_TRUE (stored["audioSetup"].contains ("deviceType=\"JACK\"")) << stored["audioSetup"];
    EXPECT_TRUE (stored.getAllKeys().contains ("windowState"));
}

// "Quit" is the application's own command, last in the File menu; Ctrl+Q with unsaved changes
// asks first.
TEST_F (AppRun, QuitKeyAsksAboutUnsavedChangesFirst)
{
    auto& window = start ("--no-load");
    auto& manager = window.getCommandManager();

    auto* model = &window.getMenuBarModel();
    const auto fileMenu = model->getMenuForIndex (0, "File");
    juce::PopupMenu::MenuItemIterator it (fileMenu);
    juce::PopupMenu::Item last;
    bool separatorBefore = false, separator = false;
    while (it.next())
    {
        separatorBefore = separator;
        separator = it.getItem().isSeparator;
        last = it.getItem();
    }
    EXPECT_EQ (last.itemID, juce::StandardApplicationCommandIDs::quit);
    EXPECT_EQ (last.text, "Quit");
    EXPECT_TRUE (separatorBefore);

    // The window still lists its own fifteen.
    juce::Array<juce::CommandID> listed;
    manager.getFirstCommandTarget (0)->getAllCommands (listed);
    EXPECT_EQ (listed.size(), 15);

    window.getProcessor().getDocument().setModified (true);
    const juce::KeyPress ctrlQ ('q', juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_EQ (manager.getKeyMappings()->getKeyPressesAssignedToCommand (juce::StandardApplicationCommandIDs::quit),
               juce::Array<juce::KeyPress> ({ ctrlQ }));
    ASSERT_TRUE (manager.getKeyMappings()->keyPressed (ctrlQ, &window));
    ASSERT_EQ (rig.questions.size(), 1u);
    EXPECT_EQ (quits, 0);
    rig.questions[0].answer (tep::common::FileManager::Dialogs::cancel);
    EXPECT_EQ (quits, 0);

    ASSERT_TRUE (manager.getKeyMappings()->keyPressed (ctrlQ, &window));
    ASSERT_EQ (rig.questions.size(), 2u);
    rig.questions[1].answer (tep::common::FileManager::Dialogs::no);
    EXPECT_EQ (quits, 1);
}

} // namespace
} // namespace app
