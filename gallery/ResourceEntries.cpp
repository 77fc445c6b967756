// Typefaces, icons, window shapes, the logo, titles and overlays.

#include "Gallery.h"
#include "Views.h"

#include "resources/Resources.h"
#include "ui/LogoComponent.h"
#include "ui/Centered.h"
#include "ui/RoundedOverlay.h"
#include "ui/TitleComponent.h"

namespace tep::gallery
{
namespace
{

std::unique_ptr<juce::Component> icon (const juce::Drawable& drawable)
{
    // Shows the drawable in an IconView with that view's default margin.
    return std::make_unique<IconView> (drawable);
}

// Centred, as titles are shown.
std::unique_ptr<juce::Component> title (const char* text)
{
    return std::make_unique<Centered<TitleComponent>> (text);
}

std::unique_ptr<juce::Component> typefaces()
{
    // Draws the five faces one row each, 30 px apart from y = 4, in a 28 px band inset 8 px on
    // each side. The last row ends at 4 + 4 × 30 + 28 = 152, inside the entry's 160 px height.
    return std::make_unique<PaintView> ([] (juce::Component& view, juce::Graphics& g) {
        const std::pair<const char*, juce::Typeface::Ptr> faces[] {
            { "Hairline", Resources::hairlineTypeface() }, { "Hairline Italic", Resources::hairlineItalicTypeface() },
            { "Regular", Resources::regularTypeface() },   { "Italic", Resources::italicTypeface() },
            { "Bold", Resources::boldTypeface() },
        };
        g.setColour (view.findColour (juce::Label::textColourId));
        auto y = 4;
        for (const auto& [name, face] : faces)
        {
            g.setFont (juce::Font (face).withHeight (20.0f));
            // CharPointer_UTF8 makes the escaped byte sequences read as UTF-8 characters rather
            // than as single bytes.
            g.drawText (juce::String (name) + juce::String (juce::CharPointer_UTF8 (": TEP Tools Quenda 0123 \xe2\x9d\x98 \xe2\x86\x91")),
                        8, y, view.getWidth() - 16, 28, juce::Justification::centredLeft, false);
            y += 30;
        }
    });
}

// Every icon side by side at the size of a unit banner and at the size of a picker button.
std::unique_ptr<juce::Component> iconSheet()
{
    struct Sheet : juce::Component
    {
        Sheet()
        {
            // Twelve icons, each added twice, first with margin 2 and then with margin 6. That
            // gives 24 views in which even indices hold margin 2 and odd indices margin 6.
            for (const auto* drawable : { &Resources::agitationIcon(), &Resources::bandIcon(), &Resources::combIcon(),
                                          &Resources::controlIcon(), &Resources::gainIcon(), &Resources::genIcon(),
                                          &Resources::peakIcon(), &Resources::pitchIcon(), &Resources::playIcon(),
                                          &Resources::timeIcon(), &Resources::vizIcon(), &Resources::gainStageIcon() })
                for (const auto margin : { 2.0f, 6.0f })
                    addAndMakeVisible (views.add (new IconView (*drawable, margin)));
        }

        void resized() override
        {
            for (int i = 0; i < views.size(); ++i)
            {
                // Even views are 24 × 24 at y 8 and odd views are 64 × 64 at y 40, two views per
                // 64 px column. The twelfth icon's column starts at 11 × 64 + 4 = 708 and its
                // large view ends at x 772 and y 104. Both fit the entry's 776 × 108.
                const auto small = i % 2 == 0;
                views[i]->setBounds ((i / 2) * 64 + 4, small ? 8 : 40, small ? 24 : 64, small ? 24 : 64);
            }
        }

        juce::OwnedArray<IconView> views;
    };
    return std::make_unique<Sheet>();
}

// Rounded and square-cornered shades over a lighter field.
std::unique_ptr<juce::Component> overlays()
{
    struct Overlays : juce::Component
    {
        RoundedOverlay rounded { juce::Colour (0xff3782aa), 10, false, false };
        // Same colour as the first overlay but with alpha 0x4c, and with both flags set.
        RoundedOverlay squareTop { juce::Colour (0xff3782aa).withAlpha ((juce::uint8) 0x4c), 10, true, true };

        Overlays()
        {
            addAndMakeVisible (rounded);
            addAndMakeVisible (squareTop);
        }

        void paint (juce::Graphics& g) override
        {
            // The lighter field is inset 4 px and painted behind the two overlays, which are child
            // components.
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            g.fillRect (getLocalBounds().reduced (4));
        }

        void resized() override
        {
            // For 300 × 120 the area is 276 × 96 at (12, 12). Its left 138 px, less 4, puts the
            // rounded overlay at (16, 16) with size 130 × 88. The rest, less 4, puts squareTop at
            // (154, 16) with the same size.
            auto area = getLocalBounds().reduced (12);
            rounded.setBounds (area.removeFromLeft (area.getWidth() / 2).reduced (4));
            squareTop.setBounds (area.reduced (4));
        }
    };
    return std::make_unique<Overlays>();
}

// Each entry gives a name, a picture size and a factory; no entry here uses the scene. Logo and
// titles appear at two sizes each, so the same component is shown wide and narrow.
const Entries entries {
    { "typefaces", { 480, 160 }, [] (Scene&) { return typefaces(); } },
    { "icons", { 776, 108 }, [] (Scene&) { return iconSheet(); } },
    { "icon-agitation", { 96, 96 }, [] (Scene&) { return icon (Resources::agitationIcon()); } },
    { "icon-band", { 96, 96 }, [] (Scene&) { return icon (Resources::bandIcon()); } },
    { "icon-comb", { 96, 96 }, [] (Scene&) { return icon (Resources::combIcon()); } },
    { "icon-control", { 96, 96 }, [] (Scene&) { return icon (Resources::controlIcon()); } },
    { "icon-gain", { 96, 96 }, [] (Scene&) { return icon (Resources::gainIcon()); } },
    { "icon-gen", { 96, 96 }, [] (Scene&) { return icon (Resources::genIcon()); } },
    { "icon-peak", { 96, 96 }, [] (Scene&) { return icon (Resources::peakIcon()); } },
    { "icon-pitch", { 96, 96 }, [] (Scene&) { return icon (Resources::pitchIcon()); } },
    { "icon-play", { 96, 96 }, [] (Scene&) { return icon (Resources::playIcon()); } },
    { "icon-time", { 96, 96 }, [] (Scene&) { return icon (Resources::timeIcon()); } },
    { "icon-viz", { 96, 96 }, [] (Scene&) { return icon (Resources::vizIcon()); } },
    { "icon-gain-stage", { 48, 48 }, [] (Scene&) { return icon (Resources::gainStageIcon()); } },
    { "icon-arrow", { 48, 48 }, [] (Scene&) { return icon (Resources::arrowIcon()); } },
    { "icon-double-arrow", { 48, 48 }, [] (Scene&) { return icon (Resources::doubleArrowIcon()); } },
    { "shape-maximize", { 48, 48 }, [] (Scene&) { return icon (Resources::maximizeIcon()); } },
    { "shape-restore", { 48, 48 }, [] (Scene&) { return icon (Resources::restoreIcon()); } },
    { "logo", { 240, 80 }, [] (Scene&) { return std::make_unique<LogoComponent>(); } },
    { "logo-small", { 120, 30 }, [] (Scene&) { return std::make_unique<LogoComponent>(); } },
    // The window and desktop icon as docks show it, at 48 and 24 pixels, on a light and a dark panel.
    { "app-icon-panels", { 160, 160 }, [] (Scene&) {
          return std::make_unique<PaintView> ([] (juce::Component&, juce::Graphics& g) {
              const auto& drawable = Resources::appIcon();
              // Two 160 × 80 panels, the light one at top 0 and the dark one at top 80. The 48 px
              // icon sits at y top + 16 and the 24 px icon at y top + 28, each centred vertically
              // in its 80 px panel (16 + 48 + 16 and 28 + 24 + 28).
              for (const auto [panel, top] : { std::pair { juce::Colour (0xffeeeeee), 0 }, std::pair { juce::Colour (0xff2a2a2a), 80 } })
              {
                  g.setColour (panel);
                  g.fillRect (0, top, 160, 80);
                  drawable.drawWithin (g, { 12.0f, (float) top + 16.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
                  drawable.drawWithin (g, { 84.0f, (float) top + 28.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
              }
          });
      } },
    { "title-one-wide", { 300, 24 }, [] (Scene&) { return title ("Quenda"); } },
    { "title-one-narrow", { 100, 24 }, [] (Scene&) { return title ("Quenda"); } },
    { "title-two-wide", { 300, 24 }, [] (Scene&) { return title ("TEP Band"); } },
    { "title-two-narrow", { 60, 24 }, [] (Scene&) { return title ("TEP Band"); } },
    { "title-three-wide", { 300, 24 }, [] (Scene&) { return title ("TEP Tools Quenda"); } },
    { "title-three-narrow", { 140, 24 }, [] (Scene&) { return title ("TEP Tools Quenda"); } },
    { "rounded-overlay", { 300, 120 }, [] (Scene&) { return overlays(); } },
};

} // namespace
} // namespace tep::gallery
