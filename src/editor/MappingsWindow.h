#pragma once

#include "editor/MappingsTable.h"
#include "ui/Centered.h"
#include "ui/TextBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The content of the mappings call-out box: the table of mapped parameters above the row
// "← Drag to parameter to map", whose handle dropped on a control starts a MIDI learn for that
// control's parameter. Message thread only.
class MappingsWindow : public juce::Component,
                       public MappingHandle::Listener
{
public:
    class AddMapping : public juce::Component
    {
    public:
        explicit AddMapping (juce::Component& editor);
        void resized() override;

        MappingHandle handle;
        TextBox text;
    };

    MappingsWindow (MidiControls& controls, juce::Component& editor, juce::UndoManager& undoManager);
    ~MappingsWindow() override;

    MappingsTable& getTable() noexcept { return table; }
    AddMapping& getAddMapping() noexcept { return addMapping.getContent(); }
    juce::Component& getAddMappingArea() noexcept { return addMapping; }

    void resized() override;

    void mappingDragStarted() override;
    void mappingDragEnded() override;
    void parameterDropped (MappableParameter& target) override;

private:
    MidiControls& controls;
    MappingsTable table;
    Centered<AddMapping> addMapping;
};

} // namespace tep::common
