#pragma once

#include "engine/AudioProcessor.h"
#include "model/Document.h"
#include "model/Nocopy.h"
#include "model/OrderedListenerList.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace tep::common
{

// The extension of patch files, without the dot.
extern const char* const patchFileExtension;

// The drag-and-drop test: exactly one path, with the patch extension (in any letter case).
bool isSinglePatchFile (const juce::StringArray& paths);

// Ties the running patch to files: the current patch file, the folders the choosers and the
// recorder use, the recent files and the initial state that "New" and failed loads return to.
// Saves the processor's state as a patch file and loads one into it, asking first whether unsaved
// changes should be saved. Message thread only.
class FileManager : private Nocopy,
                    private Document::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void currentFileChanged (const juce::File& newFile) {}
        virtual void recordingDirectoryChanged (const juce::File& newFolder) {}
        virtual void recentFilesChanged() {}
        virtual void documentModifiedChanged (bool isModified) {}
    };

    // The dialogs the file manager opens, all asynchronous. The defaults show the framework's
    // alerts and choosers over the processor's editor; tests put their own in place.
    struct Dialogs
    {
        enum Answer
        {
            cancel = 0,
            yes = 1,
            no = 2
        };

        // A warning with a single "OK" button.
        std::function<void (const juce::String& title, const juce::String& text)> showError;
        // The "Unsaved changes" question; the answer arrives later (cancel also when the box is closed).
        std::function<void (const juce::String& text, std::function<void (Answer)> answer)> askToSave;
        // A file chooser; the chosen file arrives later, an empty file when the user cancelled.
        std::function<void (const juce::String& title,
                            const juce::File& startingPlace,
                            const juce::String& pattern,
                            bool forSaving,
                            std::function<void (const juce::File&)> chosen)>
            chooseFile;
        // Whether the existing file may be replaced; asked when the save chooser's name gained the
        // patch extension, so that the chooser could not ask about that name itself.
        std::function<void (const juce::File& file, std::function<void (bool replace)> answer)> askToReplace;
    };

    // Restores the recent files and the recording folder from the settings and starts following
    // the processor's document. The processor outlives the file manager.
    FileManager (juce::PropertySet& settings, AudioProcessor& processor);
    ~FileManager() override;

    // Keeps a deep copy of the tree: the state of a new patch.
    void setInitialState (const juce::ValueTree& state);
    const juce::ValueTree& getInitialState() const noexcept { return initialState; }

    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::File& getDefaultFolder() const noexcept { return defaultFolder; }
    const juce::File& getRecordingDirectory() const noexcept { return recordingDirectory; }
    const juce::RecentlyOpenedFilesList& getRecentFiles() const noexcept { return recentFiles; }

    // Adds the listener once and brings it up to date at once: current file, modified flag,
    // recent files, recording folder, in that order.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Also decides the default folder and the recording folder (next to the file when it lies
    // in a writable folder outside the patch libraries, else the default recording folder: the
    // music folder, the Desktop or the home folder, the first that exists).
    void setCurrentFile (const juce::File& file);
    void setRecordingDirectory (const juce::File& folder);

    static juce::File getFactoryPatchFolder();
    static juce::File getUserPatchFolder();
    static bool isInPatchLibrary (const juce::File& file);

    // Asks for a file to save to (the chooser titled and filtered by the extension, without the
    // dot) and hands it to save: with the extension appended when the name lacks it, after asking
    // whether to replace a file that then already exists. Nothing happens when the user cancels
    // or the manager is gone. Message thread.
    void askForFileToSave (const juce::String& title, const juce::File& start, const juce::String& extension,
                           std::function<void (const juce::File&)> save);

    // Writes the processor's state to the file and returns whether it did. On failure an error is
    // shown and the patch keeps its file, its recent list and its unsaved mark. A symbolic link is
    // written through (the linked file gets the patch), and an existing file keeps its permissions.
    // A patch that loading would refuse (more units or sources than the limits, a text larger than
    // maxPatchFileSize or one the reader refuses) is not written, and the error says why.
    bool saveStateToFile (const juce::File& file);
    // Asks for a file; a name without the patch extension gets it, since Linux choosers add none.
    // The continuation runs only once the patch is saved: not when the user cancels the chooser,
    // nor when the write fails.
    void askUserToSaveState (std::function<void()> continuation = {});
    // Saves to the current file unless it is missing or belongs to a patch library, in which
    // case it asks for a file.
    void saveCurrentFile (std::function<void()> continuation = {});
    // Runs the continuation at once when nothing is unsaved, otherwise after the user's answer:
    // not at all when the user cancels or the save fails.
    void askToSaveBeforeClosing (std::function<void()> continuation);

    // After the unsaved-changes question, reads the file and installs its patch. A file that cannot
    // be read, is not a patch or is refused leaves the running patch, its file and its folders as
    // they were, and the error is shown ("Loading error").
    void loadStateFromFile (const juce::File& file);
    void askUserToLoadState();

    void resetCurrentFile (std::function<void()> continuation);
    void resetToInitialState();

    void addToRecentFiles (const juce::File& file);
    // One item per existing recent file (the whole path when showFullPaths is set, else the
    // name), ticked when it is the current file.
    void addRecentFilesToMenu (juce::PopupMenu& menu, bool showFullPaths);
    juce::PopupMenu makeRecentFilesMenu();
    void clearRecentFiles();

    Dialogs& getDialogs() noexcept { return dialogs; }

    static const juce::Identifier currentFileKey;
    static const juce::Identifier recentFilesKey;
    static const juce::Identifier recordingDirectoryKey;

private:
    void modifiedChanged (bool isModified) override;

    void load (const juce::File& file);
    std::optional<juce::String> readAndInstall (const juce::File& file);
    bool writeText (const juce::File& file, const juce::MemoryBlock& text) const;
    // Why the state, written as that text, would be refused on opening; nothing when it would not.
    static std::optional<juce::String> describeUnloadablePatch (const juce::ValueTree& state, const juce::MemoryBlock& text);
    bool isSavableInPlace (const juce::File& file) const;
    void storeRecentFiles();

    juce::Component* getEditor() const;
    Dialogs makeDefaultDialogs();

    juce::File currentFile;
    juce::File defaultFolder;
    juce::File recordingDirectory;
    juce::PropertySet& settings;
    AudioProcessor& processor;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::RecentlyOpenedFilesList recentFiles;
    juce::ValueTree initialState;
    OrderedListenerList<Listener> listeners;
    Dialogs dialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileManager)
};

} // namespace tep::common
