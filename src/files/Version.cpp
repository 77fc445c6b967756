#include "files/Version.h"

#include <limits>

namespace tep::common
{

std::optional<Version> Version::parse (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    // Empty pieces count: "1..2" has three, the middle one empty, and is not a version.
    juce::StringArray pieces;
    pieces.addTokens (trimmed, ".", {});
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;

    int numbers[3] {};
    for (int i = 0; i < pieces.size(); ++i)
    {
        const auto& piece = pieces[i];
        if (piece.isEmpty() || ! piece.containsOnly ("0123456789"))
            return std::nullopt;

        // Leading zeros say nothing; more than ten digits cannot fit.
        const auto digits = piece.trimCharactersAtStart ("0");
        if (digits.length() > 10)
            return std::nullopt;

        const auto value = digits.getLargeIntValue();
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;

        numbers[i] = (int) value;
    }

    Version v { numbers[0], numbers[1], numbers[2] };

    // The early releases counted "3.99.n" for what is now 0.n.
    if (v.major == 3 && v.minor == 99)
        v = { 0, v.patch, 0 };

    return v;
}

Version Version::fromString (const juce::String& text)
{
    return parse (text).value_or (Version {});
}

juce::String Version::toString() const
{
    return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
}

} // namespace tep::common
