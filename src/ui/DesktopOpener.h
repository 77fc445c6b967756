#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tep
{

// Hands a web address to the default browser, or a file or folder to the program the desktop
// opens it with, through the desktop's `xdg-open`. The text goes to `xdg-open` as one argument of
// an argument list; no shell ever reads it. JUCE's own launchers (URL::launchInDefaultBrowser,
// File::startAsProcess, File::revealToUser) pass their text to /bin/sh unescaped on Linux: use
// these instead, for every link, "Show File" and "Same directory" of the program.
//
// `xdg-open` is itself a shell script that some desktops feed to further commands: text from
// outside the program (a reply from the network, a name in a file) is checked by the caller
// before it gets here. An empty text, or one that starts with "-" (which `xdg-open` would read as
// an option), is refused. Returns whether the launcher started; whether the desktop then finds a
// program for it is not known here. Message thread.
bool openOnDesktop (const juce::String& addressOrPath);
bool openOnDesktop (const juce::URL& address);
bool openOnDesktop (const juce::File& fileOrFolder);

// Opens the folder that holds the file (a folder: the folder itself) in the desktop's file
// manager, through openOnDesktop: every "reveal" of the program goes here.
bool revealOnDesktop (const juce::File& fileOrFolder);

// What openOnDesktop calls with the whole argument list, the program first ("xdg-open", then the
// text). The default starts it as a child process, reaped (waited for) within half a second of
// its end, so that none is left as a zombie.
using DesktopLauncher = std::function<bool (const juce::StringArray& arguments)>;

// Replaces the launcher while it lives, so that tests record the arguments instead of starting
// anything. Scopes nest; each puts back the launcher it found.
class ScopedDesktopLauncher
{
public:
    explicit ScopedDesktopLauncher (DesktopLauncher replacement);
    ~ScopedDesktopLauncher();

private:
    DesktopLauncher previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDesktopLauncher)
};

} // namespace tep
