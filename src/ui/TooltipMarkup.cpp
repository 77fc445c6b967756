/*
 * Splits tooltip markup into runs of one face and colour each, scanning character by character
 * into a pending buffer. A marker flushes the pending text as a run in the style then in force,
 * and then opens or resets the style; a backquote emits its span at once. Each marker is judged
 * only by its neighbours, and the opener test comes first, so a marker inside a word such as "a_b"
 * opens italic for "b".
 */
#include "ui/TooltipMarkup.h"

namespace tep::common
{

std::vector<TooltipRun> parseTooltipMarkup (const juce::String& text)
{
    // Copied into an array so that the neighbours of each character can be read by index.
    juce::Array<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.add (p.getAndAdvance());

    std::vector<TooltipRun> runs;
    TooltipRun style;
    juce::String pending;

    // emit reads style by reference, so a run takes the style in force when it is emitted; empty
    // texts are dropped here.
    const auto emit = [&runs, &style] (const juce::String& runText) {
        if (runText.isNotEmpty())
            runs.push_back ({ runText, style.face, style.hint });
    };
    const auto flush = [&] {
        emit (pending);
        pending.clear();
    };
    const auto isSpace = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c); };

    const auto size = chars.size();
    for (int i = 0; i < size; ++i)
    {
        const auto c = chars[i];
        // Both ends of the text count as space: "*a" opens bold at the start and "a*" closes at
        // the end.
        const bool spaceAfter = i + 1 >= size || isSpace (chars[i + 1]);
        const bool spaceBefore = i == 0 || isSpace (chars[i - 1]);
        const bool marker = c == '*' || c == '_' || c == '|';

        // For "Press *Ctrl* now" the first "*" precedes C, so it flushes "Press " and opens bold;
        // the second follows l and precedes a space, so it flushes "Ctrl" in bold and resets, and
        // " now" ends regular.
        if (marker && ! spaceAfter)
        {
            flush();
            if (c == '*')
                style.face = TooltipRun::Face::bold;
            else if (c == '_')
                style.face = TooltipRun::Face::italic;
            else
                style.hint = true;
        }
        else if (marker && ! spaceBefore)
        {
            flush();
            style = {};
        }
        else if (c == '`')
        {
            flush();
            int end = i + 1;
            while (end < size && chars[end] != '`')
                ++end;

            juce::String verbatim;
            for (int j = i + 1; j < end; ++j)
                verbatim += juce::String::charToString (chars[j]);
            emit (verbatim);

            // An unclosed backquote ends the parse here; pending was flushed before the span, so
            // no text is lost.
            if (end >= size)
                return runs;

            style = {};
            // Pointing i at the closing backquote lets the loop's increment step past it.
            i = end;
        }
        else
        {
            pending += juce::String::charToString (c);
        }
    }

    flush();
    return runs;
}

} // namespace tep::common
