/*
 * Checks that openOnDesktop and revealOnDesktop hand one path or URL argument to xdg-open. The
 * first two tests replace the launcher with a recording function through ScopedDesktopLauncher, so
 * nothing is started. The last test runs the real launcher against a script placed first on PATH,
 * then watches /proc for a child that has ended and was not waited for. Empty texts and texts that
 * begin with a dash must be refused before any launch.
 */
#include "ui/DesktopOpener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tep
{
namespace
{

// This process's children of the given name that have ended and were not waited for.
int zombieChildren (const juce::String& name)
{
    // Every directory of /proc is visited; a directory that is not a process has no stat file,
    // reads as an empty line and fails the field-count check.
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold blanks, so the fields after it are read
        // from its closing parenthesis. Files under /proc report no size: read as a stream.
        std::ifstream in (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string line;
        std::getline (in, line);
        const auto stat = juce::String (line);
        // For "123 (my name) Z 456 ..." the tokens after the last ")" are "Z", "456", and so on:
        // field 0 is the state and field 1 the parent's pid.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
        // State Z marks a process that has ended but not been waited for. It must also be this
        // process's child, and the text between the first "(" and the last ")" must equal the
        // name.
        if (fields.size() >= 2 && fields[0] == "Z" && fields[1].getIntValue() == (int) ::getpid()
            && stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false) == name)
            ++count;
    }
    return count;
}

TEST (DesktopOpener, HandsTheTextOverAsOneArgument)
{
    std::vector<juce::StringArray> launches;
    // For this scope the recorder stands in for the real launcher and reports every launch as
    // successful.
    ScopedDesktopLauncher launcher ([&] (const juce::StringArray& arguments) {
        launches.push_back (arguments);
        return true;
    });

    struct Case
    {
        juce::String text;
        bool opened;
    };
    // The second text carries shell substitutions, quotes and blanks, and must arrive unchanged as
    // one argument; the last three are refused with no launch at all.
    const std::vector<Case> cases {
        { "https://downloads.example/quenda?a=1&b=2", true },
        { "/tmp/Patches of mine/$(touch pwned); `id` \"quoted\" 'single'", true },
        { "", false },
        { "-h", false },
        { "--version", false },
    };
    for (const auto& c : cases)
    {
        launches.clear();
        EXPECT_EQ (openOnDesktop (c.text), c.opened) << c.text;
        if (c.opened)
        {
            ASSERT_EQ (launches.size(), 1u);
            // Each accepted text gives exactly the list "xdg-open" followed by the text.
            EXPECT_EQ (launches[0], (juce::StringArray { "xdg-open", c.text }));
        }
        else
        {
            EXPECT_TRUE (launches.empty()) << c.text;
        }
    }

    launches.clear();
    // The URL and File overloads pass the URL's text and the full path in the same way.
    openOnDesktop (juce::URL ("https://downloads.example/q"));
    openOnDesktop (juce::File ("/tmp/a folder"));
    ASSERT_EQ (launches.size(), 2u);
    EXPECT_EQ (launches[0][1], "https://downloads.example/q");
    EXPECT_EQ (launches[1][1], "/tmp/a folder");

    // Scopes nest and put back what they found.
    {
        int inner = 0;
        // The inner recorder counts its calls and returns true; while it is in scope the outer one
        // must receive nothing.
        ScopedDesktopLauncher innerLauncher ([&] (const juce::StringArray&) { return ++inner > 0; });
        openOnDesktop (juce::String ("https://downloads.example/"));
        EXPECT_EQ (inner, 1);
    }
    openOnDesktop (juce::String ("https://downloads.example/"));
    // Back in the outer scope the launch lands in the outer recorder again: the two earlier
    // launches plus this one.
    EXPECT_EQ (launches.size(), 3u);
}

TEST (DesktopOpener, RevealOpensTheFolderHoldingAFile)
{
    std::vector<juce::StringArray> launches;
    ScopedDesktopLauncher launcher ([&] (const juce::StringArray& arguments) {
        launches.push_back (arguments);
        return true;
    });

    // The folder's name holds a shell substitution, so its path must also pass through untouched.
    const auto folder = juce::File::createTempFile ("reveal $(id)");
    folder.createDirectory();
    folder.getChildFile ("a patch.tep").replaceWithText ("x");

    struct Case
    {
        juce::File file;
        juce::String opened; // empty: refused
    };
    // A file opens its parent folder whether or not it exists, a folder opens itself, and a
    // default File with no path is refused.
    for (const auto& c : { Case { folder.getChildFile ("a patch.tep"), folder.getFullPathName() },
                           Case { folder.getChildFile ("missing.tep"), folder.getFullPathName() },
                           Case { folder, folder.getFullPathName() },
                           Case { juce::File(), {} } })
    {
        launches.clear();
        EXPECT_EQ (revealOnDesktop (c.file), c.opened.isNotEmpty()) << c.file.getFullPathName();
        if (c.opened.isNotEmpty())
        {
            ASSERT_EQ (launches.size(), 1u);
            EXPECT_EQ (launches[0], (juce::StringArray { "xdg-open", c.opened }));
        }
        else
        {
            EXPECT_TRUE (launches.empty());
        }
    }
    folder.deleteRecursively();
}

// The real launcher, with an `xdg-open` of the test's own first on the search path: it writes the
// arguments it got into a file beside it.
TEST (DesktopOpener, StartsXdgOpenWithoutAShell)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tep-opener", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const auto script = folder.getChildFile ("xdg-open");
    const auto received = folder.getChildFile ("received.txt");
    // The script writes its argument count and first argument to a ".part" file and then renames
    // it, so received.txt appears only when complete and the wait below never reads half a file.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + received.getFullPathName() + ".part\"\nmv \""
                            + received.getFullPathName() + ".part\" \"" + received.getFullPathName() + "\"\n",
                            false, false, "\n");
    ASSERT_TRUE (script.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    // The test's folder goes in front of PATH so that its xdg-open is found before any installed
    // one.
    setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    const auto trap = folder.getChildFile ("pwned");
    // If a shell took part, either substitution would create the trap file.
    const auto text = "https://downloads.example/$(touch " + trap.getFullPathName() + ")`touch " + trap.getFullPathName() + "`";
    EXPECT_TRUE (openOnDesktop (text));
    // PATH is put back right after the call; the test relies on the lookup having happened within
    // openOnDesktop.
    setenv ("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return received.existsAsFile(); }));
    // The leading "1" is the argument count, so the whole text came as one argument.
    EXPECT_EQ (received.loadFileAsString(), "1\n" + text + "\n");
    EXPECT_FALSE (trap.exists());

    // Once it has ended it is waited for, with no further launch: no zombie stays behind.
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return zombieChildren ("xdg-open") == 0; }));
    folder.deleteRecursively();
}

} // namespace
} // namespace tep
