#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tep::test
{

// A label's text as the framework's label drawing lays it out: with the font its look and feel
// gives it, in its bounds less its border, on as many lines as fit their height, squeezed at most
// to its minimum horizontal scale.
struct LabelText
{
    juce::StringArray lines;          // top to bottom, as drawn
    bool cut = false;                 // an ellipsis took the place of part of the text
    float fontHeight = 0.0f;
    float scale = 1.0f;               // the narrowest horizontal scale of any glyph
    float widestGapInWord = 0.0f;     // between the advance of a letter and the next letter of its word
    juce::Rectangle<float> area;      // where the text may go
    juce::Rectangle<float> extent;    // where the glyphs went

    juce::String joined() const { return lines.joinIntoString (" "); }
};

// Makes a look and feel of the program the default one, whose typeface plain fonts then resolve
// to, as the program's windows do; the framework's own comes back at the end of the scope.
struct ScopedProgramLookAndFeel
{
    explicit ScopedProgramLookAndFeel (juce::LookAndFeel& lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    ~ScopedProgramLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

inline LabelText layOutLabelText (juce::Label& label)
{
    LabelText result;
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    result.fontHeight = font.getHeight();
    result.area = area.toFloat();

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), label.getJustificationType(),
                          std::max (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

    // Glyphs by baseline, top line first.
    std::map<float, std::vector<const juce::PositionedGlyph*>> lines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        const auto bounds = juce::Rectangle<float>::leftTopRightBottom (glyph.getLeft(), glyph.getTop(), glyph.getRight(),
                                                                         glyph.getBottom());
        result.extent = i == 0 ? bounds : result.extent.getUnion (bounds);
        lines[glyph.getBaselineY()].push_back (&glyph);
    }

    for (const auto& [baseline, line] : lines)
    {
        juce::String text;
        for (size_t i = 0; i < line.size(); ++i)
        {
            text += juce::String::charToString (line[i]->getCharacter());
            if (i > 0 && ! line[i - 1]->isWhitespace() && ! line[i]->isWhitespace())
                result.widestGapInWord = std::max (result.widestGapInWord, line[i]->getLeft() - line[i - 1]->getRight());
        }
        result.lines.add (text);

        // The squeeze: the line's width against the same letters laid out at the font's own
        // width, leaving out an ellipsis, which keeps the font's width.
        auto letters = line.size();
        while (letters > 1 && line[letters - 1]->getCharacter() == '.')
            --letters;
        juce::GlyphArrangement natural;
        natural.addLineOfText (font, text.substring (0, (int) letters), 0.0f, 0.0f);
        const auto naturalWidth = natural.getGlyph ((int) letters - 1).getRight() - natural.getGlyph (0).getLeft();
        const auto width = line[letters - 1]->getRight() - line[0]->getLeft();
        if (naturalWidth > 0.0f)
            result.scale = std::min (result.scale, width / naturalWidth);
    }

    result.cut = result.joined().contains ("..") || result.joined().contains (juce::String::fromUTF8 ("\xe2\x80\xa6"));
    return result;
}

} // namespace tep::test
