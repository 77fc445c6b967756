/*
 * Tests how the device watch handles an audio device that vanishes and returns, a device the user
 * picks while the watch waits, and the first-start preference for a running JACK server. DeviceRig
 * builds a ProcessorHolder over fake device types, with settings naming "Fake A" for input and
 * output, and drives the open device by hand, one 512-frame block at a time. The tests stop a
 * device from another thread, call the watch's check and then run the message loop so its timers
 * can scan again. They read the outcome back through the watch, the status bar text, the recorder
 * and the stored settings.
 */
#include <gtest/gtest.h>

#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "app/StatusBarComponent.h"
#include "engine/GainMeterAudioProcessor.h"
#include "files/FileTestSupport.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"

#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace app
{
namespace
{

using tep::test::FakeAudioDevice;
using tep::test::FakeAudioDeviceType;

// Each fake device offers a single sample rate of 48 kHz.
std::unique_ptr<FakeAudioDeviceType> makeType (const char* name, juce::StringArray devices)
{
    tep::test::FakeDeviceSetup setup;
    setup.sampleRates = { 48000.0 };
    return std::make_unique<FakeAudioDeviceType> (name, std::move (devices), setup, true);
}

// The program's processor on "Fake A", played block by block as a driver would, recording into
// a folder of the test's own.
struct DeviceRig
{
    // Declared before holder, so it is destroyed after it: the holder and its recorder go before
    // the recording folder does.
    tep::test::TemporaryFolder folder;
    juce::PropertySet settings;
    juce::ApplicationCommandManager commandManager;
    // Non-owning pointer to the type that was moved into holder; it is valid only while holder
    // lives.
    FakeAudioDeviceType* type = nullptr;
    std::unique_ptr<ProcessorHolder> holder;
    // Each channel holds exactly the 512 frames that play passes to run, so the block size and the
    // buffers must change together.
    std::array<std::vector<float>, 2> in { std::vector<float> (512), std::vector<float> (512) };
    std::array<std::vector<float>, 2> out { std::vector<float> (512), std::vector<float> (512) };

    DeviceRig()
    {
        // These values must be set before holder is built, because the holder and processor are
        // given these settings when they are constructed.
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("recordingDirectory", folder.get().getFullPathName());
        // The device type "Fake" matches the name given to makeType below, so the manager opens
        // "Fake A" for both directions when the holder is built.
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Fake A\" "
                                         "audioInputDeviceName=\"Fake A\"/>");
        auto fakes = makeType ("Fake", { "Fake A", "Fake B" });
        // The raw pointer is taken before the move, because afterwards only the holder owns the
        // type.
        type = fakes.get();
        holder = std::make_unique<ProcessorHolder> (settings, commandManager,
                                                    std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                                                 std::map<juce::Identifier, juce::var>(), nullptr),
                                                    std::move (fakes));
    }

    // The static_cast relies on the holder having been given a Processor in the constructor.
    Processor& processor() { return static_cast<Processor&> (holder->getProcessor()); }
    DeviceWatch& watch() { return holder->getDeviceWatch(); }
    // This is null whenever no device is open, and the tests use that to see that a device was
    // closed.
    FakeAudioDevice* device() { return dynamic_cast<FakeAudioDevice*> (holder->getDeviceManager().getCurrentAudioDevice()); }

    // Callbacks of 512 frames of a quiet tone; false when no device plays.
    bool play (int numCallbacks)
    {
        auto* d = device();
        if (d == nullptr || ! d->isPlaying())
            return false;

        for (int k = 0; k < numCallbacks; ++k)
        {
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < 512; ++i)
                    in[c][i] = 0.25f * std::sin (0.01f * (float) i);
            const float* ins[] = { in[0].data(), in[1].data() };
            float* outs[] = { out[0].data(), out[1].data() };
            // This calls the device's audio callback directly with two input and two output
            // channels, as a driver would.
            d->run (ins, outs, 512);
        }
        return true;
    }

    float inputPeak()
    {
        auto* stage = dynamic_cast<tep::common::GainMeterModuleProcessor*> (processor().getInputStage().getProcessor());
        // This returns -1 when there is no gain meter stage or it has no levels, which keeps that
        // case apart from silence (0).
        return stage != nullptr && stage->getLevels().size() > 0 ? stage->getLevels()[0].peak.load() : -1.0f;
    }
};

// The device stops as a JACK device does when its server ends: the meters fall to silence, the
// recording is completed with what was recorded, the watch waits without a word on stderr and
// reopens the device when it is listed again. The patch stays as it was.
TEST (DeviceWatch, AGoneDeviceIsClosedAndReopenedWhenItReturns)
{
    DeviceRig rig;
    ASSERT_TRUE (rig.watch().isDeviceRunning());
    EXPECT_EQ (StatusBarComponent::describeDevice (rig.watch()), "");

    auto& recorder = rig.processor().getRecorder();
    // An empty optional is taken to mean that recording started.
    ASSERT_FALSE (recorder.startRecording().has_value());
    ASSERT_TRUE (rig.play (40));
    EXPECT_GT (rig.inputPeak(), 0.1f);
    // The count is kept from before the loss so it can be compared with the length of the finished
    // file.
    const auto recorded = recorder.getRecordedSamples();
    ASSERT_GT (recorded, 0);

    // The server goes, on a thread of its own; then the watch looks.
    rig.type->setAvailable (false);
    // The device stops on a thread of its own, and the join ensures it has fully stopped before
    // the watch is asked to check.
    std::thread ([&rig] { rig.device()->goAway(); }).join();
    EXPECT_EQ (rig.inputPeak(), 0.0f) << "the meters show silence at once";

    // Capturing starts before the check, so anything printed by the check, the retries or the
    // reopening is compared at the end.
    testing::internal::CaptureStderr();
    rig.watch().check();
    EXPECT_FALSE (rig.watch().isDeviceRunning());
    EXPECT_TRUE (rig.watch().isWaitingForDevice());
    EXPECT_EQ (rig.watch().getAwaitedDeviceName(), "Fake A");
    EXPECT_EQ (rig.holder->getDeviceManager().getCurrentAudioDevice(), nullptr) << "no stale device with rate 0";
    EXPECT_TRUE (StatusBarComponent::describeDevice (rig.watch()).contains ("No audio device is running"));
    EXPECT_TRUE (StatusBarComponent::describeDevice (rig.watch()).contains ("Fake A"));

    ASSERT_FALSE (recorder.isRecording());
    const auto file = recorder.getRecordings().getLast().file;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr) << file.getFullPathName();
    // The file holds exactly the samples counted before the device went.
    EXPECT_EQ (reader->lengthInSamples, recorded);

    // Retries every few seconds find nothing and say nothing.
    const auto scans = rig.type->getNumScans();
    // One retry interval plus two check intervals gives at least one retry time to run, and the
    // rising scan count proves that it did.
    tep::test::runMessageLoop (DeviceWatch::retryIntervalMs + 2 * DeviceWatch::checkIntervalMs);
    EXPECT_GT (rig.type->getNumScans(), scans);
    EXPECT_EQ (rig.device(), nullptr);
    EXPECT_TRUE (rig.watch().isWaitingForDevice());

    rig.type->setAvailable (true);
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&rig] { return rig.watch().isDeviceRunning(); },
                                                 DeviceWatch::retryIntervalMs + 3 * DeviceWatch::checkIntervalMs));
    // Only notes from the MIDI scan are stripped, and any other output fails the test.
    EXPECT_EQ (tep::test::withoutMidiScanNotes (testing::internal::GetCapturedStderr()), "");
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getName(), "Fake A");
    EXPECT_FALSE (rig.watch().isWaitingForDevice());
    EXPECT_EQ (StatusBarComponent::describeDevice (rig.watch()), "");

    ASSERT_TRUE (rig.play (20));
    EXPECT_GT (rig.inputPeak(), 0.1f);
    EXPECT_FALSE (std::isnan (rig.out[0][511]));

    // Reopening must not touch the patch: the document stays unmodified and no undo step is left.
    EXPECT_FALSE (rig.processor().getDocument().isModified());
    EXPECT_FALSE (rig.processor().getGlobals().undoManager.canUndo());

    // The reopening was no new choice: the stored one names the same device.
    rig.holder.reset();
    const auto stored = rig.settings.getXmlValue ("audioSetup");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "Fake A");
}

// A device the user picks while the watch waits, or "<< none >>", ends the wait: nothing the
// user chose is undone when the old device returns.
TEST (DeviceWatch, TheUsersChoiceEndsTheWait)
{
    // The empty string stands for the "<< none >>" choice, which is why the tests check *choice !=
    // 0.
    for (const auto* choice : { "Fake B", "" })
    {
        SCOPED_TRACE (*choice != 0 ? choice : "<< none >>");
        DeviceRig rig;
        // The fake type stays available here, so the old device could be found again during the
        // wait; the test checks that the user's choice holds anyway.
        std::thread ([&rig] { rig.device()->goAway(); }).join();
        rig.watch().check();
        ASSERT_TRUE (rig.watch().isWaitingForDevice());

        auto& manager = rig.holder->getDeviceManager();
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = setup.inputDeviceName = choice;
        // AudioDeviceManager::setAudioDeviceSetup returns an empty string on success, or otherwise
        // the error text.
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");

        // This waits long enough for at least one retry, which would reopen "Fake A" if the wait
        // had not ended.
        tep::test::runMessageLoop (DeviceWatch::retryIntervalMs + 2 * DeviceWatch::checkIntervalMs);
        EXPECT_FALSE (rig.watch().isWaitingForDevice());
        if (*choice != 0)
        {
            ASSERT_NE (rig.device(), nullptr);
            EXPECT_EQ (rig.device()->getName(), choice);
            EXPECT_TRUE (rig.watch().isDeviceRunning());
        }
        else
        {
            EXPECT_EQ (rig.device(), nullptr);
            EXPECT_TRUE (StatusBarComponent::describeDevice (rig.watch()).startsWith ("*No audio device is running*"));
        }
    }
}

// With nothing stored, a running JACK server is preferred over the type listed first; without a
// server, or with a stored choice, the usual order stands.
TEST (DeviceWatch, FirstStartPrefersARunningJackServer)
{
    struct Case
    {
        const char* what;
        bool serverRuns;
        const char* stored;
        const char* expectedType;
        const char* expectedDevice;
    };
    const Case cases[] = {
        { "a server runs", true, nullptr, "JACK", "system" },
        { "no server", false, nullptr, "ALSA", "hw:0" },
        { "ALSA was chosen", true, "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"hw:1\" audioInputDeviceName=\"hw:1\"/>",
          "ALSA", "hw:1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::PropertySet settings;
        juce::ApplicationCommandManager commandManager;
        // A null stored value leaves "audioSetup" unset, which is a first start.
        if (c.stored != nullptr)
            settings.setValue ("audioSetup", c.stored);

        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        // ALSA is listed first, so when JACK is chosen in the first case the preference is shown
        // to override the usual order.
        types.push_back (makeType ("ALSA", { "hw:0", "hw:1" }));
        auto jack = makeType ("JACK", { "system" });
        // Whether the JACK server runs is modelled by whether the fake JACK type is available.
        jack->setAvailable (c.serverRuns);
        types.push_back (std::move (jack));

        ProcessorHolder holder (settings, commandManager,
                                std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                             std::map<juce::Identifier, juce::var>(), nullptr),
                                std::move (types));
        auto* device = holder.getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTypeName(), c.expectedType);
        EXPECT_EQ (device->getName(), c.expectedDevice);
    }
}

} // namespace
} // namespace app
