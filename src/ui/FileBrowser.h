#pragma once

#include "ui/ArrowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace tep
{

// A compact file chooser shown as one wide button: the current file's name in the middle, arrows
// on either side that step through the files of its folder that match the wildcard (in natural
// name order, case ignored), and on a click a menu of the recent files and of every such file of
// the folder. It opens nothing itself: each choice goes to the owner's callback, and the owner
// tells it which file is current with setFile. The folder is read only by setFile. Message thread
// only.
class FileBrowser : public juce::Button
{
public:
    using Callback = std::function<void (const juce::File&)>;

    // The wildcard may hold several patterns separated by ";" or ","; matching ignores case. The
    // callback may be empty (choices then do nothing); the recent-files list may be null and must
    // outlive the browser.
    FileBrowser (const juce::String& wildcard, Callback onFileChosen, const juce::RecentlyOpenedFilesList* recentFiles);
    ~FileBrowser() override;

    // Makes the file current and reads its folder. extra is added to the tooltip when not empty.
    // A missing file or a folder shows "(untitled)" in italics, without tooltip or siblings.
    void setFile (const juce::File& file, const juce::String& extra);
    // Marks unsaved changes with " *"; the name is dimmed while there are none.
    void setModified (bool modified);

    // Fills the click's menu; a derived browser calls this first and adds its own items.
    virtual void populatePopupMenu (juce::PopupMenu& menu);

    void resized() override;

    const juce::File& getFile() const noexcept { return file; }
    const juce::Array<juce::File>& getSiblings() const noexcept { return siblings; }
    juce::Label& getLabel() noexcept { return label; }
    ArrowButton& getPreviousButton() noexcept { return previous; }
    ArrowButton& getNextButton() noexcept { return next; }

    static constexpr int arrowAreaWidth = 25;
    static constexpr int arrowSize = 17;

protected:
    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool matchesWildcard (const juce::File& candidate) const;
    // The current file's place among the siblings, -1 when absent.
    int currentIndex() const;
    // The sibling at the index when it still exists as a file, else none.
    juce::File existingSibling (int index) const;
    void choose (const juce::File& chosen);

    const juce::String wildcard;
    const Callback onFileChosen;
    const juce::RecentlyOpenedFilesList* const recentFiles;
    juce::File file;
    juce::String shownName;
    juce::Array<juce::File> siblings;
    juce::Label label;
    ArrowButton previous { "Open previous in directory", ArrowButton::left };
    ArrowButton next { "Open next in directory", ArrowButton::right };
};

} // namespace tep
