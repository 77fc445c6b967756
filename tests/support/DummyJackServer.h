#pragma once

#include "files/FileTestSupport.h"

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tep::test
{

// A JACK server with the dummy driver (no hardware), under a name of its own so that it meets no
// other server on the machine; stopped when the object goes. The tests' servers run one at a time
// (a lock file held while one runs): several at once starve each other of the shared memory and
// the time they need, and a test's server then stops answering its clients.
class DummyJackServer
{
public:
    explicit DummyJackServer (const juce::String& nameToUse) : name (nameToUse)
    {
        const auto lockPath = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tep-tests-jackd.lock");
        lockFd = ::open (lockPath.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd >= 0)
            while (::flock (lockFd, LOCK_EX) != 0 && errno == EINTR) {}

        // A client slowed by a busy machine is waited for (30 s) rather than thrown out after the
        // default half second, which would stop its callbacks in the middle of a test.
        const char* argv[] = { "jackd", "--no-realtime", "-t", "30000", "-n", name.toRawUTF8(), "-d", "dummy", "-r", "48000",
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
        stop();
        if (lockFd >= 0)
            ::close (lockFd); // lets the next test's server start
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
    void stop()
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

    juce::String name;
    pid_t pid = -1;
    int lockFd = -1;
};

inline bool isInstalled (const char* program)
{
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {});
    for (const auto& folder : folders)
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (program).existsAsFile())
            return true;
    return false;
}

// A JACK server name no other test or server on the machine uses.
inline juce::String uniqueJackServerName()
{
    return "tep-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (juce::Random().nextInt (1 << 20));
}

// While it lives, JACK clients of this process (the program's, the probes) meet only the server
// of its name: none is started for them and no sound card is reserved.
struct ScopedJackEnvironment
{
    const juce::String serverName = uniqueJackServerName();
    const ScopedEnvironment server { "JACK_DEFAULT_SERVER", serverName };
    const ScopedEnvironment noStart { "JACK_NO_START_SERVER", "1" };
    const ScopedEnvironment noReservation { "JACK_NO_AUDIO_RESERVATION", "1" };
};

} // namespace tep::test
