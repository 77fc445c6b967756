/*
 * Builds the record editor's icons as paths on a grid about 12 units wide. A private helper turns
 * point lists into closed polygons. Every icon but the page goes through Resources::filledIcon;
 * the page is built here as a 1-unit black outline on a transparent fill.
 */
#include "ui/RecordIcons.h"

#include "resources/Resources.h"

namespace tep::common
{

namespace
{

// A polygon through the points, closed.
juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    // The first point starts the subpath and each later point adds an edge; closing it adds the
    // last edge back to the first point.
    juce::Path p;
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    p.closeSubPath();
    return p;
}

} // namespace

juce::DrawablePath barsIcon()
{
    juce::Path p;
    // The bars are 2 units high at y = 0, 4 and 8, so the icon is 10 units tall.
    for (int i = 0; i < 3; ++i)
        p.addRectangle (0.0f, (float) i * 4.0f, 12.0f, 2.0f);
    return Resources::filledIcon (p);
}

juce::DrawablePath folderIcon()
{
    return Resources::filledIcon (polygon ({ { 0.0f, 1.0f }, { 4.0f, 1.0f }, { 5.5f, 2.5f }, { 12.0f, 2.5f }, { 12.0f, 10.0f },
                              { 0.0f, 10.0f } }));
}

juce::DrawablePath fileIcon()
{
    // An outline: the page, then its folded corner.
    auto p = polygon ({ { 0.0f, 0.0f }, { 7.0f, 0.0f }, { 10.0f, 3.0f }, { 10.0f, 13.0f }, { 0.0f, 13.0f } });
    // The fold is a separate open subpath from (7, 0) down to (7, 3) and across to (10, 3),
    // meeting the page's cut corner; only the stroke shows it.
    p.startNewSubPath (7.0f, 0.0f);
    p.lineTo (7.0f, 3.0f);
    p.lineTo (10.0f, 3.0f);
    juce::DrawablePath d;
    d.setPath (p);
    d.setFill (juce::Colours::transparentBlack);
    d.setStrokeFill (juce::Colours::black);
    d.setStrokeThickness (1.0f);
    return d;
}

juce::DrawablePath trashIcon()
{
    // The can is a trapezoid, 8 units wide at y = 3 and 6 at y = 12. Above it sit a 10-unit lid
    // bar at y = 1 and a 3-unit handle at y = 0.
    auto p = polygon ({ { 1.0f, 3.0f }, { 9.0f, 3.0f }, { 8.0f, 12.0f }, { 2.0f, 12.0f } });
    p.addRectangle (0.0f, 1.0f, 10.0f, 1.0f);
    p.addRectangle (3.5f, 0.0f, 3.0f, 1.0f);
    return Resources::filledIcon (p);
}

Button::Settings recordIconSettings (int margin)
{
    auto settings = Button::actionSettings;
    settings.margin = margin;
    return settings;
}

} // namespace tep::common
