/*
 * Checks that parseTooltipMarkup splits marked-up text into runs, each with its text, a face and a
 * hint flag. A single table pairs each input with the runs it must give, and the loop compares
 * them one by one. The cases cover hint bars, bold and italic markers, backquoted verbatim text,
 * markers that stay visible as plain characters, multi-byte text and empty input.
 */
#include <gtest/gtest.h>

#include "ui/TooltipMarkup.h"

namespace tep::common
{
namespace
{

using Face = TooltipRun::Face;

// Reads the bytes as UTF-8, so the cases holding bytes above 127 compare as the characters they
// encode.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST (TooltipMarkup, ReadsEveryRule)
{
    struct Case
    {
        // Passed to SCOPED_TRACE, so a failure names the case it came from.
        const char* name;
        juce::String text;
        // Expected runs in order, each given as text, face and whether it is a hint; an empty list
        // means the parser must return no runs.
        std::vector<TooltipRun> runs;
    };
    const std::vector<Case> cases {
        { "key hint after four spaces",
          "Show all connected modulation wires    |[W toggle]|",
          { { "Show all connected modulation wires    ", Face::regular, false }, { "[W toggle]", Face::regular, true } } },
        { "a closer ends any style: bold, italic, normal",
          "*a _b_ c",
          { { "a ", Face::bold, false }, { "b", Face::italic, false }, { " c", Face::regular, false } } },
        { "bold then italic inside it, closed back to normal",
          "*Hold _on_ now",
          { { "Hold ", Face::bold, false }, { "on", Face::italic, false }, { " now", Face::regular, false } } },
        { "hint without closing bar runs to the end",
          utf8 ("Toggle fullscreen    |[\xe2\x8c\xa5-click maximize]"),
          { { "Toggle fullscreen    ", Face::regular, false }, { utf8 ("[\xe2\x8c\xa5-click maximize]"), Face::regular, true } } },
        { "lone backquote takes the rest verbatim",
          "see `a_b *c",
          { { "see ", Face::regular, false }, { "a_b *c", Face::regular, false } } },
        { "spaced asterisk stays visible", "a * b", { { "a * b", Face::regular, false } } },
        { "leading asterisk before a space stays visible", "* note", { { "* note", Face::regular, false } } },
        { "lone marker at the end stays visible", "a *", { { "a *", Face::regular, false } } },
        { "underscore in a bare name makes the rest italic",
          "gain_2",
          { { "gain", Face::regular, false }, { "2", Face::italic, false } } },
        { "underscored name in backquotes inside underscores stays whole, in italic",
          "Load _`gain_2`_ now",
          { { "Load ", Face::regular, false }, { "gain_2", Face::italic, false }, { " now", Face::regular, false } } },
        { "hint keeps the face, bold keeps the colour",
          "|*x",
          { { "x", Face::bold, true } } },
        { "marker between letters opens", "a*b", { { "a", Face::regular, false }, { "b", Face::bold, false } } },
        { "multi-byte characters are copied", utf8 ("\xc3\xa9t\xc3\xa9"), { { utf8 ("\xc3\xa9t\xc3\xa9"), Face::regular, false } } },
        { "empty text gives nothing", "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto runs = parseTooltipMarkup (c.text);
        // ASSERT returns from the whole test, so a size mismatch also leaves the later cases
        // unchecked, and the run loop below never indexes past either vector.
        ASSERT_EQ (runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i)
        {
            // The index streamed after each check says which run differed.
            EXPECT_EQ (runs[i].text, c.runs[i].text) << i;
            EXPECT_EQ (runs[i].face, c.runs[i].face) << i;
            EXPECT_EQ (runs[i].hint, c.runs[i].hint) << i;
        }
    }
}

} // namespace
} // namespace tep::common
