/*
 * Drives the main window's settings panel and about box through a window rig, checking their
 * layout, what they offer and how they open and close. Helpers find a call-out box among the
 * window's direct children together with the content of type T inside it, wait on the message loop
 * for one to appear, and close them all by cancelling every modal component. Each panel opens
 * modally, so a test closes its call-outs before opening the next one, and runs the message loop
 * after clicks and device changes before checking. Other tests call the credits layout and the
 * OS-release parser directly.
 */
#include <gtest/gtest.h>

#include "WindowRig.h"
#include "app/AboutWindow.h"
#include "app/BuildRevision.h"
#include "app/SettingsComponent.h"
#include "resources/Resources.h"
#include "support/DrawnText.h"
#include "support/FakeAudioDevice.h"
#include "support/Pixels.h"
#include "support/TestProcessor.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/DesktopOpener.h"
#include "ui/LookAndFeel.h"

#include <regex>

namespace app
{
namespace
{

using test::WindowRig;
using tep::test::runMessageLoop;
using tep::test::runMessageLoopUntil;
using AboutWindow = tep::common::AboutWindow;
using Row = AboutWindow::CreditsComponent::Row;
using Style = AboutWindow::CreditsComponent::Style;

using test::InFront;

// The open call-out box of the window that shows a T, and the T.
template <typename T>
std::pair<juce::CallOutBox*, T*> findCallOut (MainWindow& window)
{
    // Only the window's direct children and each box's direct children are searched, and the first
    // box holding a T wins, so a second open box of the same kind is not seen.
    for (auto* child : window.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            for (auto* inside : box->getChildren())
                if (auto* content = dynamic_cast<T*> (inside))
                    return { box, content };
    // Both pointers are null when no box holds a T; callers check with ASSERT_NE before using
    // either.
    return { nullptr, nullptr };
}

template <typename T>
std::pair<juce::CallOutBox*, T*> waitForCallOut (MainWindow& window)
{
    // The result of the wait is ignored: if it times out, the second search returns the null pair
    // and the caller's assertion reports it.
    runMessageLoopUntil ([&window] { return findCallOut<T> (window).first != nullptr; });
    return findCallOut<T> (window);
}

MainWindow& openAtTheUsualSize (WindowRig& rig)
{
    auto& window = rig.open();
    // A fixed size so that positions compared later, such as the box bounds from the button and
    // from the shortcut, come from one layout.
    window.setBounds (40, 40, 1000, 700);
    // Handles the messages queued by opening and resizing before any test measures the window.
    tep::test::deliverPendingMessages();
    return window;
}

void closeCallOuts()
{
    // Cancels every modal component, not only call-out boxes, then waits until none is left so the
    // next panel can open.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessageLoopUntil ([] { return ! test::anyModalDialog(); });
    tep::test::deliverPendingMessages();
}

void collect (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    // Depth-first and pre-order: each child is visited before its own children, and the parent
    // itself is never visited.
    for (auto* child : parent.getChildren())
    {
        visit (*child);
        collect (*child, visit);
    }
}

juce::StringArray labelTexts (juce::Component& parent)
{
    juce::StringArray texts;
    collect (parent, [&texts] (juce::Component& c) {
        // Every label at any depth, in visiting order; a label with empty text still adds an empty
        // entry.
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            texts.add (label->getText());
    });
    return texts;
}

juce::StringArray comboItems (juce::Component& parent)
{
    juce::StringArray items;
    collect (parent, [&items] (juce::Component& c) {
        // Items of all combo boxes at any depth are merged into one list, so a match says nothing
        // about which box holds it.
        if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < combo->getNumItems(); ++i)
                items.add (combo->getItemText (i));
    });
    return items;
}

// The button and Ctrl+, open the same panel at the settings button; it sizes itself after the
// device selector, follows it, and shares the muting with the device host.
TEST (SettingsPanel, OpensAtTheSettingsButtonAndFollowsTheSelector)
{
    InFront inFront;
    WindowRig rig;
    auto& window = openAtTheUsualSize (rig);

    // The panel opened from the status bar's button; its box bounds are kept to compare with the
    // keyboard route below.
    window.getMainContent().getStatusBar().settingsButton.triggerClick();
    auto [box, panel] = waitForCallOut<SettingsComponent> (window);
    ASSERT_NE (panel, nullptr);
    const auto fromButton = box->getBounds();

    EXPECT_EQ (panel->getWidth(), SettingsComponent::width);
    // The panel is the selector plus a 36-pixel strip above it, which holds the mute button at y
    // 12 and 24 high; a 200-pixel selector gives a 236-pixel panel.
    EXPECT_EQ (panel->getHeight(), panel->getDeviceSelector().getHeight() + 36);
    EXPECT_EQ (panel->getMuteButton().getBounds(), juce::Rectangle<int> (175, 12, 300, 24));
    EXPECT_EQ (panel->getLocalPoint (&panel->getDeviceSelector(), juce::Point<int>()), juce::Point<int> (0, 36));
    EXPECT_EQ (&panel->getLookAndFeel(), &tep::common::getLookAndFeelInstance());
    EXPECT_TRUE (comboItems (*panel).contains ("Fake A"));
    EXPECT_TRUE (labelTexts (*panel).contains ("Feedback Loop:"));
    EXPECT_TRUE (labelTexts (*panel).contains ("Active input channels:"));

    // The selector grows (another device, more options): the panel follows.
    auto& selector = panel->getDeviceSelector();
    // Resizing the selector alone, without touching the panel, must be enough for the panel's
    // height to change.
    selector.setSize (selector.getWidth(), selector.getHeight() + 50);
    EXPECT_EQ (panel->getHeight(), selector.getHeight() + 36);

    // The muting, both ways.
    auto& muted = window.getProcessorHolder().getMuteValue();
    // Assigning to the shared value must reach the button at once: the toggle is checked straight
    // after, with no message loop run.
    muted = true;
    EXPECT_TRUE (panel->getMuteButton().getToggleState());
    panel->getMuteButton().triggerClick();
    // Messages are delivered before reading the value back, so a change passed on asynchronously
    // is seen as well.
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    EXPECT_FALSE (static_cast<bool> (muted.getValue()));
    muted = true;
    EXPECT_TRUE (panel->getMuteButton().getToggleState());

    closeCallOuts();
    EXPECT_EQ (findCallOut<SettingsComponent> (window).first, nullptr);

    // Ctrl+, goes through the command manager's key mappings, which must report the key as
    // handled.
    ASSERT_TRUE (window.getCommandManager().getKeyMappings()->keyPressed (
        juce::KeyPress (',', juce::ModifierKeys::ctrlModifier, 0), &window));
    std::tie (box, panel) = waitForCallOut<SettingsComponent> (window);
    ASSERT_NE (panel, nullptr);
    // Same bounds as from the button: both routes anchor the box at the settings button.
    EXPECT_EQ (box->getBounds(), fromButton);
    closeCallOuts();
}

// The selector offers the device's channels up to the maximum on each side where the processor
// has a main bus, however many it has now (the device decides that, and a side without channels
// must be able to get them back); the panel itself offers none on a side it is told has none.
TEST (SettingsPanel, ChannelsFollowTheProcessorsBuses)
{
    // channelLimits must give the maximum on both sides for a processor whose input bus exists but
    // is disabled, just as for one with both buses enabled, so the input side can get channels
    // back.
    constexpr auto most = SettingsComponent::maximumChannels;
    tep::test::TestProcessor stereo (nullptr);
    EXPECT_EQ (SettingsComponent::channelLimits (stereo), std::make_pair (most, most));
    tep::test::TestProcessor noInput (nullptr);
    noInput.getBus (true, 0)->enable (false);
    EXPECT_EQ (SettingsComponent::channelLimits (noInput), std::make_pair (most, most));

    WindowRig rig;
    auto& window = rig.open();
    struct Case
    {
        int inputs;
        bool inputList;
    };
    // A panel told of zero inputs shows no input channel list and one told of two shows it;
    // outputs are listed in both cases.
    for (const auto c : { Case { 0, false }, Case { 2, true } })
    {
        SettingsComponent panel (window.getProcessorHolder(), c.inputs, 2);
        panel.setSize (500, 550);
        const auto labels = labelTexts (panel);
        EXPECT_EQ (labels.contains ("Active input channels:"), c.inputList) << c.inputs;
        EXPECT_TRUE (labels.contains ("Active output channels:"));
    }
}

// Choosing no output device (or no input device) leaves the processor without channels on that
// side; the panel still offers both devices, after reopening it and after another device type.
TEST (SettingsPanel, BothDeviceSelectorsStayOffered)
{
    InFront inFront;
    WindowRig rig;
    auto& window = openAtTheUsualSize (rig);
    auto& devices = window.getProcessorHolder().getDeviceManager();
    // A second device type, so the output pass has another type to switch to while the panel is
    // open.
    devices.addAudioDeviceType (std::make_unique<tep::test::FakeAudioDeviceType> ("Other", juce::StringArray { "Other A" },
                                                                                 tep::test::FakeDeviceSetup(), true));

    // Closes any call-out left from the previous pass before clicking, then returns the new panel,
    // or null when none appeared.
    const auto openPanel = [&window] {
        closeCallOuts();
        window.getMainContent().getStatusBar().settingsButton.triggerClick();
        return waitForCallOut<SettingsComponent> (window).second;
    };

    for (const auto* side : { "output", "input" })
    {
        SCOPED_TRACE (side);
        // Clears one side's device name; an empty error string from setAudioDeviceSetup means the
        // device manager accepted a setup with that side missing.
        auto setup = devices.getAudioDeviceSetup();
        (juce::String (side) == "output" ? setup.outputDeviceName : setup.inputDeviceName) = {};
        EXPECT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
        EXPECT_TRUE (tep::test::catchUp());

        auto* panel = openPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_TRUE (labelTexts (*panel).contains ("Output:"));
        EXPECT_TRUE (labelTexts (*panel).contains ("Input:"));

        // Another device type, chosen while the panel is open.
        devices.setCurrentAudioDeviceType (juce::String (side) == "output" ? "Other" : "Fake", true);
        EXPECT_TRUE (tep::test::catchUp());
        EXPECT_TRUE (labelTexts (*panel).contains ("Output:"));
        EXPECT_TRUE (labelTexts (*panel).contains ("Input:"));
    }
    closeCallOuts();
}

// Without a MIDI input the list says so, whole, inside its box.
TEST (SettingsPanel, AnEmptyMidiInputListSaysSo)
{
    // The empty-list text can only show when there are no MIDI inputs, so the test skips on a
    // machine that has any.
    if (! juce::MidiInput::getAvailableDevices().isEmpty())
        GTEST_SKIP() << "this machine has MIDI inputs";

    WindowRig rig;
    auto& window = rig.open();
    SettingsComponent panel (window.getProcessorHolder(), 2, 2);
    // The program's look-and-feel is set so the text is drawn in its colours, as it is in the
    // window.
    panel.setLookAndFeel (&tep::common::getLookAndFeelInstance());
    panel.setSize (SettingsComponent::width, 550);

    // Exactly one run of that text must be drawn, and it must lie inside the clip so none of it is
    // cut off.
    const auto runs = tep::test::drawnTextsReading (panel, "(No MIDI inputs available)");
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_TRUE (runs.front().insideClip());
    const auto image = tep::test::paintComponent (panel);
    // Drawn where it can be seen: its letters differ from what lies around them.
    const auto box = runs.front().box.toNearestInt();
    // The reference colour is sampled 2 pixels left of the text box at its vertical centre; more
    // than 10 pixels in the box must differ from it by over 0.2 in perceived brightness.
    const auto around = image.getPixelAt (box.getX() - 2, box.getCentreY());
    EXPECT_GT (tep::test::countPixels (image, box, [&around] (juce::Colour p) {
                   return std::abs (p.getPerceivedBrightness() - around.getPerceivedBrightness()) > 0.2f;
               }),
               10);
}

//==============================================================================
TEST (AboutWindow, LaysOutTitleLogoAndCredits)
{
    AboutWindow about;
    // 400 by 375: the title spans 380 at the top, the credits are 280 wide and centred below it,
    // and the logo sits in a 40-high strip from y 325, ending 10 pixels above the bottom.
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 400, 375));
    EXPECT_EQ (about.getTitle().getBounds(), juce::Rectangle<int> (10, 10, 380, 30));
    EXPECT_EQ (about.getCredits().getBounds(), juce::Rectangle<int> (60, 50, 280, 265));

    const auto drawing = tep::Resources::logo().getDrawableBounds();
    // The logo keeps the drawing's aspect ratio at 40 pixels high and is centred across 380; a
    // square drawing gives 40 wide at x 10 + 170 = 180.
    const auto logoWidth = (int) (drawing.getWidth() * 40.0f / drawing.getHeight());
    EXPECT_EQ (about.getLogo().getBounds(), juce::Rectangle<int> (10 + (380 - logoWidth) / 2, 325, logoWidth, 40));
    EXPECT_EQ (about.getTitle().getContent().getWords(), juce::StringArray ({ "TEP", "Tools", "Quenda" }));

    bool clicks = true, childClicks = true;
    about.getCredits().getInterceptsMouseClicks (clicks, childClicks);
    // The credits take no mouse clicks, neither for themselves nor for their children.
    EXPECT_FALSE (clicks || childClicks);
}

TEST (AboutWindow, CreditsListEverySectionAndEndWithTheBuildAndSystem)
{
    // Section titles in display order, each with the number of names it must hold.
    const std::pair<const char*, int> sections[] = {
        { "Lead", 1 }, { "Design & Development", 2 }, { "Development interns", 3 }, { "Interface design", 2 }, { "Contributors", 5 },
    };
    ASSERT_EQ (tep::common::credits.size(), std::size (sections));
    for (size_t i = 0; i < std::size (sections); ++i)
    {
        EXPECT_EQ (tep::common::credits[i].title, sections[i].first);
        EXPECT_EQ (tep::common::credits[i].names.size(), sections[i].second) << sections[i].first;
    }

    AboutWindow about;
    // The first row is the version, 34 high across the full 280; the last is the small build and
    // system block; the rows between are checked below.
    const auto rows = about.getCredits().layOut();
    ASSERT_GE (rows.size(), 2u);
    EXPECT_EQ (rows.front().text, "v1.0.1");
    EXPECT_EQ (rows.front().area, juce::Rectangle<float> (0.0f, 0.0f, 280.0f, 34.0f));

    // Every title in bold, then its names in italics, in order and once each.
    size_t section = 0;
    juce::StringArray names;
    // Compares the names gathered since the previous title with that section's list; on the first
    // bold row section is still 0, so it only clears.
    const auto checkNames = [&] {
        if (section > 0)
            EXPECT_EQ (names, tep::common::credits[section - 1].names) << section;
        names.clear();
    };
    // Skips the first and the last row, leaving only titles and name rows.
    for (size_t i = 1; i + 1 < rows.size(); ++i)
    {
        if (rows[i].style == Style::bold)
        {
            checkNames();
            ASSERT_LT (section, std::size (sections));
            EXPECT_EQ (rows[i].text, sections[section].first);
            ++section;
        }
        else
        {
            EXPECT_EQ (rows[i].style, Style::italic);
            if (rows[i].text.isNotEmpty())
                names.addArray (juce::StringArray::fromTokens (rows[i].text, ",", ""));
            names.trim();
        }
    }
    // The last section's names are checked here, since no bold row follows them.
    checkNames();
    EXPECT_EQ (section, std::size (sections));

    const auto& block = rows.back();
    EXPECT_EQ (block.style, Style::small);
    EXPECT_GT (block.area.getHeight(), 0.0f);
    // Four lines: a build line of seven lower-case hex digits, the system description, an empty
    // line and the framework line.
    const auto lines = juce::StringArray::fromLines (block.text);
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (std::regex_match (lines[0].toStdString(), std::regex ("Build [0-9a-f]{7}"))) << lines[0];
    EXPECT_EQ (lines[1], tep::common::describeSystem());
    EXPECT_TRUE (lines[1].contains (" on ")) << lines[1];
    EXPECT_EQ (lines[2], "");
    EXPECT_EQ (lines[3], "Powered by JUCE");
}

// Names go beside the title while they fit, then on rows of their own; a row always takes a
// name, so a name wider than a row ends; short of height, rows shrink to nothing.
TEST (AboutWindow, CreditRowsWrapAndEnd)
{
    // The fonts the layout uses, so the test measures widths the same way.
    const auto italic = AboutWindow::CreditsComponent::fontFor (Style::italic);
    const auto bold = AboutWindow::CreditsComponent::fontFor (Style::bold);
    // A 240-character name, used as one wider than any row.
    const juce::String overlong = juce::String::repeatedString ("Wide", 60);

    struct Case
    {
        const char* name;
        std::vector<tep::common::CreditsSection> sections;
        float height;
        int italicRows;
    };
    // italicRows is the number of name rows each case must produce: for example, 1 for two short
    // names beside the title and 0 for a section without names.
    const Case cases[] = {
        { "all beside the title", { { "T", { "A", "B" } } }, 400.0f, 1 },
        { "no names", { { "T", {} } }, 400.0f, 0 },
        { "one overlong name", { { "T", { overlong } } }, 400.0f, 2 },
        { "overlong among others", { { "T", { "A", overlong, "B", overlong } } }, 400.0f, 4 },
        { "no height left", { { "T", { overlong, overlong } } }, 20.0f, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Laid out in 280 pixels at the case's height, with a closing text that must end the rows
        // every time.
        const auto rows = AboutWindow::CreditsComponent::layOut (c.sections, 280.0f, c.height, "closing");
        int italicRows = 0;
        for (const auto& row : rows)
        {
            if (row.style != Style::italic)
                continue;
            ++italicRows;
            // Beside the title, or right-aligned over the whole width.
            EXPECT_TRUE (row.area.getX() == 0.0f || row.area.getX() == std::min (280.0f, bold.getStringWidthFloat ("T")));
            EXPECT_EQ (row.area.getRight(), 280.0f);
            // A row may be wider than its area only when it holds a single name, since a row takes
            // at least one name.
            EXPECT_TRUE (italic.getStringWidthFloat (row.text) < row.area.getWidth() || ! row.text.contains (","))
                << row.text;
            EXPECT_GE (row.area.getHeight(), 0.0f);
        }
        EXPECT_EQ (italicRows, c.italicRows);
        EXPECT_EQ (rows.back().text, "closing");
        // With less than 34 pixels in all, the closing row is expected to shrink to zero height
        // and sit at y equal to the height.
        if (c.height < 34.0f)
        {
            EXPECT_EQ (rows.back().area.getHeight(), 0.0f);
            EXPECT_EQ (rows.back().area.getY(), c.height);
        }
    }
}

TEST (AboutWindow, SystemLineNamesTheOperatingSystem)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    // PRETTY_NAME is preferred over NAME; double, single or no quotes are removed; escaped quotes
    // and surrounding spaces are handled; text without PRETTY_NAME, or no text, gives an empty
    // name.
    const Case cases[] = {
        { "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)" },
        { "PRETTY_NAME='Single quoted'", "Single quoted" },
        { "PRETTY_NAME=Plain", "Plain" },
        { "  PRETTY_NAME=\"Escaped \\\"name\\\"\"  ", "Escaped \"name\"" },
        { "NAME=Other\nID=x", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tep::common::prettyNameFromOsRelease (c.text), c.name) << c.text;
}

// The command and the window's logo open it pointing at the logo; its own logo opens the
// maker's site through xdg-open.
TEST (AboutWindow, OpensAtTheLogoAndItsLogoOpensTheSite)
{
    InFront inFront;
    WindowRig rig;
    auto& window = openAtTheUsualSize (rig);

    std::vector<juce::StringArray> launched;
    // Records each launch instead of running it, and reports success.
    tep::ScopedDesktopLauncher launcher ([&launched] (const juce::StringArray& arguments) {
        launched.push_back (arguments);
        return true;
    });

    // Invokes the about command synchronously by its command ID.
    ASSERT_TRUE (window.getCommandManager().invokeDirectly (0x41626F75, false));
    auto [box, about] = waitForCallOut<AboutWindow> (window);
    ASSERT_NE (about, nullptr);
    const auto fromCommand = box->getBounds();
    const auto logoCentre = window.getLogo().getBounds().getCentre();
    // The box spans the logo's horizontal centre.
    EXPECT_TRUE (fromCommand.getX() <= logoCentre.x && logoCentre.x <= fromCommand.getRight());
    // Below the logo in the title bar, its arrow up at it.
    EXPECT_GT (fromCommand.getCentreY(), window.getLogo().getBottom());
    EXPECT_LE (fromCommand.getY(), window.getLogo().getBottom());

    about->getLogo().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&launched] { return ! launched.empty(); }));
    // Exactly one launch: the opener command with the site's address.
    EXPECT_EQ (launched, std::vector<juce::StringArray> ({ { "xdg-open", "https://olutep.example/" } }));
    closeCallOuts();

    window.getLogo().triggerClick();
    std::tie (box, about) = waitForCallOut<AboutWindow> (window);
    ASSERT_NE (about, nullptr);
    // Opening from the window's logo gives the same box bounds as the command.
    EXPECT_EQ (box->getBounds(), fromCommand);
    closeCallOuts();
}

} // namespace
} // namespace app
