/*
 * Shows the current file's name and steps to neighbouring files or picks one from a menu. setFile
 * records the file, sets the label's text and typeface, and rebuilds `siblings` from the parent
 * folder in natural name order. The arrows and the menu locate the current file in that list by
 * comparing paths with case ignored. Each choice passes through choose() to the owner's callback,
 * and the browser moves on only when the owner calls setFile again. The menu is shown
 * asynchronously, so its actions reach the browser through a SafePointer.
 */
#include "ui/FileBrowser.h"

#include "resources/Resources.h"
#include "ui/DesktopOpener.h"

#include <algorithm>

namespace tep
{
namespace
{
constexpr float fontHeight = 14.0f;

// Full paths compared with case ignored, so two files whose paths differ only in case count as the
// same one.
bool samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}
} // namespace

FileBrowser::FileBrowser (const juce::String& wildcardToUse, Callback callback, const juce::RecentlyOpenedFilesList* recent)
    : juce::Button (juce::String()), wildcard (wildcardToUse), onFileChosen (std::move (callback)), recentFiles (recent)
{
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    label.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (label);
    addAndMakeVisible (previous);
    addAndMakeVisible (next);

    // Needs a predecessor. existingSibling returns an empty File for a sibling deleted since
    // setFile, and choose ignores an empty File.
    previous.onClick = [this] {
        const auto i = currentIndex();
        if (i >= 1)
            choose (existingSibling (i - 1));
    };
    // At the last index existingSibling's bounds check returns an empty File, so the click does
    // nothing.
    next.onClick = [this] {
        const auto i = currentIndex();
        if (i >= 0)
            choose (existingSibling (i + 1));
    };
}

FileBrowser::~FileBrowser()
{
    // Drops the handlers that capture `this` before the buttons and the rest of the browser are
    // destroyed.
    previous.onClick = nullptr;
    next.onClick = nullptr;
}

bool FileBrowser::matchesWildcard (const juce::File& candidate) const
{
    juce::StringArray patterns;
    // Splits on ";" or ",", keeping quoted tokens whole, so "*.wav; *.aif" yields "*.wav" and
    // "*.aif" after trimming. The patterns are parsed again for every file of the folder.
    patterns.addTokens (wildcard, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();

    const auto name = candidate.getFileName();
    return std::any_of (patterns.begin(), patterns.end(),
                        [&name] (const juce::String& pattern) { return name.matchesWildcard (pattern, true); });
}

// A linear search; -1 for an untitled file or one the wildcard excludes, which disables both
// arrows.
int FileBrowser::currentIndex() const
{
    for (int i = 0; i < siblings.size(); ++i)
        if (samePath (siblings.getReference (i), file))
            return i;
    return -1;
}

juce::File FileBrowser::existingSibling (int index) const
{
    if (! juce::isPositiveAndBelow (index, siblings.size()))
        return {};

    const auto& sibling = siblings.getReference (index);
    return sibling.existsAsFile() ? sibling : juce::File();
}

void FileBrowser::choose (const juce::File& chosen)
{
    if (chosen != juce::File() && onFileChosen != nullptr)
        onFileChosen (chosen);
}

void FileBrowser::setFile (const juce::File& newFile, const juce::String& extra)
{
    file = newFile;

    // existsAsFile is false for an empty path, a missing file and a folder.
    const auto exists = file.existsAsFile();
    // The italic face marks a file that is not there.
    juce::Font font (exists ? Resources::regularTypeface() : Resources::italicTypeface());
    font.setHeight (fontHeight);

    if (exists)
    {
        shownName = file.getFileName();
        setTooltip ("*File*    _`" + file.getFullPathName() + "`_" + (extra.isNotEmpty() ? " " + extra : juce::String()));
    }
    else
    {
        shownName = "(untitled)";
        setTooltip ({});
    }

    label.setText (shownName, juce::dontSendNotification);
    // The font is set only when it differs from the label's current one.
    if (label.getFont() != font)
        label.setFont (font);

    // The list stays empty for a missing file, which hides the folder section of the menu and
    // disables the arrows.
    siblings.clearQuick();
    if (exists)
    {
        // Lists only the files directly in the folder; the wildcard is applied afterwards, one
        // file at a time.
        for (const auto& candidate : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            if (matchesWildcard (candidate))
                siblings.add (candidate);

        std::sort (siblings.begin(), siblings.end(), [] (const juce::File& a, const juce::File& b) {
            // Natural comparison with case ignored puts "take2" before "take10"; when it reports
            // equal names, the case-sensitive comparison decides.
            const auto order = a.getFileName().compareNatural (b.getFileName(), false);
            // Names that differ only in case keep one order from call to call.
            return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
        });
    }

    const auto i = currentIndex();
    // An arrow is enabled only while its neighbour still exists. The click checks again, because
    // the file may vanish in between.
    previous.setEnabled (i >= 1 && siblings.getReference (i - 1).existsAsFile());
    next.setEnabled (i >= 0 && i + 1 < siblings.size() && siblings.getReference (i + 1).existsAsFile());
}

void FileBrowser::setModified (bool modified)
{
    // Built from shownName, so an unsaved untitled file reads "(untitled) *".
    label.setText (modified ? shownName + " *" : shownName, juce::dontSendNotification);
    label.setEnabled (modified);
}

void FileBrowser::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Each arrow gets up to 25 px, and the right one takes only what the left leaves. With a width
    // of 40: left 25, right 15, previous at x 4, next at x 24, and the label gets 0 px.
    const auto leftWidth = std::min (w, arrowAreaWidth);
    const auto rightWidth = std::min (w - leftWidth, arrowAreaWidth);

    previous.setBounds ((leftWidth - arrowSize) / 2, (h - arrowSize) / 2, arrowSize, arrowSize);
    next.setBounds (w - rightWidth + (rightWidth - arrowSize) / 2, (h - arrowSize) / 2, arrowSize, arrowSize);
    label.setBounds (leftWidth, 0, w - leftWidth - rightWidth, h);
}

void FileBrowser::paintButton (juce::Graphics& g, bool, bool)
{
    // Hovered or not; being pressed makes no difference.
    g.setColour (findColour (juce::ComboBox::outlineColourId).withAlpha ((juce::uint8) (isOver() ? 0xcc : 0x33)));
    // The 0.5 px inset centres the 1 px outline on pixels; max keeps the size at or above zero for
    // an empty component.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max ((float) getWidth() - 1.0f, 0.0f),
                            std::max ((float) getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);
}

void FileBrowser::clicked()
{
    juce::PopupMenu menu;
    populatePopupMenu (menu);
    // Returns at once; the menu's actions run later, possibly after the browser is gone.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withParentComponent (getTopLevelComponent())
                            .withStandardItemHeight (25)
                            .withMinimumWidth (getWidth()));
}

void FileBrowser::populatePopupMenu (juce::PopupMenu& menu)
{
    // The menu may outlive the browser.
    const juce::Component::SafePointer<FileBrowser> safe (this);
    // Each action holds its own copy of the file, not a reference into the list.
    const auto chooser = [safe] (const juce::File& chosen) {
        return [safe, chosen] {
            if (safe != nullptr)
                safe->choose (chosen);
        };
    };

    if (recentFiles != nullptr && recentFiles->getNumFiles() > 0)
    {
        menu.addSectionHeader (TRANS ("Recent files"));
        menu.addSeparator();
        for (int i = 0; i < recentFiles->getNumFiles(); ++i)
        {
            const auto recent = recentFiles->getFile (i);
            // Entries with an empty path or that no longer exist are left out.
            if (recent.getFullPathName().isEmpty() || ! recent.exists())
                continue;

            juce::PopupMenu::Item item (recent.getFileName());
            item.setTicked (samePath (recent, file));
            item.setAction (chooser (recent));
            menu.addItem (std::move (item));
        }
        // The folder's files start a second column.
        menu.addColumnBreak();
    }

    if (! siblings.isEmpty())
    {
        menu.addItem (TRANS ("Same directory"), [safe] {
            if (safe != nullptr)
                revealOnDesktop (safe->file);
        });
        menu.addSeparator();
        for (const auto& sibling : siblings)
        {
            juce::PopupMenu::Item item (sibling.getFileName());
            item.setTicked (samePath (sibling, file));
            item.setAction (chooser (sibling));
            menu.addItem (std::move (item));
        }
    }
}

} // namespace tep
