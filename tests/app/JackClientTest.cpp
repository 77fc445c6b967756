#include <gtest/gtest.h>

#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "files/FileTestSupport.h"
#include "support/MessageLoop.h"

#include <jack/jack.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace app
{
namespace
{

// A JACK server with the dummy driver (no hardware), under a name of its own so that it meets no
// other server on the machine; stopped when the object goes. A busy machine may keep a client
// from its callback for far longer than the server's default half second, after which the server
// would drop it: the server waits 30 s.
class DummyJackServer
{
public:
    explicit DummyJackServer (const juce::String& nameToUse) : name (nameToUse)
    {
        const char* argv[] = { "jackd", "--no-realtime", "-n", name.toRawUTF8(), "-t", "30000", "-d", "dummy", "-r", "48000",
                               "-p", "64", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp (&pid, "jackd", &actions, nullptr, const_cast<char**> (argv), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~DummyJackServer()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        for (int i = 0; i < 200; ++i)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            juce::Thread::sleep (10);
        }
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    bool started() const noexcept { return pid > 0; }

    // A client of our own, once the server answers (null when it never does).
    jack_client_t* connect (int timeoutMs)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
             juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (50))
        {
            jack_status_t status {};
            if (auto* client = jack_client_open ("tep-probe", JackNoStartServer, &status))
                return client;
        }
        return nullptr;
    }

private:
    juce::String name;
    pid_t pid = -1;
};

bool isInstalled (const char* program)
{
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {});
    for (const auto& folder : folders)
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (program).existsAsFile())
            return true;
    return false;
}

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

    const auto serverName = "tep-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (juce::Random().nextInt (1 << 20));
    const tep::test::ScopedEnvironment server ("JACK_DEFAULT_SERVER", serverName);
    const tep::test::ScopedEnvironment noStart ("JACK_NO_START_SERVER", "1");
    const tep::test::ScopedEnvironment noReservation ("JACK_NO_AUDIO_RESERVATION", "1");

    DummyJackServer jack (serverName);
    ASSERT_TRUE (jack.started());
    auto* probe = jack.connect (10000);
    ASSERT_NE (probe, nullptr) << "the dummy server did not answer";

    {
        juce::PropertySet settings;
        settings.setValue ("shouldMuteInput", true);
        juce::ApplicationCommandManager commandManager;
        auto processor = std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                      std::map<juce::Identifier, juce::var>(), nullptr);
        ProcessorHolder holder (settings, commandManager, std::move (processor),
                                std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));

        auto* device = holder.getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_EQ (holder.getSampleRate(), 48000.0);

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

} // namespace
} // namespace app
