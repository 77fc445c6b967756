/*
 * Two file moves for Linux: sending a file to the desktop trash through GIO, and renaming a file
 * without replacing an existing target. Both return false for an empty path.
 */
#include "files/Trash.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tep::common
{

bool moveFileToTrash (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    GFile* gfile = g_file_new_for_path (file.getFullPathName().toRawUTF8());
    GError* error = nullptr;
    // g_file_trash returns FALSE on failure and fills in error. The error is only freed, and the
    // caller gets just the flag.
    const bool moved = g_file_trash (gfile, nullptr, &error) != FALSE;
    if (error != nullptr)
        g_error_free (error);
    g_object_unref (gfile);
    return moved;
}

bool renameFileExclusively (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName();
    const auto to = target.getFullPathName();
    if (from.isEmpty() || to.isEmpty())
        return false;

    // With RENAME_NOREPLACE the call fails with EEXIST when the target exists. Only EINVAL or
    // ENOSYS, meaning the flag or the call is not supported, lead on to the fallback.
    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // No exclusive rename here: link() also refuses an existing target.
    if (::link (from.toRawUTF8(), to.toRawUTF8()) != 0)
        return false;

    ::unlink (from.toRawUTF8());
    // Once the link has succeeded the file is reachable under the target name, and the result
    // counts as renamed.
    return true;
}

} // namespace tep::common
