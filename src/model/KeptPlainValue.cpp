#include "model/KeptPlainValue.h"

#include <bit>

namespace tep
{

void KeptPlainValue::keep (float normalised, float plain) noexcept
{
    pair.store (((uint64_t) std::bit_cast<uint32_t> (normalised) << 32) | std::bit_cast<uint32_t> (plain));
}

std::optional<float> KeptPlainValue::plainFor (float normalised) const noexcept
{
    const auto kept = pair.load();
    if ((uint32_t) (kept >> 32) != std::bit_cast<uint32_t> (normalised))
        return std::nullopt;
    return std::bit_cast<float> ((uint32_t) kept);
}

juce::NormalisableRange<float> KeptPlainValue::rangeWith (const juce::NormalisableRange<float>& range,
                                                          std::shared_ptr<const KeptPlainValue> kept)
{
    // The range's own conversion, without conversion functions (it has none: the parameters
    // are built from start, end, interval and skew).
    const juce::NormalisableRange<float> own (range.start, range.end, range.interval, range.skew, range.symmetricSkew);

    auto from0to1 = [own, kept = std::move (kept)] (float, float, float normalised) {
        if (kept != nullptr)
            if (const auto plain = kept->plainFor (normalised))
                return *plain;
        return own.convertFrom0to1 (normalised);
    };

    // No conversion to normalised values of its own: the range's fields serve, as before.
    juce::NormalisableRange<float> result (range.start, range.end, std::move (from0to1), nullptr);
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}

} // namespace tep
