#include <gtest/gtest.h>

#include "model/DynArray.h"
#include "model/LazyZeroAllocator.h"
#include "support/AllocationGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

namespace tep
{
namespace
{

// The resident memory of this process, in bytes.
int64_t residentBytes()
{
    juce::StringArray fields;
    fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
    return fields[1].getLargeIntValue() * (int64_t) sysconf (_SC_PAGESIZE);
}

TEST (LazyZeroAllocator, StorageIsZeroWritableAndCostsOnlyWhatIsWritten)
{
    for (const auto count : { 1, 100, 16383, 16384, 1 << 20 })
    {
        SCOPED_TRACE (count);
        DynArray<float, LazyZeroAllocator<float>> samples (count);
        ASSERT_EQ (samples.size(), count);
        EXPECT_TRUE (std::all_of (samples.begin(), samples.end(), [] (float x) { return x == 0.0f; }));
        std::fill (samples.begin(), samples.end(), 1.5f);
        EXPECT_EQ (samples[count - 1], 1.5f);
    }

    // A quarter of a gigabyte, of which one page in 64 is touched. The sanitizers' allocators
    // serve calloc their own way (ThreadSanitizer's clears every byte).
    if (TEP_TEST_SANITIZED)
        return;

    constexpr int count = 1 << 26;
    const auto before = residentBytes();
    DynArray<float, LazyZeroAllocator<float>> large (count);
    for (int i = 0; i < count; i += 64 * 1024)
        large[i] = 1.0f;
    EXPECT_LT (residentBytes() - before, (int64_t) 32 * 1024 * 1024);
}

} // namespace
} // namespace tep
