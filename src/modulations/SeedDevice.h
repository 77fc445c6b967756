#pragma once

#include <cstdint>
#include <string>

namespace tep
{

// Where the modulation sources' random generators get their seeds: one 32-bit value per
// generator from the system's random device, independent of the process-wide seed.

// The device read by drawSeed(): "/dev/urandom" unless set otherwise. Returns the previous one,
// so that a caller (a test) can put it back. Message thread.
std::string setSeedDevice (std::string path);

// One value from the device. A device that cannot be opened or read (a missing file, a token the
// library does not know) gives a draw of the process-wide seed instead, so that a source and its
// instances are always made. Never throws; message thread (it does file I/O).
uint32_t drawSeed (const std::string& device);
uint32_t drawSeed();

} // namespace tep
