#pragma once

#include "ui/TextBox.h"

namespace tep
{

// A title written the way the program brands its names: the words in lower case, the first in the
// regular face, the second in the hairline face and a third, after a thin bar in the slider track
// colour, in hairline italic ("TEP Band" shows tep band; three words add "| word"). Laid out at its
// height, it narrows its words when they do not fit, down to a minimum horizontal scale, then
// drops the third word and the bar, then the first word, and shrinks its width to what it shows
// so that a centring parent can centre it. The word that is left never vanishes: too wide for the
// title, it is narrowed down to the minimum scale, and below that also drawn smaller. Message
// thread only.
class TitleComponent : public juce::Component
{
public:
    // The title is split into words at white space; a phrase in double quotes stays one word.
    explicit TitleComponent (const juce::String& title);

    const juce::StringArray& getWords() const noexcept { return words; }
    const TextBox& getFirst() const noexcept { return first; }
    const TextBox& getSecond() const noexcept { return second; }
    const TextBox& getThird() const noexcept { return third; }
    const TextBox& getBar() const noexcept { return bar; }

    void resized() override;

    // Between the second word, the bar and the third word.
    static constexpr int gap = 8;
    // The narrowest the words are squeezed: several before one is dropped, a lone one before it
    // is drawn smaller instead.
    static constexpr float minimumHorizontalScale = 0.7f;

private:
    // How finely the scale steps down while several words are fitted.
    static constexpr float scaleStep = 0.005f;

    // Shows a word too wide for the room left, narrowed and, if need be, smaller; advances x.
    void placeNarrowed (TextBox& box, int& x, int& remaining);

    juce::StringArray words;
    TextBox first, second, third, bar;
};

} // namespace tep
