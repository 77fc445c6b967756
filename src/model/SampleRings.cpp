/*
 * Builds a zeroed ring whose newest sample starts at its last index.
 */
#include "model/SampleRings.h"

namespace tep
{

SampleRing::SampleRing (int length)
    : samples (length),
      writePosition ((int64_t) length - 1)
{
}

template SampleRings::DynArray (int, const int&);

} // namespace tep
