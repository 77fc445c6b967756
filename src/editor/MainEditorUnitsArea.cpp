/*
 * Hosts the unit chain editor in a viewport with no scroll bars and turns audio files dragged onto
 * it into player units. The viewport shows the editor without owning it, so the destructor
 * detaches the viewport before destroying the editor. Resizes of the editor itself arrive in
 * componentMovedOrResized, which centres the viewport. resized keeps the scroll position at the
 * same fraction of the editor's width. File drags go through dragTo into the editor's drag handler
 * as an external drag, and filesDropped reads the handler's target before ending the drag, then
 * inserts one player per file.
 */
#include "editor/MainEditorUnitsArea.h"

#include "engine/UnitProcessorWrapper.h"

#include <algorithm>

namespace tep::common
{
namespace
{

// The unit type inserted for each dropped file.
const juce::Identifier playerType { "TEPPlay" };
// Id of the value in the new unit's document that receives the dropped file's path.
const juce::String sourceId { "source" };

} // namespace

MainEditor::UnitsArea::UnitsArea (UnitGraphProcessor& chain) : viewport (juce::String())
{
    viewport.setScrollBarsShown (false, false, false, false);
    editor = UnitGraphEditor::create (chain);
    editor->addComponentListener (this);
    // false: the viewport must not delete the editor, which the unique_ptr owns.
    viewport.setViewedComponent (editor.get(), false);
    addAndMakeVisible (viewport);
    // The width starts at initialWidth (1200) and the height follows the editor's.
    setBounds (getX(), getY(), initialWidth, editor->getHeight());
}

MainEditor::UnitsArea::~UnitsArea()
{
    formatManager.reset();
    // The listener and the viewport let go of the editor before it is destroyed, so neither keeps
    // a pointer to a deleted component.
    editor->removeComponentListener (this);
    viewport.setViewedComponent (nullptr, false);
    editor.reset();
}

void MainEditor::UnitsArea::resized()
{
    // The scroll position as a fraction of the editor's width: 500 into a 2000-wide editor gives
    // 0.25, which becomes 750 once the editor is 3000 wide; an editor narrower than 1 px gives
    // 1.0.
    const auto ratio = editor->getWidth() >= 1 ? (float) viewport.getViewPositionX() / (float) editor->getWidth() : 1.0f;
    // The height leaves room for a scroll bar's thickness below the editor.
    editor->setBounds (editor->getX(), editor->getY(), 0, getHeight() - viewport.getScrollBarThickness());
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition ((int) (ratio * (float) editor->getWidth()), viewport.getViewPositionY());
}

void MainEditor::UnitsArea::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component != editor.get())
        return;
    // The viewport needs the editor's width plus a scroll bar's thickness; an area of 1000 with an
    // editor of 600 and a thickness of 8 gives need 608, x = 196, width 608, and an area narrower
    // than need gives x = 0 at the area's full width.
    const auto need = editor->getWidth() + viewport.getScrollBarThickness();
    const auto x = getWidth() > need ? (getWidth() - need) / 2 : 0;
    viewport.setBounds (x, 0, std::min (getWidth(), need), getHeight());
}

bool MainEditor::UnitsArea::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The format manager is created on the first drag query and kept until the destructor.
    if (formatManager == nullptr)
    {
        formatManager = std::make_unique<juce::AudioFormatManager>();
        formatManager->registerBasicFormats();
    }

    // The patterns match case-insensitively, so SONG.WAV counts as a WAV file.
    const juce::WildcardFileFilter filter (formatManager->getWildcardForAllFormats(), {}, {});
    // One suitable file is enough to accept the drag; an empty list is refused.
    for (const auto& path : files)
        if (filter.isFileSuitable (juce::File::createFileWithoutCheckingPath (path)))
            return true;
    return false;
}

void MainEditor::UnitsArea::dragTo (int x, int y)
{
    // The drag position arrives in this area's coordinates and the handler works in the editor's.
    const auto position = editor->getLocalPoint (this, juce::Point<int> (x, y));
    auto& handler = editor->getDragHandler();
    // A source index of -1 means no existing panel is being moved; the handler is told the drag
    // comes from outside.
    handler.sourceIndex = -1;
    handler.externalDrag = true;
    handler.updateDrag (position.x, position.y);
}

void MainEditor::UnitsArea::fileDragEnter (const juce::StringArray&, int x, int y)
{
    dragTo (x, y);
}

void MainEditor::UnitsArea::fileDragMove (const juce::StringArray&, int x, int y)
{
    dragTo (x, y);
}

void MainEditor::UnitsArea::fileDragExit (const juce::StringArray&)
{
    editor->getDragHandler().endDrag();
}

void MainEditor::UnitsArea::filesDropped (const juce::StringArray& files, int, int)
{
    // The target is taken before the drag is ended.
    auto index = editor->getDragHandler().targetIndex;
    editor->getDragHandler().endDrag();
    // A drop that never passed over the row inserts at the end.
    if (index < 0)
        index = editor->getNumPanels();

    // Each file takes the next index, so files dropped at 2 land at 2, 3 and 4 in the order given.
    for (const auto& path : files)
        insertPlayerForFile (*editor, path, index++);
}

void MainEditor::UnitsArea::insertPlayerForFile (UnitGraphEditor& editor, const juce::String& path, int index)
{
    editor.insertUnit (index, playerType);

    const auto units = editor.getProcessor().getModules();
    // If the insertion left nothing at this index, no source is set.
    if (! juce::isPositiveAndBelow (index, (int) units.size()))
        return;
    // Only a UnitProcessorWrapper module has a document to receive the path; other modules are
    // left as inserted.
    if (auto unit = std::dynamic_pointer_cast<UnitProcessorWrapper> (units[(size_t) index]))
        // Stored as given: file names here are not rewritten into another Unicode form.
        unit->getDocument().getValueById (sourceId).setValue (path);
}

} // namespace tep::common
