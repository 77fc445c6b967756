#include <gtest/gtest.h>

#include "WindowRig.h"
#include "app/App.h"
#include "app/WindowIcon.h"

#include <vector>

// Last: Xlib's macros (None, Status, Bool) must not meet the framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace app
{
namespace
{

// What a window list reads from the window: its icon (width, height, then ARGB pixels) and class.
struct WindowProperties
{
    std::vector<unsigned long> icon;
    juce::String className;
};

WindowProperties readProperties (juce::ComponentPeer& peer)
{
    WindowProperties result;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return result;

    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    const auto iconAtom = XInternAtom (display, "_NET_WM_ICON", False);

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, iconAtom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
            == Success
        && data != nullptr)
    {
        const auto* values = reinterpret_cast<const unsigned long*> (data);
        result.icon.assign (values, values + count);
        XFree (data);
    }

    XClassHint hint {};
    if (XGetClassHint (display, window, &hint) != 0)
    {
        result.className = hint.res_class;
        XFree (hint.res_name);
        XFree (hint.res_class);
    }

    XCloseDisplay (display);
    return result;
}

juce::String desktopEntryValue (const char* key)
{
    const juce::File entry (TEP_TEST_SOURCE_DIR "/../packaging/tep-tools-quenda.desktop");
    for (const auto& line : juce::StringArray::fromLines (entry.loadFileAsString()))
        if (line.startsWith (juce::String (key) + "="))
            return line.fromFirstOccurrenceOf ("=", false, false);
    return {};
}

// Docks show the program's icon for its window and group it with the desktop entry, whose
// StartupWMClass is the window's class.
TEST (WindowIcon, TheWindowCarriesTheIconAndTheEntrysClass)
{
    // The window takes its class from the application object, as in the program.
    struct Application
    {
        App app;
        ~Application() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined; }
    } application;
    test::WindowRig rig;
    auto& window = rig.open();
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto properties = readProperties (*peer);
    ASSERT_GE (properties.icon.size(), 2u);
    EXPECT_EQ (properties.icon[0], (unsigned long) windowIconSize);
    EXPECT_EQ (properties.icon[1], (unsigned long) windowIconSize);
    EXPECT_EQ (properties.icon.size(), 2u + (size_t) (windowIconSize * windowIconSize));

    EXPECT_EQ (properties.className, "TEP Tools Quenda");
    EXPECT_EQ (desktopEntryValue ("StartupWMClass"), properties.className);
    EXPECT_EQ (desktopEntryValue ("Icon"), "tep-tools-quenda");
}

// The icon holds a light mark on a dark ground. On a light panel the whole square stands out; on
// a dark one its light edge and the mark do.
TEST (WindowIcon, ReadsOnLightAndDarkPanels)
{
    const auto& icon = getWindowIcon();
    ASSERT_EQ (icon.getWidth(), windowIconSize);
    ASSERT_EQ (icon.getHeight(), windowIconSize);

    struct Case
    {
        juce::Colour panel;
        int standingOutPercent;
    };
    const Case cases[] = {
        { juce::Colours::white, 60 },
        { juce::Colour (0xffe0e0e0), 60 },
        { juce::Colours::black, 12 },
        { juce::Colour (0xff2d2d2d), 12 },
    };

    for (const auto& [panel, standingOutPercent] : cases)
    {
        SCOPED_TRACE (panel.toDisplayString (false).toStdString());
        juce::Image shown (juce::Image::RGB, icon.getWidth(), icon.getHeight(), false);
        {
            juce::Graphics g (shown);
            g.fillAll (panel);
            g.drawImageAt (icon, 0, 0);
        }

        int standingOut = 0, light = 0, dark = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto pixel = shown.getPixelAt (x, y);
                const auto brightness = pixel.getPerceivedBrightness();
                standingOut += std::abs (brightness - panel.getPerceivedBrightness()) > 0.15f ? 1 : 0;
                light += brightness > 0.75f ? 1 : 0;
                dark += brightness < 0.2f ? 1 : 0;
            }

        const auto area = shown.getWidth() * shown.getHeight();
        EXPECT_GT (standingOut, area * standingOutPercent / 100);
        EXPECT_GT (light, area / 100);
        EXPECT_GT (dark, area / 3);
    }
}

} // namespace
} // namespace app
