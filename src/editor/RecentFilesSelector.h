#pragma once

#include "files/FileManager.h"
#include "ui/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tep::common
{

// "Recent patches": one button per recent patch file, most recent first, in rows of four under a
// label; a click loads the file (after offering to save unsaved changes). It sets its own height
// to what it uses: 0 without recent files. Message thread only.
class RecentFilesSelector : public juce::Component,
                            public FileManager::Listener
{
public:
    explicit RecentFilesSelector (FileManager& fileManager);
    ~RecentFilesSelector() override;

    void recentFilesChanged() override;
    void resized() override;

    int getNumButtons() const noexcept { return (int) buttons.size(); }
    Button& getButton (int index) { return *buttons[(size_t) index]; }
    juce::Label& getLabel() noexcept { return label; }

    static constexpr int labelHeight = 21;
    static constexpr int labelGap = 15;
    static constexpr int rowHeight = 32;
    static constexpr int buttonGap = 8;
    static constexpr int columns = 4;

private:
    void deleteButtons();

    FileManager& fileManager;
    juce::Label label;
    std::vector<Button*> buttons;
};

} // namespace tep::common
