/*
 * Runs the program's ProcessorHolder against a dummy JACK server that the test starts, and looks
 * at the result through a separate probe client. The first test checks the client's ports, their
 * connections, that callbacks run, and that the ports go when the holder is destroyed. The second
 * stops the server under a running holder and checks that its device watch waits, stays quiet on
 * stderr, and reconnects when a new server comes up. Both tests skip when jackd isn't installed,
 * and each uses the server name from its ScopedJackEnvironment.
 */
#include <gtest/gtest.h>

#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "files/FileTestSupport.h"
#include "support/DummyJackServer.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"

#include <jack/jack.h>

#include <unistd.h>

namespace app
{
namespace
{

using tep::test::DummyJackServer;
using tep::test::isInstalled;

// jack_get_ports takes a regular expression. Its array is freed with jack_free, and a null return
// gives an empty list. The names are sorted case-sensitively, so comparisons don't depend on the
// server's order.
juce::StringArray portsOf (jack_client_t* client, const char* pattern)
{
    juce::StringArray names;
    if (const char** ports = jack_get_ports (client, pattern, nullptr, 0))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.add (*port);
        jack_free (ports);
    }
    names.sort (false);
    return names;
}

// Under a JACK server the program is a client named after itself, with two inputs and two
// outputs wired to the system's ports.
TEST (JackClient, IsNamedAfterTheProgram)
{
    if (! isInstalled ("jackd"))
        GTEST_SKIP() << "jackd is not installed (apt-get install jackd2)";

    const tep::test::ScopedJackEnvironment environment;
    const auto& serverName = environment.serverName;

    DummyJackServer jack (serverName);
    ASSERT_TRUE (jack.started());
    // The probe is a separate client used only to look at the server's ports.
    auto* probe = jack.connect (10000);
    ASSERT_NE (probe, nullptr) << "the dummy server did not answer";

    {
        juce::PropertySet settings;
        settings.setValue ("shouldMuteInput", true);
        juce::ApplicationCommandManager commandManager;
        auto processor = std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                      std::map<juce::Identifier, juce::var>(), nullptr);
        // The holder is given only the JACK device type.
        ProcessorHolder holder (settings, commandManager, std::move (processor),
                                std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));

        auto* device = holder.getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_EQ (holder.getSampleRate(), 48000.0);

        // The ports are sorted by portsOf, so inputs come before outputs and the list order is
        // fixed.
        EXPECT_EQ (portsOf (probe, "^TEP Tools Quenda:"),
                   juce::StringArray ({ "TEP Tools Quenda:in_1", "TEP Tools Quenda:in_2", "TEP Tools Quenda:out_1",
                                        "TEP Tools Quenda:out_2" }));

        for (const auto* port : { "TEP Tools Quenda:out_1", "TEP Tools Quenda:out_2" })
        {
            auto* handle = jack_port_by_name (probe, port);
            ASSERT_NE (handle, nullptr) << port;
            // The server takes a new connection into its graph at its next cycle.
            EXPECT_TRUE (tep::test::runMessageLoopUntil ([handle] { return jack_port_connected (handle) == 1; })) << port;
            EXPECT_EQ (jack_port_connected (handle), 1) << port;
        }

        // The server runs the program's callback.
        EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return holder.getLoadMeter().getMaximumLoad() > 0.0f; }));
    }

    EXPECT_TRUE (portsOf (probe, "^TEP Tools Quenda:").isEmpty()) << "the client left with the holder";
    jack_client_close (probe);
}

// The server ends while the program runs and comes back: the program notices, waits without
// filling stderr, and reconnects by itself.
TEST (JackClient, ReconnectsWhenTheServerReturns)
{
    if (! isInstalled ("jackd"))
        GTEST_SKIP() << "jackd is not installed (apt-get install jackd2)";

    const tep::test::ScopedJackEnvironment environment;
    const auto& serverName = environment.serverName;

    // Starts a server and returns it only once a probe can connect, closing the probe at once.
    // Otherwise it returns an empty pointer.
    const auto startServer = [&serverName] {
        auto jack = std::make_unique<DummyJackServer> (serverName);
        if (auto* probe = jack->connect (10000))
        {
            jack_client_close (probe);
            return jack;
        }
        return std::unique_ptr<DummyJackServer>();
    };

    auto jack = startServer();
    ASSERT_NE (jack, nullptr) << "the dummy server did not answer";

    juce::PropertySet settings;
    settings.setValue ("shouldMuteInput", true);
    juce::ApplicationCommandManager commandManager;
    ProcessorHolder holder (settings, commandManager,
                            std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                         std::map<juce::Identifier, juce::var>(), nullptr),
                            std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    auto& watch = holder.getDeviceWatch();
    ASSERT_TRUE (watch.isDeviceRunning());

    // Stderr is captured from the server's loss until after the reconnect, so the check below sees
    // everything printed while the holder waits.
    testing::internal::CaptureStderr();
    // Destroying the server ends it under the running holder.
    jack.reset();
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return watch.isWaitingForDevice(); }));
    EXPECT_FALSE (watch.isDeviceRunning());
    EXPECT_EQ (watch.getAwaitedDeviceType(), "JACK");

    // Two retries with the server away.
    EXPECT_TRUE (tep::test::runTimersOnce (2 * DeviceWatch::retryIntervalMs + DeviceWatch::checkIntervalMs));
    EXPECT_TRUE (watch.isWaitingForDevice());

    jack = startServer();
    ASSERT_NE (jack, nullptr) << "the dummy server did not answer again";
    // The wait for the reconnect is bounded at two retry intervals.
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return watch.isDeviceRunning(); }, 2 * DeviceWatch::retryIntervalMs));
    // Apart from MIDI scan notes, nothing may have been written to stderr.
    EXPECT_EQ (tep::test::withoutMidiScanNotes (testing::internal::GetCapturedStderr()), "");

    // The server runs the program's callback again: the load meter hears of every callback.
    struct Raised : tep::Notifier::ListenerBase
    {
        explicit Raised (tep::Notifier& notifier) { subscribe (notifier, false); }
        void notifierCallback() override {}
    } raised (holder.getLoadMeter().getNotifier());
    EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return raised.poll(); }));
    EXPECT_EQ (holder.getSampleRate(), 48000.0);
}

} // namespace
} // namespace app
