/*
 * Checks how Version turns text into three integer parts and back, and how it orders them.
 * fromString always gives a Version and falls back to 0.0.0, while parse gives an empty optional
 * for text it cannot read. On readable text the two must agree. The second test checks that
 * toString always writes three parts and that <, <= and == follow a list sorted part by part.
 */
#include <gtest/gtest.h>

#include "files/Version.h"

namespace tep::common
{
namespace
{

TEST (VersionTest, ReadsDottedNumbersAndTheEarlyReleases)
{
    struct Case
    {
        const char* text;
        Version expected;
        bool readable;
    };

    // Missing parts read as 0, and surrounding whitespace and leading zeros are accepted. The
    // largest 32-bit int is the limit, so one more fails. A 3.99.n text maps to 0.n.0, which moves
    // its third part into the second.
    const Case cases[] {
        { "1.0.1", { 1, 0, 1 }, true },
        { "1.0", { 1, 0, 0 }, true },
        { "2", { 2, 0, 0 }, true },
        { " 0.2 ", { 0, 2, 0 }, true },
        { "\t0.5.1\n", { 0, 5, 1 }, true },
        { "007.010", { 7, 10, 0 }, true },
        { "2147483647.0.0", { 2147483647, 0, 0 }, true },
        // The early releases counted 3.99.n for 0.n.
        { "3.99.5", { 0, 5, 0 }, true },
        { "3.99.4", { 0, 4, 0 }, true },
        { "3.99", { 0, 0, 0 }, true },
        { "3.98.5", { 3, 98, 5 }, true },
        // Anything else reads as 0.0.0 and is no version.
        { "", {}, false },
        { "   ", {}, false },
        { "1..2", {}, false },
        { "1.", {}, false },
        { ".1", {}, false },
        { "1.2.3.4", {}, false },
        { "abc", {}, false },
        { "0.2.x", {}, false },
        { "v1.0", {}, false },
        { "1.0.1-beta", {}, false },
        { "-1.0", {}, false },
        { "+1", {}, false },
        { "1 .0", {}, false },
        { "2147483648", {}, false },
        { "99999999999999999999", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        EXPECT_EQ (Version::fromString (c.text), c.expected);
        EXPECT_EQ (Version::parse (c.text).has_value(), c.readable);
        if (c.readable)
        {
            EXPECT_EQ (*Version::parse (c.text), c.expected);
        }
    }
}

TEST (VersionTest, WritesThreePartsAndOrdersPartByPart)
{
    EXPECT_EQ ((Version { 0, 6, 0 }).toString(), "0.6.0");
    EXPECT_EQ ((Version { -1, 0, 0 }).toString(), "-1.0.0");
    EXPECT_EQ (Version::fromString ("1.2").toString(), "1.2.0");

    // Sorted by major, then minor, then patch: 0.0.9 before 0.5.0 shows that a later part never
    // outweighs an earlier one, and -1.5.5 comes first because a negative major sorts lowest.
    const Version ordered[] { { -1, 5, 5 }, { 0, 0, 0 }, { 0, 0, 9 }, { 0, 5, 0 }, { 0, 5, 1 }, { 0, 10, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 2, 0, 0 } };
    for (size_t i = 0; i < std::size (ordered); ++i)
        for (size_t j = 0; j < std::size (ordered); ++j)
        {
            EXPECT_EQ (ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ (ordered[i] <= ordered[j], i <= j) << i << " " << j;
            EXPECT_EQ (ordered[i] == ordered[j], i == j) << i << " " << j;
        }
}

} // namespace
} // namespace tep::common
