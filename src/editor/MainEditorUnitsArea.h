#pragma once

#include "editor/MainEditor.h"
#include "editor/UnitGraphEditor.h"
#include "ui/Viewport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep::common
{

// The part of the main editor that shows the unit row: the chain editor in a scrolling viewport,
// centred while narrower than the area, keeping its proportional scroll position when it changes
// width. Audio files dragged onto it become player units at the drop place, each with its file as
// source; the row's insertion bar shows where they will land. Message thread only.
class MainEditor::UnitsArea : public juce::Component,
                              public juce::ComponentListener,
                              public juce::FileDragAndDropTarget
{
public:
    explicit UnitsArea (UnitGraphProcessor& chain);
    ~UnitsArea() override;

    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Inserts a player unit at index whose source is the file at path.
    static void insertPlayerForFile (UnitGraphEditor& editor, const juce::String& path, int index);

    UnitGraphEditor& getEditor() noexcept { return *editor; }
    Viewport& getViewport() noexcept { return viewport; }

    static constexpr int initialWidth = 1200;

private:
    void dragTo (int x, int y);

    Viewport viewport;
    std::unique_ptr<UnitGraphEditor> editor;
    std::unique_ptr<juce::AudioFormatManager> formatManager;
};

} // namespace tep::common
