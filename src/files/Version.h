#pragma once

#include <juce_core/juce_core.h>

#include <compare>
#include <optional>

namespace tep::common
{

// A dotted version of three numbers, as written into patches ("version", "minVersion") and
// offered by the update check. Ordered by major, then minor, then patch.
struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    // One to three dot-separated decimal numbers, white space around the whole allowed ("1.0"
    // is 1.0.0). Versions "3.99.n" of the early releases mean 0.n.0. Nothing for any other text
    // (an empty one, "1..2", "1.2.3.4", "v1.0", a number beyond 32 bits).
    static std::optional<Version> parse (const juce::String& text);

    // As parse, with 0.0.0 for a text it cannot read.
    static Version fromString (const juce::String& text);

    // All three parts, "0.6.0"; a negative part keeps its sign ("-1.0.0").
    juce::String toString() const;

    friend auto operator<=> (const Version&, const Version&) = default;
    friend bool operator== (const Version&, const Version&) = default;
};

} // namespace tep::common
