/*
 * Shows one button per recent patch under a "Recent patches" label, laid out in rows of columns
 * buttons. The buttons are rebuilt from the file manager's recent list on every change. Layout
 * then shrinks the component to the height it uses, or to 0 when the list is empty. The selector
 * owns the buttons as raw pointers and deletes them itself.
 */
#include "editor/RecentFilesSelector.h"

#include "editor/UnitGraphEditor.h"
#include "resources/Resources.h"

#include <algorithm>

namespace tep::common
{

RecentFilesSelector::RecentFilesSelector (FileManager& fileManagerToUse)
    : fileManager (fileManagerToUse), label ("recent", "Recent patches")
{
    // Paired with removeListener in the destructor; recent-file notifications trigger the
    // rebuilds.
    fileManager.addListener (this);
    addChildComponent (label);
    label.setFont (juce::Font (Resources::hairlineTypeface()).withHeight ((float) labelHeight));
    label.setJustificationType (juce::Justification::centred);
}

RecentFilesSelector::~RecentFilesSelector()
{
    fileManager.removeListener (this);
    deleteButtons();
}

// The buttons are owned here: they are deleted newest first, then the vector is cleared so no
// dangling pointer stays behind.
void RecentFilesSelector::deleteButtons()
{
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        delete *it;
    buttons.clear();
}

void RecentFilesSelector::recentFilesChanged()
{
    // Every change rebuilds all buttons, so their order always matches the recent list's.
    deleteButtons();

    const auto& recent = fileManager.getRecentFiles();
    for (int i = 0; i < recent.getNumFiles(); ++i)
    {
        const auto file = recent.getFile (i);
        auto* button = new Button (file.getFileNameWithoutExtension(), UnitGraphEditor::buttonSettings, Button::MenuBuilder {});
        buttons.push_back (button);
        // The file is captured by value, so each button keeps loading its own file whatever the
        // list does later.
        button->onClick = [this, file] { fileManager.loadStateFromFile (file); };
        button->setTooltip ("*File*    _`" + file.getFullPathName() + "`_");
        addAndMakeVisible (button);
    }

    // A list that was empty is 0 pixels high and cannot grow by itself: the holder (the splash
    // screen) gives it room again.
    if (auto* parent = getParentComponent())
        parent->resized();
    else
        resized();
}

void RecentFilesSelector::resized()
{
    // Without a size there is nothing to lay out; this also stops the zero-height list from being
    // treated as empty space.
    if (getWidth() < 1 || getHeight() < 1)
        return;
    label.setVisible (false);

    if (fileManager.getRecentFiles().getNumFiles() == 0)
    {
        setSize (getWidth(), 0);
        return;
    }

    const auto width = getWidth();
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (std::min (area.getHeight(), labelHeight)));
    label.setVisible (true);
    area.removeFromTop (std::min (area.getHeight(), labelGap));
    // Three gaps separate four columns, e.g. width 400 gives (400 - 24) / 4 = 94 pixels per
    // button.
    const auto columnWidth = (width - 3 * buttonGap) / columns;

    juce::Rectangle<int> row;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // Every columns-th button opens a new 32-pixel row whose top 8 pixels are the gap above
        // it, leaving buttons 24 pixels high.
        if (i % columns == 0)
        {
            const auto slice = area.removeFromTop (std::min (area.getHeight(), rowHeight));
            row = slice.withTrimmedTop (std::min (slice.getHeight(), buttonGap));
        }
        else
        {
            row.removeFromLeft (std::min (row.getWidth(), buttonGap));
        }
        buttons[i]->setBounds (row.removeFromLeft (std::min (row.getWidth(), columnWidth)));
    }

    // The height shrinks to what was used, e.g. 200 high with one row: 21 + 15 + 32 = 68 used, 132
    // left, so the new height is 68.
    setSize (width, getHeight() - area.getHeight());
}

} // namespace tep::common
