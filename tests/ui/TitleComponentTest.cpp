#include <gtest/gtest.h>

#include "resources/Resources.h"
#include "support/Pixels.h"
#include "ui/TextBox.h"
#include "ui/TitleComponent.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

constexpr int height = 24;

// The width a word takes in the face at the title's height, as the font itself measures it.
int widthIn (juce::Typeface::Ptr typeface, const juce::String& text, int h = height)
{
    return (int) std::ceil (juce::Font (typeface).withHeight ((float) h).getStringWidthFloat (text));
}

const juce::String bar = juce::CharPointer_UTF8 ("\xe2\x9d\x98");

// What a title shows: each box's text, whether it is shown and where.
struct Shown
{
    bool first, second, bar, third;
};

TEST (TitleComponent, SplitsLowerCasesAndPicksTheFaces)
{
    struct Case
    {
        const char* title;
        std::vector<juce::String> words;
        juce::String first, second, third;
    };
    const std::vector<Case> cases {
        { "", {}, "", "", "" },
        { "Quenda", { "Quenda" }, "", "Quenda", "" },
        { "TEP Band", { "TEP", "Band" }, "tep", "band", "" },
        { "TEP Tools Quenda", { "TEP", "Tools", "Quenda" }, "tep", "tools", "quenda" },
        { "TEP\tTools\nQuenda\rFour", { "TEP", "Tools", "Quenda", "Four" }, "tep", "tools", "quenda" },
        { "TEP \"Band Pass\" Filter", { "TEP", "\"Band Pass\"", "Filter" }, "tep", "\"band pass\"", "filter" },
        // Runs of white space make no empty words.
        { "  TEP   Band ", { "TEP", "Band" }, "tep", "band", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const TitleComponent title (c.title);
        EXPECT_EQ (std::vector<juce::String> (title.getWords().begin(), title.getWords().end()), c.words);
        EXPECT_EQ (title.getFirst().getText(), c.first);
        EXPECT_EQ (title.getSecond().getText(), c.second);
        EXPECT_EQ (title.getThird().getText(), c.third);
        EXPECT_EQ (title.getBar().getText(), bar);

        EXPECT_EQ (title.getFirst().getFont().getTypefacePtr(), Resources::regularTypeface());
        EXPECT_EQ (title.getSecond().getFont().getTypefacePtr(), Resources::hairlineTypeface());
        EXPECT_EQ (title.getThird().getFont().getTypefacePtr(), Resources::hairlineItalicTypeface());
        EXPECT_EQ (title.getBar().getFont().getTypefacePtr(), Resources::hairlineTypeface());
        EXPECT_EQ (title.getFirst().getFont().getHeight(), 14.0f);
        EXPECT_EQ (title.getFirst().getFont().getExtraKerningFactor(), 0.0f);
        EXPECT_EQ (title.getFirst().getFont().getHorizontalScale(), 1.0f);

        // Only boxes with something to show are children; the word boxes ignore the mouse.
        EXPECT_EQ (title.getFirst().getParentComponent() != nullptr, c.first.isNotEmpty());
        EXPECT_NE (title.getSecond().getParentComponent(), nullptr);
        EXPECT_EQ (title.getThird().getParentComponent() != nullptr, c.third.isNotEmpty());
        EXPECT_EQ (title.getBar().getParentComponent() != nullptr, c.third.isNotEmpty());
        bool selfClicks = true, childClicks = true;
        title.getSecond().getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_FALSE (selfClicks);
        EXPECT_FALSE (childClicks);
    }
}

TEST (TitleComponent, NarrowsItsWordsBeforeItDropsTheThirdThenTheFirst)
{
    const auto w1 = widthIn (Resources::regularTypeface(), "tep");
    const auto w2 = widthIn (Resources::hairlineTypeface(), "tools");
    const auto w3 = widthIn (Resources::hairlineItalicTypeface(), "quenda");
    const auto w4 = widthIn (Resources::hairlineTypeface(), bar);
    const auto gaps = 2 * TitleComponent::gap;
    const auto all = w1 + w2 + w3 + w4 + gaps;
    const auto wb = widthIn (Resources::hairlineTypeface(), "band");
    const auto wq = widthIn (Resources::hairlineTypeface(), "Quenda");
    // The narrowest room the words still take at the minimum scale.
    const auto squeezed = [] (int width) { return (int) std::ceil ((float) width * TitleComponent::minimumHorizontalScale); };
    const auto allSqueezed = squeezed (w1 + w2 + w3 + w4) + gaps;

    struct Case
    {
        const char* title;
        int width;
        Shown shown;
        bool narrowed;
        int usedWidth; // 0: any width up to the title's
    };
    const std::vector<Case> cases {
        { "TEP Tools Quenda", 1000, { true, true, true, true }, false, all },
        { "TEP Tools Quenda", all, { true, true, true, true }, false, all },
        // Short of room, all three words narrow, down to the minimum scale, before the third goes.
        { "TEP Tools Quenda", all - 1, { true, true, true, true }, true, 0 },
        { "TEP Tools Quenda", allSqueezed + 2, { true, true, true, true }, true, 0 },
        { "TEP Tools Quenda", w1 + w2, { true, true, false, false }, false, w1 + w2 },
        { "TEP Tools Quenda", w1 + w2 - 1, { true, true, false, false }, true, 0 },
        { "TEP Tools Quenda", squeezed (w1 + w2) + 1, { true, true, false, false }, true, 0 },
        // Narrower than both words at the minimum scale: the second word alone, and narrowed into
        // the room rather than dropped when even that is short.
        { "TEP Tools Quenda", squeezed (w1 + w2) - 2, { false, true, false, false }, false, w2 },
        { "TEP Tools Quenda", w2 - 1, { false, true, false, false }, true, w2 - 1 },
        { "TEP Band", w1 + wb, { true, true, false, false }, false, w1 + wb },
        { "TEP Band", w1 + wb - 1, { true, true, false, false }, true, 0 },
        { "Quenda", 1000, { false, true, false, false }, false, wq },
        { "", 1000, { false, true, false, false }, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " at " + juce::String (c.width));
        TitleComponent title (c.title);
        title.setBounds (10, 3, c.width, height);

        // The title keeps its position and shrinks to what it shows.
        EXPECT_EQ (title.getPosition(), juce::Point<int> (10, 3));
        EXPECT_EQ (title.getHeight(), height);
        if (c.usedWidth > 0 || juce::String (c.title).isEmpty())
            EXPECT_EQ (title.getWidth(), c.usedWidth);
        EXPECT_LE (title.getWidth(), c.width);
        EXPECT_EQ (title.getFirst().isVisible(), c.shown.first);
        EXPECT_EQ (title.getSecond().isVisible(), c.shown.second);
        EXPECT_EQ (title.getBar().isVisible(), c.shown.bar);
        EXPECT_EQ (title.getThird().isVisible(), c.shown.third);

        // Shown boxes sit side by side from the left, the bar and the third word after 8-px gaps,
        // all at one scale, never below the minimum; the title ends with the last of them.
        auto x = 0;
        const auto scale = title.getSecond().getFont().getHorizontalScale();
        EXPECT_EQ (scale < 1.0f, c.narrowed);
        EXPECT_GE (scale, TitleComponent::minimumHorizontalScale);
        for (const auto* box : { &title.getFirst(), &title.getSecond(), &title.getBar(), &title.getThird() })
        {
            if (! box->isVisible())
                continue;
            if (box == &title.getBar() || box == &title.getThird())
                x += TitleComponent::gap;
            EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (x, 0, box->getWidth(), height));
            EXPECT_EQ (box->getFont().getHorizontalScale(), scale);
            x += box->getWidth();
        }
        if (juce::String (c.title).isNotEmpty())
            EXPECT_EQ (title.getWidth(), x);
    }
}

TEST (TitleComponent, ALoneWordTooWideIsNarrowedThenMadeSmallerButNeverVanishes)
{
    struct Case
    {
        const char* title;
        int width, height;
        bool narrowed; // squeezed horizontally
        bool smaller; // squeezed as far as it goes and drawn below the title's height
        bool shown;
    };
    // The pickers' title strips: 60 x 19 under the modulation icons, 71 x 19 under the units.
    const std::vector<Case> cases {
        { "Agitation", 60, 19, true, false, true },
        { "Control", 60, 19, true, false, true },
        { "Peak", 60, 19, false, false, true },
        { "TEP Tools Quenda", 40, 24, true, false, true },
        { "Agitation", 30, 19, true, true, true },
        { "Agitation", 8, 19, true, true, true },
        // No room at all, or too little for a word one pixel high.
        { "Agitation", 0, 19, false, false, false },
        { "Agitation", 1, 19, false, false, false },
    };

    const auto textPixel = [] (juce::Colour p) { return p.getAlpha() > 32; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " in " + juce::String (c.width) + " x " + juce::String (c.height));
        juce::LookAndFeel_V4 lookAndFeel;
        lookAndFeel.setColour (juce::Label::textColourId, juce::Colours::white);
        TitleComponent title (c.title);
        title.setLookAndFeel (&lookAndFeel);
        title.setBounds (4, 2, c.width, c.height);

        const auto& word = title.getSecond();
        EXPECT_EQ (word.isVisible(), c.shown);
        EXPECT_FALSE (title.getFirst().isVisible() && ! title.getSecond().isVisible());
        if (c.shown)
        {
            // Inside the title, which is as wide as what it shows.
            EXPECT_TRUE (juce::Rectangle<int> (0, 0, c.width, c.height).contains (word.getBounds()));
            EXPECT_EQ (title.getWidth(), word.getRight());
            const auto scale = word.getFont().getHorizontalScale();
            EXPECT_EQ (scale < 1.0f, c.narrowed);
            EXPECT_GE (scale, TitleComponent::minimumHorizontalScale);
            EXPECT_EQ (word.getHeight() < c.height, c.smaller);
            if (c.smaller)
                EXPECT_EQ (scale, TitleComponent::minimumHorizontalScale);
            // A narrowed word fills the room it was short of; a smaller one stays within it.
            if (c.narrowed && ! c.smaller)
                EXPECT_EQ (word.getWidth(), c.width);
            EXPECT_EQ (word.getFont().getHeight(), (float) word.getHeight());
            // Centred on the title's middle line.
            EXPECT_LE (std::abs (word.getBounds().getCentreY() - c.height / 2), 1);

            if (title.getWidth() > 0)
            {
                const auto image = test::paintComponent (title);
                EXPECT_GT (test::countPixels (image, image.getBounds(), textPixel), 0);
            }

            // Laying out again at the width it took changes nothing.
            const auto bounds = word.getBounds();
            title.setBounds (title.getBounds());
            title.resized();
            EXPECT_EQ (word.getBounds(), bounds);
        }
        else
        {
            EXPECT_EQ (title.getWidth(), 0);
        }
        title.setLookAndFeel (nullptr);
    }
}

TEST (TitleComponent, BarTakesTheSliderTrackColour)
{
    juce::LookAndFeel_V4 lookAndFeel;
    lookAndFeel.setColour (juce::Label::textColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::Slider::trackColourId, juce::Colours::red);

    TitleComponent title ("TEP Tools Quenda");
    title.setLookAndFeel (&lookAndFeel);
    title.setBounds (0, 0, 1000, 40);
    ASSERT_TRUE (title.getBar().isVisible());

    const auto image = test::paintComponent (title);
    const auto reddish = [] (juce::Colour p) { return p.getAlpha() > 64 && p.getRed() > p.getGreen() + 64; };
    const auto whitish = [] (juce::Colour p) { return p.getAlpha() > 64 && p.getGreen() > 128 && p.getRed() < p.getGreen() + 32; };
    EXPECT_GT (test::countPixels (image, title.getBar().getBounds(), reddish), 0);
    EXPECT_EQ (test::countPixels (image, title.getBar().getBounds(), whitish), 0);
    for (const auto* word : { &title.getFirst(), &title.getSecond(), &title.getThird() })
    {
        EXPECT_EQ (test::countPixels (image, word->getBounds(), reddish), 0);
        EXPECT_GT (test::countPixels (image, word->getBounds(), whitish), 0);
    }
    title.setLookAndFeel (nullptr);
}

TEST (TextBox, FitsItsWidthToItsTextAtEachNewHeight)
{
    TextBox box ("Quenda", juce::Font (Resources::regularTypeface()).withHeight (14.0f));
    for (const int h : { 30, 12, 50, 0 })
    {
        SCOPED_TRACE (h);
        box.setBounds (5, 7, 300, h);
        EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (5, 7, h > 0 ? widthIn (Resources::regularTypeface(), "Quenda", h) : 0, h));
        if (h > 0)
        {
            EXPECT_EQ (box.getFont().getHeight(), (float) h);
        }
    }

    // Wider text at the same height, wider box.
    TextBox wider ("Quenda Quenda", juce::Font (Resources::regularTypeface()));
    wider.setBounds (0, 0, 1, 30);
    box.setBounds (0, 0, 1, 30);
    EXPECT_GT (wider.getWidth(), box.getWidth());
}

} // namespace
} // namespace tep
