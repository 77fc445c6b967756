#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tep::common
{

// One stretch of a tooltip laid out in one style.
struct TooltipRun
{
    enum class Face
    {
        regular,
        bold,
        italic
    };

    juce::String text;
    Face face = Face::regular;
    bool hint = false; // the dimmer key-hint colour

    bool operator== (const TooltipRun& other) const
    {
        return text == other.text && face == other.face && hint == other.hint;
    }
};

// Reads the tooltip markup: "*" opens bold, "_" italic and "|" the hint colour when a non-space
// character follows; any of them right after a non-space character closes back to normal; a
// backquote shows everything up to the next backquote (or the end) as it is, in the current
// style, and closes. A marker with space or nothing on both sides stays visible. Styles do not
// nest: an opener replaces the face or the colour and keeps the other. Empty runs are left out.
std::vector<TooltipRun> parseTooltipMarkup (const juce::String& text);

} // namespace tep::common
