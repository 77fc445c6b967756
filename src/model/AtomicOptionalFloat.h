#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>

namespace tep
{

// An optional float whose value and presence sit in one 64-bit word, so that one thread can
// post it and another take it without a lock and without ever seeing half of it.
class AtomicOptionalFloat
{
public:
    AtomicOptionalFloat() noexcept = default;

    void store (std::optional<float> value) noexcept { word.store (pack (value)); }
    std::optional<float> load() const noexcept { return unpack (word.load()); }
    std::optional<float> exchange (std::optional<float> value) noexcept { return unpack (word.exchange (pack (value))); }

    // Empties it and returns what it held.
    std::optional<float> take() noexcept { return exchange (std::nullopt); }

private:
    static constexpr uint64_t presentBit = uint64_t { 1 } << 32;

    static constexpr uint64_t pack (std::optional<float> value) noexcept
    {
        return value.has_value() ? presentBit | std::bit_cast<uint32_t> (*value) : 0;
    }

    static constexpr std::optional<float> unpack (uint64_t bits) noexcept
    {
        if ((bits & presentBit) == 0)
            return std::nullopt;
        return std::bit_cast<float> ((uint32_t) bits);
    }

    std::atomic<uint64_t> word { 0 };
    static_assert (std::atomic<uint64_t>::is_always_lock_free);
};

} // namespace tep
