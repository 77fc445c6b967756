/*
 * Styles the program's widgets on top of the framework's V4 look and feel. At construction, a
 * colour scheme is mapped onto per-widget colour ids, and the drawing overrides read those ids or
 * the current scheme when they paint. Each of four fixed schemes gets one lazily built shared
 * instance, and randomizeColourScheme gives a chosen instance a scheme made from random draws.
 * Window title bars get their own buttons and layout. Alert boxes place their icon from the same
 * measurements they use to lay out their text.
 */
#include "ui/LookAndFeel.h"

#include "model/RandomSeed.h"
#include "resources/Resources.h"
#include "ui/DocumentWindowButton.h"

#include <cmath>

namespace tep::common
{

namespace
{
using UIColour = juce::LookAndFeel_V4::ColourScheme::UIColour;

// Builds one thin line for title-bar glyphs drawn in a unit square. The 0.15 is the line's
// thickness in those units.
juce::Path segment (float x1, float y1, float x2, float y2)
{
    juce::Path path;
    path.addLineSegment ({ x1, y1, x2, y2 }, 0.15f);
    return path;
}

// Like segment, but puts several lines in one path, such as the two diagonals of the close cross.
juce::Path segments (std::initializer_list<juce::Line<float>> lines)
{
    juce::Path path;
    for (const auto& line : lines)
        path.addLineSegment (line, 0.15f);
    return path;
}
} // namespace

// These calls run after the base constructor, so they override whatever the base gave these ids.
// Sliders, lists, table headers, scrollbars, drawable buttons and progress bars then follow the
// scheme's roles.
LookAndFeel::LookAndFeel (juce::LookAndFeel_V4::ColourScheme scheme) : juce::LookAndFeel_V4 (scheme)
{
    const auto colour = [&scheme] (UIColour c) { return scheme.getUIColour (c); };
    const auto defaultText = colour (UIColour::defaultText);
    const auto widgetBackground = colour (UIColour::widgetBackground);
    const auto menuBackground = colour (UIColour::menuBackground);
    const auto outline = colour (UIColour::outline);

    setColour (juce::Slider::backgroundColourId, menuBackground);
    setColour (juce::Slider::trackColourId, colour (UIColour::defaultFill));
    // contrasting(0.2) shifts the text colour a little toward black or white, so the thumb stands
    // apart from the text.
    setColour (juce::Slider::thumbColourId, defaultText.contrasting (0.2f));
    setColour (juce::ListBox::textColourId, defaultText);
    setColour (juce::TableHeaderComponent::backgroundColourId, menuBackground);
    setColour (juce::TableHeaderComponent::textColourId, defaultText);
    setColour (juce::ScrollBar::backgroundColourId, widgetBackground);
    // An alpha of 0x4c is about 30 % opacity.
    setColour (juce::ScrollBar::thumbColourId, outline.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::DrawableButton::backgroundColourId, widgetBackground);
    // A toggled-on drawable button is the widget background brightened by 30 %.
    setColour (juce::DrawableButton::backgroundOnColourId, widgetBackground.brighter (0.3f));
    // Icon buttons recolour their drawings to this id, and the load meter frames itself with it,
    // so both take the outline colour.
    setColour (juce::DrawableButton::textColourId, outline);
    setColour (juce::DrawableButton::textColourOnId, defaultText);
    setColour (juce::ProgressBar::backgroundColourId, menuBackground);

    // Components that ask for the default sans-serif face get the resource typeface.
    setDefaultSansSerifTypeface (Resources::regularTypeface());
    // Text that does not fit is squeezed by at most 1 %, then cut.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.99f);
}

LookAndFeel::~LookAndFeel() = default;

// Builds a V4 scheme from three backgrounds and an outline. All three text roles are white, and
// both fill roles share one fixed colour. The arguments follow the V4 role order: window, widget
// and menu backgrounds, outline, default text, default fill, highlighted text, highlighted fill,
// menu text.
juce::LookAndFeel_V4::ColourScheme LookAndFeel::makeScheme (juce::uint32 windowBackground, juce::uint32 widgetBackground,
                                                            juce::uint32 menuBackground, juce::uint32 outline)
{
    const juce::Colour fill (0xff3782aa);
    return { juce::Colour (windowBackground), juce::Colour (widgetBackground), juce::Colour (menuBackground),
             juce::Colour (outline),          juce::Colours::white,          fill,
             juce::Colours::white,            fill,                          juce::Colours::white };
}

// Draws only the thumb; the track is not painted. The thumb is inset 1.5 px on every side so its
// 1.5 px outline stays inside the bar. For example, a 12 px wide vertical bar gets a 9 px wide
// thumb. The thumb is filled with the scrollbar background colour and outlined in the thumb
// colour, darkened by 40 % when the mouse is elsewhere.
void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool)
{
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<float> ((float) x + 1.5f, (float) thumbStartPosition + 1.5f,
                                                     (float) std::max (width - 3, 0), (float) std::max (thumbSize - 3, 0))
                           : juce::Rectangle<float> ((float) thumbStartPosition + 1.5f, (float) y + 1.5f,
                                                     (float) std::max (thumbSize - 3, 0), (float) std::max (height - 3, 0));

    g.setColour (scrollBar.findColour (juce::ScrollBar::backgroundColourId));
    g.fillRoundedRectangle (thumb, 3.0f);

    const auto thumbColour = scrollBar.findColour (juce::ScrollBar::thumbColourId);
    g.setColour (isMouseOver ? thumbColour : thumbColour.darker (0.4f));
    g.drawRoundedRectangle (thumb, 3.0f, 1.5f);
}

// The thumb is never shorter than the bar is thick, so on a 10 px wide vertical bar it stays at
// least 10 px long.
int LookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollBar)
{
    return std::min (scrollBar.getWidth(), scrollBar.getHeight());
}

// Two strokes meet at (0, 1): a long one rising to the right and a short one rising to the left.
// The shape is narrowed to 70 % of its width, then scaled into a height-sized square with its
// proportions kept.
juce::Path LookAndFeel::getTickShape (float height)
{
    juce::Path tick;
    tick.addLineSegment ({ 0.0f, 1.0f, 1.0f, 0.0f }, 0.1f);
    tick.addLineSegment ({ 0.0f, 1.0f, -0.5f, 0.5f }, 0.1f);
    tick.applyTransform (juce::AffineTransform::scale (0.7f, 1.0f));
    tick.scaleToFit (0.0f, 0.0f, height, height, true);
    return tick;
}

// Hover and press each brighten the fill a little, and they add up when both hold. Every button
// draws its top and left edges. It draws its bottom and right edges only where no neighbour is
// connected, so the neighbour's own top or left edge becomes the single shared line.
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;
    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.05f);
    if (shouldDrawButtonAsDown)
        colour = colour.brighter (0.1f);

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    g.setColour (colour);
    g.fillRect (0, 0, w, h);

    // Connected buttons share single-pixel separators.
    g.setColour (getCurrentColourScheme().getUIColour (UIColour::outline));
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, 0, 1, h);
    if (! button.isConnectedOnBottom())
        g.fillRect (0, h - 1, w, 1);
    if (! button.isConnectedOnRight())
        g.fillRect (w - 1, 0, 1, h);
}

// A fixed 14 px font, whatever the button's height.
juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (14.0f);
}

// A square bar keeps the base's drawing. Any other shape becomes a pill with a gradient fill that
// grows from the left.
void LookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                   const juce::String& textToShow)
{
    if (width == height)
    {
        juce::LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
        return;
    }

    const auto w = (float) bar.getWidth();
    const auto h = (float) bar.getHeight();
    // A corner radius of half the height turns both ends into semicircles.
    const auto corner = h * 0.5f;

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, corner);
    // Clipping to the pill keeps a fill narrower than the rounded ends from showing outside their
    // curve.
    g.reduceClipRegion (pill);

    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);
    g.setGradientFill (juce::ColourGradient (foreground.darker (0.5f), 0.0f, 0.0f, foreground, (float) width, 0.0f, false));
    // An indeterminate bar (negative progress) shows only its background.
    g.fillRoundedRectangle (0.0f, 0.0f, w * (float) juce::jlimit (0.0, 1.0, progress), h, corner);
}

// Only an outline is drawn, with no fill inside the lasso: 2 px thick, in 4 px dashes with 4 px
// gaps and square ends.
void LookAndFeel::drawLasso (juce::Graphics& g, juce::Component& lassoComponent)
{
    juce::Path outline;
    outline.addRectangle (0.0f, 0.0f, (float) lassoComponent.getWidth(), (float) lassoComponent.getHeight());
    juce::Path dashed;
    const float dashes[] { 4.0f, 4.0f };
    juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, outline, dashes, 2);

    g.setColour (lassoComponent.findColour (juce::LassoComponent<int>::lassoOutlineColourId));
    g.fillPath (dashed);
}

void LookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                      const juce::PopupMenu::Options& options)
{
    drawPopupMenuBackground (g, width, height);

    // A menu inside a component needs an edge; a menu window has the desktop's.
    if (options.getParentComponent() != nullptr)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.drawRect (0, 0, width, height, 1);
    }
}

// A fixed 14 px font for every menu item.
juce::Font LookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f);
}

// A flat box with a 1 px border and a 10 px wide chevron centred 14 px from the right edge. The
// chevron drops to 20 % opacity when the box is disabled. The button-down state and the button
// area arguments are ignored.
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Integer halving puts the chevron's centre on a whole pixel, so a 25 px tall box centres it
    // at 12.
    const auto middle = (float) (height / 2);
    juce::Path arrow;
    arrow.startNewSubPath ((float) width - 19.0f, middle - 2.0f);
    arrow.lineTo ((float) width - 14.0f, middle + 3.0f);
    arrow.lineTo ((float) width - 9.0f, middle - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.0f));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (14.0f);
}

// The base places the label first. The label may then squeeze its text down to
// labelMinimumHorizontalScale before cutting it.
void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    juce::LookAndFeel_V4::positionComboBoxText (box, label);
    label.setMinimumHorizontalScale (labelMinimumHorizontalScale);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Only the framework's default label font is replaced; a font the owner chose stays.
    const auto font = label.getFont();
    // A 15 px font is treated as the framework's default; such a label gets 14 px with 1 % extra
    // letter spacing. Any other font compares unequal and is kept, including a bold 15 px one.
    if (font == juce::Font (15.0f))
        return font.withHeight (14.0f).withExtraKerningFactor (0.01f);

    return font;
}

// Text is wrapped by word, its line lengths are balanced within 400 px, and the layout is centred
// in the tooltip at a fixed 14 px.
void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // The half-pixel offset puts the 1 px outline on pixel centres, so it lands on a single row of
    // pixels.
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, (float) std::max (width - 1, 0), (float) std::max (height - 1, 0)), 1.0f);

    juce::AttributedString layoutText;
    layoutText.setJustification (juce::Justification::centred);
    layoutText.setWordWrap (juce::AttributedString::byWord);
    layoutText.setLineSpacing (0.0f);
    layoutText.append (text, juce::Font (14.0f), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (layoutText, 400.0f);
    layout.draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}

// A solid triangle fills the lower-right half of the resizer area, in the menu background colour.
void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    juce::Path corner;
    corner.addTriangle ((float) w, 0.0f, (float) w, (float) h, 0.0f, (float) h);
    g.setColour (getCurrentColourScheme().getUIColour (UIColour::menuBackground));
    g.fillPath (corner);
}

// Resizable windows get no frame.
void LookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}

// The title bar is plain window background. The title text, icon and activity arguments are
// ignored.
void LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics& g, int, int, int, int,
                                              const juce::Image*, bool)
{
    g.fillAll (getCurrentColourScheme().getUIColour (UIColour::windowBackground));
}

// Returns a new button for each of the three title-bar types and null for any other type.
juce::Button* LookAndFeel::createDocumentWindowButton (int buttonType)
{
    switch (buttonType)
    {
        case juce::DocumentWindow::minimiseButton:
        {
            const auto line = segment (0.0f, 1.0f, 1.0f, 1.0f);
            // The same bottom line serves as both shapes this button is given.
            return new DocumentWindowButton ("Minimize", juce::Colour (0xfff3bd50), line, line, {});
        }

        case juce::DocumentWindow::maximiseButton:
        {
            // Maximize and restore shapes come from the resources. The third shape is a plus made
            // of two unit lines.
            auto* button = new DocumentWindowButton ("Fullscreen", juce::Colour (0xff66c655), Resources::maximizePath(),
                                                     Resources::restorePath(),
                                                     segments ({ { 0.5f, 0.0f, 0.5f, 1.0f }, { 0.0f, 0.5f, 1.0f, 0.5f } }));
            button->setTooltip ("Toggle fullscreen    |[Alt-click maximize]|");
            return button;
        }

        case juce::DocumentWindow::closeButton:
        {
            const auto cross = segments ({ { 0.0f, 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f } });
            return new DocumentWindowButton ("Close", juce::Colour (0xffeb6a5d), cross, cross, {});
        }

        default:
            return nullptr;
    }
}

// Places square buttons of at most 25 px in a row from the chosen edge of the title bar, with
// close outermost. For example, with titleBarX 0, width 400, height 30, y 0 and the right side
// chosen, side is 25. Close goes at x 375, maximise at 350 and minimise at 325. Missing buttons
// are skipped without leaving a gap.
void LookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                 int titleBarH, juce::Button* minimiseButton,
                                                 juce::Button* maximiseButton, juce::Button* closeButton,
                                                 bool positionTitleBarButtonsOnLeft)
{
    const auto h = std::min (titleBarH, 25);
    // A title bar that starts below the window top loses that offset from the button size, so
    // titleBarY 4 turns 25 px buttons into 21 px ones.
    const auto side = std::min (h - titleBarY, h);
    auto x = positionTitleBarButtonsOnLeft ? titleBarX : titleBarX + titleBarW - side;

    const auto place = [&] (juce::Button* button) {
        if (button == nullptr)
            return;
        button->setBounds (x, titleBarY, side, side);
        x += positionTitleBarButtonsOnLeft ? side : -side;
    };

    place (closeButton);
    // On the left the order is close, minimise, maximise; on the right, close is rightmost with
    // maximise next to it.
    if (positionTitleBarButtonsOnLeft)
    {
        place (minimiseButton);
        place (maximiseButton);
    }
    else
    {
        place (maximiseButton);
        place (minimiseButton);
    }
}

// Draws a rounded grip centred on the bar, a quarter of the bar's thickness across and 2.5 times
// its thickness long. Hover or drag raises its opacity from about 20 % to 60 %. For example, a
// vertical bar 8 px wide gets a 2 x 20 px grip with 1 px corners.
void LookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar,
                                                   bool isMouseOver, bool isMouseDragging)
{
    const auto text = getCurrentColourScheme().getUIColour (UIColour::defaultText);
    g.setColour (text.withAlpha ((juce::uint8) (isMouseOver || isMouseDragging ? 0x99 : 0x33)));

    const auto s = (float) (isVerticalBar ? w : h);
    const auto gripWidth = isVerticalBar ? s * 0.25f : s * 2.5f;
    const auto gripHeight = isVerticalBar ? s * 2.5f : s * 0.25f;
    g.fillRoundedRectangle (((float) w - gripWidth) * 0.5f, ((float) h - gripHeight) * 0.5f, gripWidth, gripHeight,
                            s * 0.125f);
}

// The drop shadow is rendered into cachedImage only while that image is null, and the image is
// then drawn on every paint. The body is the window background at 90 % opacity, so the shadow
// shows faintly through it.
void LookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                            juce::Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        // The shadow is black at about 30 %, with a 10 px radius, offset 3 px right and down.
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x4c), 10, { 3, 3 }).drawForPath (shadowGraphics, path);
    }

    g.setOpacity (1.0f);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (box.findColour (juce::ResizableWindow::backgroundColourId).withMultipliedAlpha (0.9f));
    g.fillPath (path);

    g.setColour (box.findColour (juce::AlertWindow::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

namespace
{
// The window lays its text out this far from the left edge when the box has an icon.
constexpr int alertIconColumn = 80;
// Largest side of the icon square. Less free space shrinks it, down to nothing.
constexpr int alertIconSize = 52;
// The text's top edge, as the base draws it.
constexpr int alertTextTop = 30;

juce::Rectangle<int> getAlertIconArea (const juce::AlertWindow& alert)
{
    if (alert.getAlertType() == juce::MessageBoxIconType::NoIcon)
        return {};

    // Level with the top of the text, centred in the free column and above whatever the window
    // puts under the text there (its buttons, boxes), so that neither the box's edge cuts it nor
    // anything runs over it. The window's message label lies over the whole text area unseen.
    const auto bounds = alert.getLocalBounds().reduced (1);
    const juce::Rectangle<int> column (bounds.getX(), alertTextTop, alertIconColumn, bounds.getHeight());
    // Starts 10 px above the box's bottom edge. It moves up to 8 px above every visible non-label
    // child that overlaps the icon column horizontally.
    auto bottom = bounds.getBottom() - 10;
    for (const auto* child : alert.getChildren())
        if (child->isVisible() && dynamic_cast<const juce::Label*> (child) == nullptr
            && child->getBounds().getHorizontalRange().intersects (column.getHorizontalRange()))
            bottom = std::min (bottom, child->getY() - 8);

    // For example, with a button row at y 100, bottom is 92 and size is min(52, 62) = 52. A child
    // at y 70 gives a 32 px icon, and one at or above y 38 gives 0.
    const auto size = juce::jlimit (0, alertIconSize, bottom - alertTextTop);
    // Centred in the column: a 52 px icon starts 14 px in from the inner edge.
    return { bounds.getX() + (alertIconColumn - size) / 2, alertTextTop, size, size };
}
} // namespace

// Paints the frame, the background and the icon, then the text in the space the window's layout
// leaves. The text area passed in is ignored. The text starts at alertTextTop and, for any icon
// type, alertIconColumn in from the left.
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout& textLayout)
{
    constexpr auto cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    // Everything after the frame is clipped to 1 px inside it, so the fill stays off the inner
    // half of the 2 px outline.
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto iconSpaceUsed = 0;
    const auto iconArea = getAlertIconArea (alert);
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto iconRect = iconArea.toFloat();
        juce::Path icon;
        char character = '?';
        juce::Colour colour;

        // The base's shapes, glyphs and colours, at the icon's size.
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle (iconRect.getCentreX(), iconRect.getY(), iconRect.getRight(), iconRect.getBottom(),
                              iconRect.getX(), iconRect.getBottom());
            // The triangle's corners are rounded by 4 % of the icon width.
            icon = icon.createPathWithRoundedCorners (iconRect.getWidth() * 0.04f);
            colour = juce::Colour (0x66ff2a00);
        }
        else
        {
            // Info draws "i"; the question type and any other type draw "?" in the same circle.
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
        }

        // An empty area draws nothing, but the icon column is still reserved below.
        if (! iconArea.isEmpty())
        {
            juce::GlyphArrangement glyph;
            // The glyph is bold, 90 % of the icon height and centred in the icon square.
            glyph.addFittedText (juce::Font (iconRect.getHeight() * 0.9f, juce::Font::bold),
                                 juce::String::charToString ((juce::juce_wchar) (juce::uint8) character), iconRect.getX(),
                                 iconRect.getY(), iconRect.getWidth(), iconRect.getHeight(), juce::Justification::centred,
                                 false);
            glyph.createPath (icon);

            // Even-odd filling makes the glyph a hole through the shape, so the background shows
            // through the character.
            icon.setUsingNonZeroWinding (false);
            g.setColour (colour);
            g.fillPath (icon);
        }

        iconSpaceUsed = alertIconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The height leaves room for the button row plus 20 px. For example, a box 200 px tall with 28
    // px buttons has 198 px inside, so the text gets 150 px, from y 30 to 180.
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, alertTextTop, bounds.getWidth() - iconSpaceUsed,
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

namespace
{
// One instance per scheme, built on first use and kept until the program ends.
template <juce::uint32 windowBackground, juce::uint32 widgetBackground, juce::uint32 menuBackground>
LookAndFeel& sharedInstance()
{
    // Every scheme uses the same outline grey; only the three backgrounds differ between
    // instances.
    static LookAndFeel instance (LookAndFeel::makeScheme (windowBackground, widgetBackground, menuBackground, 0xff959595));
    return instance;
}
} // namespace

// Each accessor names its own triple of backgrounds, so each returns its own instance. A scheme
// randomized on one instance does not reach the others.
LookAndFeel& getLookAndFeelInstance()
{
    return sharedInstance<0xff141616, 0xff141616, 0xff2e3133>();
}

LookAndFeel& getMainLookAndFeel()
{
    return sharedInstance<0xff1a1d1d, 0xff1a1d1d, 0xff414345>();
}

LookAndFeel& getModulationLookAndFeel()
{
    return sharedInstance<0xff242728, 0xff242728, 0xff2e3133>();
}

LookAndFeel& getUnitLookAndFeel()
{
    // Its window background equals the menu background of the first and third schemes.
    return sharedInstance<0xff2e3133, 0xff2e3133, 0xff414345>();
}

// Derives all nine roles from 18 random bytes taken three at a time. A scaled colour multiplies
// each byte by a factor of at most 1, which darkens it. A lightened colour scales the byte's
// distance from 255 instead, which pulls it toward white.
void randomizeColourScheme (LookAndFeel& lookAndFeel)
{
    // The low byte of each of 18 draws, in order; the seed is left at the last draw.
    float r[18];
    for (auto& component : r)
        component = (float) (tep::drawRandom() & 0xffu);

    // Every component is computed in float and truncated; products that the formula rounds on
    // their own are stored in a float first.
    const auto scaled = [&r] (int first, float factor) {
        // For example, bytes 90, 180 and 45 with factor 5/9 give 50, 100 and 25.
        return juce::Colour ((juce::uint8) (r[first] * factor), (juce::uint8) (r[first + 1] * factor),
                             (juce::uint8) (r[first + 2] * factor));
    };
    const auto lightened = [&r] (int first, float factor) {
        const auto part = [&] (int k) {
            // Storing the product rounds it on its own before the subtraction. For example, r = 55
            // with 0.625 gives 200 * 0.625 = 125, then 255 - 125 = 130.
            const float product = (255.0f - r[k]) * factor;
            return (juce::uint8) (255.0f - product);
        };
        return juce::Colour (part (first), part (first + 1), part (first + 2));
    };
    const auto lightenedFused = [&r] (int first, float factor) {
        // fma computes 255 - (255 - r) * factor with a single rounding. It can therefore truncate
        // to a different byte than lightened would with the same factor.
        const auto part = [&] (int k) { return (juce::uint8) std::fma (-(255.0f - r[k]), factor, 255.0f); };
        return juce::Colour (part (first), part (first + 1), part (first + 2));
    };

    constexpr float fiveNinths = 5.0f / 9.0f;
    constexpr float fiveSevenths = 5.0f / 7.0f;
    constexpr float fiveSixths = 5.0f / 6.0f;
    constexpr float tenNineteenths = 10.0f / 19.0f;

    // Window and widget backgrounds use the same three bytes with 5/9 and 5/7, so the widget
    // background is a brighter shade of the window's. Default, highlighted and menu text all
    // lighten bytes 9 to 11 by different factors.
    const juce::LookAndFeel_V4::ColourScheme scheme {
        scaled (0, fiveNinths),           // window background
        scaled (0, fiveSevenths),         // widget background
        scaled (3, fiveSixths),           // menu background
        lightened (6, fiveSixths),        // outline
        lightened (9, 0.625f),            // default text
        scaled (12, fiveSevenths),        // default fill
        lightened (9, tenNineteenths),    // highlighted text
        scaled (15, 1.0f),                // highlighted fill
        lightenedFused (9, fiveSevenths), // menu text
    };

    // Only the given instance receives the new scheme; the other shared instances keep theirs.
    lookAndFeel.setColourScheme (scheme);
}

} // namespace tep::common
