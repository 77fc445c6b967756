/*
 * Checks the application's look and feel with Google Test. The first two tests share the
 * instances() and extraColours() tables: each of the four accessors must return one object with
 * its scheme, extra widget colours and typeface, and replacing the scheme must re-derive every
 * extra colour except the table-header pair. A seeded test checks that randomising the scheme
 * depends only on the shared random seed. That test saves the seed and puts it back afterwards.
 * The rest paint fonts, scroll bars, combo boxes, menus, buttons and progress bars into images
 * through the test pixel helpers, then inspect single pixels or count the pixels that match a
 * predicate.
 */
#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "resources/Resources.h"
#include "ui/LookAndFeel.h"
#include "model/RandomSeed.h"

#include <functional>
#include <vector>

namespace tep
{
namespace
{

using common::LookAndFeel;
using UIColour = juce::LookAndFeel_V4::ColourScheme::UIColour;

// One row of the instance table: a label for SCOPED_TRACE, the accessor under test, and the four
// scheme colours, as ARGB words, that differ between instances. The first test checks the other
// five scheme entries as constants shared by all rows.
struct Instance
{
    const char* name;
    // Returns a reference, so the test can compare the addresses given by two calls and prove each
    // accessor hands out one object.
    std::function<LookAndFeel&()> get;
    juce::uint32 window, widget, menu, outline;
};

// The vector is a function-local static, so it is built on first use and then shared. Tests also
// pick rows by position (0 default, 1 main, 3 unit), so reordering the rows changes what those
// tests exercise.
const std::vector<Instance>& instances()
{
    static const std::vector<Instance> all {
        { "default", common::getLookAndFeelInstance, 0xff141616, 0xff141616, 0xff2e3133, 0xff959595 },
        { "main", common::getMainLookAndFeel, 0xff1a1d1d, 0xff1a1d1d, 0xff414345, 0xff959595 },
        { "modulation", common::getModulationLookAndFeel, 0xff242728, 0xff242728, 0xff2e3133, 0xff959595 },
        { "unit", common::getUnitLookAndFeel, 0xff2e3133, 0xff2e3133, 0xff414345, 0xff959595 },
    };
    return all;
}

// The thirteen colour ids the look and feel sets itself, with what each is made from.
struct ExtraColour
{
    // The framework colour id that findColour is queried with.
    int id;
    const char* name;
    // Works out the expected colour from an Instance, so one table serves every instance. Lambdas
    // that ignore the argument give the same colour for all four.
    std::function<juce::Colour (const Instance&)> expected;
};

// The second test finds the two TableHeaderComponent entries by id, not by position, so rows may
// be reordered without breaking it.
const std::vector<ExtraColour>& extraColours()
{
    static const std::vector<ExtraColour> all {
        { juce::Slider::backgroundColourId, "slider background", [] (const Instance& i) { return juce::Colour (i.menu); } },
        { juce::Slider::trackColourId, "slider track", [] (const Instance&) { return juce::Colour (0xff3782aa); } },
        { juce::Slider::thumbColourId, "slider thumb", [] (const Instance&) { return juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha (0.2f)); } },
        { juce::ListBox::textColourId, "list text", [] (const Instance&) { return juce::Colours::white; } },
        { juce::TableHeaderComponent::backgroundColourId, "header background", [] (const Instance& i) { return juce::Colour (i.menu); } },
        { juce::TableHeaderComponent::textColourId, "header text", [] (const Instance&) { return juce::Colours::white; } },
        { juce::ScrollBar::backgroundColourId, "scroll-bar background", [] (const Instance& i) { return juce::Colour (i.widget); } },
        { juce::ScrollBar::thumbColourId, "scroll-bar thumb", [] (const Instance&) { return juce::Colour (0x4c959595); } },
        { juce::DrawableButton::backgroundColourId, "icon button background", [] (const Instance& i) { return juce::Colour (i.widget); } },
        { juce::DrawableButton::backgroundOnColourId, "icon button background on", [] (const Instance& i) { return juce::Colour (i.widget).brighter (0.3f); } },
        { juce::DrawableButton::textColourId, "icon button icon", [] (const Instance& i) { return juce::Colour (i.outline); } },
        { juce::DrawableButton::textColourOnId, "icon button icon on", [] (const Instance&) { return juce::Colours::white; } },
        { juce::ProgressBar::backgroundColourId, "progress background", [] (const Instance& i) { return juce::Colour (i.menu); } },
    };
    return all;
}

TEST (LookAndFeel, FourInstancesWithTheirSchemesAndColours)
{
    for (const auto& instance : instances())
    {
        SCOPED_TRACE (instance.name);
        auto& lookAndFeel = instance.get();
        // A second call must give the same address, so each accessor hands out a single shared
        // instance, not a fresh object.
        EXPECT_EQ (&instance.get(), &lookAndFeel);

        const auto scheme = lookAndFeel.getCurrentColourScheme();
        // The nine pairs cover every UIColour in the framework's ColourScheme. Only the first four
        // come from the instance row; the last five are the same for every instance.
        const std::pair<UIColour, juce::uint32> expected[] {
            { UIColour::windowBackground, instance.window }, { UIColour::widgetBackground, instance.widget },
            { UIColour::menuBackground, instance.menu },     { UIColour::outline, instance.outline },
            { UIColour::defaultText, 0xffffffff },           { UIColour::defaultFill, 0xff3782aa },
            { UIColour::highlightedText, 0xffffffff },       { UIColour::highlightedFill, 0xff3782aa },
            { UIColour::menuText, 0xffffffff },
        };
        for (const auto& [which, colour] : expected)
            EXPECT_EQ (scheme.getUIColour (which), juce::Colour (colour)) << (int) which;

        for (const auto& extra : extraColours())
            EXPECT_EQ (lookAndFeel.findColour (extra.id), extra.expected (instance)) << extra.name;

        // A plain 14-pixel font must resolve to the bundled regular typeface. The two typeface
        // pointers are compared, not the glyphs they draw.
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), Resources::regularTypeface());
    }
    // This is a process-wide font setting, so it is checked once after the loop rather than per
    // instance.
    EXPECT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 0.99f);
}

// A look and feel is built from the default row's scheme and then switched to the unit row's
// scheme. Each extra colour is compared with a plain LookAndFeel_V4 built from the new scheme,
// except the two table-header colours, which must keep the values derived from the old scheme.
TEST (LookAndFeel, ANewSchemeRederivesAllButTheTableHeaderColours)
{
    const auto& from = instances()[0];
    const auto& to = instances()[3];
    // Built directly, not through an accessor, so the shared instances the other tests read are
    // left unchanged.
    LookAndFeel lookAndFeel (LookAndFeel::makeScheme (from.window, from.widget, from.menu, from.outline));
    const auto newScheme = LookAndFeel::makeScheme (to.window, to.widget, to.menu, to.outline);
    lookAndFeel.setColourScheme (newScheme);

    // A framework look and feel built from the same scheme supplies the reference colours that the
    // re-derived entries must equal.
    const juce::LookAndFeel_V4 framework (newScheme);
    for (const auto& extra : extraColours())
    {
        const auto keepsOld = extra.id == juce::TableHeaderComponent::backgroundColourId
                              || extra.id == juce::TableHeaderComponent::textColourId;
        EXPECT_EQ (lookAndFeel.findColour (extra.id), keepsOld ? extra.expected (from) : framework.findColour (extra.id))
            << extra.name;
    }
}

// Recolouring draws 18 values from the shared seed; the expected schemes are worked out by hand
// from the formulas (seed 14 is one where the menu text's single rounding matters, seed 108 one
// where the highlighted text's two roundings do).
TEST (LookAndFeel, RandomSchemesComeFromTheSharedSeed)
{
    // One seeded case: the seed to start from, the nine expected scheme colours, and the seed
    // value the shared generator must hold afterwards.
    struct Case
    {
        uint32_t seed;
        juce::uint32 colours[9]; // in the scheme's order
        uint32_t seedAfter;
    };
    const Case cases[] = {
        { 0,
          { 0xff341b81, 0xff4323a6, 0xff2b026f, 0xff50b6eb, 0xff6fce99, 0xff07aa53, 0xff86d5a9, 0xff506f02, 0xff5bc78a },
          1338634754u },
        { 14,
          { 0xff0b3e08, 0xff0f500a, 0xff1c1488, 0xffbf8c78, 0xff6ebe65, 0xffa09185, 0xff85c87e, 0xffdea5c0, 0xff59b44f },
          2252622528u },
        { 108,
          { 0xff79466d, 0xff9c5a8c, 0xff503479, 0xffd2a5e7, 0xffef6764, 0xff8e5767, 0xfff17f7d, 0xffbceb4e, 0xffed524e },
          4094430286u },
    };

    // The seed is shared global state, so it is saved here and written back after the loop; later
    // tests then see the value they would have seen without this one.
    const auto savedSeed = tep::randomSeed.load();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seed);
        const auto& main = instances()[1];
        // Each case gets a fresh look and feel built from the main row's scheme, so every case
        // starts from the same colours whatever the earlier ones did.
        LookAndFeel lookAndFeel (LookAndFeel::makeScheme (main.window, main.widget, main.menu, main.outline));
        // Setting the seed just before recolouring makes both the colours and the following seed
        // value depend only on the case.
        tep::randomSeed = c.seed;
        common::randomizeColourScheme (lookAndFeel);

        const auto scheme = lookAndFeel.getCurrentColourScheme();
        // The index walks UIColour in enum order, which is why the colours array must be listed in
        // the scheme's order.
        for (int i = 0; i < juce::LookAndFeel_V4::ColourScheme::numColours; ++i)
            EXPECT_EQ (scheme.getUIColour ((UIColour) i), juce::Colour (c.colours[i])) << i;
        // The seed must have advanced by exactly the draws the recolouring makes; a different
        // number of draws would leave a different value here.
        EXPECT_EQ (tep::randomSeed.load(), c.seedAfter);

        // Every widget colour follows the new scheme.
        const juce::LookAndFeel_V4 framework (scheme);
        // Four framework ids, a window background, a button, a menu and a label, serve as spot
        // checks that the new scheme reached the widget colours.
        for (const auto id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::TextButton::buttonColourId,
                               (int) juce::PopupMenu::backgroundColourId, (int) juce::Label::textColourId })
            EXPECT_EQ (lookAndFeel.findColour (id), framework.findColour (id)) << id;
    }
    tep::randomSeed = savedSeed;

    // With the seed at 0: the first draw, and the window background's red from its low byte.
    EXPECT_EQ (tep::nextRandom (0), 1013904223u);
    // 95 * 5 / 9 = 475 / 9, which truncates to 52 (0x34), the red byte of 0xff341b81, the first
    // colour of seed 0.
    EXPECT_EQ (juce::Colour (cases[0].colours[0]).getRed(), (95 * 5) / 9);
}

TEST (LookAndFeel, FontsOfButtonsMenusCombosAndLabels)
{
    auto& lookAndFeel = common::getLookAndFeelInstance();
    juce::TextButton button;
    juce::ComboBox combo;
    // Button heights of 10 and 40 both give 14, so the font height does not follow the height
    // passed in.
    for (const auto height : { 10, 40 })
        EXPECT_EQ (lookAndFeel.getTextButtonFont (button, height).getHeight(), 14.0f);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_EQ (lookAndFeel.getComboBoxFont (combo).getHeight(), 14.0f);

    // Only the framework's default label font becomes 14 px with a little spacing.
    struct Case
    {
        const char* name;
        std::function<void (juce::Label&)> set;
        juce::Font expected;
    };
    // Only the untouched label gets the 14-pixel font with 0.01 kerning. Labels whose font was set
    // explicitly, at any height, style or typeface, keep that font unchanged.
    const std::vector<Case> cases {
        { "untouched", [] (juce::Label&) {}, juce::Font (14.0f).withExtraKerningFactor (0.01f) },
        { "other height", [] (juce::Label& l) { l.setFont (juce::Font (20.0f)); }, juce::Font (20.0f) },
        { "bold 15", [] (juce::Label& l) { l.setFont (juce::Font (15.0f, juce::Font::bold)); }, juce::Font (15.0f, juce::Font::bold) },
        { "another face", [] (juce::Label& l) { l.setFont (juce::Font (Resources::boldTypeface()).withHeight (15.0f)); },
          juce::Font (Resources::boldTypeface()).withHeight (15.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Label label;
        c.set (label);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (font, c.expected);
        // Height and kerning are also compared one by one, so a failure shows which property
        // differs.
        EXPECT_EQ (font.getHeight(), c.expected.getHeight());
        EXPECT_EQ (font.getExtraKerningFactor(), c.expected.getExtraKerningFactor());
    }
}

// A vertical bar is painted at widths 2 and 10 into transparent images. Lime pixels, the thumb
// colour, must appear at both widths. Red pixels, the bar's background colour, must appear only
// from width 3 upwards.
TEST (LookAndFeel, ScrollBarThumbIsEmptyBelowThreePixels)
{
    auto& lookAndFeel = common::getLookAndFeelInstance();
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::red);
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::lime);

    // The thresholds are loose so that antialiased edge pixels, blended with transparency, still
    // count.
    const auto red = [] (juce::Colour p) { return p.getAlpha() > 0 && p.getRed() > 128 && p.getGreen() < 64; };
    const auto green = [] (juce::Colour p) { return p.getAlpha() > 0 && p.getGreen() > 32 && p.getRed() < 64; };
    for (const auto width : { 2, 10 })
    {
        SCOPED_TRACE (width);
        const auto image = test::paintImage (width, 100, [&] (juce::Graphics& g) {
            // The thumb starts at 20 and is 50 long, with the mouse neither over it nor down, so
            // rows 20 to 69 are the thumb.
            lookAndFeel.drawScrollbar (g, bar, 0, 0, width, 100, true, 20, 50, false, false);
        });
        // The outline is drawn either way; the filled thumb only when there is room for it.
        EXPECT_GT (test::countPixels (image, image.getBounds(), green), 0);
        EXPECT_EQ (test::countPixels (image, image.getBounds(), red) > 0, width >= 3);
        // The track is not painted.
        EXPECT_EQ (image.getPixelAt (0, 5).getAlpha(), 0);
    }
}

TEST (LookAndFeel, DisabledComboDrawsItsArrowFaintly)
{
    auto& lookAndFeel = common::getLookAndFeelInstance();
    juce::ComboBox combo;
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colours::blue);
    combo.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);

    // The same combo is switched between enabled and disabled, then painted, so the two images
    // differ only in what depends on the enabled state.
    const auto paint = [&] (bool enabled) {
        combo.setEnabled (enabled);
        return test::paintImage (100, 24, [&] (juce::Graphics& g) {
            lookAndFeel.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, combo);
        });
    };
    const auto enabled = paint (true);
    const auto disabled = paint (false);

    // The chevron lies between x 81 and 91, y 10 and 15.
    const juce::Rectangle<int> arrow (80, 8, 13, 9);
    const auto brightest = [&] (const juce::Image& image) {
        auto most = 0.0f;
        for (int y = arrow.getY(); y < arrow.getBottom(); ++y)
            for (int x = arrow.getX(); x < arrow.getRight(); ++x)
                most = std::max (most, image.getPixelAt (x, y).getBrightness());
        return most;
    };
    // The disabled arrow's peak brightness must be about 0.2 / 0.9 ≈ 0.22 of the enabled arrow's,
    // within 0.05.
    EXPECT_NEAR (brightest (disabled) / brightest (enabled), 0.2f / 0.9f, 0.05f);

    // Fill and outline do not change.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            if (! arrow.contains (x, y))
                ASSERT_EQ (enabled.getPixelAt (x, y), disabled.getPixelAt (x, y)) << x << ", " << y;
    // An edge pixel shows the outline colour and a central pixel the fill, so the comparison above
    // is not between two blank images.
    EXPECT_EQ (enabled.getPixelAt (0, 12), juce::Colours::blue);
    EXPECT_EQ (enabled.getPixelAt (50, 12), juce::Colours::black);
}

// The plain background is the reference. A menu shown on the desktop must match it at the four
// edge midpoints. A menu given a parent component must be darker there but unchanged at the
// centre.
TEST (LookAndFeel, MenuOutlineOnlyInsideAParent)
{
    auto& lookAndFeel = common::getLookAndFeelInstance();
    juce::Component parent;
    const auto paint = [&] (const juce::PopupMenu::Options& options) {
        return test::paintImage (100, 50, [&] (juce::Graphics& g) {
            lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 100, 50, options);
        });
    };
    const auto plain = test::paintImage (100, 50, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 100, 50); });
    const auto onDesktop = paint (juce::PopupMenu::Options());
    const auto inside = paint (juce::PopupMenu::Options().withParentComponent (&parent));

    // These are the midpoints of the left, right, top and bottom edges of the 100 x 50 image.
    for (const auto& point : { juce::Point<int> (0, 25), juce::Point<int> (99, 25), juce::Point<int> (50, 0), juce::Point<int> (50, 49) })
    {
        EXPECT_EQ (onDesktop.getPixelAt (point.x, point.y), plain.getPixelAt (point.x, point.y)) << point.toString();
        EXPECT_LT (inside.getPixelAt (point.x, point.y).getBrightness(), plain.getPixelAt (point.x, point.y).getBrightness())
            << point.toString();
    }
    EXPECT_EQ (inside.getPixelAt (50, 25), plain.getPixelAt (50, 25));
}

TEST (LookAndFeel, ButtonBackgroundsShareTheirEdgesWhenConnected)
{
    auto& lookAndFeel = common::getLookAndFeelInstance();
    const juce::Colour outline (0xff959595);
    const juce::Colour fill (0xff202020);

    struct Case
    {
        // A bitmask of juce::Button connected-edge flags; 0 means no edges are connected.
        int connected;
        bool bottomEdge, rightEdge;
    };
    const std::vector<Case> cases {
        { 0, true, true },
        { juce::Button::ConnectedOnRight, true, false },
        { juce::Button::ConnectedOnBottom, false, true },
        { juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnTop, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.connected);
        juce::TextButton button;
        button.setSize (40, 20);
        button.setConnectedEdges (c.connected);
        const auto image = test::paintImage (40, 20, [&] (juce::Graphics& g) {
            lookAndFeel.drawButtonBackground (g, button, fill, false, false);
        });
        EXPECT_EQ (image.getPixelAt (20, 0), outline);
        EXPECT_EQ (image.getPixelAt (0, 10), outline);
        EXPECT_EQ (image.getPixelAt (20, 19), c.bottomEdge ? outline : fill);
        EXPECT_EQ (image.getPixelAt (39, 10), c.rightEdge ? outline : fill);
        EXPECT_EQ (image.getPixelAt (20, 10), fill);
    }

    juce::TextButton button;
    button.setSize (40, 20);
    const auto highlightedAndDown = test::paintImage (40, 20, [&] (juce::Graphics& g) {
        lookAndFeel.drawButtonBackground (g, button, fill, true, true);
    });
    // Highlighted and pressed together brighten the fill twice: first by 0.05, then by 0.1 on top
    // of that.
    EXPECT_EQ (highlightedAndDown.getPixelAt (20, 10), fill.brighter (0.05f).brighter (0.1f));
}

TEST (LookAndFeel, ProgressBarsLinearOrCircular)
{
    auto& lookAndFeel = common::getLookAndFeelInstance();
    const juce::Colour background (0xff2e3133);
    const juce::Colour foreground (0xff3782aa);

    for (const auto progress : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (progress);
        double value = progress;
        // ProgressBar takes the double by reference, so value must outlive the bar.
        juce::ProgressBar bar (value);
        bar.setSize (200, 20);
        bar.setColour (juce::ProgressBar::backgroundColourId, background);
        bar.setColour (juce::ProgressBar::foregroundColourId, foreground);
        const auto image = test::paintImage (200, 20, [&] (juce::Graphics& g) {
            // The bar is passed "50%" as its text, yet the text must not be drawn.
            lookAndFeel.drawProgressBar (g, bar, 200, 20, progress, "50%");
        });
        // The gradient ends in the full foreground colour at the bar's right end.
        const auto end = image.getPixelAt (190, 10);
        const auto near = [] (juce::Colour a, juce::Colour b) {
            return std::abs (a.getRed() - b.getRed()) < 8 && std::abs (a.getGreen() - b.getGreen()) < 8
                   && std::abs (a.getBlue() - b.getBlue()) < 8;
        };
        EXPECT_TRUE (near (end, progress >= 1.0 ? foreground : background)) << end.toString();
        // On a 200-pixel bar, x 5 is still the background only at progress 0. x 80 is covered from
        // 0.5 on, and x 120 only at 1.0.
        EXPECT_EQ (image.getPixelAt (5, 10) == background, progress <= 0.0);
        EXPECT_EQ (image.getPixelAt (80, 10) != background, progress >= 0.5);
        EXPECT_EQ (image.getPixelAt (120, 10) != background, progress >= 1.0);
        // The ends are rounded; the text is not drawn.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }

    // A square bar is the framework's circular drawing. That drawing turns with the clock, so two
    // paints agree only within one tick of it: a few tries find a pair painted in the same tick.
    double value = 0.3;
    juce::ProgressBar bar (value);
    bar.setSize (40, 40);
    // The bar gets this look and feel for the duration of the loop and is reset before the
    // assertion below.
    bar.setLookAndFeel (&lookAndFeel);
    bool same = false;
    // Up to 50 attempts; the loop ends as soon as one pair matches pixel for pixel.
    for (int attempt = 0; attempt < 50 && ! same; ++attempt)
    {
        const auto ours = test::paintImage (40, 40, [&] (juce::Graphics& g) { lookAndFeel.drawProgressBar (g, bar, 40, 40, 0.3, ""); });
        const auto theirs = test::paintImage (40, 40, [&] (juce::Graphics& g) {
            // The qualified call skips the override and draws with the framework's own
            // LookAndFeel_V4 code, giving the reference image.
            lookAndFeel.juce::LookAndFeel_V4::drawProgressBar (g, bar, 40, 40, 0.3, "");
        });
        // The override must paint something, so two empty images cannot pass as a match.
        EXPECT_FALSE (test::paintedBounds (ours).isEmpty());
        same = true;
        for (int y = 0; y < 40 && same; ++y)
            for (int x = 0; x < 40 && same; ++x)
                same = ours.getPixelAt (x, y) == theirs.getPixelAt (x, y);
    }
    // Resets the bar to the default look and feel before the loop's outcome is asserted and the
    // bar goes out of scope.
    bar.setLookAndFeel (nullptr);
    EXPECT_TRUE (same) << "a square bar is not drawn as the framework's circle";
}

} // namespace
} // namespace tep
