/*
 * Tests the update offer dialog on its own, in a call-out box over a plain parent, and as the main
 * window shows it. offer builds a result for version 1.1.0 with a link on the one allowed host,
 * and the fixture records desktop launches instead of running them. Download must launch only
 * links the dialog accepts and leave the box open, while Skip stores the version in the settings
 * and closes the box. The fixture makes the program count as in front while it lives and restores
 * the foreground check when it ends.
 */
#include "app/UpdateDialog.h"

#include "app/WindowRig.h"
#include "support/MessageLoop.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/DesktopOpener.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tep::common
{
namespace
{

// The only host whose links the dialog may open.
const juce::StringArray hosts { "downloads.example" };

UpdateQuery::Result offer (const juce::String& link = "https://downloads.example/quenda?from=1.0.1")
{
    return { Version { 1, 1, 0 }, juce::URL (link) };
}

bool isBoxOpen()
{
    // Counts every modal component, not only call-out boxes.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

TEST (UpdateDialog, LaysOutTheOfferAt230By180)
{
    juce::PropertySet settings;
    UpdateDialog dialog (settings, offer(), hosts);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 230, 180));

    // Two 100-wide buttons with 10-pixel margins fill the 230 width (10 + 100 + 10 + 100 + 10);
    // the message ends at y 145, where they begin.
    EXPECT_EQ (dialog.getDownloadButton().getBounds(), juce::Rectangle<int> (10, 145, 100, 25));
    EXPECT_EQ (dialog.getSkipButton().getBounds(), juce::Rectangle<int> (120, 145, 100, 25));
    EXPECT_EQ (dialog.getMessage().getBounds(), juce::Rectangle<int> (10, 80, 210, 65));

    // The square icon, scaled to the height of its 210 x 70 area and centred in it.
    const auto icon = dialog.getIcon().getDrawableBounds().transformedBy (dialog.getIcon().getTransform());
    EXPECT_NEAR (icon.getX(), 80.0f, 0.5f);
    EXPECT_NEAR (icon.getY(), 10.0f, 0.5f);
    EXPECT_NEAR (icon.getWidth(), 70.0f, 0.5f);
    EXPECT_NEAR (icon.getHeight(), 70.0f, 0.5f);

    EXPECT_EQ (dialog.getMessage().getText(), "An update is available:\n v1.1.0\n");
    EXPECT_EQ (dialog.getMessage().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (dialog.getDownloadButton().getButtonText(), "Download");
    EXPECT_EQ (dialog.getSkipButton().getButtonText(), "Skip this version");

    const std::vector<juce::Component*> children { &dialog.getMessage(), &dialog.getIcon(), &dialog.getDownloadButton(),
                                                   &dialog.getSkipButton() };
    // Exactly these four children, in this order, all visible.
    ASSERT_EQ (dialog.getNumChildComponents(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (dialog.getChildComponent (i), children[(size_t) i]);
        EXPECT_TRUE (children[(size_t) i]->isVisible());
    }
}

// The dialog in a call-out box over a window, with the desktop's opener recorded.
class UpdateDialogInABox : public ::testing::Test
{
protected:
    UpdateDialogInABox()
    {
        // Makes the call-out callback treat the program as in front while the fixture lives.
        CallOutBoxCallback::isProgramInFront = [] { return true; };
        parent->setSize (400, 300);
        parent->addToDesktop (0);
        parent->setVisible (true);
    }

    ~UpdateDialogInABox() override
    {
        // The parent goes first, then the loop runs until no modal component is left, so no box
        // outlives the test before the foreground check is restored.
        parent.reset();
        test::runMessageLoopUntil ([] { return ! isBoxOpen(); });
        CallOutBoxCallback::isProgramInFront = [] { return juce::Process::isForegroundProcess(); };
    }

    UpdateDialog& open (const UpdateQuery::Result& result)
    {
        auto dialog = std::make_shared<UpdateDialog> (settings, result, hosts);
        // Anchored to a 40 by 20 area at (150, 20) of the 400 by 300 parent, with the program's
        // look-and-feel set on the box.
        launchCallOutBox (dialog, { 150, 20, 40, 20 }, parent.get()).setLookAndFeel (&getLookAndFeelInstance());
        return *dialog;
    }

    juce::PropertySet settings;
    std::vector<juce::StringArray> launches;
    ScopedDesktopLauncher launcher { [this] (const juce::StringArray& arguments) {
        launches.push_back (arguments);
        return true;
    } };
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
};

TEST_F (UpdateDialogInABox, DownloadOpensTheLinkAndLeavesTheBoxOpen)
{
    auto& dialog = open (offer());
    dialog.getDownloadButton().triggerClick();
    ASSERT_TRUE (test::runMessageLoopUntil ([this] { return ! launches.empty(); }));
    EXPECT_EQ (launches[0], (juce::StringArray { "xdg-open", "https://downloads.example/quenda?from=1.0.1" }));
    // After the launch, pending messages are delivered, so any close the click had queued would
    // already have taken effect.
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_TRUE (isBoxOpen());
    // Download must not record a skipped version.
    EXPECT_FALSE (settings.containsKey (UpdateQuery::skipVersionKey));
}

TEST_F (UpdateDialogInABox, SkipRemembersTheVersionAndClosesTheBox)
{
    auto& dialog = open (offer());
    dialog.getSkipButton().triggerClick();
    ASSERT_TRUE (test::runMessageLoopUntil ([] { return ! isBoxOpen(); }));
    EXPECT_EQ (settings.getValue (UpdateQuery::skipVersionKey), "1.1.0");
    EXPECT_TRUE (launches.empty());
}

TEST_F (UpdateDialogInABox, NeverHandsTheDesktopALinkItMustNotOpen)
{
    // Plain http, another host, shell syntax, a quote and a file URL: none of them may reach the
    // launcher.
    for (const auto* link : { "http://downloads.example/q", "https://elsewhere.example/q", "https://downloads.example/$(id)",
                              "https://downloads.example/`id`", "https://downloads.example/\"x", "file:///etc/passwd" })
    {
        SCOPED_TRACE (link);
        juce::PropertySet ownSettings;
        UpdateDialog dialog (ownSettings, offer (link), hosts);
        // onClick is called directly, with no box, and each link gets its own settings.
        dialog.getDownloadButton().onClick();
        EXPECT_TRUE (launches.empty());
    }
}

TEST (UpdateDialog, MainWindowShowsItInACallOutBoxAtTheLogo)
{
    app::test::WindowRig rig;
    auto& window = rig.open();
    window.setVisible (true);
    // The program is also forced in front for the window's box, and reset to the foreground check
    // at the end.
    CallOutBoxCallback::isProgramInFront = [] { return true; };

    window.showUpdateDialog (offer());
    ASSERT_TRUE (isBoxOpen());

    auto* box = dynamic_cast<juce::CallOutBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &window);
    EXPECT_EQ (&box->getLookAndFeel(), &getLookAndFeelInstance());
    ASSERT_EQ (box->getNumChildComponents(), 1);
    auto* dialog = dynamic_cast<UpdateDialog*> (box->getChildComponent (0));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage().getText(), "An update is available:\n v1.1.0\n");

    // The box opens below the logo, over its width.
    const auto logo = window.getLogo().getBounds();
    // The box's top lies between the logo's centre and 10 pixels below its bottom, and the box
    // overlaps the logo horizontally.
    EXPECT_GE (box->getY(), logo.getCentreY());
    EXPECT_LE (box->getY(), logo.getBottom() + 10);
    EXPECT_TRUE (box->getBounds().getHorizontalRange().intersects (logo.getHorizontalRange()));

    dialog->getSkipButton().triggerClick();
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return ! isBoxOpen(); }));
    // Read back from the rig's settings, where the window's dialog stores the skipped version.
    EXPECT_EQ (rig.settings.getValue (UpdateQuery::skipVersionKey), "1.1.0");
    CallOutBoxCallback::isProgramInFront = [] { return juce::Process::isForegroundProcess(); };
}

} // namespace
} // namespace tep::common
