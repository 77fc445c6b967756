/*
 * Checks the WithIcon, WithLabel and Transparent wrappers, which take the wrapped control's
 * constructor arguments after their own. The tests cover where the icon or label sits beside the
 * content, where names come from, and that transparent controls start partly see-through.
 */
#include <gtest/gtest.h>

#include "resources/Resources.h"
#include "ui/Button.h"
#include "ui/CombBench.h"
#include "ui/Slider.h"
#include "ui/Transparent.h"
#include "ui/WithIcon.h"
#include "ui/WithLabel.h"

#include <vector>

namespace tep
{
namespace
{

using test::CombBench;

TEST (ParameterWrappers, IconAndLabelSlidersLayOutTheParameterSlider)
{
    CombBench b;
    {
        SCOPED_TRACE ("icon on the left, inset 6");
        // The icon's width is the height minus the inset of 6: 20 − 6 = 14, which leaves 106 of
        // 120 for the slider.
        WithIcon<Slider> wrapper (Resources::padlockIcon(), b.document(), "damping");
        wrapper.setSize (120, 20);
        EXPECT_EQ (wrapper.getIconButton().getBounds(), juce::Rectangle<int> (0, 0, 14, 20));
        EXPECT_EQ (wrapper.getContent().getBounds(), juce::Rectangle<int> (14, 0, 106, 20));
        EXPECT_EQ (wrapper.getContent().getFloatParameter(), &b.param ("damping"));
        EXPECT_EQ (wrapper.getIconButton().getName(), "Damp");
        // Both flags start true, so reading false proves getInterceptsMouseClicks wrote them.
        bool clicks = true, childClicks = true;
        wrapper.getIconButton().getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
        EXPECT_EQ (wrapper.getIconButton().getFloatParameter(), nullptr);
        EXPECT_NE (wrapper.getIconButton().getCurrentImage(), nullptr);

        // An inset larger than the wrapper leaves no icon rather than a negative one.
        wrapper.setSize (120, 4);
        EXPECT_EQ (wrapper.getIconButton().getWidth(), 0);
        EXPECT_EQ (wrapper.getContent().getBounds(), juce::Rectangle<int> (0, 0, 120, 4));
    }
    {
        SCOPED_TRACE ("labelled, with and without a name");
        // 41 is the label width on the left, so the slider gets 200 − 41 = 159.
        WithLabel<Slider> named (41, b.document(), "damping", "Damping");
        named.setSize (200, 20);
        EXPECT_EQ (named.getLabel().getText(), "Damping");
        EXPECT_EQ (named.getContent().getBounds(), juce::Rectangle<int> (41, 0, 159, 20));

        // With no name given, the label takes the parameter's long name.
        WithLabel<Slider> unnamed (LabelPosition::above, 20, b.document(), "transpose");
        EXPECT_EQ (unnamed.getLabel().getText(), "Transposition");

        // The outer wrapper, 30 wide and given no name, shows an empty label; the inner one takes
        // the parameter's name.
        WithLabel<WithLabel<Slider>> twice (30, LabelPosition::left, 41, b.document(), "spread");
        EXPECT_TRUE (twice.getLabel().getText().isEmpty());
        EXPECT_EQ (twice.getContent().getLabel().getText(), "Spread");
    }
}

TEST (ParameterWrappers, TransparentControlsStartSeeThrough)
{
    CombBench b;
    Transparent<Slider> slider (Slider::horizontalSettings, b.document(), "damping");
    Transparent<WithLabel<Slider>> labelled (41, b.document(), "spread", "Spread");
    Transparent<Button> button ("Disconnect", &Resources::padlockIcon());

    // The tolerance of 1/255 allows for alpha being kept in 8-bit steps.
    for (const auto alpha : { slider.getAlpha(), labelled.getAlpha(), button.getAlpha() })
        EXPECT_NEAR (alpha, 0.7f, 1.0f / 255.0f);

    EXPECT_EQ (button.getTooltip(), "Disconnect");
    EXPECT_EQ (button.getSettings().margin, 6);
    EXPECT_TRUE (button.getSettings().fill && button.getSettings().outline);
    EXPECT_FALSE (button.getClickingTogglesState());
    EXPECT_NE (button.getCurrentImage(), nullptr);
}

} // namespace
} // namespace tep
