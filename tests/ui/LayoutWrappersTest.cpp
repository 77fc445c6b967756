/*
 * Tests the layout wrapper templates WithLabel, WithDoubleLabel, Padded, Centered, Transparent and
 * Opaque. Each wraps a content component and is checked through setSize, followed by the bounds,
 * flags, painted pixels or alpha it leaves. WithLabel gets most of the cases: how its label strip
 * is split off on each side, the label's text settings, and how names are squeezed, broken or cut
 * to fit under the unit look and feel. FixedSize stands for content that keeps a size of its own,
 * so Centered can be seen to centre it rather than stretch it.
 */
#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/LabelText.h"
#include "support/Pixels.h"
#include "ui/Centered.h"
#include "ui/LookAndFeel.h"
#include "ui/Opaque.h"
#include "ui/Padded.h"
#include "ui/Transparent.h"
#include "ui/WithLabel.h"

#include <vector>

namespace tep
{
namespace
{

// A component that insists on a size of its own whatever it is given.
struct FixedSize : juce::Component
{
    // The size is stored so resized can put it back.
    explicit FixedSize (juce::Point<int> sizeToKeep) : size (sizeToKeep) {}
    // Runs after every size change, so any size the parent sets is undone at once and only the
    // position survives.
    void resized() override { setSize (size.x, size.y); }
    juce::Point<int> size;
};

TEST (WithLabel, SplitsOffTheLabelOnItsSide)
{
    struct Case
    {
        const char* name;
        LabelPosition position;
        int labelSize;
        juce::Point<int> size;
        juce::Rectangle<int> label, content;
    };
    // The label takes labelSize along its side and the content takes the rest, so 200 wide with a
    // 41-px left label leaves 159 at x 41. A label larger than the wrapper is clamped to it, and
    // the content shrinks to zero rather than a negative size.
    const std::vector<Case> cases {
        { "left", LabelPosition::left, 41, { 200, 20 }, { 0, 0, 41, 20 }, { 41, 0, 159, 20 } },
        { "right", LabelPosition::right, 41, { 200, 20 }, { 159, 0, 41, 20 }, { 0, 0, 159, 20 } },
        { "above", LabelPosition::above, 15, { 100, 60 }, { 0, 0, 100, 15 }, { 0, 15, 100, 45 } },
        { "below", LabelPosition::below, 15, { 100, 60 }, { 0, 45, 100, 15 }, { 0, 0, 100, 45 } },
        { "label wider than the wrapper", LabelPosition::left, 80, { 50, 20 }, { 0, 0, 50, 20 }, { 50, 0, 0, 20 } },
        { "label higher than the wrapper", LabelPosition::above, 80, { 50, 20 }, { 0, 0, 50, 20 }, { 0, 20, 50, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WithLabel<juce::Component> wrapper (c.position, c.labelSize, "Amount");
        wrapper.setSize (c.size.x, c.size.y);
        EXPECT_EQ (wrapper.getLabel().getBounds(), c.label);
        EXPECT_EQ (wrapper.getContent().getBounds(), c.content);
    }
}

TEST (WithLabel, LabelShowsTheNameAndTakesNoClicks)
{
    struct Case
    {
        LabelPosition position;
        juce::Justification justification;
    };
    const std::vector<Case> cases {
        { LabelPosition::left, juce::Justification::centredLeft },
        { LabelPosition::right, juce::Justification::centredRight },
        { LabelPosition::above, juce::Justification::centredTop },
        { LabelPosition::below, juce::Justification::centredBottom },
    };
    for (const auto& c : cases)
    {
        WithLabel<juce::Component> wrapper (c.position, 30, "Amount");
        auto& label = wrapper.getLabel();
        EXPECT_EQ (label.getName(), "label");
        EXPECT_EQ (label.getText(), "Amount");
        EXPECT_EQ (label.getJustificationType(), c.justification);
        // BorderSize takes top, left, bottom and right, so the label keeps a 2-px margin at the
        // bottom only.
        EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0, 0, 2, 0));
        EXPECT_EQ (label.getMinimumHorizontalScale(), common::LookAndFeel::labelMinimumHorizontalScale);

        // Both flags start opposite to the expected values, so the calls must really write them.
        bool self = true, children = true;
        label.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        // The wrapper lets clicks pass to its children but takes none itself.
        wrapper.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_TRUE (children);
        // The label is the second child, so it is painted on top of the content.
        EXPECT_EQ (wrapper.getChildComponent (0), &wrapper.getContent());
        EXPECT_EQ (wrapper.getChildComponent (1), &label);

        // Under the program's look and feel the untouched label is drawn at 14 px.
        const auto font = common::getLookAndFeelInstance().getLabelFont (label);
        EXPECT_EQ (font.getHeight(), 14.0f);
        EXPECT_EQ (font.getExtraKerningFactor(), 0.01f);
    }

    // The left form, and a hidden label leaving everything to the content at the next layout.
    WithLabel<juce::Component> wrapper (41, "Amount");
    wrapper.setSize (200, 20);
    EXPECT_EQ (wrapper.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 41, 20));
    // Hiding the label takes effect only at the next layout, which the resize to 210 triggers.
    wrapper.getLabel().setVisible (false);
    wrapper.setSize (210, 20);
    EXPECT_EQ (wrapper.getContent().getBounds(), juce::Rectangle<int> (0, 0, 210, 20));

    // Other positions lay out no label.
    WithLabel<juce::Component> none (static_cast<LabelPosition> (7), 41, "Amount");
    none.setSize (200, 20);
    EXPECT_EQ (none.getContent().getBounds(), juce::Rectangle<int> (0, 0, 200, 20));
}

TEST (WithLabel, NamesFitTheirLabelsSqueezedBeforeCut)
{
    // Names and label sizes of the unit editors' slider strips (rows of 20 px) and of the side bar.
    struct Case
    {
        const char* text;
        LabelPosition position;
        int labelSize;
        juce::Point<int> size;
        juce::StringArray lines;
        bool squeezed, cut;
    };
    // Each row gives the expected lines, whether the text is scaled narrower than 1, and whether
    // it ends cut; lines are compared only for names that are not cut.
    const Case cases[] {
        { "Mix", LabelPosition::left, 37, { 200, 20 }, { "Mix" }, false, false },
        { "Spread", LabelPosition::left, 37, { 200, 20 }, { "Spread" }, true, false },
        { "Spread", LabelPosition::left, 40, { 200, 20 }, { "Spread" }, true, false },
        { "Slope", LabelPosition::left, 33, { 200, 20 }, { "Slope" }, true, false },
        { "Follow", LabelPosition::left, 37, { 200, 20 }, { "Follow" }, true, false },
        { "Select", LabelPosition::right, 37, { 200, 20 }, { "Select" }, true, false },
        { "Distance", LabelPosition::left, 47, { 200, 20 }, { "Distance" }, true, false },
        { "Feedback", LabelPosition::left, 52, { 200, 20 }, { "Feedback" }, true, false },
        { "Predelay", LabelPosition::left, 48, { 200, 20 }, { "Predelay" }, true, false },
        // Squeezing stops where a name would no longer read: the rest is cut.
        { "Inharmonicity", LabelPosition::left, 35, { 200, 20 }, {}, true, true },
        // Two lines' room: the name breaks between its words, never inside one.
        { "Morph time", LabelPosition::below, 30, { 44, 100 }, { "Morph", "time" }, false, false },
        { "Morph time", LabelPosition::below, 30, { 40, 100 }, { "Morph", "time" }, true, false },
        { "Morph time", LabelPosition::below, 30, { 74, 100 }, { "Morph time" }, false, false },
    };

    test::ScopedProgramLookAndFeel programLook (common::getUnitLookAndFeel());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " in " + juce::String (c.labelSize));
        WithLabel<juce::Component> wrapper (c.position, c.labelSize, c.text);
        wrapper.setSize (c.size.x, c.size.y);

        const auto text = test::layOutLabelText (wrapper.getLabel());
        // The font keeps 14 px in every case; fitting is done by horizontal scale alone.
        EXPECT_EQ (text.fontHeight, 14.0f); // squeezed, not shrunk
        EXPECT_EQ (text.cut, c.cut) << text.joined();
        if (! c.cut)
        {
            EXPECT_EQ (text.lines, c.lines) << text.joined();
        }
        // The scale never goes below the look and feel's minimum, allowing 0.001 for rounding.
        EXPECT_GE (text.scale, common::LookAndFeel::labelMinimumHorizontalScale - 0.001f);
        EXPECT_EQ (text.scale < 0.999f, c.squeezed) << text.scale;
        // A gap of 1 px or more inside a word would mean the letters were spread apart rather than
        // set together.
        EXPECT_LT (text.widestGapInWord, 1.0f);
        // The drawn text stays within the label area, allowing half a pixel on each side.
        EXPECT_GE (text.extent.getX(), text.area.getX() - 0.5f);
        EXPECT_LE (text.extent.getRight(), text.area.getRight() + 0.5f);
    }
}

TEST (WithLabel, SpreadIsDrawnWholeInItsStripLabel)
{
    // The last letter of "Spread" rises to ascender height; the dots of a cut "Spre…" do not.
    test::ScopedProgramLookAndFeel programLook (common::getUnitLookAndFeel());
    WithLabel<juce::Component> wrapper (37, "Spread");
    // Set on the wrapper so its painting uses the unit look and feel as the label layout does; it
    // is taken off again at the end of the test.
    wrapper.setLookAndFeel (&common::getUnitLookAndFeel());
    wrapper.setSize (200, 20);
    const auto image = test::paintComponent (wrapper);
    // Ink is any pixel above alpha 0x80 in the 37 x 20 label area on the left.
    const auto ink = test::paintedBounds (image, 0x80, { 0, 0, 37, 20 });
    ASSERT_FALSE (ink.isEmpty());
    // Ending at or before x 37 while spanning over 30 px means the whole word is drawn inside its
    // label.
    EXPECT_LE (ink.getRight(), 37);
    EXPECT_GT (ink.getWidth(), 30);

    // Looks at the last 2 columns of ink; a tall letter there tells the word's end apart from an
    // ellipsis.
    const auto lastLetter = test::paintedBounds (image, 0x80, { ink.getRight() - 2, 0, 2, 20 });
    EXPECT_GE (lastLetter.getHeight(), 8) << lastLetter.toString();
    wrapper.setLookAndFeel (nullptr);
}

TEST (WithLabel, DoubleLabelLaysOutTwice)
{
    // The outer label sits on the left, 50 px wide, and the content is itself a WithLabel with its
    // own 15-px label above.
    WithDoubleLabel<juce::Component> wrapper ("Outer", "Inner", 50, LabelPosition::above, 15, "");
    wrapper.setSize (200, 60);
    EXPECT_EQ (wrapper.getLabel().getText(), "Outer");
    EXPECT_EQ (wrapper.getContent().getLabel().getText(), "Inner");
    EXPECT_EQ (wrapper.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 50, 60));
    // The inner wrapper lays out again inside the 150 x 60 it is given, so its label and content
    // bounds are relative to it.
    EXPECT_EQ (wrapper.getContent().getBounds(), juce::Rectangle<int> (50, 0, 150, 60));
    EXPECT_EQ (wrapper.getContent().getLabel().getBounds(), juce::Rectangle<int> (0, 0, 150, 15));
    EXPECT_EQ (wrapper.getContent().getContent().getBounds(), juce::Rectangle<int> (0, 15, 150, 45));
}

TEST (Padded, KeepsAMarginAndNeverANegativeSize)
{
    struct Case
    {
        juce::Point<int> size;
        juce::Rectangle<int> content;
    };
    // The content keeps a 25-px margin on each side, and its size is the wrapper's less 50, never
    // below zero. So 50 x 51 gives 0 x 1, and 10 x 10 still places it at 25, 25 with no size.
    const std::vector<Case> cases {
        { { 330, 380 }, { 25, 25, 280, 330 } },
        { { 50, 51 }, { 25, 25, 0, 1 } },
        { { 40, 200 }, { 25, 25, 0, 150 } },
        { { 10, 10 }, { 25, 25, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        Padded<25, juce::Component> padded;
        padded.setSize (c.size.x, c.size.y);
        EXPECT_EQ (padded.getContent().getBounds(), c.content) << c.size.toString();
    }
}

TEST (Centered, CentresAContentThatSetsItsOwnSize)
{
    Centered<FixedSize> centred (juce::Point<int> (81, 20));
    centred.setSize (200, 50);
    // (200 - 81) / 2 = 59.5 lands on 59, and (50 - 20) / 2 = 15.
    EXPECT_EQ (centred.getContent().getBounds(), juce::Rectangle<int> (59, 15, 81, 20));

    // The content changing its size on its own is centred again.
    centred.getContent().size = { 100, 30 };
    centred.getContent().setSize (100, 30);
    // 100 x 30 in 200 x 50 centres at (50, 10), without any call on the wrapper itself.
    EXPECT_EQ (centred.getContent().getBounds(), juce::Rectangle<int> (50, 10, 100, 30));

    // A content that keeps the size it is given fills the wrapper.
    Centered<juce::Component> plain;
    plain.setSize (120, 40);
    EXPECT_EQ (plain.getContent().getBounds(), juce::Rectangle<int> (0, 0, 120, 40));
    // Started opposite to the expected values, so the call has to overwrite them.
    bool self = true, children = false;
    plain.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST (TransparentWithPointer, SeeThroughUntilTheMouseIsOverItOrAChild)
{
    Transparent<juce::Component> wrapper;
    juce::Component child;
    wrapper.setSize (200, 100);
    child.setBounds (100, 0, 100, 100);
    wrapper.addAndMakeVisible (child);
    // The tolerance allows for the alpha being held in 8-bit steps.
    EXPECT_NEAR (wrapper.getAlpha(), 0.7f, 1.0f / 255.0f);

    test::DesktopMouse mouse (wrapper);
    mouse.moveTo ({ 50, 50 });
    EXPECT_EQ (wrapper.getAlpha(), 1.0f);
    // Onto the child: an exit and an enter, ending opaque.
    mouse.moveTo ({ 150, 50 });
    EXPECT_EQ (wrapper.getAlpha(), 1.0f);
    mouse.moveTo ({ 50, 50 });
    EXPECT_EQ (wrapper.getAlpha(), 1.0f);
    // Leaving every part of the wrapper puts the alpha back to 0.7.
    mouse.moveAway();
    EXPECT_NEAR (wrapper.getAlpha(), 0.7f, 1.0f / 255.0f);
}

TEST (Opaque, PaintsTheWindowBackgroundOfItsLookAndFeel)
{
    struct Case
    {
        const char* name;
        common::LookAndFeel& lookAndFeel;
        juce::uint32 colour;
    };
    // Each look and feel paints its own window background colour; the default instance is checked
    // too.
    const std::vector<Case> cases {
        { "default", common::getLookAndFeelInstance(), 0xff141616 },
        { "main", common::getMainLookAndFeel(), 0xff1a1d1d },
        { "modulation", common::getModulationLookAndFeel(), 0xff242728 },
        { "unit", common::getUnitLookAndFeel(), 0xff2e3133 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The look and feel of the window the area is in.
        juce::Component window;
        // The area has no look and feel of its own, so it takes the one set on its parent window.
        window.setLookAndFeel (&c.lookAndFeel);
        Opaque<juce::Component> area;
        window.addAndMakeVisible (area);
        area.setSize (30, 20);
        EXPECT_TRUE (area.isOpaque());
        const auto image = test::paintComponent (area);
        // Two opposite corners are checked so the fill must cover the whole area.
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (c.colour));
        EXPECT_EQ (image.getPixelAt (29, 19), juce::Colour (c.colour));
        // Detached again before the window goes out of scope.
        window.setLookAndFeel (nullptr);
    }
}

} // namespace
} // namespace tep
