#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tep
{

// A plain value as a patch gave it, with the normalised value the parameter took for it. Where a
// range is skewed, one normalised value stands for several plain values (or the float
// conversions miss the one it came from), and converting back gave a neighbour of the patch's
// value, which the next save wrote: every load and save moved the value a little. The kept pair
// answers the conversion back with the value itself. Writers: the message thread; readers: any
// thread, without waiting.
class KeptPlainValue
{
public:
    void keep (float normalised, float plain) noexcept;
    // The kept plain value when the normalised value is the one it was taken as.
    std::optional<float> plainFor (float normalised) const noexcept;

    // A copy of the range whose conversion from normalised values answers with the kept value
    // where it applies, and is the range's own everywhere else. Every other conversion and
    // field (start, end, interval, skew, symmetric flag) is the range's. Copies of the result
    // share the kept value; copying allocates.
    static juce::NormalisableRange<float> rangeWith (const juce::NormalisableRange<float>& range,
                                                     std::shared_ptr<const KeptPlainValue> kept);

private:
    // The normalised value's bits above the plain value's; all ones (a NaN) when none is kept.
    std::atomic<uint64_t> pair { ~uint64_t() };
};

} // namespace tep
