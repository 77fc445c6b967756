/*
 * Builds the about box shown in a call-out: a title, a logo that opens the maker's site when
 * clicked, and a credits panel. On every paint the panel lays out the version line, then each
 * credits section's bold title followed by its names in italic rows. Last comes a closing block
 * with the build revision, a system line and a framework credit. The system line joins the CPU
 * model with the PRETTY_NAME from os-release when one is found, otherwise the framework's
 * operating-system name.
 */
#include "app/AboutWindow.h"

#include "app/BuildRevision.h"
#include "resources/Resources.h"
#include "ui/DesktopOpener.h"
#include "ui/LookAndFeel.h"

#include <algorithm>

namespace tep::common
{

// Stand-ins until the people who make the program are named.
const std::vector<CreditsSection> credits {
    { TRANS ("Lead"), { "Alex Example" } },
    { TRANS ("Design & Development"), { "Alex Example", "Sam Example" } },
    { TRANS ("Development interns"), { "Robin Example", "Kim Example", "Jo Example" } },
    { TRANS ("Interface design"), { "Lee Example", "Sam Example" } },
    { TRANS ("Contributors"), { "Max Example", "Pat Example", "Ash Example", "Noa Example", "Eli Example" } },
};

const char* const makerSiteAddress = "https://olutep.example/";

// Returns the first PRETTY_NAME value, with matching outer quotes removed and escaped quotes and
// backslashes restored, or an empty string if no line has that key. For example, PRETTY_NAME="My
// OS 2" gives My OS 2.
juce::String prettyNameFromOsRelease (const juce::String& osRelease)
{
    for (const auto& line : juce::StringArray::fromLines (osRelease))
    {
        const auto trimmed = line.trim();
        if (! trimmed.startsWith ("PRETTY_NAME="))
            continue;

        auto value = trimmed.fromFirstOccurrenceOf ("=", false, false).trim();
        // Needing two characters ensures both an opening and a closing quote exist before they are
        // cut off.
        if (value.length() >= 2 && (value.startsWithChar ('"') || value.startsWithChar ('\''))
            && value.getLastCharacter() == value[0])
            value = value.substring (1, value.length() - 1);
        return value.replace ("\\\"", "\"").replace ("\\\\", "\\");
    }
    return {};
}

juce::String describeSystem()
{
    // /etc/os-release, or the file it usually links to.
    juce::String system;
    // The second path is read only when the first is missing or yields no name.
    for (const auto* path : { "/etc/os-release", "/usr/lib/os-release" })
        if (const juce::File file (path); file.existsAsFile())
            if (system = prettyNameFromOsRelease (file.loadFileAsString()); system.isNotEmpty())
                break;

    if (system.isEmpty())
        system = juce::SystemStats::getOperatingSystemName();

    return juce::SystemStats::getCpuModel().trim() + " on " + system;
}

//==============================================================================
AboutWindow::CreditsComponent::CreditsComponent (juce::String line) : systemLine (std::move (line))
{
}

AboutWindow::CreditsComponent::~CreditsComponent() = default;

// Small is 80 percent of 14, that is 11.2 px; regular falls through to a plain 14-px font.
juce::Font AboutWindow::CreditsComponent::fontFor (Style style)
{
    switch (style)
    {
        case Style::small: return juce::Font (14.0f * 0.8f);
        case Style::bold: return juce::Font (Resources::boldTypeface()).withHeight (14.0f);
        case Style::italic: return juce::Font (Resources::italicTypeface()).withHeight (14.0f);
        case Style::regular: break;
    }
    return juce::Font (14.0f);
}

juce::String AboutWindow::CreditsComponent::closingText() const
{
    return "Build " + juce::String (app::getBuildRevision()) + "\n" + systemLine + "\n\n" + "Powered by JUCE";
}

std::vector<AboutWindow::CreditsComponent::Row> AboutWindow::CreditsComponent::layOut() const
{
    return layOut (credits, (float) getWidth(), (float) getHeight(), closingText());
}

std::vector<AboutWindow::CreditsComponent::Row> AboutWindow::CreditsComponent::layOut (
    const std::vector<CreditsSection>& sections, float W, float H, const juce::String& closing)
{
    std::vector<Row> rows;
    // The row height r is the bold height plus 3, which is 17 px for the 14-px bold font.
    const auto r = fontFor (Style::bold).getHeight() + 3.0f;
    const auto italic = fontFor (Style::italic);
    const auto bold = fontFor (Style::bold);
    const auto leftCentred = juce::Justification::centredLeft;
    const auto rightCentred = juce::Justification::centredRight;

    // Every height is capped by what is left of H, so rows never run past the bottom and a short
    // component gets zero-height rows rather than negative ones.
    const auto versionHeight = std::min (H, 2.0f * r);
    rows.push_back ({ "v" + juce::String (TEP_APP_VERSION), { 0.0f, 0.0f, W, versionHeight }, Style::regular,
                      juce::Justification::centred });

    auto rest = H - versionHeight;
    const auto gap = std::min (rest, 10.0f);
    auto y = versionHeight + gap;
    rest -= gap;

    for (const auto& section : sections)
    {
        auto h = std::min (rest, r);
        rows.push_back ({ section.title, { 0.0f, y, W, h }, Style::bold, leftCentred });
        auto next = y + h;
        rest -= h;

        // Names begin after the title on the same row, right-aligned in the space left over; later
        // rows use the full width from x 0.
        auto x = std::min (W, bold.getStringWidthFloat (section.title));
        auto available = W - x;
        juce::String line;
        auto continuation = false;

        // i advances only when a name is placed; when a row is full it is pushed and the same name
        // is retried on a fresh row.
        for (int i = 0; i < section.names.size();)
        {
            const auto piece = (line.isEmpty() ? juce::String() : juce::String (", ")) + section.names[i];
            // A row of its own takes at least one name, however wide: a name wider than the
            // whole row would otherwise start row after row without end.
            if (italic.getStringWidthFloat (line + piece) < available || (continuation && line.isEmpty()))
            {
                line += piece;
                ++i;
                continue;
            }

            rows.push_back ({ line, { x, y, available, h }, Style::italic, rightCentred });
            h = std::min (rest, r);
            rest -= h;
            y = next;
            next += h;
            x = 0.0f;
            available = W;
            line.clear();
            continuation = true;
        }

        // A section without names pushes no name row, but its title row still takes its height.
        if (section.names.size() > 0)
            rows.push_back ({ line, { x, y, available, h }, Style::italic, rightCentred });

        y = next;
    }

    // The closing block takes all the remaining height, which may be zero.
    rows.push_back ({ closing, { 0.0f, y, W, rest }, Style::small, juce::Justification::centred });
    return rows;
}

void AboutWindow::CreditsComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TextEditor::textColourId));

    // The layout is recomputed from the current size on every paint.
    for (const auto& row : layOut())
    {
        g.setFont (fontFor (row.style));
        // Only the version and closing rows wrap by word; title and name rows are drawn on one
        // line, clipped with no ellipsis.
        const auto wrapped = row.style == Style::regular || row.style == Style::small;
        if (wrapped)
        {
            juce::AttributedString text (row.text);
            text.setFont (fontFor (row.style));
            text.setColour (findColour (juce::TextEditor::textColourId));
            text.setJustification (row.justification);
            text.setWordWrap (juce::AttributedString::byWord);
            text.draw (g, row.area);
        }
        else
        {
            g.drawText (row.text, row.area, row.justification, false);
        }
    }
}

//==============================================================================
AboutWindow::AboutWindow() : title (TEP_APP_NAME), creditsComponent (describeSystem())
{
    logo.onClick = [] { openOnDesktop (juce::URL (makerSiteAddress)); };

    setSize (400, 375);

    // Neither the title nor the credits takes mouse clicks.
    title.setInterceptsMouseClicks (false, false);
    creditsComponent.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (title);
    addAndMakeVisible (logo);
    addAndMakeVisible (creditsComponent);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::resized()
{
    auto area = getLocalBounds().reduced (10);
    const auto w = area.getWidth();

    title.setBounds (area.removeFromTop (30));

    const auto row = area.removeFromBottom (40);
    const auto drawing = Resources::logo().getDrawableBounds();
    // The logo keeps its drawing's aspect ratio at the row's 40-px height, so a 200 by 50 drawing
    // becomes 160 px wide. A drawing of zero height gives width 0 rather than a division by zero.
    const auto logoWidth = drawing.getHeight() > 0.0f ? (int) (drawing.getWidth() * (float) row.getHeight() / drawing.getHeight()) : 0;
    // Adding 10 puts back the margin removed by reduced, so the logo is centred across the full
    // 400 px.
    logo.setBounds (10 + (w - logoWidth) / 2, row.getY(), logoWidth, row.getHeight());

    area.removeFromBottom (10);
    area.removeFromTop (10);
    // The credits panel is a fixed 280 px wide and is centred the same way.
    creditsComponent.setBounds (10 + (w - 280) / 2, area.getY(), 280, area.getHeight());
}

void showAboutWindow (juce::Component& parent, juce::Component& anchor)
{
    const auto area = parent.getLocalArea (&anchor, anchor.getLocalBounds());
    // The call-out takes ownership of the new window, and it points at the anchor's bounds
    // expressed in the parent's coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<AboutWindow>(), area, &parent);
    box.setLookAndFeel (&getLookAndFeelInstance());
}

} // namespace tep::common
