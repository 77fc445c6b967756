#include "ui/IconButtonGrid.h"

#include "resources/Resources.h"
#include "ui/LookAndFeel.h"

#include <cmath>

namespace tep::common
{

namespace
{
// Gives every stroked shape of the drawing the stroke thickness, keeping its joints and ends.
void setStrokeThickness (juce::Component& drawable, float thickness)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
    {
        const auto& current = shape->getStrokeType();
        if (current.getStrokeThickness() > 0.0f)
        {
            const juce::PathStrokeType changed (thickness, current.getJointStyle(), current.getEndStyle());
            if (changed != current)
                shape->setStrokeType (changed);
        }
    }

    for (auto* child : drawable.getChildren())
        setStrokeThickness (*child, thickness);
}
} // namespace

IconButtonGrid::Button::Button (const ButtonInfo& info, Settings settingsToKeep)
    : juce::Button (info.name),
      title (info.name),
      icon (info.icon != nullptr ? info.icon->createCopy() : std::make_unique<juce::DrawableComposite>()),
      settings (settingsToKeep)
{
    title.setInterceptsMouseClicks (false, false);
    icon->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*icon);
    addAndMakeVisible (title);
    setTooltip (info.tooltip);
    onClick = [callback = info.onClick] {
        if (callback)
            callback();
    };
}

IconButtonGrid::Button::~Button() = default;

void IconButtonGrid::Button::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto labelHeight = w < 40 ? 0 : w <= 59 ? 14 : 19;
    const auto side = std::max (std::min (h - labelHeight, w), 0);

    // A square icon area over the title strip. Shrinking runs this again for the new size, which
    // lays everything out (a narrower button may lose its strip).
    const juce::Rectangle<int> fitted (getX(), getY(), side, side + labelHeight);
    if (getBounds() != fitted)
    {
        setBounds (fitted);
        return;
    }

    iconArea = { 0, 0, side, side };
    title.setBounds (0, side, side, labelHeight);

    if (side > 0)
    {
        // The drawing's square 100 to 500 fills the icon area; lines stay as thick on screen as
        // the square root of its size.
        const auto scale = (float) side * 0.0025f;
        icon->setTransform (juce::AffineTransform::translation (-100.0f, -100.0f).scaled (scale));
        setStrokeThickness (*icon, std::sqrt ((float) side) * 0.15f / scale);
    }
}

void IconButtonGrid::Button::paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool)
{
    hovered = shouldDrawButtonAsHighlighted;
}

void IconButtonGrid::Button::paintOverChildren (juce::Graphics& g)
{
    if (! hovered)
        return;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (iconArea.toFloat(), 5.0f);

    g.setColour (findColour (juce::TextButton::textColourOnId));
    g.setFont (juce::Font (Resources::regularTypeface()).withHeight (std::sqrt ((float) iconArea.getHeight()) * 2.5f));
    g.drawText ("+", iconArea, juce::Justification::centred, true);
}

void IconButtonGrid::Button::lookAndFeelChanged()
{
    // Icons are black drawings: they take the colour the look and feel gives icon buttons.
    const auto colour = findColour (juce::DrawableButton::textColourId);
    if (colour != iconColour)
    {
        icon->replaceColour (iconColour, colour);
        iconColour = colour;
    }
}

IconButtonGrid::IconButtonGrid (DynArray<ButtonInfo> infos, Settings settingsToUse)
    : settings (settingsToUse),
      rows ((infos.size() + std::max (settingsToUse.columns, 1) - 1) / std::max (settingsToUse.columns, 1))
{
    settings.columns = std::max (settings.columns, 1);
    buttons.reserve ((size_t) infos.size());
    for (const auto& info : infos)
        buttons.push_back (std::make_unique<Button> (info, settings));

    for (auto& button : buttons)
        addAndMakeVisible (*button);

    setLookAndFeel (&getUnitLookAndFeel());
}

IconButtonGrid::~IconButtonGrid()
{
    setLookAndFeel (nullptr);
}

void IconButtonGrid::resized()
{
    if (rows == 0)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto columns = settings.columns;
    const auto gap = settings.gap;
    const auto rowHeight = h / rows;
    const auto columnWidth = w / columns;
    const auto verticalSpacing = rows >= 2 ? gap : 0;

    // The first button, given a cell, shows the size every button takes.
    auto& first = *buttons.front();
    first.setBounds (0, 0, columnWidth - gap, rowHeight - verticalSpacing);
    const auto w0 = first.getWidth();
    const auto h0 = first.getHeight();
    const auto cellWidth = std::min (w0, settings.maxButtonWidth);

    const auto verticalGap = rows >= 2 ? rows * (rowHeight - h0) / (rows - 1) : 0;
    const auto horizontalGap = columns != 1 ? (columnWidth - cellWidth) * columns / (columns - 1) : 0;

    auto remainingHeight = h;
    auto remainingWidth = 0;
    auto rowY = 0;
    auto nextRowY = 0;
    auto rowHeightNow = 0;
    auto x = 0;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if ((int) i % columns == 0)
        {
            rowY = nextRowY;
            rowHeightNow = std::min (h0, remainingHeight);
            remainingHeight -= rowHeightNow;
            const auto g = std::min (verticalGap, remainingHeight);
            remainingHeight -= g;
            nextRowY = rowY + rowHeightNow + g;
            remainingWidth = w;
            x = 0;
        }
        else
        {
            const auto g = std::min (horizontalGap, remainingWidth);
            x += g;
            remainingWidth -= g;
        }

        const auto width = std::min (cellWidth, remainingWidth);
        remainingWidth -= width;
        buttons[i]->setBounds (x, rowY, width, rowHeightNow);
        // The next button starts after this one's right edge, as it ended up.
        x = buttons[i]->getRight();
    }
}

} // namespace tep::common
