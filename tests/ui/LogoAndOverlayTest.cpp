/*
 * Checks two painted components by rendering them to images. RoundedOverlay makes each corner
 * square or rounded as its two flags ask. LogoComponent draws the logo left-aligned, vertically
 * centred and scaled to fit, and also carries a pointing-hand cursor and a cached image.
 */
#include <gtest/gtest.h>

#include "resources/Resources.h"
#include "support/Pixels.h"
#include "ui/LogoComponent.h"
#include "ui/RoundedOverlay.h"

#include <vector>

namespace tep
{
namespace
{

TEST (RoundedOverlay, CornersAreSquareOrRoundedAsFlagged)
{
    struct Case
    {
        bool squareBottomRight, squareTop;
        // Top-left, top-right, bottom-left, bottom-right: filled to the very corner pixel.
        bool corners[4];
    };
    // squareBottomRight squares only the bottom-right corner and squareTop squares both top
    // corners; the bottom-left stays rounded in every case.
    const std::vector<Case> cases {
        { false, false, { false, false, false, false } },
        { true, false, { false, false, false, true } },
        { false, true, { true, true, false, false } },
        { true, true, { true, true, false, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.squareBottomRight) + juce::String ((int) c.squareTop));
        RoundedOverlay overlay (juce::Colours::white, 10, c.squareBottomRight, c.squareTop);
        overlay.setSize (100, 60);
        const auto image = test::paintComponent (overlay);

        const juce::Point<int> corners[] { { 0, 0 }, { 99, 0 }, { 0, 59 }, { 99, 59 } };
        for (int i = 0; i < 4; ++i)
        {
            // A rounded corner leaves its very corner pixel fully clear, while a square one fills
            // it.
            const auto alpha = image.getPixelAt (corners[i].x, corners[i].y).getAlpha();
            if (c.corners[i])
                EXPECT_GT (alpha, 240) << i;
            else
                EXPECT_EQ (alpha, 0) << i;
        }
        EXPECT_EQ (image.getPixelAt (50, 30), juce::Colours::white);
        // A rounded corner of 10 px still fills the edges a little way in.
        EXPECT_GT (image.getPixelAt (10, 0).getAlpha(), 240);
        EXPECT_GT (image.getPixelAt (0, 10).getAlpha(), 240);
    }
}

TEST (LogoComponent, DrawsTheLogoLeftAlignedAndScaledToFit)
{
    struct Case
    {
        int width, height;
        // Which side limits the scale.
        bool heightBound;
    };
    const std::vector<Case> cases {
        { 400, 80, true },
        { 100, 100, false },
        { 300, 40, true },
    };
    const auto drawing = Resources::logo().getDrawableBounds();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        LogoComponent logo;
        logo.setSize (c.width, c.height);
        // Ink here is any pixel above alpha 32, taken over the whole image.
        const auto painted = test::paintedBounds (test::paintComponent (logo), 32).toFloat();
        ASSERT_FALSE (painted.isEmpty());
        // Where the drawing goes when aligned left, centred vertically and scaled to fit.
        const auto scale = c.heightBound ? (float) c.height / drawing.getHeight() : (float) c.width / drawing.getWidth();
        const auto placedHeight = drawing.getHeight() * scale;
        const juce::Rectangle<float> placed (0.0f, ((float) c.height - placedHeight) * 0.5f, drawing.getWidth() * scale, placedHeight);
        // Inside the placed area and filling most of it: nothing is cut, nothing centred sideways.
        EXPECT_TRUE (placed.expanded (1.0f).contains (painted)) << painted.toString();
        EXPECT_GT (painted.getWidth(), placed.getWidth() * 0.85f);
        EXPECT_GT (painted.getHeight(), placed.getHeight() * 0.75f);
        // Starting within a tenth of the placed width from the left shows the drawing is not
        // centred sideways.
        EXPECT_LT (painted.getX(), placed.getWidth() * 0.1f);
    }

    LogoComponent logo;
    EXPECT_TRUE (logo.getName().isEmpty());
    EXPECT_EQ (logo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // A non-null cache means JUCE paints the logo through a CachedComponentImage.
    EXPECT_NE (logo.getCachedComponentImage(), nullptr);
}

} // namespace
} // namespace tep
