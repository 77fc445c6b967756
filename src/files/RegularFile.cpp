/*
 * Reads a whole file into memory without ever blocking on a FIFO or a device. The path is opened
 * non-blocking, the open descriptor is checked to be a regular file within the limit, and the
 * bytes are then read in a loop. Descriptor closes the descriptor on every return path.
 */
#include "files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tep::common
{

namespace
{
// Owns one descriptor and closes it on destruction. Copying is deleted so it is closed exactly
// once, and a negative value from a failed open is never closed.
class Descriptor
{
public:
    explicit Descriptor (int fd) noexcept : value (fd) {}
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return value; }

private:
    int value;
};
} // namespace

FileReadResult readRegularFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& destination)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return FileReadResult::unreadable;

    // Without O_NONBLOCK, opening a FIFO for reading waits until a writer opens it.
    const Descriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return FileReadResult::unreadable;

    // Looked at through the descriptor: the path may name something else by now.
    struct stat info {};
    // A negative size is refused so that the cast to size_t further down cannot wrap.
    if (::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
        return FileReadResult::unreadable;

    if (info.st_size > maxSize)
        return FileReadResult::tooLarge;

    // Up to here destination is untouched. An empty file has size 0, so the loop does not run and
    // the result is read.
    destination.setSize ((size_t) info.st_size);
    auto* data = static_cast<char*> (destination.getData());
    size_t done = 0;

    while (done < destination.getSize())
    {
        // read may return fewer bytes than asked, so the loop continues from done. A return of 0
        // means the file ended before the size fstat gave, and that is reported as unreadable.
        const auto got = ::read (fd.get(), data + done, destination.getSize() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return FileReadResult::unreadable;
        done += (size_t) got;
    }

    return FileReadResult::read;
}

} // namespace tep::common
