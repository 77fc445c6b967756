#pragma once

#include <sys/resource.h>

namespace tep::test
{

// The minor page faults of the calling thread so far: pages it touched first (or that the system
// took back), which the kernel had to find, map and zero while the thread waited. Audio-thread
// code is run between two readings to show that it touches only memory made ready beforehand.
inline long minorPageFaultsOnThisThread() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace tep::test
