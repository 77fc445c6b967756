/*
 * Connects the processor's patch state to files on disk and to the stored settings. Saving turns a
 * deep copy of the state into XML text, refuses text that opening would reject, and writes it to a
 * hidden temporary file that is then moved over the target. Loading reads a file into a tree,
 * makes the file current, and puts the previous file and folders back when the processor refuses
 * the tree. Every prompt goes through the replaceable Dialogs callbacks, and each callback the
 * manager passes to dialogs and menus holds a weak reference, so it does nothing once the manager
 * is destroyed. The current file, the recording folder and the recent list are written to the
 * settings each time they change, and listeners are told in the same step.
 */
#include "files/FileManager.h"

#include "engine/XmlText.h"
#include "files/PatchFile.h"

#include <new>
#include <sys/stat.h>

namespace tep::common
{

const char* const patchFileExtension = "teptools";

const juce::Identifier FileManager::currentFileKey { "currentFile" };
const juce::Identifier FileManager::recentFilesKey { "recentFiles" };
const juce::Identifier FileManager::recordingDirectoryKey { "recordingDirectory" };

namespace
{
// The restored list is limited to this many entries before the limit is raised to recentFilesMax
// for files added while the program runs.
constexpr int restoredRecentFilesMax = 10;
constexpr int recentFilesMax = 12;

// The path of the patch library below each XDG data folder, used for both the factory library and
// the user library.
const char* const libraryPath = "OLU TEP/TEP Tools Quenda/Patches";

juce::File desktop()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

// Linux desktops often have no Desktop folder: the music folder, else the Desktop, else home.
juce::File defaultRecordingFolder()
{
    for (const auto location : { juce::File::userMusicDirectory, juce::File::userDesktopDirectory })
        if (const auto folder = juce::File::getSpecialLocation (location); folder.isDirectory())
            return folder;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The chooser filter built from the extension, for example "*.teptools".
juce::String patternOfPatchFiles()
{
    return juce::String ("*.") + patchFileExtension;
}

// The XDG data folders: relative entries are ignored, as the base-directory rules require.
juce::File userDataFolder()
{
    // An unset or relative XDG_DATA_HOME falls back to .local/share in the home folder.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

juce::Array<juce::File> systemDataFolders()
{
    juce::StringArray paths;
    // Entries are split on colons, and empty or relative entries fail the absolute-path test, so
    // "relative:/opt/share" yields only /opt/share.
    paths.addTokens (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}), ":", {});

    juce::Array<juce::File> folders;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            folders.add (juce::File (path));

    // With no usable entry the two default system folders are used, so the returned list is never
    // empty.
    if (folders.isEmpty())
        folders.addArray ({ juce::File ("/usr/local/share"), juce::File ("/usr/share") });

    return folders;
}

juce::Array<juce::File> factoryPatchFolders()
{
    juce::Array<juce::File> folders;
    // One candidate library per data folder, in the order the variable lists them.
    for (const auto& folder : systemDataFolders())
        folders.add (folder.getChildFile (libraryPath));
    return folders;
}

// The file at the end of a chain of symbolic links (the file itself when it is none). A chain
// too long to be real (a loop) ends where it was given up.
juce::File resolveLinks (const juce::File& file)
{
    auto result = file;
    for (int depth = 0; depth < 40 && result.isSymbolicLink(); ++depth)
        result = result.getLinkedTarget();
    return result;
}

} // namespace

bool isSinglePatchFile (const juce::StringArray& paths)
{
    return paths.size() == 1 && juce::File (paths[0]).hasFileExtension (patchFileExtension);
}

//==============================================================================
FileManager::FileManager (juce::PropertySet& settingsToUse, AudioProcessor& processorToUse)
    : settings (settingsToUse), processor (processorToUse)
{
    // The list is trimmed to ten entries before missing files are removed. For example, 15 stored
    // paths with 3 missing among the first ten leave 7 entries, and the list can then grow to
    // twelve.
    recentFiles.setMaxNumberOfItems (restoredRecentFilesMax);
    recentFiles.restoreFromString (settings.getValue (recentFilesKey.toString(), {}));
    recentFiles.removeNonExistentFiles();
    recentFiles.setMaxNumberOfItems (recentFilesMax);

    // A stored recording folder is kept only when its path is absolute and it is still a
    // directory; otherwise the first existing default location is used.
    const auto storedPath = settings.getValue (recordingDirectoryKey.toString(), {});
    const auto storedFolder = juce::File::isAbsolutePath (storedPath) ? juce::File (storedPath) : juce::File();
    recordingDirectory = storedFolder.isDirectory() ? storedFolder : defaultRecordingFolder();

    dialogs = makeDefaultDialogs();
    // Follows the document's modified flag, which modifiedChanged passes on to listeners; the
    // destructor unregisters.
    processor.getDocument().addListener (this);
}

FileManager::~FileManager()
{
    processor.getDocument().removeListener (this);
}

void FileManager::setInitialState (const juce::ValueTree& state)
{
    initialState = state.createCopy();
}

//==============================================================================
void FileManager::addListener (Listener* listener)
{
    // A null listener is ignored: it is neither added nor called.
    if (listener == nullptr)
        return;

    listeners.add (listener);
    listener->currentFileChanged (currentFile);
    listener->documentModifiedChanged (processor.getDocument().isModified());
    listener->recentFilesChanged();
    listener->recordingDirectoryChanged (recordingDirectory);
}

void FileManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void FileManager::modifiedChanged (bool isModified)
{
    listeners.call ([isModified] (Listener& l) { l.documentModifiedChanged (isModified); });
}

//==============================================================================
void FileManager::setCurrentFile (const juce::File& file)
{
    currentFile = file;
    // The path is written to the settings even when it is empty, so a reset also clears the stored
    // current file.
    settings.setValue (currentFileKey.toString(), file.getFullPathName());
    listeners.call ([this] (Listener& l) { l.currentFileChanged (currentFile); });

    // A missing file, or the empty file set by a reset, counts as no file, and the recording
    // folder then reverts to the default location.
    const auto isFile = currentFile.existsAsFile();

    if (isFile)
        defaultFolder = currentFile.getParentDirectory();
    else
        defaultFolder = defaultFolder.exists() ? desktop() : juce::File();

    // Recordings of a patch saved outside the libraries go next to it.
    const auto nextToPatch = isFile && defaultFolder.hasWriteAccess() && ! isInPatchLibrary (currentFile);
    // For example, a patch in a writable project folder records into that folder, while a patch in
    // the user library, or a new unsaved patch, records into the music folder when it exists.
    setRecordingDirectory (nextToPatch ? defaultFolder : defaultRecordingFolder());
}

void FileManager::setRecordingDirectory (const juce::File& folder)
{
    // The folder is stored and announced as given, without checking that it exists.
    recordingDirectory = folder;
    settings.setValue (recordingDirectoryKey.toString(), folder.getFullPathName());
    listeners.call ([this] (Listener& l) { l.recordingDirectoryChanged (recordingDirectory); });
}

juce::File FileManager::getFactoryPatchFolder()
{
    // Several data folders may be configured: the first that holds the library, else the first.
    const auto folders = factoryPatchFolders();
    // With two data folders where only the second holds the library, the second is returned; when
    // neither holds it, the first is returned even though it may not exist yet.
    for (const auto& folder : folders)
        if (folder.isDirectory())
            return folder;

    // The list always has at least one entry, because systemDataFolders falls back to the default
    // folders.
    return folders.getFirst();
}

juce::File FileManager::getUserPatchFolder()
{
    return userDataFolder().getChildFile (libraryPath);
}

bool FileManager::isInPatchLibrary (const juce::File& file)
{
    // isAChildOf matches at any depth, so files in subfolders of a library count as well.
    for (const auto& folder : factoryPatchFolders())
        if (file.isAChildOf (folder))
            return true;

    return file.isAChildOf (getUserPatchFolder());
}

bool FileManager::isSavableInPlace (const juce::File& file) const
{
    // Only an existing file outside every library is overwritten in place; a new patch or a
    // library patch goes through the chooser instead.
    return file.existsAsFile() && ! isInPatchLibrary (file);
}

//==============================================================================
bool FileManager::saveStateToFile (const juce::File& file)
{
    // File names are used as they are: Linux does not normalise them.
    const auto target = file;
    // Captured before getState, which marks the document saved, so that a failed save can restore
    // the flag.
    const auto wasModified = processor.getDocument().isModified();
    const auto cannotWrite = juce::String ("Could not write to the specified file. Check write permissions.");

    juce::MemoryBlock text;
    // A deep copy, so the text and the limit checks both see one snapshot of the state.
    const auto state = processor.getState().createCopy();
    const auto xml = state.createXml();

    std::optional<juce::String> problem;
    // A state that cannot be turned into XML is reported as a write failure.
    if (xml == nullptr)
        problem = cannotWrite;
    else
    {
        writeXmlText (*xml, text);
        // The text is checked exactly as it will be stored, before any file is touched.
        problem = describeUnloadablePatch (state, text);
    }

    // Reached only when the checks pass; a failed write leaves the previous content of the file in
    // place.
    if (! problem.has_value() && ! writeText (target, text))
        problem = cannotWrite;

    if (! problem.has_value())
    {
        // On success the target becomes current, which also moves the default and recording
        // folders, and it goes to the front of the recent list.
        setCurrentFile (target);
        addToRecentFiles (target);
        return true;
    }

    // Reading the state marked the patch saved; it is not, until it is in a file.
    processor.getDocument().setModified (wasModified);
    dialogs.showError ("Saving error", *problem);
    return false;
}

std::optional<juce::String> FileManager::describeUnloadablePatch (const juce::ValueTree& state, const juce::MemoryBlock& text)
{
    // A file that opening would refuse is never written: the patch stays where it can still be
    // changed, and the file keeps what it held.
    const auto notSaved = juce::String (" It was not saved.");

    // The checks run in order (limits on the tree, then the text's size, then re-reading the
    // text), and the first refusal found is the one reported.
    if (auto refusal = checkPatchLimits (state))
        return *refusal + notSaved;

    // The limit is printed in whole megabytes; for example, a limit of 16777216 bytes reads as 16
    // MB.
    if ((juce::int64) text.getSize() > maxPatchFileSize)
        return "This patch takes " + juce::File::descriptionOfSizeInBytes ((juce::int64) text.getSize()) + "; a patch file of more than "
             + juce::String (maxPatchFileSize / (1024 * 1024)) + " MB cannot be opened." + notSaved;

    // Control characters in a name or a path are written as references that XML does not allow;
    // unknown attributes kept from an opened file may have grown past the reader's limit.
    if (readXmlText (text.getData(), text.getSize()) == nullptr)
        return "This patch holds what a patch file cannot hold: control characters in a name or a file path, or more than "
             + juce::String (maxXmlAttributes) + " attributes on one element." + notSaved;

    // Nothing was found, so the state would load and the caller may write it.
    return std::nullopt;
}

bool FileManager::writeText (const juce::File& file, const juce::MemoryBlock& text) const
{
    // An empty path is refused before any link is resolved or any temporary file is made.
    if (file.getFullPathName().isEmpty())
        return false;

    // The new content replaces the file a link points to, not the link.
    const auto target = resolveLinks (file);
    // A directory, or a link that ends at one, cannot be replaced by a patch.
    if (target.isDirectory())
        return false;

    // Written beside the target and moved over it, so a failed write leaves the old content.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The stream is scoped so that it is closed before the permission change and the move, and
        // the temporary file's destructor deletes it on every early return.
        juce::FileOutputStream out (temporary.getFile(), 8192);
        // A short write fails here, as does a file that could not be created in the target's
        // folder.
        if (! out.openedOk() || ! out.write (text.getData(), text.getSize()))
            return false;

        // Flushing and then checking the status catches errors that appear only when buffered data
        // reaches the disk.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // The move would otherwise give the file the new one's permissions: a private patch would
    // become readable by everyone. Only the read, write and execute bits are carried over.
    struct stat existing {};
    // For example, a target with mode 0600 gives the temporary file 0600 before the move. When
    // stat fails, as for a target that does not exist yet, the new file keeps the permissions it
    // was created with. A failing chmod aborts the save.
    if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0
        && ::chmod (temporary.getFile().getFullPathName().toRawUTF8(), existing.st_mode & 0777) != 0)
        return false;

    // The result of the move becomes the result of the whole write.
    return temporary.overwriteTargetFileWithTemporary();
}

void FileManager::askUserToSaveState (std::function<void()> continuation)
{
    // The chooser starts at the current file when it exists, otherwise in the default folder.
    const auto start = currentFile.existsAsFile() ? currentFile : defaultFolder;
    juce::WeakReference<FileManager> weak (this);

    askForFileToSave ("Save current patch", start, patchFileExtension,
                      [weak, continuation = std::move (continuation)] (const juce::File& file) {
                          if (auto* manager = weak.get())
                          {
                              // The continuation runs only after a successful save, so a failed
                              // write never goes on to discard the patch.
                              if (manager->saveStateToFile (file) && continuation)
                                  continuation();
                          }
                      });
}

void FileManager::askForFileToSave (const juce::String& title, const juce::File& start, const juce::String& extension,
                                    std::function<void (const juce::File&)> save)
{
    juce::WeakReference<FileManager> weak (this);

    // true selects save mode, in which the chooser itself warns about overwriting the name the
    // user typed.
    dialogs.chooseFile (title, start, "*." + extension, true,
                        [weak, extension, save = std::move (save)] (const juce::File& chosen) {
                            auto* self = weak.get();
                            // An empty file is the chooser's way of reporting a cancel.
                            if (self == nullptr || chosen == juce::File())
                                return;

                            // Without the extension the file would be hidden from the choosers
                            // and refused when dropped.
                            if (chosen.hasFileExtension (extension))
                            {
                                save (chosen);
                                return;
                            }

                            // For example, "song" chosen in /tmp becomes /tmp/song.teptools; the
                            // chooser only asked about "song", so an existing song.teptools needs
                            // its own question.
                            const auto named = chosen.getSiblingFile (chosen.getFileName() + "." + extension);
                            if (! named.exists())
                            {
                                save (named);
                                return;
                            }

                            // save and named are captured by value because this answer can arrive
                            // after the outer callback has returned, and weak is checked again
                            // because the manager may be gone by then.
                            self->dialogs.askToReplace (named, [weak, save, named] (bool replace) {
                                if (replace && weak.get() != nullptr)
                                    save (named);
                            });
                        });
}

void FileManager::saveCurrentFile (std::function<void()> continuation)
{
    // A missing current file, or one inside a library, is never overwritten: the user is asked for
    // a destination instead.
    if (! isSavableInPlace (currentFile))
    {
        askUserToSaveState (std::move (continuation));
        return;
    }

    if (saveStateToFile (currentFile) && continuation)
        continuation();
}

void FileManager::askToSaveBeforeClosing (std::function<void()> continuation)
{
    // An unmodified patch needs no question, so the continuation runs synchronously, before this
    // call returns.
    if (! processor.getDocument().isModified())
    {
        if (continuation)
            continuation();
        return;
    }

    // The question names the file when there is one, for example "Save to /path/a.teptools before
    // closing?".
    const auto text = currentFile.existsAsFile()
                          ? "Save to " + currentFile.getFullPathName() + " before closing?"
                          : juce::String ("Save unsaved patch before closing?");

    juce::WeakReference<FileManager> weak (this);

    dialogs.askToSave (text, [weak, continuation = std::move (continuation)] (Dialogs::Answer answer) {
        auto* self = weak.get();
        if (self == nullptr)
            return;

        // Only yes and no can go on; cancel, which is also the answer when the box is closed,
        // drops the continuation.
        switch (answer)
        {
            case Dialogs::yes:
                // A failed save stops here: what follows would discard the unsaved patch.
                self->saveCurrentFile (continuation);
                break;

            // No discards the changes: the continuation runs without saving.
            case Dialogs::no:
                if (continuation)
                    continuation();
                break;

            case Dialogs::cancel:
                break;
        }
    });
}

//==============================================================================
void FileManager::loadStateFromFile (const juce::File& file)
{
    juce::WeakReference<FileManager> weak (this);
    // The load waits for the answer to the unsaved-changes question, so a cancel or a failed save
    // leaves the running patch untouched.
    askToSaveBeforeClosing ([weak, file] {
        if (auto* self = weak.get())
            self->load (file);
    });
}

void FileManager::load (const juce::File& file)
{
    // The file enters the recent list only after the processor has accepted its patch.
    const auto error = readAndInstall (file);

    if (! error.has_value())
    {
        addToRecentFiles (file);
        return;
    }

    // The processor refuses a patch whole, so the running one stays, with its file and folders.
    dialogs.showError ("Loading error", *error);
}

std::optional<juce::String> FileManager::readAndInstall (const juce::File& file)
{
    juce::ValueTree tree;
    // Running out of memory while reading is reported as a loading error instead of ending the
    // program.
    try
    {
        if (auto error = readPatchFile (file, tree))
            return error;
    }
    catch (const std::bad_alloc&)
    {
        return juce::String (notEnoughMemoryText);
    }

    // Kept so that a refused patch can restore the file and both folders exactly as they were.
    const auto previousFile = currentFile;
    const auto previousDefaultFolder = defaultFolder;
    const auto previousRecordingDirectory = recordingDirectory;

    // Current before the load: units resolve the paths they hold against its folder.
    setCurrentFile (file);

    auto error = processor.setState (tree);
    if (error.has_value())
    {
        // Restored field by field rather than through setCurrentFile, which would recompute the
        // default and recording folders from the old file instead of restoring the saved ones.
        currentFile = previousFile;
        settings.setValue (currentFileKey.toString(), currentFile.getFullPathName());
        listeners.call ([this] (Listener& l) { l.currentFileChanged (currentFile); });
        defaultFolder = previousDefaultFolder;
        setRecordingDirectory (previousRecordingDirectory);
    }

    // Returned on both success and refusal; load shows a refusal to the user.
    return error;
}

void FileManager::askUserToLoadState()
{
    const auto start = currentFile.existsAsFile() ? currentFile : defaultFolder;
    juce::WeakReference<FileManager> weak (this);

    // false opens the chooser in open mode, and an empty result means the user cancelled, so
    // nothing is loaded.
    dialogs.chooseFile ("Load a saved patch", start, patternOfPatchFiles(), false, [weak] (const juce::File& chosen) {
        if (auto* self = weak.get(); self != nullptr && chosen != juce::File())
            self->loadStateFromFile (chosen);
    });
}

//==============================================================================
void FileManager::resetCurrentFile (std::function<void()> continuation)
{
    juce::WeakReference<FileManager> weak (this);
    askToSaveBeforeClosing ([weak, continuation = std::move (continuation)] {
        auto* self = weak.get();
        if (self == nullptr)
            return;

        // An empty file counts as no file, so the stored current file is cleared and the recording
        // folder reverts to the default location.
        self->setCurrentFile (juce::File());
        if (continuation)
            continuation();
    });
}

void FileManager::resetToInitialState()
{
    juce::WeakReference<FileManager> weak (this);
    // Goes through resetCurrentFile, so the unsaved-changes question comes first and a cancel
    // keeps the running patch.
    resetCurrentFile ([weak] {
        if (auto* self = weak.get())
        {
            // A copy: the processor adopts the tree it is given and edits it from then on.
            auto initial = self->initialState.createCopy();
            self->processor.setState (initial);
        }
    });
}

//==============================================================================
void FileManager::addToRecentFiles (const juce::File& file)
{
    // A file that is already listed moves to the front instead of appearing twice, and the list is
    // trimmed to its limit.
    recentFiles.addFile (file);
    // Stored after every change, not only when the program ends.
    storeRecentFiles();
    juce::RecentlyOpenedFilesList::registerRecentFileNatively (file); // nothing on Linux
    listeners.call ([] (Listener& l) { l.recentFilesChanged(); });
}

void FileManager::clearRecentFiles()
{
    recentFiles.clear();
    juce::RecentlyOpenedFilesList::clearRecentFilesNatively(); // nothing on Linux
    // The stored list is overwritten with the now empty list, so it stays cleared after a restart.
    storeRecentFiles();
    listeners.call ([] (Listener& l) { l.recentFilesChanged(); });
}

void FileManager::storeRecentFiles()
{
    settings.setValue (recentFilesKey.toString(), recentFiles.toString());
}

void FileManager::addRecentFilesToMenu (juce::PopupMenu& menu, bool showFullPaths)
{
    juce::WeakReference<FileManager> weak (this);

    for (int i = 0; i < recentFiles.getNumFiles(); ++i)
    {
        const auto file = recentFiles.getFile (i);
        // Files deleted since they were listed are left out of the menu but stay in the list.
        if (! file.exists())
            continue;

        // Each item captures its own file by value, and choosing it goes through the
        // unsaved-changes question like any other load.
        menu.addItem (showFullPaths ? file.getFullPathName() : file.getFileName(), true, file == currentFile, [weak, file] {
            if (auto* self = weak.get())
                self->loadStateFromFile (file);
        });
    }
}

juce::PopupMenu FileManager::makeRecentFilesMenu()
{
    juce::PopupMenu menu;
    addRecentFilesToMenu (menu, true);

    // The separator appears only above real entries, so an empty list gives a menu that holds just
    // "Clear".
    if (menu.getNumItems() > 0)
        menu.addSeparator();

    juce::WeakReference<FileManager> weak (this);
    menu.addItem ("Clear", [weak] {
        if (auto* self = weak.get())
            self->clearRecentFiles();
    });

    return menu;
}

//==============================================================================
juce::Component* FileManager::getEditor() const
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    // The dialogs are placed over whichever editor is open at the moment they are shown.
    return processor.getActiveEditor();
}

FileManager::Dialogs FileManager::makeDefaultDialogs()
{
    Dialogs d;

    d.showError = [this] (const juce::String& title, const juce::String& text) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK", getEditor());
    };

    d.askToSave = [this] (const juce::String& text, std::function<void (Dialogs::Answer)> answer) {
        juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Unsaved changes", text,
                                               "Yes", "No", "Cancel", getEditor(),
                                               juce::ModalCallbackFunction::create ([answer] (int result) {
                                                   // Result 1 is the first button (Yes) and 2 the
                                                   // second (No); anything else, including 0 for a
                                                   // dismissed box, counts as cancel.
                                                   answer (result == 1   ? Dialogs::yes
                                                           : result == 2 ? Dialogs::no
                                                                         : Dialogs::cancel);
                                               }));
    };

    d.chooseFile = [this] (const juce::String& title, const juce::File& start, const juce::String& pattern, bool forSaving,
                           std::function<void (const juce::File&)> chosen) {
        using Flags = juce::FileBrowserComponent::FileChooserFlags;
        // Save mode lets the chooser warn about overwriting, while open mode only selects existing
        // files.
        const auto flags = forSaving ? Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting
                                     : Flags::openMode | Flags::canSelectFiles;

        // The chooser is kept in a member so that it stays alive while it runs asynchronously;
        // opening another chooser replaces the previous one.
        chooser = std::make_unique<juce::FileChooser> (title, start, pattern);
        chooser->launchAsync (flags, [chosen] (const juce::FileChooser& c) { chosen (c.getResult()); });
    };

    d.askToReplace = [this] (const juce::File& file, std::function<void (bool)> answer) {
        // Only the first button (result 1) counts as permission to replace the file.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists",
                                            "\"" + file.getFileName() + "\" already exists in "
                                                + file.getParentDirectory().getFullPathName() + ". Replace it?",
                                            "Replace", "Cancel", getEditor(),
                                            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result == 1); }));
    };

    return d;
}

} // namespace tep::common
