/*
 * Builds the program's shared graphic resources from embedded data: five typefaces wrapped in
 * FallbackTypeface, a set of SVG drawings, and a few icons made from paths in a unit square. Each
 * getter made by the two macros builds its object on the first call into a function-local static
 * and returns that object afterwards. A failed decode yields something that draws nothing rather
 * than null. Building the first typeface also sets the framework's fallback font name, so it is
 * set before any of these faces can consult it.
 */
#include "resources/Resources.h"

#include "resources/FallbackTypeface.h"

#include "ResourceData.h"

namespace tep::Resources
{

juce::DrawablePath strokedIcon (const juce::Path& line, float thickness)
{
    juce::Path outline;
    // Mitered joints keep sharp corners, and butt ends stop exactly at the end points. The
    // resulting outline is then filled rather than stroked.
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, line);

    juce::DrawablePath drawable;
    drawable.setPath (outline);
    drawable.setFill (juce::Colours::black);
    return drawable;
}

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    // Lato has no light vertical bar: such glyphs come from a face every machine with the
    // program's dependencies has.
    static const bool fallbackSet = [] {
        // The static's initialisation runs this lambda only once, even when several getters reach
        // it at the same time.
        juce::Font::setFallbackFontName ("DejaVu Sans");
        return true;
    }();
    juce::ignoreUnused (fallbackSet);

    return new FallbackTypeface (data, size);
}

std::unique_ptr<juce::Drawable> makeDrawable (const char* data, int size)
{
    // Returns null for data that is not a readable image. The empty composite keeps every drawing
    // getter able to return a reference.
    if (auto drawable = juce::Drawable::createFromImageData (data, (size_t) size))
        return drawable;

    return std::make_unique<juce::DrawableComposite>(); // draws nothing
}

juce::Path makeTriangles (std::initializer_list<juce::Point<float>> first, std::initializer_list<juce::Point<float>> second)
{
    juce::Path path;
    // Each list becomes one closed polygon. A list needs at least one point, because its first
    // point is read unchecked.
    for (const auto& corners : { first, second })
    {
        auto point = corners.begin();
        path.startNewSubPath (*point);
        while (++point != corners.end())
            path.lineTo (*point);
        path.closeSubPath();
    }
    return path;
}

juce::DrawablePath makeStrokedLine (std::initializer_list<juce::Point<float>> points)
{
    juce::Path line;
    auto point = points.begin();
    line.startNewSubPath (*point);
    // The same rule as makeTriangles: an open polyline through the points, needing at least one
    // point.
    while (++point != points.end())
        line.lineTo (*point);

    // The thickness is in the same units as the points, so the stroke scales with the icon.
    return strokedIcon (line, 0.19f);
}

juce::DrawablePath makeShapeIcon (const juce::Path& path)
{
    juce::DrawablePath drawable;
    drawable.setPath (path);
    drawable.setFill (juce::Colours::black);
    return drawable;
}
} // namespace

juce::DrawablePath filledIcon (const juce::Path& shape)
{
    return makeShapeIcon (shape);
}

// The object lives in a function-local static: it is built on the first call, shared by all later
// calls and kept until the program exits.
#define TEP_TYPEFACE(getter, name)                                                   \
    juce::Typeface::Ptr getter()                                                     \
    {                                                                                \
        static const auto typeface = makeTypeface (binary::name, binary::name##Size); \
        return typeface;                                                             \
    }

TEP_TYPEFACE (hairlineTypeface, LatoHairline_ttf)
TEP_TYPEFACE (hairlineItalicTypeface, LatoHairlineItalic_ttf)
TEP_TYPEFACE (regularTypeface, LatoRegular_ttf)
TEP_TYPEFACE (italicTypeface, LatoItalic_ttf)
TEP_TYPEFACE (boldTypeface, LatoBold_ttf)

#define TEP_DRAWING(getter, name)                                                       \
    const juce::Drawable& getter()                                                      \
    {                                                                                   \
        static const auto drawable = makeDrawable (binary::name, binary::name##Size); \
        return *drawable;                                                               \
    }

TEP_DRAWING (agitationIcon, agitation_svg)
TEP_DRAWING (bandIcon, band_svg)
TEP_DRAWING (combIcon, comb_svg)
TEP_DRAWING (controlIcon, control_svg)
TEP_DRAWING (gainIcon, gain_svg)
TEP_DRAWING (genIcon, gen_svg)
TEP_DRAWING (peakIcon, peak_svg)
TEP_DRAWING (pitchIcon, pitch_svg)
TEP_DRAWING (playIcon, play_svg)
TEP_DRAWING (timeIcon, time_svg)
TEP_DRAWING (vizIcon, viz_svg)
TEP_DRAWING (gainStageIcon, gainstage_svg)
TEP_DRAWING (logo, logo_svg)
TEP_DRAWING (appIcon, appicon_svg)
TEP_DRAWING (padlockIcon, padlock_svg)
TEP_DRAWING (crossIcon, cross_svg)
TEP_DRAWING (updateIcon, update_svg)
TEP_DRAWING (powerIcon, power_svg)
TEP_DRAWING (undoIcon, undo_svg)
TEP_DRAWING (redoIcon, redo_svg)
TEP_DRAWING (zoomResetIcon, zoomreset_svg)
TEP_DRAWING (spectrogramIcon, spectrogram_svg)
TEP_DRAWING (pauseIcon, pause_svg)
TEP_DRAWING (playTriangleIcon, playtriangle_svg)
TEP_DRAWING (stopIcon, stop_svg)
TEP_DRAWING (gridIcon, grid_svg)
TEP_DRAWING (triangleUpIcon, triangleup_svg)
TEP_DRAWING (triangleDownIcon, triangledown_svg)
TEP_DRAWING (trashIcon, trash_svg)
TEP_DRAWING (plusIcon, plus_svg)
TEP_DRAWING (listIcon, list_svg)
TEP_DRAWING (gearIcon, gear_svg)
TEP_DRAWING (pawPrintIcon, pawprint_svg)
TEP_DRAWING (openFolderIcon, openfolder_svg)
TEP_DRAWING (saveAsIcon, saveas_svg)
TEP_DRAWING (newPageIcon, newpage_svg)
TEP_DRAWING (hubIcon, hub_svg)
TEP_DRAWING (infoIcon, info_svg)
TEP_DRAWING (dotsIcon, dots_svg)
TEP_DRAWING (diceIcon, dice_svg)
TEP_DRAWING (waveIcon, wave_svg)
TEP_DRAWING (stopwatchIcon, stopwatch_svg)
TEP_DRAWING (loopIcon, loop_svg)

#undef TEP_TYPEFACE
#undef TEP_DRAWING

const juce::Path& maximizePath()
{
    // Two triangles in the unit square with their right angles at the outer corners (0, 0) and (1,
    // 1), pointing outwards.
    static const auto path = makeTriangles ({ { 0.0f, 0.4f }, { 0.0f, 0.0f }, { 0.4f, 0.0f } },
                                            { { 0.6f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.6f } });
    return path;
}

const juce::Path& restorePath()
{
    // The same legs, with the right angles at (0.4, 0.4) and (0.6, 0.6), pointing towards the
    // centre.
    static const auto path = makeTriangles ({ { 0.0f, 0.4f }, { 0.4f, 0.4f }, { 0.4f, 0.0f } },
                                            { { 0.6f, 1.0f }, { 0.6f, 0.6f }, { 1.0f, 0.6f } });
    return path;
}

juce::DrawablePath maximizeIcon()
{
    // Unlike the arrows, each call makes a new drawable from the shared path.
    return makeShapeIcon (maximizePath());
}

juce::DrawablePath restoreIcon()
{
    return makeShapeIcon (restorePath());
}

const juce::DrawablePath& arrowIcon()
{
    // Spans 1.2 wide and 1 high, with its tip at the top middle (0.6, 0).
    static const auto icon = makeStrokedLine ({ { 0.0f, 1.0f }, { 0.6f, 0.0f }, { 1.2f, 1.0f } });
    return icon;
}

const juce::DrawablePath& doubleArrowIcon()
{
    // The same span as the single arrow, with a flat top from x = 0.4 to 0.8.
    static const auto icon = makeStrokedLine ({ { 0.0f, 1.0f }, { 0.4f, 0.0f }, { 0.8f, 0.0f }, { 1.2f, 1.0f } });
    return icon;
}

} // namespace tep::Resources
