#pragma once

#include "model/DynArray.h"
#include "model/Float.h"

#include <cstdint>

namespace tep
{

// One channel's circular sample buffer of the delay and pitch units.
struct SampleRing
{
    // `length` zeroed samples; throws std::bad_array_new_length when length is negative.
    explicit SampleRing (int length);

    DynArray<Float> samples;
    // Grows by one per stored sample; the newest sample is at writePosition mod size.
    int64_t writePosition = 0;

    // Read state kept by the owning unit.
    int32_t readLength = 0;
    int32_t readIndex = -1;
    int64_t readPosition = 0;
};

// Per-channel rings: SampleRings (count, length) builds `count` rings of `length` samples each.
using SampleRings = DynArray<SampleRing>;

extern template SampleRings::DynArray (int, const int&);

} // namespace tep
