/*
 * Tests the shared graphics resources: the Lato typefaces (with glyphs they lack drawn by a
 * fallback face), the icon and logo drawables, the window-button paths and the arrow outlines.
 * Most checks call a getter twice and compare pointers or addresses to prove one object is made
 * and reused. They then paint into small images with the pixel helpers to check that something is
 * drawn, where it lands and that it is black only. The module descriptions are checked to hand out
 * these same icon objects.
 */
#include <gtest/gtest.h>

#include "engine/GainMeterAudioProcessor.h"
#include "resources/Resources.h"
#include "support/Pixels.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

#include <functional>
#include <vector>

namespace tep
{
namespace
{

using test::countPixels;
using test::paintedBounds;
using test::paintImage;

// The outline of the text as the typeface draws it: empty when it has no glyph for it.
juce::Path outlineOf (juce::Typeface::Ptr typeface, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (typeface).withHeight (20.0f), text, 0.0f, 0.0f);
    juce::Path outline;
    // createPath adds the outline of every placed glyph, so the path covers the whole text at
    // height 20.
    glyphs.createPath (outline);
    return outline;
}

TEST (Resources, TypefacesAreTheLatoFacesMadeOnce)
{
    struct Case
    {
        const char* name;
        std::function<juce::Typeface::Ptr()> getter;
        const char* style;
    };
    const std::vector<Case> cases {
        { "hairline", Resources::hairlineTypeface, "Hairline" },
        { "hairline italic", Resources::hairlineItalicTypeface, "Hairline Italic" },
        { "regular", Resources::regularTypeface, "Regular" },
        { "italic", Resources::italicTypeface, "Italic" },
        { "bold", Resources::boldTypeface, "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto typeface = c.getter();
        ASSERT_NE (typeface, nullptr);
        // The second call returns the same pointer, so each face is made once and cached.
        EXPECT_EQ (c.getter(), typeface);
        EXPECT_EQ (typeface->getName(), "Lato");
        EXPECT_EQ (typeface->getStyle(), c.style);
        // Both a plain letter and a non-ASCII character must give a non-empty outline.
        EXPECT_FALSE (outlineOf (typeface, "A").isEmpty());
        EXPECT_FALSE (outlineOf (typeface, juce::CharPointer_UTF8 ("\xe2\x86\x91")).isEmpty());
        // Lato has no light vertical bar: the fallback face draws a tall, thin one, not Lato's
        // wide "missing glyph" box.
        const auto bar = outlineOf (typeface, juce::CharPointer_UTF8 ("\xe2\x9d\x98")).getBounds();
        EXPECT_GT (bar.getHeight(), 10.0f);
        EXPECT_LT (bar.getWidth(), bar.getHeight() * 0.25f);
        // Lato's own text around it keeps its place and its kerning.
        const auto alone = juce::Font (typeface).withHeight (20.0f).getStringWidthFloat ("AV");
        const auto mixed = juce::Font (typeface).withHeight (20.0f).getStringWidthFloat (juce::String ("AV") + juce::String (juce::CharPointer_UTF8 ("\xe2\x9d\x98")));
        // Adding the bar widens the string. AV alone is narrower than A plus V measured
        // separately, which only kerning between them explains.
        EXPECT_GT (mixed, alone);
        EXPECT_LT (alone, juce::Font (typeface).withHeight (20.0f).getStringWidthFloat ("A") + juce::Font (typeface).withHeight (20.0f).getStringWidthFloat ("V"));
    }

    // Five faces, not one face five times.
    const auto widthOf = [] (juce::Typeface::Ptr t) { return outlineOf (t, "Quenda").getBounds().getWidth(); };
    EXPECT_NE (widthOf (Resources::regularTypeface()), widthOf (Resources::boldTypeface()));
}

// The drawing is shared, parsed with its view box, draws something of at least `extent` pixels
// each way at 48 x 48, and all of it black so that buttons can recolour it.
void expectSharedBlackIcon (const std::function<const juce::Drawable&()>& getter, juce::Rectangle<float> viewBox, int extent)
{
    const auto& icon = getter();
    // The same address from two calls means one drawing is shared by every user.
    EXPECT_EQ (&getter(), &icon);
    ASSERT_NE (dynamic_cast<const juce::DrawableComposite*> (&icon), nullptr);
    EXPECT_EQ (dynamic_cast<const juce::DrawableComposite&> (icon).getContentArea(), viewBox);

    const auto image = paintImage (48, 48, [&] (juce::Graphics& g) {
        icon.drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
    });
    // More than 40 fully opaque pixels at 48 x 48 rules out a faint or empty drawing.
    EXPECT_GT (countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getAlpha() == 255; }), 40);
    EXPECT_GT (paintedBounds (image).getWidth(), extent);
    EXPECT_GT (paintedBounds (image).getHeight(), extent);
    // OR-ing the channels is nonzero when any channel is, so every visible pixel must have all
    // three at 0, that is, black.
    EXPECT_EQ (countPixels (image, image.getBounds(),
                           [] (juce::Colour p) { return p.getAlpha() > 0 && (p.getRed() | p.getGreen() | p.getBlue()) != 0; }),
               0);
}

TEST (Resources, IconsAreSharedBlackDrawingsInTheirViewBoxes)
{
    struct Case
    {
        const char* name;
        std::function<const juce::Drawable&()> getter;
        juce::Rectangle<float> viewBox;
    };
    // Most icons share a 601-unit square; the others list their own boxes, the gain stage's
    // starting at y = −960.
    const juce::Rectangle<float> square (0.0f, 0.0f, 601.0f, 601.0f);
    const std::vector<Case> cases {
        { "agitation", Resources::agitationIcon, square },
        { "band", Resources::bandIcon, square },
        { "comb", Resources::combIcon, square },
        { "control", Resources::controlIcon, square },
        { "gain", Resources::gainIcon, square },
        { "gen", Resources::genIcon, square },
        { "peak", Resources::peakIcon, square },
        { "pitch", Resources::pitchIcon, square },
        { "play", Resources::playIcon, square },
        { "time", Resources::timeIcon, { 0.0f, 0.0f, 600.0f, 601.0f } },
        { "viz", Resources::vizIcon, { 0.0f, 0.0f, 601.0f, 600.0f } },
        { "gain stage", Resources::gainStageIcon, { 0.0f, -960.0f, 960.0f, 960.0f } },
        { "padlock", Resources::padlockIcon, { 0.0f, 0.0f, 24.0f, 24.0f } },
        { "grid", Resources::gridIcon, { 0.0f, 0.0f, 48.0f, 48.0f } },
        { "dice", Resources::diceIcon, { 0.0f, 0.0f, 24.0f, 24.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectSharedBlackIcon (c.getter, c.viewBox, 24);
    }
}

TEST (Resources, SourceIconsAreSharedBlackDrawings)
{
    struct Case
    {
        const char* name;
        std::function<const juce::Drawable&()> getter;
        juce::Rectangle<float> viewBox;
        // The play and pause signs are narrow and the single wave flat by nature.
        int extent;
    };
    const juce::Rectangle<float> large (0.0f, 0.0f, 48.0f, 48.0f);
    const juce::Rectangle<float> small (0.0f, 0.0f, 24.0f, 24.0f);
    const juce::Rectangle<float> waves (0.0f, -960.0f, 960.0f, 960.0f);
    const std::vector<Case> cases {
        { "play triangle", Resources::playTriangleIcon, large, 20 },
        { "pause", Resources::pauseIcon, large, 20 },
        { "stop", Resources::stopIcon, large, 20 },
        { "wave", Resources::waveIcon, waves, 8 },
        { "three waves", Resources::spectrogramIcon, waves, 24 },
        { "stopwatch", Resources::stopwatchIcon, small, 24 },
        { "loop", Resources::loopIcon, small, 24 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectSharedBlackIcon (c.getter, c.viewBox, c.extent);
    }
}

TEST (Resources, LogoIsSharedAndInItsViewBox)
{
    const auto& logo = Resources::logo();
    EXPECT_EQ (&Resources::logo(), &logo);
    ASSERT_NE (dynamic_cast<const juce::DrawableComposite*> (&logo), nullptr);
    // The logo's view box is 165.4 wide, so a 166 x 80 image holds it at scale 1.
    EXPECT_EQ (dynamic_cast<const juce::DrawableComposite&> (logo).getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, 165.4f, 80.0f));
    EXPECT_FALSE (paintedBounds (paintImage (166, 80, [&] (juce::Graphics& g) { logo.draw (g, 1.0f); })).isEmpty());
}

TEST (Resources, ModulesShowTheirIcons)
{
    // Comparing addresses shows the module descriptions return the shared drawings rather than
    // copies.
    EXPECT_EQ (&band::description.icon(), &Resources::bandIcon());
    EXPECT_EQ (&comb::description.icon(), &Resources::combIcon());
    // Both the input and the output gain stage use the one gain-stage icon.
    for (const auto* stage : { "input", "output" })
        EXPECT_EQ (&common::GainMeterAudioProcessor::makeDescription (stage).icon(), &Resources::gainStageIcon());
}

TEST (Resources, WindowShapesFillOnlyTwoOppositeCorners)
{
    struct Case
    {
        const char* name;
        const juce::Path& path;
        juce::DrawablePath (*icon)();
        std::vector<juce::Point<int>> filled;
        std::vector<juce::Point<int>> empty;
    };
    const std::vector<Case> cases {
        // Outward corners: the triangles hold the corners of the square.
        { "maximize", Resources::maximizePath(), Resources::maximizeIcon,
          { { 0, 0 }, { 1, 1 }, { 11, 11 }, { 10, 10 } },
          { { 11, 0 }, { 0, 11 }, { 6, 6 }, { 5, 5 }, { 4, 4 }, { 7, 7 } } },
        // Inward corners: the right angles point at the centre, the outer corners stay empty.
        { "restore", Resources::restorePath(), Resources::restoreIcon,
          { { 3, 3 }, { 8, 8 } },
          { { 0, 0 }, { 11, 11 }, { 11, 0 }, { 0, 11 }, { 6, 6 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two drawables with equal copies of the shape.
        const auto first = c.icon();
        const auto second = c.icon();
        EXPECT_NE (&first, &second);
        EXPECT_EQ (first.getPath(), c.path);
        EXPECT_EQ (second.getPath(), c.path);

        const auto image = paintImage (12, 12, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::black);
            // The path is in unit coordinates; scaling by 12 fills the 12 x 12 image, so pixel (x,
            // y) covers the path from x/12 to (x + 1)/12.
            g.fillPath (c.path, juce::AffineTransform::scale (12.0f));
        });
        // Filled points need alpha above 240, which tolerates antialiased edges; empty points need
        // exactly 0.
        for (const auto& p : c.filled)
            EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 240) << p.toString();
        for (const auto& p : c.empty)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

        const auto inked = [&] (juce::Rectangle<int> quarter) {
            return countPixels (image, quarter, [] (juce::Colour p) { return p.getAlpha() > 0; });
        };
        // For both shapes the top-left and bottom-right quarters carry ink and the other two carry
        // none.
        EXPECT_GT (inked ({ 0, 0, 6, 6 }), 0);
        EXPECT_GT (inked ({ 6, 6, 6, 6 }), 0);
        EXPECT_EQ (inked ({ 6, 0, 6, 6 }), 0);
        EXPECT_EQ (inked ({ 0, 6, 6, 6 }), 0);
    }
}

TEST (Resources, ArrowsAreSharedStrokeOutlines)
{
    for (auto* getter : { &Resources::arrowIcon, &Resources::doubleArrowIcon })
    {
        const auto& icon = (*getter)();
        EXPECT_EQ (&(*getter)(), &icon);
        // The outline of a 0.19-wide stroke of a line spanning 0..1.2 by 0..1: the ends are cut
        // square at y = 1, the mitred tip rises above y = 0.
        const auto bounds = icon.getPath().getBounds();
        // The stroke adds about 0.095 on each side of the 1.2 span, so the width must land between
        // 1.2 and 1.5.
        EXPECT_NEAR (bounds.getBottom(), 1.0f, 0.1f);
        EXPECT_LT (bounds.getY(), 0.0f);
        EXPECT_GT (bounds.getWidth(), 1.2f);
        EXPECT_LT (bounds.getWidth(), 1.5f);
    }
    // The two outlines differ, so the double arrow is not the single arrow reused.
    EXPECT_NE (Resources::arrowIcon().getPath(), Resources::doubleArrowIcon().getPath());
}

} // namespace
} // namespace tep
