/*
 * Drives the file manager through saving, loading, recent files, recording folders and the
 * unsaved-changes question. It checks both what changes and what must stay as it was when
 * something fails. The fixture gives a processor with a document, a settings set and a manager
 * that make() rebuilds from those settings. It also gives lists of the error texts, questions,
 * choosers and replace prompts the manager raised; tests answer these by calling their stored
 * callbacks, so each step after a prompt happens only when the test calls it. XDG and HOME
 * variables are set for a test's scope to place the patch libraries and user folders inside a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "files/FileManager.h"
#include "files/FileTestSupport.h"
#include "files/XmlText.h"

#include <sys/stat.h>

namespace tep::common
{
namespace
{

using Answer = FileManager::Dialogs::Answer;

juce::File desktop()
{
    // The folder the manager is expected to offer when there is no current file but a folder was
    // known before.
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

// Where recordings go when no folder is chosen: music, else Desktop, else home.
juce::File defaultRecordingFolder()
{
    // The first of music, then Desktop, that exists as a folder; home otherwise.
    for (const auto location : { juce::File::userMusicDirectory, juce::File::userDesktopDirectory })
        if (const auto folder = juce::File::getSpecialLocation (location); folder.isDirectory())
            return folder;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// A file of the given size whose blocks are never written.
juce::File makeSparseFile (const juce::File& file, juce::int64 size)
{
    // create makes the file, so the stream below opens an existing file to seek in.
    file.create();
    juce::FileOutputStream out (file);
    // Seeking to size − 1 and writing one byte gives the file the full length without writing the
    // blocks before it, so a 65 MiB file costs almost no disk.
    out.setPosition (size - 1);
    out.writeByte (0);
    return file;
}

juce::StringArray recentPaths (const FileManager& manager)
{
    juce::StringArray paths;
    // Reads the manager's list in its own order, newest first, as full paths for comparison with
    // StringArrays.
    for (int i = 0; i < manager.getRecentFiles().getNumFiles(); ++i)
        paths.add (manager.getRecentFiles().getFile (i).getFullPathName());
    return paths;
}

class FileManagerTest : public ::testing::Test, protected test::FileManagerHarness
{
protected:
    test::TemporaryFolder folder;
    // A reference into the processor, so edits made through it reach the state that gets saved.
    Document& document = processor.document;

    // Reads the "value" of the child whose id matches, as stored in the document state.
    juce::var data (const juce::String& id) { return Document::findChildWithId (document.state, id)["value"]; }
    // "<unset>" marks a key that is missing, so an empty stored value can be told apart from none.
    juce::String setting (const juce::Identifier& key) { return settings.getValue (key.toString(), "<unset>"); }
};

TEST_F (FileManagerTest, SavedFileLoadsBackTheState)
{
    processor.setPlain ("gain", 7.25f);
    // Non-ASCII, XML special characters, a CRLF and quotes must all come back unchanged after a
    // save and a load.
    document.setValueWithoutUndo ("name", juce::String::fromUTF8 ("f\xc3\xbcnf & <six>\r\n\"q\""));
    document.setModified (true);

    // An older, longer content must not linger after the new text.
    const auto file = folder.write ("patch.teptools", juce::String::repeatedString ("old content ", 2000));
    // The target already holds about 24,000 characters; the byte comparison below fails if any of
    // them remain after the shorter patch.
    manager->saveStateToFile (file);

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (manager->getCurrentFile(), file);
    EXPECT_EQ (setting (FileManager::currentFileKey), file.getFullPathName());
    EXPECT_EQ (recentPaths (*manager), juce::StringArray (file.getFullPathName()));
    EXPECT_EQ (setting (FileManager::recentFilesKey), file.getFullPathName());

    juce::MemoryBlock expected;
    // The expected bytes come from writeXmlText on a copy of the processor state, so the file must
    // hold exactly that text, declaration included.
    writeXmlText (*processor.getState().createCopy().createXml(), expected);
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expected);
    // The declaration is followed by CRLF line ends and then the processor's root tag.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TestState"));

    processor.setPlain ("gain", 1.0f);
    document.setValueWithoutUndo ("name", "other");
    // The current file is cleared so the load below must set it again.
    manager->setCurrentFile ({});

    manager->loadStateFromFile (file);

    // With nothing modified, loading replaces the patch without asking.
    EXPECT_TRUE (questions.empty()); // nothing unsaved: no question
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 7.25f);
    EXPECT_EQ (data ("name").toString(), juce::String::fromUTF8 ("f\xc3\xbcnf & <six>\r\n\"q\""));
    EXPECT_EQ (manager->getCurrentFile(), file);
    EXPECT_EQ (recentPaths (*manager), juce::StringArray (file.getFullPathName()));
}

TEST_F (FileManagerTest, FailedLoadShowsTheErrorAndKeepsThePatchItsFileAndFolders)
{
    struct Case
    {
        const char* name;
        std::function<juce::File (test::TemporaryFolder&)> makeFile;
        juce::String error;
    };

    // Each file fails at a different stage: it cannot be read, it is empty or not XML, it nests
    // entities that would expand to 8 × 8 × 8 copies, it is over the size limit, or it has the
    // wrong root tag. The expected texts show which check refuses it.
    const std::vector<Case> cases {
        { "missing", [] (auto& f) { return f.file ("missing.teptools"); }, "Could not read file" },
        { "folder", [] (auto& f) { f.file ("folder.teptools").createDirectory(); return f.file ("folder.teptools"); }, "Could not read file" },
        { "empty", [] (auto& f) { return f.write ("empty.teptools", {}); }, "File is corrupted: not valid XML" },
        { "text", [] (auto& f) { return f.write ("text.teptools", "gain = 3"); }, "File is corrupted: not valid XML" },
        { "entities", [] (auto& f) {
              // Each of c's eight references expands to eight of b, each of those to eight of a,
              // so the test expects the document to be refused rather than expanded.
              return f.write ("laughs.teptools", "<?xml version=\"1.0\"?>\n<!DOCTYPE TestState [<!ENTITY a \"aaaaaaaa\">"
                                                 "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
                                                 "<TestState><DATA id=\"name\" value=\"&c;\"/></TestState>"); },
          "File is corrupted: not valid XML" },
        { "over 64 MiB", [] (auto& f) { return makeSparseFile (f.file ("large.teptools"), 65 * 1024 * 1024); },
          "File is too large to be a patch" },
        { "refused", [] (auto& f) { return f.write ("other.teptools", "<?xml version=\"1.0\"?>\n<Other/>"); },
          "wrong tag: Other (expected TestState)" },
    };

    // The current file lies in a folder of its own, the recordings go to a third one.
    const auto good = folder.file ("patches/good.teptools");
    // The current file lies in its own folder, so a failed load that moved the default folder
    // would be seen.
    good.getParentDirectory().createDirectory();
    manager->saveStateToFile (good);
    const auto chosenRecordings = folder.file ("recordings");
    chosenRecordings.createDirectory();

    struct Log : FileManager::Listener
    {
        juce::Array<juce::File> current;
        void currentFileChanged (const juce::File& f) override { current.add (f); }
    } log;
    manager->addListener (&log);

    // Each case starts from the same current file, recording folder, gain and count, so any change
    // after the failed load is its doing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        errors.clear();
        manager->setCurrentFile (good);
        manager->setRecordingDirectory (chosenRecordings);
        processor.setPlain ("gain", 9.0f);
        document.setValueWithoutUndo ("count", 11);
        // Built only after the listener log is cleared? No: the log is cleared on the next line,
        // after the file is made, so making the file never shows in it.
        const auto file = c.makeFile (folder);
        log.current.clear();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        manager->loadStateFromFile (file);
        // Each refusal must come within a second, which the sparse file and the nested entities
        // test in particular.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);

        EXPECT_EQ (errors, juce::StringArray ("Loading error: " + c.error));
        // After any failure the current file, its stored setting, the default folder, the
        // recording folder and the recent list stay as they were.
        EXPECT_EQ (manager->getCurrentFile(), good);
        EXPECT_EQ (setting (FileManager::currentFileKey), good.getFullPathName());
        EXPECT_EQ (manager->getDefaultFolder(), good.getParentDirectory());
        EXPECT_EQ (manager->getRecordingDirectory(), chosenRecordings);
        EXPECT_EQ (setting (FileManager::recordingDirectoryKey), chosenRecordings.getFullPathName());
        EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 9.0f);
        EXPECT_EQ ((int) data ("count"), 11);
        EXPECT_EQ (recentPaths (*manager), juce::StringArray (good.getFullPathName()));

        // Made current for the load only when it got that far, then put back.
        if (c.error.startsWith ("wrong tag"))
        {
            // Only a file that parsed as XML but had the wrong tag was made current for the load;
            // listeners then see it and then the good file put back.
            EXPECT_EQ (log.current, (juce::Array<juce::File> { file, good }));
        }
        else
        {
            EXPECT_TRUE (log.current.isEmpty());
        }
    }

    manager->removeListener (&log);
}

TEST_F (FileManagerTest, FailedSaveShowsTheErrorAndKeepsFileRecentListAndUnsavedMark)
{
    const auto good = folder.file ("good.teptools");
    // saveStateToFile returns whether the file was written; the loop below expects false.
    EXPECT_TRUE (manager->saveStateToFile (good));

    // One target's folder is missing and the other is the temporary folder itself, so both fail to
    // be written.
    for (const auto& target : { folder.file ("no such folder/patch.teptools"), folder.get() })
    {
        for (const auto modified : { true, false })
        {
            SCOPED_TRACE (target.getFullPathName() + (modified ? " modified" : " saved"));
            errors.clear();
            // Both states are tried, so a failed save must leave the modified mark as it was, not
            // force it either way.
            document.setModified (modified);

            EXPECT_FALSE (manager->saveStateToFile (target));

            EXPECT_EQ (errors, juce::StringArray ("Saving error: Could not write to the specified file. Check write permissions."));
            EXPECT_EQ (manager->getCurrentFile(), good);
            EXPECT_EQ (recentPaths (*manager), juce::StringArray (good.getFullPathName()));
            EXPECT_EQ (document.isModified(), modified) << "saved only once it is in a file";
        }
    }

    EXPECT_TRUE (folder.get().isDirectory());
    // The only child is good.teptools, so a failed save leaves no half-written file behind.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary left
}

TEST_F (FileManagerTest, RecentFilesAreRestoredWithoutMissingFilesAndKeepTheNewestTwelve)
{
    juce::StringArray stored;
    // Fifteen stored paths, more than the restore keeps.
    for (int i = 0; i < 15; ++i)
        stored.add (folder.write ("stored" + juce::String (i) + ".teptools", "x").getFullPathName());

    folder.file ("stored3.teptools").deleteFile();
    folder.file ("stored5.teptools").deleteFile();
    // Stored as one newline-separated string, the form the manager writes back.
    settings.setValue (FileManager::recentFilesKey.toString(), stored.joinIntoString ("\n"));

    // Rebuilds the manager so it reads the recent list from settings.
    make();

    // Cut to ten first, then the missing ones dropped.
    juce::StringArray expected;
    // Cutting to the first ten keeps 0 to 9, and dropping the deleted 3 and 5 leaves these eight.
    for (int i : { 0, 1, 2, 4, 6, 7, 8, 9 })
        expected.add (stored[i]);
    EXPECT_EQ (recentPaths (*manager), expected);

    juce::StringArray saved;
    for (int i = 0; i < 13; ++i)
    {
        const auto file = folder.file ("saved" + juce::String (i) + ".teptools");
        manager->saveStateToFile (file);
        // Each save puts its file at the front, so the newest is first.
        saved.insert (0, file.getFullPathName());
    }

    // Thirteen saves against a limit of twelve: saved0 falls out, and so do all eight restored
    // entries.
    saved.removeRange (12, 100);
    EXPECT_EQ (recentPaths (*manager), saved);

    // Saving a listed file moves it to the front; another letter case is another file.
    manager->saveStateToFile (juce::File (saved[5]));
    // A path differing only in case is its own entry on a case-sensitive file system.
    const auto upper = folder.file ("SAVED7.teptools");
    manager->saveStateToFile (upper);

    auto reordered = saved;
    // Saving saved[5] moves it from index 5 to the front without duplicating it.
    reordered.move (5, 0);
    // Then the upper-case file goes in front of it, and the list is cut back to twelve.
    reordered.insert (0, upper.getFullPathName());
    reordered.removeRange (12, 100);
    EXPECT_EQ (recentPaths (*manager), reordered);
    // The stored setting is updated on each change and matches the list joined by newlines.
    EXPECT_EQ (setting (FileManager::recentFilesKey), reordered.joinIntoString ("\n"));
}

TEST_F (FileManagerTest, RecentFilesMenuListsExistingFilesTicksTheCurrentOneAndClears)
{
    const auto a = folder.file ("a.teptools");
    const auto b = folder.file ("b.teptools");
    const auto c = folder.file ("c.teptools");
    // Saved a, b, c in turn, then a again, so the list is a, c, b and a is current.
    for (const auto& f : { a, b, c })
        manager->saveStateToFile (f);
    b.deleteFile();
    manager->saveStateToFile (a); // a is current and newest

    struct Counter : FileManager::Listener
    {
        int recentChanges = 0;
        void recentFilesChanged() override { ++recentChanges; }
    } counter;
    manager->addListener (&counter);
    // Reset after adding, because adding a listener itself reports the current state.
    counter.recentChanges = 0;

    auto menu = manager->makeRecentFilesMenu();
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    // Two existing files, a separator and "Clear": the deleted b is left out of the menu.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, a.getFullPathName());
    EXPECT_TRUE (items[0].isTicked);
    EXPECT_EQ (items[1].text, c.getFullPathName());
    EXPECT_FALSE (items[1].isTicked);
    EXPECT_TRUE (items[2].isSeparator);
    EXPECT_EQ (items[3].text, "Clear");
    // The menu hides b, but the recent list keeps it.
    EXPECT_EQ (manager->getRecentFiles().getNumFiles(), 3); // the missing file stays listed

    processor.setPlain ("gain", 2.0f);
    // The menu action loads c, which was saved while gain held 5, so the gain of 2 set above is
    // replaced.
    items[1].action(); // opens c
    EXPECT_EQ (manager->getCurrentFile(), c);
    EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 5.0f);

    items[3].action();
    EXPECT_EQ (manager->getRecentFiles().getNumFiles(), 0);
    EXPECT_EQ (setting (FileManager::recentFilesKey), "");
    // Loading c moves it to the front of the list, one change; clearing is the second.
    EXPECT_EQ (counter.recentChanges, 2); // the load, then the clearing

    manager->removeListener (&counter);
    auto empty = manager->makeRecentFilesMenu();
    // With no files listed the menu holds only "Clear".
    EXPECT_EQ (empty.getNumItems(), 1); // "Clear" alone, no separator
}

TEST_F (FileManagerTest, ListenersAreBroughtUpToDateAndCalledInRegistrationOrder)
{
    struct Log : FileManager::Listener
    {
        Log (juce::StringArray& l, juce::String n) : lines (l), name (std::move (n)) {}
        void currentFileChanged (const juce::File& f) override { lines.add (name + " file " + f.getFileName()); }
        void recordingDirectoryChanged (const juce::File& f) override { lines.add (name + " folder " + f.getFileName()); }
        void recentFilesChanged() override { lines.add (name + " recent"); }
        void documentModifiedChanged (bool m) override { lines.add (name + " modified " + juce::String ((int) m)); }

        juce::StringArray& lines;
        juce::String name;
    };

    juce::StringArray lines;
    // Two listeners on one shared line list, so the order of their calls shows in the joined text.
    Log first (lines, "1"), second (lines, "2");

    manager->setRecordingDirectory (folder.get());
    document.setModified (true);
    manager->addListener (&first);
    // Adding a listener reports the current file, the modified mark, the recent list and the
    // recording folder at once. The file name is empty because there is no current file.
    EXPECT_EQ (lines.joinIntoString ("|"), "1 file |1 modified 1|1 recent|1 folder " + folder.get().getFileName());

    manager->addListener (&second);
    lines.clear();

    document.setModified (false);
    manager->addToRecentFiles (folder.file ("x.teptools"));
    // Each event reaches every listener in the order they were added before the next event is
    // reported.
    EXPECT_EQ (lines.joinIntoString ("|"), "1 modified 0|2 modified 0|1 recent|2 recent");

    manager->removeListener (&first);
    lines.clear();
    manager->setRecordingDirectory (folder.get());
    // A removed listener hears nothing more, and the folder is reported again even though it is
    // the same one.
    EXPECT_EQ (lines, juce::StringArray ("2 folder " + folder.get().getFileName()));
    manager->removeListener (&second);
}

TEST_F (FileManagerTest, RecordingFolderFollowsTheCurrentFileOutsideThePatchLibraries)
{
    // Points the user data home at the temporary folder, which moves the user patch library there.
    test::ScopedEnvironment dataHome ("XDG_DATA_HOME", folder.file ("data").getFullPathName());
    // The relative entry is expected to be skipped, so the factory library comes from the absolute
    // one.
    test::ScopedEnvironment dataDirs ("XDG_DATA_DIRS", "relative/ignored:" + folder.file ("system").getFullPathName());

    EXPECT_EQ (FileManager::getUserPatchFolder(), folder.file ("data/OLU TEP/TEP Tools Quenda/Patches"));
    EXPECT_EQ (FileManager::getFactoryPatchFolder(), folder.file ("system/OLU TEP/TEP Tools Quenda/Patches"));

    const auto outside = folder.write ("songs/a.teptools", "x");
    const auto user = folder.write ("data/OLU TEP/TEP Tools Quenda/Patches/mine/u.teptools", "x");
    const auto factory = folder.write ("system/OLU TEP/TEP Tools Quenda/Patches/f.teptools", "x");

    // A file counts as in a library when it lies anywhere below either library folder, as the
    // "mine" subfolder shows.
    EXPECT_FALSE (FileManager::isInPatchLibrary (outside));
    EXPECT_TRUE (FileManager::isInPatchLibrary (user));
    EXPECT_TRUE (FileManager::isInPatchLibrary (factory));

    // For a file outside the libraries, both the choosers' default folder and the recording folder
    // follow its folder, and the recording one is stored.
    manager->setCurrentFile (outside);
    EXPECT_EQ (manager->getDefaultFolder(), outside.getParentDirectory());
    EXPECT_EQ (manager->getRecordingDirectory(), outside.getParentDirectory());
    EXPECT_EQ (setting (FileManager::recordingDirectoryKey), outside.getParentDirectory().getFullPathName());

    for (const auto& inLibrary : { user, factory })
    {
        manager->setCurrentFile (inLibrary);
        EXPECT_EQ (manager->getDefaultFolder(), inLibrary.getParentDirectory());
        // Inside a library the choosers still open beside the file, but recordings go to the
        // default recording folder instead.
        EXPECT_EQ (manager->getRecordingDirectory(), defaultRecordingFolder());
    }

    // Without a file the choosers open on the Desktop, once a folder was known.
    manager->setCurrentFile ({});
    // With no file, the choosers open on the Desktop here because files were current earlier in
    // this test.
    EXPECT_EQ (manager->getDefaultFolder(), desktop());
    EXPECT_EQ (manager->getRecordingDirectory(), defaultRecordingFolder());
    EXPECT_EQ (setting (FileManager::recordingDirectoryKey), defaultRecordingFolder().getFullPathName());
}

TEST_F (FileManagerTest, StoredRecordingFolderIsUsedWhenItExists)
{
    settings.setValue (FileManager::recordingDirectoryKey.toString(), folder.get().getFullPathName());
    // make() reads the stored folder when it is built.
    make();
    EXPECT_EQ (manager->getRecordingDirectory(), folder.get());
    // A freshly made manager with no current file has no default folder yet.
    EXPECT_EQ (manager->getDefaultFolder(), juce::File());

    settings.setValue (FileManager::recordingDirectoryKey.toString(), folder.file ("gone").getFullPathName());
    make();
    // A stored folder that no longer exists is dropped for the default one.
    EXPECT_EQ (manager->getRecordingDirectory(), defaultRecordingFolder());
}

TEST_F (FileManagerTest, DefaultRecordingFolderIsMusicElseDesktopElseHome)
{
    // A home of our own, without a user-dirs file: the usual folder names apply.
    const auto home = folder.file ("home");
    home.createDirectory();
    // HOME is pointed at an empty folder, so which of Music and Desktop exist is up to each case.
    test::ScopedEnvironment homeVariable ("HOME", home.getFullPathName());

    struct Case
    {
        const char* what;
        std::vector<const char*> folders;
        const char* expected;
    };

    const std::vector<Case> cases {
        { "both", { "Music", "Desktop" }, "Music" },
        { "no music folder", { "Desktop" }, "Desktop" },
        { "no desktop folder", { "Music" }, "Music" },
        { "neither", {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared and rebuilt each time, so one case's folders do not carry over to the next.
        home.deleteRecursively();
        home.createDirectory();
        for (const auto* name : c.folders)
            home.getChildFile (name).createDirectory();
        // An empty expected name stands for home itself.
        const auto expected = juce::String (c.expected).isEmpty() ? home : home.getChildFile (c.expected);

        // No stored folder: the first recording of a fresh installation must find one.
        settings.removeValue (FileManager::recordingDirectoryKey.toString());
        make();
        EXPECT_EQ (manager->getRecordingDirectory(), expected);

        // A patch without a file, or in a library, records there too.
        manager->setCurrentFile ({});
        // The default recording folder is also stored once there is no current file.
        EXPECT_EQ (manager->getRecordingDirectory(), expected);
        EXPECT_EQ (setting (FileManager::recordingDirectoryKey), expected.getFullPathName());
    }
}

TEST_F (FileManagerTest, UnsavedChangesQuestion)
{
    test::ScopedEnvironment dataHome ("XDG_DATA_HOME", folder.file ("data").getFullPathName());

    struct Case
    {
        const char* name;
        juce::String currentFile; // relative to the folder; empty: none
        Answer answer;
        bool chooserExpected;
        bool chooserPicks; // a file outside the folders, when a chooser shows
        bool continues;
    };

    // With a current file, yes saves in place, no continues without saving and cancel stops.
    // Without a file, yes opens a save chooser and continues only when a file is picked. A library
    // file is never saved over: yes opens the chooser instead, and here it is cancelled.
    const std::vector<Case> cases {
        { "yes saves in place", "a.teptools", Answer::yes, false, false, true },
        { "no", "a.teptools", Answer::no, false, false, true },
        { "cancel", "a.teptools", Answer::cancel, false, false, false },
        { "yes without file asks for one", "", Answer::yes, true, true, true },
        { "cancelled chooser cancels", "", Answer::yes, true, false, false },
        { "library file is not overwritten", "data/OLU TEP/TEP Tools Quenda/Patches/l.teptools", Answer::yes, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        questions.clear();
        choosers.clear();

        // The file is written with "before" so a save in place shows as changed content.
        const auto current = c.currentFile.isEmpty() ? juce::File() : folder.write (c.currentFile, "before");
        const auto picked = folder.file ("picked.teptools");
        // Deleted each time so that a file picked in an earlier case does not count.
        picked.deleteFile();
        manager->setCurrentFile (current);
        document.setModified (true);

        int continued = 0;
        // The continuation must wait for the answer, and for the chooser when one shows.
        manager->askToSaveBeforeClosing ([&] { ++continued; });

        ASSERT_EQ (questions.size(), 1u);
        // The question names the file only when a current file exists.
        EXPECT_EQ (questions[0].text, current.existsAsFile() ? "Save to " + current.getFullPathName() + " before closing?"
                                                             : juce::String ("Save unsaved patch before closing?"));
        EXPECT_EQ (continued, 0);
        questions[0].answer (c.answer);

        ASSERT_EQ (choosers.size(), c.chooserExpected ? 1u : 0u);
        if (c.chooserExpected)
        {
            EXPECT_EQ (choosers[0].title, "Save current patch");
            EXPECT_TRUE (choosers[0].forSaving);
            EXPECT_EQ (choosers[0].pattern, "*.teptools");
            // The chooser starts at the current file when there is one, and at the default folder
            // otherwise.
            EXPECT_EQ (choosers[0].start, current.existsAsFile() ? current : manager->getDefaultFolder());
            // An empty File is how a cancelled chooser is reported.
            choosers[0].chosen (c.chooserPicks ? picked : juce::File());
        }

        EXPECT_EQ (continued, c.continues ? 1 : 0);

        // Saving in place happens only for yes with no chooser, which means a current file outside
        // the libraries.
        const auto savedInPlace = c.answer == Answer::yes && ! c.chooserExpected;
        if (current.existsAsFile())
        {
            EXPECT_EQ (current.loadFileAsString() != "before", savedInPlace);
        }
        EXPECT_EQ (picked.existsAsFile(), c.chooserPicks);
        // The modified mark is cleared only when the patch reached a file.
        EXPECT_EQ (document.isModified(), ! savedInPlace && ! c.chooserPicks);
    }

    // Nothing unsaved: the continuation runs at once.
    questions.clear();
    document.setModified (false);
    int continued = 0;
    manager->askToSaveBeforeClosing ([&] { ++continued; });
    EXPECT_EQ (continued, 1);
    EXPECT_TRUE (questions.empty());
}

TEST_F (FileManagerTest, AFailedSaveStopsWhatWouldReplaceThePatch)
{
    const auto file = folder.file ("patch.teptools");
    manager->saveStateToFile (file);

    struct Case
    {
        const char* what;
        bool hasFile; // a current file to save in place; otherwise the chooser asks
        std::function<void (FileManager&)> replace;
    };

    // In the first case the patch has no current file, so yes leads to a chooser; in the other two
    // it is saved in place and the write fails.
    const std::vector<Case> cases {
        { "load, saving through the chooser", false, [&] (FileManager& m) { m.loadStateFromFile (file); } },
        { "load, saving in place", true, [&] (FileManager& m) { m.loadStateFromFile (file); } },
        { "new patch", true, [] (FileManager& m) { m.resetToInitialState(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        errors.clear();
        questions.clear();
        choosers.clear();

        // A current file that exists but whose folder takes no new file, even from root.
        const juce::File current ("/proc/version");
        // A file that exists in a folder where no file can be created, so saving in place must
        // fail.
        ASSERT_TRUE (current.existsAsFile());
        manager->setCurrentFile (c.hasFile ? current : juce::File());

        processor.setPlain ("gain", 8.0f);
        document.setModified (true);

        c.replace (*manager);
        ASSERT_EQ (questions.size(), 1u);
        questions[0].answer (Answer::yes);
        if (! c.hasFile)
        {
            ASSERT_EQ (choosers.size(), 1u);
            // A file in a folder that does not exist, so the chooser save fails too.
            choosers[0].chosen (folder.file ("missing/x.teptools"));
        }

        // The failed save is reported and the load or reset is not carried out: gain, modified
        // mark and current file all stay.
        EXPECT_EQ (errors, juce::StringArray ("Saving error: Could not write to the specified file. Check write permissions."));
        EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 8.0f) << "the unsaved patch stays";
        EXPECT_TRUE (document.isModified());
        EXPECT_EQ (manager->getCurrentFile(), c.hasFile ? current : juce::File());
    }
}

TEST_F (FileManagerTest, SaveCommandAndChoosers)
{
    test::ScopedEnvironment dataHome ("XDG_DATA_HOME", folder.file ("data").getFullPathName());

    // No file: the save command asks for one, starting in the default folder.
    manager->saveCurrentFile();
    // With no current file the save command opens a chooser, which starts in the default folder.
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].start, manager->getDefaultFolder());
    const auto file = folder.file ("chosen.teptools");
    choosers[0].chosen (file);
    EXPECT_EQ (manager->getCurrentFile(), file);

    // A file of its own: saved in place.
    choosers.clear();
    int continued = 0;
    document.setModified (true);
    processor.setPlain ("gain", 6.0f);
    // The continuation runs once the in-place save is done.
    manager->saveCurrentFile ([&] { ++continued; });
    EXPECT_TRUE (choosers.empty());
    EXPECT_EQ (continued, 1);
    EXPECT_FALSE (document.isModified());
    // The file now holds the gain of 6 written as a value.
    EXPECT_TRUE (file.loadFileAsString().contains ("value=\"6.0\""));

    // A library file: never overwritten.
    const auto library = folder.write ("data/OLU TEP/TEP Tools Quenda/Patches/l.teptools", "library");
    manager->setCurrentFile (library);
    manager->saveCurrentFile ([&] { ++continued; });
    ASSERT_EQ (choosers.size(), 1u);
    // Cancelling that chooser does not run the continuation and leaves the library file unchanged.
    choosers[0].chosen ({});
    EXPECT_EQ (continued, 1);
    EXPECT_EQ (library.loadFileAsString(), "library");

    // The load chooser starts at the current file and loads the pick.
    choosers.clear();
    manager->setCurrentFile (file);
    processor.setPlain ("gain", 1.0f);
    manager->askUserToLoadState();
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Load a saved patch");
    EXPECT_FALSE (choosers[0].forSaving);
    EXPECT_EQ (choosers[0].pattern, "*.teptools");
    // The load chooser starts at the current file itself rather than its folder.
    EXPECT_EQ (choosers[0].start, file);
    choosers[0].chosen (file);
    // Loading the pick brings back the gain of 6 saved earlier.
    EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 6.0f);
}

// Linux choosers keep the typed name: without the extension the patch would be hidden from the
// open chooser and refused when dropped.
TEST_F (FileManagerTest, SaveChooserNamesGetThePatchExtension)
{
    const auto existing = folder.write ("taken.teptools", "older patch");

    struct Case
    {
        const char* typed;
        const char* saved;
        bool asked;
        bool replace;
    };
    // A name gets ".teptools" unless it already ends in that extension in any case; "version 1.2"
    // still gets it, since ".2" is another extension. When the completed name is already taken,
    // the user is asked before anything is written, and refusing writes nothing.
    const Case cases[] = {
        { "mypatch", "mypatch.teptools", false, false },
        { "upper.TEPTOOLS", "upper.TEPTOOLS", false, false },
        { "version 1.2", "version 1.2.teptools", false, false },
        { "taken", "taken.teptools", true, false },
        { "taken", "taken.teptools", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed) + (c.replace ? ", replaced" : ""));
        choosers.clear();
        replacements.clear();
        existing.replaceWithText ("older patch");
        manager->setCurrentFile ({});
        int continued = 0;

        manager->askUserToSaveState ([&] { ++continued; });
        ASSERT_EQ (choosers.size(), 1u);
        EXPECT_TRUE (choosers[0].forSaving);
        // The chooser reports the name as typed; the manager adds the extension itself.
        choosers[0].chosen (folder.file (c.typed));

        const auto saved = folder.file (c.saved);
        ASSERT_EQ (replacements.size(), c.asked ? 1u : 0u);
        if (c.asked)
        {
            EXPECT_EQ (replacements[0].file, saved);
            EXPECT_EQ (continued, 0) << "nothing happens before the answer";
            // The continuation and the write both wait for this answer.
            replacements[0].answer (c.replace);
        }

        const bool written = ! c.asked || c.replace;
        EXPECT_EQ (continued, written ? 1 : 0);
        EXPECT_EQ (manager->getCurrentFile(), written ? saved : juce::File());
        EXPECT_EQ (saved.loadFileAsString().contains ("<TestState"), written);
        // When an extension was added, no file may be left under the bare typed name.
        if (juce::String (c.typed) != c.saved)
        {
            EXPECT_FALSE (folder.file (c.typed).exists()) << "nothing under the typed name";
        }
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    }
}

// Saving writes a new file and moves it over the old one: a link must still point to the patch,
// and the patch must keep who may read it.
TEST_F (FileManagerTest, SavingWritesThroughLinksAndKeepsPermissions)
{
    // The real file that both links lead to; only it should hold the saved patch.
    const auto real = folder.write ("real/patch.teptools", "old");
    const auto link = folder.file ("link.teptools");
    const auto linkToLink = folder.file ("other/second.teptools");
    ASSERT_TRUE (folder.file ("other").createDirectory());
    // A direct link beside the real file's folder, made absolute from the real file.
    ASSERT_TRUE (real.createSymbolicLink (link, false));
    // A relative link, resolved from its own folder.
    ASSERT_TRUE (juce::File::createSymbolicLink (linkToLink, "../link.teptools", false));

    struct Case { const char* what; juce::File saved; mode_t mode, kept; };
    // The mode set on the real file before each save must be the mode it has afterwards, except
    // that the setuid and setgid bits are dropped: 06755 becomes 0755.
    const Case cases[] = {
        { "the file itself", real, 0600, 0600 },
        { "a link", link, 0640, 0640 },
        { "a relative link to a link", linkToLink, 0604, 0604 },
        { "a file with special bits, which a patch never needs", real, 06755, 0755 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (real.replaceWithText ("old"));
        // The mode is set on the real file, so a save through a link must carry over the target's
        // mode.
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), c.mode), 0);

        manager->saveStateToFile (c.saved);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        // The current file is the path saved to, link or not, not the resolved real file.
        EXPECT_EQ (manager->getCurrentFile(), c.saved) << "the name the user chose";

        // Both links survive as links, so the save replaced the target, not the link.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (linkToLink.isSymbolicLink());
        EXPECT_FALSE (real.isSymbolicLink());
        EXPECT_TRUE (real.loadFileAsString().contains ("<TestState")) << real.loadFileAsString();

        struct stat status {};
        ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &status), 0);
        // Only the permission and special bits are compared, via the 07777 mask.
        EXPECT_EQ (status.st_mode & 07777, c.kept);

    }

    // A file that does not exist yet is simply made.
    const auto fresh = folder.file ("fresh.teptools");
    // With nothing to follow or keep, saving simply creates the file.
    manager->saveStateToFile (fresh);
    EXPECT_TRUE (fresh.existsAsFile());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (FileManagerTest, ResetToInitialStateInstallsAFreshCopyEachTime)
{
    const auto file = folder.file ("patch.teptools");
    manager->saveStateToFile (file);

    // Two rounds, so an edit after the first reset must not change what the second installs.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        // Edits go to the processor's own tree: had it adopted the initial state itself, they
        // would change what the next reset installs.
        processor.setPlain ("gain", 8.0f);
        document.setValueWithoutUndo ("name", "edited");

        manager->resetToInitialState();

        EXPECT_EQ (manager->getCurrentFile(), juce::File());
        EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 5.0f);
        EXPECT_EQ (data ("name").toString(), "init");
        // The installed state is another object than the manager's initial state, so later edits
        // cannot reach that state.
        EXPECT_NE (document.state, manager->getInitialState());
    }

    // Unsaved changes are asked about first.
    manager->setCurrentFile (file);
    processor.setPlain ("gain", 8.0f);
    document.setModified (true);
    // With changes marked, reset first asks and changes nothing until answered.
    manager->resetToInitialState();
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 8.0f);
    // Answering no discards the changes and installs the initial state, clearing the current file.
    questions[0].answer (Answer::no);
    EXPECT_FLOAT_EQ (processor.getPlain ("gain"), 5.0f);
    EXPECT_EQ (manager->getCurrentFile(), juce::File());
}

TEST (PatchFileTest, DragTestAcceptsExactlyOnePatchFile)
{
    // Exactly one path with the patch extension, matched in any case, passes.
    EXPECT_TRUE (isSinglePatchFile ({ "/a/b.teptools" }));
    EXPECT_TRUE (isSinglePatchFile ({ "/a/B.TEPTOOLS" }));
    EXPECT_FALSE (isSinglePatchFile ({ "/a/b.teptools", "/a/c.teptools" }));
    EXPECT_FALSE (isSinglePatchFile ({ "/a/b.xml" }));
    // A name equal to the extension with no dot before it is not a patch file, and an empty list
    // is refused as well.
    EXPECT_FALSE (isSinglePatchFile ({ "/a/teptools" }));
    EXPECT_FALSE (isSinglePatchFile (juce::StringArray()));
}

} // namespace
} // namespace tep::common
