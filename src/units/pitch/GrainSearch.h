#pragma once

#include <cstdint>

namespace tep::pitch
{

// Where a pitch shifter's new grain starts: near the requested delay, slid to where the recent
// mono history best matches what the fading grain plays. Pure functions on a ring of samples;
// audio thread, never allocate.
//
// The ring holds `size` samples; `newest` is the count of the most recent one, which lives at
// ring[newest mod size]. Delays are whole samples back from the newest one.

// Cross-correlation of the `length` samples ending `a` samples back with the `length` samples
// ending `b` samples back: the sum over t = 0 .. length-1 of x[newest - a - t] x[newest - b - t].
float correlateHistory (const float* ring, int64_t size, int64_t newest, int64_t a, int64_t b, int length) noexcept;

// correlateHistory of count runs with the one ending b samples back, the runs ending firstA,
// firstA + step, firstA + 2 step, ... samples back, into out[0 .. count): the same values as one
// call each, made several side by side.
void correlateHistories (const float* ring, int64_t size, int64_t newest, int64_t firstA, int64_t step, int count, int64_t b,
                         int length, float* out) noexcept;

// The delay, in whole samples, at which a grain should start so that it continues the grain now
// fading out at delay `reference`. Candidates lie in [start, start + searchLength): first every
// 16th, then every one within 16 of the coarse choice. A candidate is chosen when its correlation
// with the reference is a local peak (above the candidate before it, not below the one after it;
// the values before the first candidate count as 0) that beats every earlier peak and 0; without
// one the coarse search keeps `start` and the fine search the start of its range. Each
// correlation covers `windowLength` samples. searchLength must be at least 1.
int64_t findGrainStart (const float* ring, int64_t size, int64_t newest, int64_t start, int searchLength, int64_t reference,
                        int windowLength) noexcept;

} // namespace tep::pitch
