/*
 * Shows and edits one parameter's MIDI mapping in a table cell. MidiCell holds a combo box whose
 * popup is rebuilt each time it opens, plus a button that removes the mapping. While a learn runs
 * for its parameter it hides both behind a MidiLearnCell. MidiLearnCell shows the learner's
 * captured control through a callback it sets on the learner. It shows a placeholder until a
 * control is captured, a button to clear the capture and a warning when the control belongs to
 * another parameter. Both cells touch a learner only while it is still the controls' current one,
 * and menu actions hold SafePointers so they do nothing once their cell is gone.
 */
#include "editor/MidiCell.h"

#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/MappedDocument.h"
#include "resources/Resources.h"
#include "ui/RecordIcons.h"

namespace tep::common
{
namespace
{

// Plain icon buttons: no fill, no frame, a slight brightening under the mouse.
const Button::Settings cellButtonSettings { false, false, 0.0f, 0, 0.0f, 0.05f, 0.07f, 0 };

juce::DrawablePath warningIcon()
{
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 12.0f, 12.0f);
    // The bar and the dot are holes in the disc.
    p.setUsingNonZeroWinding (false);
    p.addRoundedRectangle (5.0f, 2.5f, 2.0f, 5.0f, 1.0f);
    p.addEllipse (5.0f, 8.5f, 2.0f, 2.0f);
    return Resources::filledIcon (p);
}

const juce::Drawable& sharedTrashIcon()
{
    // Built on first use and shared by every cell.
    static const auto icon = trashIcon();
    return icon;
}

const juce::Drawable& sharedWarningIcon()
{
    static const auto icon = warningIcon();
    return icon;
}

} // namespace

//==============================================================================
MidiLearnCell::MidiLearnCell (MidiControls& controlsToUse, MidiControls::Learner& learnerToShow)
    : controls (controlsToUse),
      learner (learnerToShow),
      resetButton ("Reset mapping", cellButtonSettings, &sharedTrashIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      inUseButton ("Controller in use", cellButtonSettings, &sharedWarningIcon(), nullptr, false, nullptr, nullptr, {},
                   nullptr)
{
    showText();

    addAndMakeVisible (label);
    addChildComponent (resetButton);
    addChildComponent (inUseButton);

    // The learner may outlive this cell (its row scrolled away): the callback checks first.
    learner.setCallback ([safe = juce::Component::SafePointer<MidiLearnCell> (this)] (MidiControl*) {
        if (safe != nullptr)
            safe->update();
    });

    // The reset acts only while this cell's learner is still the current one.
    resetButton.onClick = [this] {
        auto* current = currentLearner();
        if (current == nullptr)
            return;

        current->clearCapturedControl();
        // The raise is dropped when its lock is busy: show the cleared capture in any case.
        current->notify();
        update();
    };

    inUseButton.setColour (juce::DrawableButton::textColourId, juce::Colours::orange);
    // Default size 250×85.
    setSize (250, 85);
}

MidiLearnCell::~MidiLearnCell()
{
    // The callback is taken off only while the learner is still current.
    if (auto* current = currentLearner())
        current->setCallback (nullptr);
}

MidiControls::Learner* MidiLearnCell::currentLearner() const noexcept
{
    // Null once another learner, or none, is current, so later calls leave a finished learner
    // alone.
    return controls.getLearner() == &learner ? &learner : nullptr;
}

void MidiLearnCell::showText()
{
    auto* current = currentLearner();
    auto* captured = current != nullptr ? current->getCapturedControl() : nullptr;
    const auto textColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextEditor::textColourId);

    if (captured != nullptr)
    {
        label.setColour (juce::Label::textColourId, textColour);
        label.setText (captured->getDescription(), juce::dontSendNotification);
    }
    else
    {
        // The placeholder is drawn dimmed at alpha 0x99.
        label.setColour (juce::Label::textColourId, textColour.withAlpha ((juce::uint8) 0x99));
        label.setText (juce::String::fromUTF8 ("Waiting for input\xe2\x80\xa6"), juce::dontSendNotification);
    }

    // The reset button shows only while something is captured.
    resetButton.setVisible (captured != nullptr);
}

void MidiLearnCell::update()
{
    showText();

    auto* current = currentLearner();
    auto* captured = current != nullptr ? current->getCapturedControl() : nullptr;
    auto* holder = captured != nullptr ? captured->getParameter() : nullptr;

    // current cannot be null here, since a holder needs a captured control and that needs a
    // current learner; a control held by the learner's own parameter gives no warning.
    if (holder != nullptr && holder != &current->getParameter())
    {
        inUseButton.setTooltip (
            juce::translate ("This controller is already assigned to '%1'. The previous assignment will be overwritten")
                .replace ("%1", holder->getLongName()));
        inUseButton.setVisible (true);
    }
    else
    {
        inUseButton.setVisible (false);
    }

    // The buttons' visibility may have changed, so the layout is redone.
    resized();
}

void MidiLearnCell::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Slider::trackColourId));
    g.drawRoundedRectangle (juce::Rectangle<int> (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0)).toFloat(),
                            5.0f, 2.0f);
}

void MidiLearnCell::resized()
{
    // A 3 px inset, a 5 px right margin, the reset button up to 10 px, a 5 px gap and the warning
    // up to 12 px; width 256 puts reset at x = 238, the warning at x = 221 and leaves the label
    // 218 px.
    const auto w = juce::jmax (getWidth() - 6, 0);
    const auto h = juce::jmax (getHeight() - 6, 0);
    auto a = w - juce::jmin (w, 5);

    if (resetButton.isVisible())
    {
        const auto width = juce::jmin (a, 10);
        a -= width;
        resetButton.setBounds (a + 3, 3, width, h);
    }

    if (inUseButton.isVisible())
    {
        a -= juce::jmin (a, 5);
        const auto width = juce::jmin (a, 12);
        a -= width;
        inUseButton.setBounds (a + 3, 3, width, h);
    }

    label.setBounds (3, 3, a, h);
}

//==============================================================================
MidiCell::ComboBox::ComboBox() : juce::ComboBox (juce::String()) {}

void MidiCell::ComboBox::showPopup()
{
    auto& menu = *getRootMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // The combo's root menu is reused, so it is emptied before each fill.
    menu.clear();

    if (populate)
        populate (menu);

    // Every item carries its own action: the result is not used.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<ComboBox> (this)] (int) {
                            if (safe != nullptr)
                                safe->hidePopup();
                        });
}

//==============================================================================
MidiCell::MidiCell (MappableParameter& parameterToShow, MidiControls& controlsToUse)
    : controls (controlsToUse),
      parameter (parameterToShow),
      removeButton (juce::translate ("Un-assign MIDI mapping of '%1'").replace ("%1", parameterToShow.getLongName()),
                    cellButtonSettings, &sharedTrashIcon(), nullptr, false, nullptr, nullptr, {}, nullptr)
{
    combo.populate = [this] (juce::PopupMenu& menu) { populateMenu (menu); };
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    combo.setTextWhenNothingSelected ("-");

    removeButton.onClick = [this] { parameter.removeMidiMapping (true); };

    addAndMakeVisible (combo);
    addAndMakeVisible (removeButton);
    // The text is set before the learn listener is added.
    refresh();

    controls.addLearnListener (this);
}

MidiCell::~MidiCell()
{
    controls.removeLearnListener (this);
    // The learn display is destroyed only after the cell stops hearing about learns.
    learnCell.reset();
}

void MidiCell::refresh()
{
    auto* control = parameter.getMidiControl();
    combo.setText (control != nullptr ? control->getDescription() : juce::String(), juce::dontSendNotification);
    removeButton.setEnabled (control != nullptr);
}

juce::String MidiCell::noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Octaves count from -2: note 0 is "C-2", 60 is "C3" and 127 is "G8".
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

void MidiCell::setupMenuItem (juce::PopupMenu::Item& item, MidiControl& control)
{
    const juce::Component::SafePointer<MidiCell> safe (this);

    // The current control is ticked, and choosing it again removes the mapping.
    if (parameter.getMidiControl() == &control)
    {
        item.setTicked (true);
        item.setAction ([safe] {
            if (safe != nullptr)
                safe->parameter.removeMidiMapping (true);
        });
        return;
    }

    // A controller that drives another parameter can only be taken over through a learn.
    item.setEnabled (control.getParameter() == nullptr);
    // The action keeps the control's key rather than a pointer to it.
    item.setAction ([safe, key = control.getKey()] {
        if (safe == nullptr)
            return;

        auto& p = safe->parameter;
        // Each change through the menu is its own undo step named after the parameter.
        p.beginNewTransaction (juce::translate ("change MIDI mapping of '%1'").replace ("%1", p.getLongName()));
        auto node = p.getNode();
        if (node.isValid())
            node.setProperty (ids::midi, key, p.getUndoManager());
    });
}

void MidiCell::populateMenu (juce::PopupMenu& menu)
{
    const juce::Component::SafePointer<MidiCell> safe (this);
    menu.addItem (juce::translate ("Learn"), [safe] {
        if (safe != nullptr)
            safe->parameter.learnMidi();
    });
    menu.addSeparator();

    auto* current = parameter.getMidiControl();

    // The control's address is returned so the caller can tell whether this item is the current
    // mapping.
    const auto addControl = [this] (juce::PopupMenu& into, const juce::String& text, MidiControl& control) {
        juce::PopupMenu::Item item (text);
        setupMenuItem (item, control);
        into.addItem (std::move (item));
        return &control;
    };

    for (int c = 0; c < MidiControls::numChannels; ++c)
    {
        juce::PopupMenu channel, cc, notes;
        bool ccTicked = false, notesTicked = false;

        for (int n = 0; n < MidiControls::numNumbers; ++n)
        {
            ccTicked |= addControl (cc, juce::String (n), controls.getCCControl (c, n)) == current;
            // A column break after every 16 numbers, and none after the last.
            if ((n + 1) % 16 == 0 && n + 1 < MidiControls::numNumbers)
                cc.addColumnBreak();
        }

        for (int n = 0; n < MidiControls::numNumbers; ++n)
        {
            notesTicked |= addControl (notes, noteName (n), controls.getNoteControl (c, n)) == current;
            // Notes break every 12, so each column holds one octave, as noteName's octave changes
            // every 12 notes.
            if ((n + 1) % 12 == 0 && n + 1 < MidiControls::numNumbers)
                notes.addColumnBreak();
        }

        channel.addSubMenu (juce::translate ("Control Change"), cc, true, nullptr, ccTicked);
        channel.addSubMenu (juce::translate ("Notes"), notes, true, nullptr, notesTicked);
        const auto pitchTicked = addControl (channel, juce::translate ("Pitch Wheel"), controls.getPitchControl (c)) == current;

        // Channels are shown from 1, and a channel is ticked when it holds the current control.
        menu.addSubMenu (juce::translate ("Channel %1").replace ("%1", juce::String (c + 1)), channel, true, nullptr,
                         current != nullptr && (ccTicked || notesTicked || pitchTicked));
    }
}

void MidiCell::resized()
{
    if (learnCell != nullptr)
    {
        // During a learn the learn display fills the cell inside a 1 px border and the other
        // children are left alone.
        learnCell->setBounds (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0));
        return;
    }

    const auto w = juce::jmax (getWidth() - 4, 0);
    const auto h = juce::jmax (getHeight() - 4, 0);
    // The remove button takes at most 12 px at the right, with a 2 px gap before the combo.
    const auto b = juce::jmin (w, 12);
    removeButton.setBounds (2 + w - b, 2, b, h);
    const auto r = w - b;
    combo.setBounds (2, 2, r - juce::jmin (r, 2), h);
}

void MidiCell::learnStarted (MidiControls::Learner* learner)
{
    // A learn for another parameter, or none, only ends any learn display shown here.
    if (learner == nullptr || static_cast<MappableParameter*> (&learner->getParameter()) != &parameter)
    {
        // A new learn ended the one shown here, without a learnEnded: its learner is gone.
        if (learnCell != nullptr)
            endLearnDisplay();
        return;
    }

    // The old display goes first: its destructor takes its callback off the learner.
    learnCell.reset();
    learnCell = std::make_unique<MidiLearnCell> (controls, *learner);
    addAndMakeVisible (*learnCell);
    resized();
    // The combo and remove button stay hidden until endLearnDisplay shows them again.
    combo.setVisible (false);
    removeButton.setVisible (false);
}

void MidiCell::learnEnded (FloatParameter*)
{
    endLearnDisplay();
}

void MidiCell::endLearnDisplay()
{
    // Destroying the learn display takes its callback off the learner if that learner is still
    // current.
    learnCell.reset();
    resized();
    combo.setVisible (true);
    removeButton.setVisible (true);
}

} // namespace tep::common
