// The patch chooser's menu with both patch libraries merged, as the look and feel draws a menu.

#include "Gallery.h"
#include "Scene.h"

#include "editor/PatchBrowser.h"
#include "files/FileTestSupport.h"

namespace tep::gallery
{
namespace
{

// Libraries of the view's own in a temporary folder: the XDG variables point at it only while
// the menu is built. The current patch lies in the user's Drones folder.
class PatchMenuView : public juce::Component
{
public:
    explicit PatchMenuView (Scene& scene)
    {
        auto& fileManager = scene.getProcessor().getFileManager();
        const auto previousFile = fileManager.getCurrentFile();
        {
            const test::ScopedEnvironment home ("XDG_DATA_HOME", root.getChildFile ("home").getFullPathName());
            const test::ScopedEnvironment dirs ("XDG_DATA_DIRS", root.getChildFile ("system").getFullPathName());
            const auto factory = common::FileManager::getFactoryPatchFolder();
            const auto user = common::FileManager::getUserPatchFolder();
            for (const auto* name : { "Drones/Low hum.teptools", "Bright comb.teptools", "patch 2.teptools" })
                put (factory.getChildFile (name));
            for (const auto* name : { "Drones/Wide drift.teptools", "Patch 10.teptools" })
                put (user.getChildFile (name));

            fileManager.setCurrentFile (user.getChildFile ("Drones/Wide drift.teptools"));
            common::PatchBrowser browser (fileManager);
            browser.populatePopupMenu (menu);
        }
        fileManager.setCurrentFile (previousFile);
    }

    ~PatchMenuView() override { root.deleteRecursively(); }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        int y = 4;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            const auto h = item.isSeparator ? 8 : 22;
            lf.drawPopupMenuItem (g, { 0, y, getWidth(), h }, item.isSeparator, item.isEnabled, false, item.isTicked,
                                  item.subMenu != nullptr, item.text, {}, nullptr, nullptr);
            y += h;
        }
    }

private:
    static void put (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x");
    }

    const juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("tep-gallery-library-" + juce::Uuid().toString()) };
    juce::PopupMenu menu;
};

const Entries entries {
    { "patch-browser-menu", { 220, 190 }, [] (Scene& s) { return std::make_unique<PatchMenuView> (s); } },
};

} // namespace
} // namespace tep::gallery
