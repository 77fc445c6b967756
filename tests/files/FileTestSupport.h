#pragma once

#include "files/FileManager.h"
#include "support/TestProcessor.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tep::test
{

// A fresh folder under the system's temporary folder, deleted with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder()
        // A unique name: tests run in parallel processes, and two of them looking for the first
        // free name at once would share a folder.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tep-files-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    // A file with the given content, its folders made as needed.
    juce::File write (const juce::String& relativePath, const juce::String& content) const
    {
        auto f = file (relativePath);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (content);
        return f;
    }

private:
    juce::File folder;
};

// A FIFO at the path for the lifetime of the object. Should something open it and wait for a
// writer, a writer comes after five seconds and goes at once, so that a test of a road that must
// not wait fails instead of hanging.
class ScopedFifo
{
public:
    explicit ScopedFifo (const juce::File& fileToUse) : file (fileToUse), path (file.getFullPathName().toStdString())
    {
        made = ::mkfifo (path.c_str(), 0600) == 0;
        releaser = std::thread ([this] {
            std::unique_lock lock (mutex);
            if (stopped.wait_for (lock, std::chrono::seconds (5), [this] { return stopping; }))
                return;

            // The open succeeds only while a reader has the FIFO open: its read then ends.
            do
            {
                if (const auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
            } while (! stopped.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping; }));
        });
    }

    ~ScopedFifo()
    {
        {
            const std::lock_guard lock (mutex);
            stopping = true;
        }
        stopped.notify_all();
        releaser.join();
        ::unlink (path.c_str());
    }

    bool wasMade() const noexcept { return made; }
    const juce::File& get() const noexcept { return file; }

private:
    const juce::File file;
    const std::string path;
    bool made = false;
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::thread releaser;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToUse, const juce::String& value) : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);

        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            ::setenv (name, previous->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> previous;
};

// A file manager over a test processor, with dialogs that only record what they were asked.
struct FileManagerHarness
{
    struct Chooser
    {
        juce::String title;
        juce::File start;
        juce::String pattern;
        bool forSaving = false;
        std::function<void (const juce::File&)> chosen;
    };

    struct Question
    {
        juce::String text;
        std::function<void (common::FileManager::Dialogs::Answer)> answer;
    };

    juce::PropertySet settings;
    TestProcessor processor { nullptr };
    std::unique_ptr<common::FileManager> manager;

    struct Replacement
    {
        juce::File file;
        std::function<void (bool)> answer;
    };

    juce::StringArray errors; // "title: text"
    std::vector<Question> questions;
    std::vector<Chooser> choosers;
    std::vector<Replacement> replacements;

    FileManagerHarness() { make(); }

    // Builds the file manager anew, as the main processor does: the initial state last.
    void make()
    {
        manager.reset();
        manager = std::make_unique<common::FileManager> (settings, processor);

        auto& dialogs = manager->getDialogs();
        dialogs.showError = [this] (const juce::String& title, const juce::String& text) { errors.add (title + ": " + text); };
        dialogs.askToSave = [this] (const juce::String& text, std::function<void (common::FileManager::Dialogs::Answer)> answer) {
            questions.push_back ({ text, std::move (answer) });
        };
        dialogs.chooseFile = [this] (const juce::String& title, const juce::File& start, const juce::String& pattern, bool forSaving,
                                     std::function<void (const juce::File&)> chosen) {
            choosers.push_back ({ title, start, pattern, forSaving, std::move (chosen) });
        };
        dialogs.askToReplace = [this] (const juce::File& file, std::function<void (bool)> answer) {
            replacements.push_back ({ file, std::move (answer) });
        };

        manager->setInitialState (processor.getState());
    }
};

} // namespace tep::test
