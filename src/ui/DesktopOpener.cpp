#include "ui/DesktopOpener.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tep
{
namespace
{
// The programs started that had not ended at the last look. A child that has ended stays in the
// process table (a zombie) until it is waited for: while any is left, the message thread looks
// every reapIntervalMs and waits for those that have ended (ChildProcess::isRunning does,
// without blocking). `xdg-open` may run as long as the browser it started, so nobody waits for
// it to end.
constexpr int reapIntervalMs = 500;

std::vector<std::unique_ptr<juce::ChildProcess>>& startedPrograms()
{
    // A child process made first, so that the framework's count of them outlives this list and
    // children still running at exit are not reported as leaked.
    static std::vector<std::unique_ptr<juce::ChildProcess>> programs = [] {
        juce::ChildProcess first;
        return std::vector<std::unique_ptr<juce::ChildProcess>>();
    }();
    return programs;
}

bool reapScheduled = false;

void reapEndedPrograms()
{
    auto& programs = startedPrograms();
    programs.erase (std::remove_if (programs.begin(), programs.end(), [] (const auto& p) { return ! p->isRunning(); }),
                    programs.end());

    if (programs.empty() || reapScheduled)
        return;

    // The framework's one-shot timers are deleted at shutdown: none outlives the message loop.
    reapScheduled = true;
    juce::Timer::callAfterDelay (reapIntervalMs, [] {
        reapScheduled = false;
        reapEndedPrograms();
    });
}

bool startProgram (const juce::StringArray& arguments)
{
    // No pipes: the child's output goes to /dev/null and nothing waits to read it.
    auto program = std::make_unique<juce::ChildProcess>();
    const auto started = program->start (arguments, 0);
    if (started)
        startedPrograms().push_back (std::move (program));

    reapEndedPrograms();
    return started;
}

DesktopLauncher& launcher()
{
    static DesktopLauncher current = startProgram;
    return current;
}
} // namespace

bool openOnDesktop (const juce::String& addressOrPath)
{
    // The framework drops empty arguments, and xdg-open reads a leading "-" as an option.
    if (addressOrPath.isEmpty() || addressOrPath.startsWithChar ('-'))
        return false;

    auto& launch = launcher();
    return launch != nullptr && launch (juce::StringArray { "xdg-open", addressOrPath });
}

bool openOnDesktop (const juce::URL& address)
{
    return openOnDesktop (address.toString (true));
}

bool openOnDesktop (const juce::File& fileOrFolder)
{
    return openOnDesktop (fileOrFolder.getFullPathName());
}

bool revealOnDesktop (const juce::File& fileOrFolder)
{
    if (fileOrFolder == juce::File())
        return false;

    return openOnDesktop (fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory());
}

ScopedDesktopLauncher::ScopedDesktopLauncher (DesktopLauncher replacement) : previous (std::move (launcher()))
{
    launcher() = std::move (replacement);
}

ScopedDesktopLauncher::~ScopedDesktopLauncher()
{
    launcher() = std::move (previous);
}

} // namespace tep
