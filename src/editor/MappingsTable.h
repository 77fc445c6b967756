#pragma once

#include "editor/MappingHandle.h"
#include "editor/MidiCell.h"
#include "engine/MidiControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The "Parameter" cell of a row of the mappings window: the row's mapping handle and the
// parameter's long name. Its handle's drags reach the cell's listeners.
class ParameterCell : public juce::Component,
                      public MappingHandle::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mappingDragStarted() = 0;
        virtual void mappingDragEnded() = 0;
        // The cell's handle was dropped on a control of another parameter.
        virtual void moveMappings (MappableParameter& from, MappableParameter& to) = 0;
    };

    ParameterCell (MappableParameter& parameter, juce::Component& editor);
    ~ParameterCell() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    MappableParameter& getParameter() const noexcept { return parameter; }
    MappingHandle& getHandle() noexcept { return handle; }
    juce::Label& getNameLabel() noexcept { return name; }

    void resized() override;

    void mappingDragStarted() override;
    void mappingDragEnded() override;
    void parameterDropped (MappableParameter& target) override;

private:
    MappableParameter& parameter;
    MappingHandle handle;
    juce::Label name;
    OrderedListenerList<Listener> listeners;
};

// The list of the mappings window: one row per mapped parameter (and the learning one), sorted
// by long name, with the "Parameter" and "MIDI" columns. Changing its selection ends a MIDI learn
// in progress; dropping a row's handle on a control moves the row's mapping there. Message thread
// only.
class MappingsTable : public juce::TableListBoxModel,
                      public juce::TableListBox,
                      public Mappings::Listener,
                      public MidiControls::LearnListener,
                      public ParameterCell::Listener
{
public:
    static constexpr int parameterColumn = 1;
    static constexpr int midiColumn = 2;

    MappingsTable (MidiControls& controls, juce::Component& editor, juce::UndoManager& undoManager);
    ~MappingsTable() override;

    // Rebuilds the rows from the mapped parameters.
    void update();
    const juce::Array<MappableParameter*>& getRows() const noexcept { return rows; }

    int getNumRows() override { return rows.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void resized() override;

    void mappingsChanged() override;
    void learnStarted (MidiControls::Learner* learner) override;
    void learnEnded (FloatParameter* parameter) override;

    void mappingDragStarted() override;
    void mappingDragEnded() override;
    void moveMappings (MappableParameter& from, MappableParameter& to) override;

    // The call-out box (if any) goes translucent while a handle is dragged, so that the controls
    // under it show.
    static void fadeCallOutBox (juce::Component& inside, bool out);

private:
    // Selects the parameter's row alone, or nothing when it has none.
    void selectParameter (MappableParameter& parameter);

    class CellMouseListener : public juce::MouseListener
    {
    public:
        explicit CellMouseListener (MappingsTable& t) : table (t) {}
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        MappingsTable& table;
    };

    CellMouseListener cellMouseListener { *this };
    MidiControls& controls;
    juce::Component& editor;
    juce::UndoManager& undoManager;
    juce::Array<MappableParameter*> rows;
    bool selectingForLearn = false;
};

} // namespace tep::common
