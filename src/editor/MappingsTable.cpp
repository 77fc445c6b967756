/*
 * Implements the mappings list. ParameterCell pairs a handle with a name label and forwards the
 * handle's events, naming its own parameter as the source of a move. MappingsTable is its own
 * model: rows holds mapped parameters sorted by long name. The rows are rebuilt by update and also
 * gain an unsorted row when a learn starts on an unlisted parameter. Cells are reused while they
 * show their row's parameter, and every cell feeds a shared mouse listener so clicks inside cells
 * select rows. A selection change ends any learn except one made by learnStarted itself, which
 * selectingForLearn marks.
 */
#include "editor/MappingsTable.h"

#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/MidiControl.h"

#include <algorithm>

namespace tep::common
{

ParameterCell::ParameterCell (MappableParameter& parameterToShow, juce::Component& editor)
    : parameter (parameterToShow), handle (editor, &parameterToShow)
{
    handle.addListener (this);
    name.setText (parameter.getLongName(), juce::dontSendNotification);
    addAndMakeVisible (handle);
    addAndMakeVisible (name);
}

ParameterCell::~ParameterCell()
{
    handle.removeListener (this);
}

void ParameterCell::resized()
{
    // The handle takes at most 15 px on the left; a 200×20 cell gives the handle (1, 1, 13, 18)
    // and the name the rest from x = 15.
    const auto s = juce::jmin (getWidth(), 15);
    handle.setBounds (1, 1, juce::jmax (s - 2, 0), juce::jmax (getHeight() - 2, 0));
    name.setBounds (s, 0, getWidth() - s, getHeight());
}

void ParameterCell::mappingDragStarted()
{
    listeners.call ([] (Listener& l) { l.mappingDragStarted(); });
}

void ParameterCell::mappingDragEnded()
{
    listeners.call ([] (Listener& l) { l.mappingDragEnded(); });
}

void ParameterCell::parameterDropped (MappableParameter& target)
{
    // The cell's own parameter is the source of the move.
    listeners.call ([this, &target] (Listener& l) { l.moveMappings (parameter, target); });
}

//==============================================================================
MappingsTable::MappingsTable (MidiControls& controlsToUse, juce::Component& editorToUse, juce::UndoManager& undoManagerToUse)
    : juce::TableListBox ({}, this), controls (controlsToUse), editor (editorToUse), undoManager (undoManagerToUse)
{
    controls.addListener (this);

    const auto flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                       | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    // Minimum 30 px and no maximum; resized later stretches this column to fill the width the
    // others leave.
    getHeader().addColumn (juce::translate ("Parameter"), parameterColumn, 30, 30, -1, flags);
    getHeader().addColumn (juce::translate ("MIDI"), midiColumn, 155, 30, -1, flags);

    update();
    updateContent();
    // The learn listener is added only after the first rows are built.
    controls.addLearnListener (this);
}

MappingsTable::~MappingsTable()
{
    // Closing the window commits what a learn captured.
    controls.finishLearning();
    controls.removeListener (this);
    controls.removeLearnListener (this);
    rows.clear();
}

void MappingsTable::update()
{
    rows.clear();
    // A parameter reported more than once still gets one row.
    controls.forEachTarget ([this] (MappableParameter& p) { rows.addIfNotAlreadyThere (&p); });

    // Natural order ignoring case, so "Gain 2" sorts before "Gain 10".
    std::sort (rows.begin(), rows.end(), [] (MappableParameter* a, MappableParameter* b) {
        return a->getLongName().compareNatural (b->getLongName(), false) < 0;
    });
}

void MappingsTable::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    // Unselected rows keep the list's transparent background.
    if (! selected)
        return;

    g.setColour (getLookAndFeel().findColour (juce::TextEditor::highlightColourId));
    g.fillRect (0, 0, width, height);
}

juce::Component* MappingsTable::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // A row out of range or an unknown column gets no component, and any old one is deleted.
    if (! juce::isPositiveAndBelow (row, rows.size()) || (columnId != parameterColumn && columnId != midiColumn))
    {
        delete existing;
        return nullptr;
    }

    auto& parameter = *rows.getUnchecked (row);

    if (columnId == parameterColumn)
    {
        // A cell already showing this parameter is returned as it is.
        if (auto* cell = dynamic_cast<ParameterCell*> (existing); cell != nullptr && &cell->getParameter() == &parameter)
            return cell;

        delete existing;
        auto* cell = new ParameterCell (parameter, editor);
        cell->addListener (this);
        // true: presses on any child of the cell reach the shared listener as well.
        cell->addMouseListener (&cellMouseListener, true);
        return cell;
    }

    auto* cell = dynamic_cast<MidiCell*> (existing);
    if (cell == nullptr || &cell->getParameter() != &parameter)
    {
        delete existing;
        cell = new MidiCell (parameter, controls);
        cell->addMouseListener (&cellMouseListener, true);
    }

    // New or reused, the MIDI cell is refreshed so its text shows the current mapping.
    cell->refresh();
    return cell;
}

void MappingsTable::backgroundClicked (const juce::MouseEvent&)
{
    deselectAllRows();
}

void MappingsTable::selectedRowsChanged (int)
{
    // The selection made by learnStarted for its own learn must not end that learn.
    if (! selectingForLearn)
        controls.finishLearning();
}

void MappingsTable::resized()
{
    juce::TableListBox::resized();

    auto* viewport = getViewport();
    auto available = getWidth();
    if (viewport != nullptr)
    {
        const auto* content = viewport->getViewedComponent();
        // The content fits when it lies wholly inside the viewport's height; otherwise a scroll
        // bar's width is kept free.
        const auto fits = content == nullptr
                          || (content->getY() >= 0 && content->getY() + content->getHeight() <= viewport->getHeight());
        if (! fits)
            available -= viewport->getScrollBarThickness();
    }

    auto& header = getHeader();
    for (int i = 0; i < header.getNumColumns (true); ++i)
        if (const auto id = header.getColumnIdOfIndex (i, true); id != parameterColumn)
            available -= header.getColumnWidth (id);

    // Only visible columns are counted; a width of 400 with a 155 MIDI column and an 8 px scroll
    // bar leaves 237, and the column never goes below 30.
    header.setColumnWidth (parameterColumn, juce::jmax (available, 30));
}

void MappingsTable::mappingsChanged()
{
    update();
    updateContent();
    // The layout is redone because a changed row count can bring the scroll bar in or out.
    resized();
}

void MappingsTable::selectParameter (MappableParameter& parameter)
{
    const auto row = rows.indexOf (&parameter);
    if (row >= 0)
        selectRow (row);
    else
        deselectAllRows();
}

void MappingsTable::learnStarted (MidiControls::Learner* learner)
{
    if (learner == nullptr)
        return;

    // The learner's parameter is taken as a MappableParameter.
    auto& parameter = static_cast<MappableParameter&> (learner->getParameter());
    if (! rows.contains (&parameter))
    {
        // The learning row goes at the end, unsorted, until the next update.
        rows.add (&parameter);
        updateContent();
        resized();
    }

    // The previous flag is restored afterwards, so a nested call leaves it as it was.
    const auto previous = std::exchange (selectingForLearn, true);
    selectParameter (parameter);
    selectingForLearn = previous;
}

void MappingsTable::learnEnded (FloatParameter* parameter)
{
    // Rebuilding from the mapped targets also drops a learning row that ended without a mapping.
    update();
    updateContent();

    if (parameter != nullptr)
        selectParameter (*parameter);
    else
        deselectAllRows();
}

void MappingsTable::fadeCallOutBox (juce::Component& inside, bool out)
{
    // Only a component inside a call-out box is affected: the box fades to 0.4 alpha over 250 ms,
    // or back to full over 100 ms, with its bounds unchanged.
    if (auto* box = inside.findParentComponentOfClass<juce::CallOutBox>())
        juce::Desktop::getInstance().getAnimator().animateComponent (box, box->getBounds(), out ? 0.4f : 1.0f,
                                                                     out ? 250 : 100, false, 1.0, 1.0);
}

void MappingsTable::mappingDragStarted()
{
    fadeCallOutBox (*this, true);
}

void MappingsTable::mappingDragEnded()
{
    fadeCallOutBox (*this, false);
}

void MappingsTable::moveMappings (MappableParameter& from, MappableParameter& to)
{
    // The whole move is one undo step named after the target.
    undoManager.beginNewTransaction (juce::translate ("assign %1").replace ("%1", to.getLongName()));

    auto* control = from.getMidiControl();
    // The control and its key are taken before the source node's properties are removed below.
    const auto key = control != nullptr ? control->getKey() : juce::String();

    if (auto node = from.getNode(); node.isValid())
    {
        // The source loses both its automation and its MIDI properties, but only the MIDI key is
        // given to the target.
        node.removeProperty (ids::automation, from.getUndoManager());
        node.removeProperty (ids::midi, from.getUndoManager());
    }

    // When the source had no MIDI control the move only clears the source.
    if (control != nullptr)
        if (auto node = to.getNode(); node.isValid())
            node.setProperty (ids::midi, key, to.getUndoManager());

    update();
    updateContent();
    selectParameter (to);
}

void MappingsTable::CellMouseListener::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (&table).getPosition();
    // Presses outside the table's width are ignored.
    if (! juce::isPositiveAndBelow (position.x, table.getWidth()))
        return;

    const auto row = table.getRowContainingPosition (position.x, position.y);
    // A press below the last row clears the selection.
    if (juce::isPositiveAndBelow (row, table.getNumRows()))
        table.selectRow (row);
    else
        table.deselectAllRows();
}

} // namespace tep::common
