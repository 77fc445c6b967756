#include "app/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app
{
namespace
{
// The pipe's write end for the handler; -1 while no instance watches. A lock-free atomic is safe
// to read in a signal handler.
std::atomic<int> signalPipe { -1 };
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void writeSignalNumber (int signalNumber)
{
    const auto savedErrno = errno;
    if (const auto fd = signalPipe.load(); fd >= 0)
    {
        const auto byte = (unsigned char) signalNumber;
        // A full pipe already holds a wake-up: losing this byte loses nothing.
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void (int)> actionToCall) : action (std::move (actionToCall))
{
    int ends[2];
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    signalPipe.store (writeEnd);

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { readPending(); });

    struct sigaction handler {};
    handler.sa_handler = writeSignalNumber;
    sigemptyset (&handler.sa_mask);
    // Interrupted system calls elsewhere in the program carry on.
    handler.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (signalNumbers); ++i)
        ::sigaction (signalNumbers[i], &handler, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (signalNumbers); ++i)
        ::sigaction (signalNumbers[i], &previous[i], nullptr);

    signalPipe.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void QuitSignals::readPending()
{
    unsigned char numbers[16];
    for (;;)
    {
        const auto count = ::read (readEnd, numbers, sizeof (numbers));
        if (count <= 0)
            return;

        for (ssize_t i = 0; i < count; ++i)
            if (action)
                action ((int) numbers[i]);
    }
}

} // namespace app
