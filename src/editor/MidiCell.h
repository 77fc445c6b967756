#pragma once

#include "engine/MidiControls.h"
#include "ui/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tep::common
{

// What a row of the mappings window shows while a MIDI learn runs for its parameter: "Waiting for
// input…" until a controller moves, then that controller, a button that forgets it and, when the
// controller already drives another parameter, an orange warning. Message thread only.
class MidiLearnCell : public juce::Component
{
public:
    // Installs its own control callback on the learner; the callback never outlives the cell.
    MidiLearnCell (MidiControls& controls, MidiControls::Learner& learner);
    ~MidiLearnCell() override;

    // Shows the learner's captured control (or the waiting text) and the warning.
    void update();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getLabel() noexcept { return label; }
    Button& getResetButton() noexcept { return resetButton; }
    Button& getInUseButton() noexcept { return inUseButton; }

private:
    // The learner, while the table still runs it: a cell can outlive its learn.
    MidiControls::Learner* currentLearner() const noexcept;
    void showText();

    MidiControls& controls;
    MidiControls::Learner& learner;
    juce::Label label;
    Button resetButton;
    Button inUseButton;
};

// The "MIDI" cell of a row of the mappings window: a menu of every controller (and "Learn") and a
// button that removes the mapping; while the row's parameter learns, a MidiLearnCell instead.
// Message thread only.
class MidiCell : public juce::Component,
                 public MidiControls::LearnListener
{
public:
    // A combo box whose menu is built afresh at each opening.
    class ComboBox : public juce::ComboBox
    {
    public:
        ComboBox();
        void showPopup() override;

        std::function<void (juce::PopupMenu&)> populate;
    };

    MidiCell (MappableParameter& parameter, MidiControls& controls);
    ~MidiCell() override;

    MappableParameter& getParameter() const noexcept { return parameter; }

    // Shows the parameter's current controller.
    void refresh();

    // "Learn", a separator, then a submenu per channel.
    void populateMenu (juce::PopupMenu& menu);

    void resized() override;

    void learnStarted (MidiControls::Learner* learner) override;
    void learnEnded (FloatParameter* parameter) override;

    ComboBox& getComboBox() noexcept { return combo; }
    Button& getRemoveButton() noexcept { return removeButton; }
    MidiLearnCell* getLearnCell() const noexcept { return learnCell.get(); }

    // The note's name with its octave: 0 is "C-2", 60 "C3", 127 "G8".
    static juce::String noteName (int note);

private:
    void setupMenuItem (juce::PopupMenu::Item& item, MidiControl& control);
    void endLearnDisplay();

    MidiControls& controls;
    MappableParameter& parameter;
    ComboBox combo;
    Button removeButton;
    std::unique_ptr<MidiLearnCell> learnCell;
};

} // namespace tep::common
