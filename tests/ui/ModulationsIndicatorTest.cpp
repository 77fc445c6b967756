/*
 * Tests modulationColour's palette and ModulationsIndicator, a strip of dots with one dot per link
 * on a parameter. The Connected fixture links three unipolar sources to a gain parameter and gives
 * them chain places that differ from their ids. The tests check that dots are laid out in chain
 * order, horizontally or vertically. They check that highlighting a link animates its dot into a
 * bar over the range its depth sweeps, and that new links and depth changes update the strip.
 */
#include <gtest/gtest.h>

#include "engine/ModulationTestSupport.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/ModulationColour.h"
#include "ui/ModulationsIndicator.h"

#include <set>
#include <vector>

namespace tep
{
namespace
{

TEST (ModulationColour, SixteenColoursTurnedATenthEverySixteenIds)
{
    const auto yellow = juce::Colour (0xffffff00).darker (0.2f);
    EXPECT_EQ (modulationColour (0), juce::Colour (0xffff0000));
    EXPECT_EQ (modulationColour (1), yellow.withRotatedHue (0.00625f));
    EXPECT_EQ (modulationColour (16), juce::Colour (0xffff0000).withRotatedHue (0.1f));
    EXPECT_EQ (modulationColour (17), yellow.withRotatedHue (17 * 0.00625f));
    EXPECT_EQ (modulationColour (5), juce::Colour (0xffee82ee).withRotatedHue (5 * 0.00625f));

    std::set<juce::uint32> colours;
    for (int id = 0; id < 32; ++id)
        colours.insert (modulationColour (id).getARGB());
    EXPECT_EQ (colours.size(), 32u);
}

// Three sources with an output range of 0 to 1, connected in id order to a unit's "gain"
// (0 to 10 at 5); the sources' places in the chain are 2, 0, 1, so the dots come in the order of
// sources 1, 2, 0.
struct Connected
{
    Connected()
    {
        unipolar.outputRange = { 0.0f, 1.0f };
        // The places become the sources' chain indices: source 0 takes index 2, source 1 takes 0
        // and source 2 takes 1.
        const int places[] { 2, 0, 1 };
        for (int id = 0; id < 3; ++id)
        {
            auto& source = sources.add (id, unipolar);
            source.setIndex (places[id]);
            connectModulation (gain.connections, source, gain, false, false);
        }
    }

    ModulationSource::ParameterLink& linkOf (int sourceId)
    {
        for (const auto& link : gain.getLinks())
            if (link->source->getId() == sourceId)
                return *link;
        // Asking for a source with no link on gain throws, so a wrong test setup fails loudly.
        throw std::runtime_error ("no link");
    }

    // Members are built in declaration order, so probe and globals exist before sources uses them,
    // and sources and undoManager exist before unit.
    juce::UndoManager undoManager;
    test::SourceProbe probe;
    Globals globals;
    test::TestSources sources { globals, probe };
    ModuleDescription unipolar = test::makeTestSourceDescription (probe);
    test::ModulatedHost unit { sources, &undoManager };
    ModulatedParameter& gain { unit.param ("gain") };
};

std::vector<juce::Rectangle<int>> dotBounds (const ModulationsIndicator& indicator)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (int i = 0; i < indicator.getNumDots(); ++i)
        bounds.push_back (indicator.getDot (i).getBounds());
    return bounds;
}

TEST (ModulationsIndicator, DotsInChainOrderFromTheLeftOrFromTheBottom)
{
    Connected c;
    // The second argument selects the orientation: 0 gives a horizontal strip and 1 a vertical
    // one.
    ModulationsIndicator horizontal (&c.gain, 0, {});
    horizontal.setSize (100, 4);
    ModulationsIndicator vertical (&c.gain, 1, {});
    vertical.setSize (4, 100);

    for (auto* indicator : { &horizontal, &vertical })
    {
        ASSERT_EQ (indicator->getNumDots(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (indicator->getDot (i).getLink().source->getId(), (i + 1) % 3);
        bool self = true, children = true;
        // The strip ignores mouse clicks both for itself and for its children.
        indicator->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
    // Dots are 4 pixels with a 6-pixel pitch. The vertical strip stacks them up from the bottom:
    // 100 − 4 = 96, then 90 and 84.
    EXPECT_EQ (dotBounds (horizontal), (std::vector<juce::Rectangle<int>> { { 0, 0, 4, 4 }, { 6, 0, 4, 4 }, { 12, 0, 4, 4 } }));
    EXPECT_EQ (dotBounds (vertical), (std::vector<juce::Rectangle<int>> { { 0, 96, 4, 4 }, { 0, 90, 4, 4 }, { 0, 84, 4, 4 } }));

    // Each dot is a circle (of diameter 3.6) in its source's colour: corners barely touched.
    auto& dot = horizontal.getDot (0);
    const auto image = test::paintComponent (dot);
    for (const auto corner : { juce::Point<int> (0, 0), { 3, 0 }, { 0, 3 }, { 3, 3 } })
        EXPECT_LT (image.getPixelAt (corner.x, corner.y).getAlpha(), 0x30) << corner.toString();
    EXPECT_EQ (image.getPixelAt (2, 1), modulationColour (1));
    EXPECT_EQ (image.getPixelAt (1, 2), modulationColour (1));

    // A new connection rebuilds the strip.
    auto& fourth = c.sources.add (3, c.unipolar);
    fourth.setIndex (3);
    connectModulation (c.gain.connections, fourth, c.gain, false, false);
    // Connecting a fourth source rebuilds the strip at once, with its dot appended at x = 18.
    EXPECT_EQ (horizontal.getNumDots(), 4);
    EXPECT_EQ (horizontal.getDot (3).getBounds(), juce::Rectangle<int> (18, 0, 4, 4));
}

TEST (ModulationsIndicator, HighlightStretchesADotOverTheRangeItSweeps)
{
    struct Case
    {
        const char* name;
        float value; // normalised
        float scale;
        // Dots in order: before the bar, the bar, after it.
        std::vector<juce::Rectangle<int>> bounds;
        float left, right; // the bar's insets
    };
    // Value v at x = 10 + 80 v; the bar starts half a dot before it and reaches the depth times
    // L = 100 - 4 beyond the dot.
    const std::vector<Case> cases {
        { "up", 0.5f, 0.5f, { { 42, 0, 4, 4 }, { 48, 0, 52, 4 }, { 102, 0, 4, 4 } }, 0.0f, 0.0f },
        { "down", 0.5f, -0.5f, { { -6, 0, 4, 4 }, { 0, 0, 52, 4 }, { 54, 0, 4, 4 } }, 0.0f, 0.0f },
        { "between pixels", 0.505f, 0.5f, { { 42, 0, 5, 4 }, { 48, 0, 53, 4 }, { 102, 0, 5, 4 } }, 0.4f, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Connected connected;
        // Worked example for "up": v = 0.5 gives x = 10 + 80 × 0.5 = 50. The bar starts 2 pixels
        // earlier at 48 and is 4 + 0.5 × 96 = 52 wide, and the other dots shift to 42 and 102. For
        // "between pixels", v = 0.505 gives 48.4, hence the insets of 0.4 and 0.6.
        connected.gain.setValueNotifyingHost (c.value);
        // Source 2 has chain index 1, so its link is the middle dot.
        auto& link = connected.linkOf (2); // the second dot
        link.scaleValue = c.scale;
        ASSERT_TRUE (test::deliverPendingMessages());

        ModulationsIndicator indicator (&connected.gain, 0, [] (float v) { return juce::Point<float> (10.0f + 80.0f * v, 2.0f); });
        indicator.setSize (100, 4);
        const auto before = dotBounds (indicator);

        indicator.setHighlightedLink (&link);
        EXPECT_TRUE (indicator.getDot (1).isHighlighted());
        EXPECT_EQ (indicator.getLastAnimationMilliseconds(), ModulationsIndicator::switchMilliseconds);
        // Bounds are unchanged right after the call because the movement happens only on the
        // animation's timer.
        EXPECT_EQ (dotBounds (indicator), before); // it moves on the animation's timer
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return dotBounds (indicator) == c.bounds; }))
            << dotBounds (indicator)[1].toString();
        EXPECT_NEAR (indicator.getDot (1).left, c.left, 1e-4f);
        EXPECT_NEAR (indicator.getDot (1).right, c.right, 1e-4f);

        // The bar darkens towards the side the depth starts from.
        const auto image = test::paintComponent (indicator.getDot (1));
        const auto leftEnd = image.getPixelAt (4, 2).getBrightness();
        const auto rightEnd = image.getPixelAt (image.getWidth() - 5, 2).getBrightness();
        // Brightness is sampled 4 pixels in from each end, and the darker end must match the sign
        // of the depth.
        EXPECT_EQ (leftEnd < rightEnd, c.scale > 0.0f);
    }
}

TEST (ModulationsIndicator, HighlightAnimatesBetweenConnectionsAndFollowsTheDepth)
{
    Connected c;
    ModulationsIndicator indicator (&c.gain, 0, [] (float v) { return juce::Point<float> (10.0f + 80.0f * v, 2.0f); });
    indicator.setSize (100, 4);
    const auto row = dotBounds (indicator);
    const auto settled = [&indicator] (const std::vector<juce::Rectangle<int>>& expected) {
        return test::runMessageLoopUntil ([&] { return dotBounds (indicator) == expected; });
    };

    auto& second = c.linkOf (2);
    auto& third = c.linkOf (0);
    second.scaleValue = 0.5f;
    third.scaleValue = 0.25f;
    ASSERT_TRUE (test::deliverPendingMessages());

    indicator.setHighlightedLink (&second);
    EXPECT_EQ (indicator.getLastAnimationMilliseconds(), 250);
    EXPECT_TRUE (settled ({ { 42, 0, 4, 4 }, { 48, 0, 52, 4 }, { 102, 0, 4, 4 } }));

    // The same connection again changes nothing.
    indicator.setHighlightedLink (&second);
    // Highlighting the already highlighted link must leave the bar in place.
    EXPECT_EQ (dotBounds (indicator)[1], juce::Rectangle<int> (48, 0, 52, 4));

    indicator.setHighlightedLink (&third);
    // With a depth of 0.25 the third bar is 4 + 0.25 × 96 = 28 wide at x = 48, and the dots before
    // it move to 36 and 42.
    EXPECT_EQ (indicator.getLastAnimationMilliseconds(), 200);
    EXPECT_TRUE (settled ({ { 36, 0, 4, 4 }, { 42, 0, 4, 4 }, { 48, 0, 28, 4 } }));

    // The bar follows a new depth of its connection at once.
    third.scaleValue = 0.5f;
    ASSERT_TRUE (test::deliverPendingMessages());
    // A depth change on the highlighted link resizes its bar at once, without an animation: 0.5
    // gives a width of 52 again.
    EXPECT_EQ (dotBounds (indicator)[2], juce::Rectangle<int> (48, 0, 52, 4));

    indicator.setHighlightedLink (nullptr);
    EXPECT_EQ (indicator.getLastAnimationMilliseconds(), 250);
    // Clearing the highlight animates back to the original row of dots.
    EXPECT_TRUE (settled (row));
}

} // namespace
} // namespace tep
