#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// One line of text in one font that always sits exactly around its text: given a height, it takes
// the font at that height and makes its own width the text's width. It ignores the mouse. Its
// colour is the look and feel's label text colour as found through the component hierarchy.
// Message thread only.
class TextBox : public juce::Component
{
public:
    TextBox (juce::String text, const juce::Font& font);

    const juce::String& getText() const noexcept { return text; }
    const juce::Font& getFont() const noexcept { return font; }

    // Narrows (below 1) the text's glyphs; the box takes the new width when it is next laid out.
    void setHorizontalScale (float scale);

    void paint (juce::Graphics& g) override;
    // Keeps the position and the height, fits the width.
    void resized() override;

private:
    juce::String text;
    juce::Font font;
};

} // namespace tep
