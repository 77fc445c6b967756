#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace app
{

// The icon window lists and docks show for the program's windows (X11's _NET_WM_ICON): the
// program's icon drawing (tep::Resources::appIcon) in a square ARGB image, made once. Message
// thread.
const juce::Image& getWindowIcon();

// Hands the icon to the window's native window, when it has one (a window on the desktop).
// Message thread.
void applyWindowIcon (juce::Component& window);

inline constexpr int windowIconSize = 128;

} // namespace app
