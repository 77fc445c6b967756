#include "ui/TitleComponent.h"

#include "resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep
{

namespace
{
juce::StringArray splitWords (const juce::String& title)
{
    juce::StringArray words;
    words.addTokens (title, " \n\r\t", "\"");
    // Runs of white space would otherwise give empty words and shift the others out of place.
    words.removeEmptyStrings();
    return words;
}

juce::Font titleFont (juce::Typeface::Ptr typeface)
{
    return juce::Font (typeface).withHeight (14.0f);
}
} // namespace

TitleComponent::TitleComponent (const juce::String& title)
    : words (splitWords (title)),
      first (words.size() >= 2 ? words[0].toLowerCase() : juce::String(), titleFont (Resources::regularTypeface())),
      second (words.size() >= 2 ? words[1].toLowerCase() : words[0], titleFont (Resources::hairlineTypeface())),
      third (words.size() >= 3 ? words[2].toLowerCase() : juce::String(), titleFont (Resources::hairlineItalicTypeface())),
      bar (juce::String (juce::CharPointer_UTF8 ("\xe2\x9d\x98")), titleFont (Resources::hairlineTypeface()))
{
    if (first.getText().isNotEmpty())
        addChildComponent (first);

    addChildComponent (second);

    if (third.getText().isNotEmpty())
    {
        addChildComponent (bar);
        addChildComponent (third);
    }
}

void TitleComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // Each box fits its width to its text at this height, unnarrowed.
    for (auto* box : { &first, &second, &third, &bar })
        box->setHorizontalScale (1.0f);
    for (auto* box : { &first, &second, &third })
        box->setBounds (box->getX(), box->getY(), 0, height);
    bar.setBounds (bar.getX(), bar.getY(), 9, height);

    const auto w1 = first.getWidth();
    const auto w2 = second.getWidth();
    const auto w3 = third.getWidth();
    const auto w4 = bar.getWidth();

    for (auto* box : { &first, &second, &third, &bar })
        box->setVisible (false);

    const auto hasFirst = first.getText().isNotEmpty();
    const auto hasThird = third.getText().isNotEmpty();

    // The words that fit, narrowed down to the minimum scale before one is dropped: the third word
    // with its bar first, then the first word. Each box rounds its narrowed width up to whole
    // pixels, so the scale steps down from the ideal one until the boxes really fit.
    std::vector<TextBox*> shown;
    const auto fits = [this, width, height] (const std::vector<TextBox*>& boxes, int textWidth, int gaps) {
        if (textWidth <= 0)
            return false;
        for (auto scale = std::min (1.0f, (float) (width - gaps) / (float) textWidth); scale >= minimumHorizontalScale;
             scale -= scaleStep)
        {
            auto total = gaps;
            for (auto* box : boxes)
            {
                box->setHorizontalScale (scale);
                box->setBounds (box->getX(), box->getY(), 0, height);
                total += box->getWidth();
            }
            if (total <= width)
                return true;
        }
        return false;
    };
    if (hasThird && fits ({ &first, &second, &bar, &third }, w1 + w2 + w3 + w4, 2 * gap))
        shown = { &first, &second, &bar, &third };
    else if (hasFirst && fits ({ &first, &second }, w1 + w2, 0))
        shown = { &first, &second };

    auto x = 0;
    auto remaining = width;
    if (shown.empty())
    {
        second.setHorizontalScale (1.0f);
        second.setBounds (second.getX(), second.getY(), 0, height);
        if (w2 <= width)
        {
            second.setBounds (0, 0, w2, height);
            second.setVisible (true);
            x = w2;
            remaining = width - w2;
        }
        else
        {
            placeNarrowed (second, x, remaining);
        }
    }
    else
    {
        for (auto* box : shown)
        {
            const auto g = (box == &bar || box == &third) ? std::min (remaining, (int) gap) : 0;
            x += g;
            remaining -= g;
            const auto w = std::min (remaining, box->getWidth());
            box->setBounds (x, 0, w, height);
            box->setVisible (true);
            x += w;
            remaining -= w;
        }

        if (bar.isVisible())
            bar.setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::Slider::trackColourId));
    }

    // The width actually used; laying out again at that width gives the same result.
    setBounds (getX(), getY(), width - remaining, height);
}

void TitleComponent::placeNarrowed (TextBox& box, int& x, int& remaining)
{
    const auto height = getHeight();
    const auto natural = box.getFont().getStringWidthFloat (box.getText());
    // Half a pixel of slack keeps the rounded-up width of the narrowed word within the room.
    const auto room = (float) remaining - 0.5f;
    if (natural <= 0.0f || room <= 0.0f)
        return;

    const auto scale = room / natural;
    const auto boxHeight = scale >= minimumHorizontalScale
                               ? height
                               : (int) std::floor ((float) height * scale / minimumHorizontalScale);
    if (boxHeight <= 0)
        return;

    box.setHorizontalScale (std::max (scale, minimumHorizontalScale));
    box.setBounds (x, (height - boxHeight) / 2, 0, boxHeight);
    box.setVisible (true);
    x += box.getWidth();
    remaining -= box.getWidth();
}

} // namespace tep
