#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "app/WindowRig.h"
#include "editor/MappingsWindow.h"
#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "support/DesktopMouse.h"
#include "ui/CallOutBoxCallback.h"

#include <utility>

namespace app
{
namespace
{

using test::InFront;
using tep::common::MappingsWindow;

MainContentComponent& contentOf (MainWindow& window)
{
    return *dynamic_cast<MainContentComponent*> (window.getContentComponent());
}

std::vector<juce::CallOutBox*> callOuts (MainWindow& window)
{
    // The box is a child of the window, the content's top-level component.
    std::vector<juce::CallOutBox*> boxes;
    for (auto* child : window.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            boxes.push_back (box);
    return boxes;
}

MappingsWindow* mappingsIn (juce::CallOutBox* box)
{
    if (box != nullptr)
        for (auto* child : box->getChildren())
            if (auto* mappings = dynamic_cast<MappingsWindow*> (child))
                return mappings;
    return nullptr;
}

// One driver callback, which takes the MIDI queued in the player's collector.
void runCallback (MainWindow& window)
{
    constexpr int frames = 512;
    std::vector<float> in0 (frames), in1 (frames), out0 (frames), out1 (frames);
    const float* inputs[] { in0.data(), in1.data() };
    float* outputs[] { out0.data(), out1.data() };
    dynamic_cast<tep::test::FakeAudioDevice&> (*window.getProcessorHolder().getDeviceManager().getCurrentAudioDevice())
        .run (inputs, outputs, frames);
}

void sendController (MainWindow& window, int channel, int number)
{
    auto message = juce::MidiMessage::controllerEvent (channel, number, 64);
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    window.getProcessorHolder().getPlayer().getMidiMessageCollector().addMessageToQueue (message);
    for (int i = 0; i < 4; ++i)
        runCallback (window);
}

juce::var midiOf (tep::FloatParameter& p) { return p.getNode()[tep::ids::midi]; }

juce::ValueTree nodeOf (tep::FloatParameter& p) { return p.getNode(); }

// A main window with the gains of its input and output stages, call-out boxes kept open.
struct MappingsRig
{

    static tep::FloatParameter& gainOf (decltype (std::declval<Processor&>().getInputStage()) stage)
    {
        return dynamic_cast<tep::FloatParameter&> (*stage.getDocument().getParameter ("gain"));
    }

    // With the output's gain on CC 7 of channel 1, a learn of the input's gain opens the window:
    // its box, or none.
    juce::CallOutBox* learnInputWithOutputMapped()
    {
        undoManager.beginNewTransaction();
        nodeOf (output).setProperty (tep::ids::midi, "1/cc:7", &undoManager);
        tep::test::deliverPendingMessages();
        input.learnMidi();
        tep::test::deliverPendingMessages();
        const auto boxes = callOuts (window);
        return boxes.size() == 1 ? boxes[0] : nullptr;
    }

    // The display's pointer waits in a corner far from the window, so that the display sends the
    // window none of its own mouse events while a test presses the mouse through the window.
    static bool parkPointer()
    {
        const auto area = test::primaryUserArea();
        juce::Desktop::setMousePosition (area.getBottomRight() - juce::Point<int> (2, 2));
        tep::test::deliverPendingMessages();
        return true;
    }

    InFront inFront;
    bool pointerParked = parkPointer();
    test::WindowRig rig;
    MainWindow& window = rig.open();
    MainContentComponent& content = contentOf (window);
    juce::UndoManager& undoManager = rig.processor().getGlobals().undoManager;
    tep::FloatParameter& input = gainOf (rig.processor().getInputStage());
    tep::FloatParameter& output = gainOf (rig.processor().getOutputStage());
};

struct MappingsWindowRig : ::testing::Test, MappingsRig
{
};

// Tests that drive the window through the display's pointer run on a display of their own.
using MappingsWindowWithPointer = MappingsWindowRig;

TEST_F (MappingsWindowRig, OpensOnceFromTheButtonAndOnALearnAndKeepsWhatTheLearnCaughtWhenClosed)
{
    // The button twice: one box, 400 x 300, the "Parameter" column taking what "MIDI" leaves.
    content.getStatusBar().mappingsButton.triggerClick();
    content.getStatusBar().mappingsButton.triggerClick();
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    ASSERT_EQ (callOuts (window).size(), 1u);
    auto* mappings = mappingsIn (callOuts (window)[0]);
    ASSERT_NE (mappings, nullptr);
    EXPECT_EQ (mappings->getBounds().getWidth(), 400);
    EXPECT_EQ (mappings->getBounds().getHeight(), 300);
    auto& header = mappings->getTable().getHeader();
    EXPECT_EQ (header.getColumnWidth (1), 245);
    EXPECT_EQ (header.getColumnWidth (2), 155);
    EXPECT_EQ (mappings->getTable().getNumRows(), 0);
    EXPECT_TRUE (mappings->getAddMapping().isVisible());
    callOuts (window)[0]->dismiss();
    tep::test::runMessageLoopUntil ([&] { return callOuts (window).empty(); });

    // A learn with the window closed opens it with the learning row last and selected.
    mappings = mappingsIn (learnInputWithOutputMapped());
    ASSERT_NE (mappings, nullptr);
    auto& table = mappings->getTable();
    ASSERT_EQ (table.getNumRows(), 2);
    EXPECT_EQ (table.getRows()[1], &input);
    EXPECT_EQ (table.getSelectedRow(), 1);

    // CC 7 of channel 1, held by the output's gain, through the device: the cell warns.
    sendController (window, 1, 7);
    ASSERT_NE (rig.processor().getMidiControls().getLearner(), nullptr);
    EXPECT_NE (rig.processor().getMidiControls().getLearner()->getCapturedControl(), nullptr);
    auto* cell = dynamic_cast<tep::common::MidiCell*> (table.getCellComponent (2, 1));
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (&cell->getParameter(), &input);
    EXPECT_NE (cell->getLearnCell(), nullptr);
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] {
        return cell->getLearnCell() != nullptr && cell->getLearnCell()->getLabel().getText() == "Ch: 1 / CC: 7";
    }));
    EXPECT_TRUE (cell->getLearnCell()->getInUseButton().isVisible());

    // Closing the box ends the learn and keeps the controller, taken from the output as one step.
    callOuts (window)[0]->dismiss();
    tep::test::runMessageLoopUntil ([&] { return callOuts (window).empty(); });
    EXPECT_EQ (midiOf (input), juce::var ("1/cc:7"));
    EXPECT_FALSE (output.getNode().hasProperty (tep::ids::midi));
    EXPECT_EQ (undoManager.getUndoDescription(), "assign '" + input.getLongName() + "' to MIDI 'Ch: 1 / CC: 7'");
    undoManager.undo();
    EXPECT_EQ (midiOf (output), juce::var ("1/cc:7"));
    EXPECT_FALSE (input.getNode().hasProperty (tep::ids::midi));
}

TEST_F (MappingsWindowRig, MovingMappingsIsOneStepAndALearnWithoutCaptureLeavesNoRow)
{
    undoManager.beginNewTransaction();
    nodeOf (input).setProperty (tep::ids::midi, "2/cc:3", &undoManager);
    nodeOf (input).setProperty (tep::ids::automation, 4, &undoManager);
    nodeOf (output).setProperty (tep::ids::midi, "1/pitch", &undoManager);
    ASSERT_TRUE (tep::test::deliverPendingMessages());

    content.showMappingsWindow();
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    auto* mappings = mappingsIn (callOuts (window).empty() ? nullptr : callOuts (window)[0]);
    ASSERT_NE (mappings, nullptr);
    auto& table = mappings->getTable();
    ASSERT_EQ (table.getNumRows(), 2);

    table.moveMappings (input, output);
    EXPECT_EQ (undoManager.getUndoDescription(), "assign " + output.getLongName());
    EXPECT_FALSE (input.getNode().hasProperty (tep::ids::midi));
    EXPECT_FALSE (input.getNode().hasProperty (tep::ids::automation));
    EXPECT_EQ (midiOf (output), juce::var ("2/cc:3"));
    EXPECT_EQ (table.getNumRows(), 1);
    EXPECT_EQ (table.getSelectedRow(), 0);

    undoManager.undo();
    EXPECT_EQ (midiOf (input), juce::var ("2/cc:3"));
    EXPECT_EQ (input.getNode()[tep::ids::automation], juce::var (4));
    EXPECT_EQ (midiOf (output), juce::var ("1/pitch"));

    // A learn that catches nothing records nothing, and its row goes.
    undoManager.clearUndoHistory();
    nodeOf (output).removeProperty (tep::ids::midi, nullptr);
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    output.learnMidi();
    EXPECT_EQ (table.getRows().getLast(), &output);
    const auto rowsDuringLearn = table.getNumRows();
    table.deselectAllRows();
    EXPECT_EQ (rig.processor().getMidiControls().getLearner(), nullptr);
    EXPECT_EQ (table.getNumRows(), rowsDuringLearn - 1);
    EXPECT_EQ (table.getSelectedRow(), -1);
    EXPECT_FALSE (undoManager.canUndo());
}

// The mouse at the point of the window, pressed or not, through the window's peer alone: the
// display's pointer stays where it is, so that a late event of its own never ends a press.
void mouseAt (MainWindow& window, juce::Point<int> at, bool down)
{
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                        down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                             : juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    juce::ModifierKeys::currentModifiers = {};
}

juce::Point<int> centreOf (MainWindow& window, juce::Component& component)
{
    return window.getLocalPoint (&component, component.getLocalBounds().getCentre());
}

// Moves onto the component's centre and presses there.
void pressOn (MainWindow& window, juce::Component& component)
{
    const auto at = centreOf (window, component);
    mouseAt (window, at, false);
    mouseAt (window, at, true);
}

// The press may take the component away: the release comes where the press was.
void clickOn (MainWindow& window, juce::Component& component)
{
    const auto at = centreOf (window, component);
    pressOn (window, component);
    mouseAt (window, at, false);
}

int numModal()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

TEST_F (MappingsWindowRig, PressingAnotherRowEndsTheLearnAndDragsFadeTheBox)
{
    auto& controls = rig.processor().getMidiControls();

    auto* box = learnInputWithOutputMapped();
    auto* mappings = mappingsIn (box);
    ASSERT_NE (mappings, nullptr);
    auto& table = mappings->getTable();
    ASSERT_EQ (table.getRows(), (juce::Array<tep::MappableParameter*> { &output, &input }));
    const auto nameOf = [&] (int row) {
        return dynamic_cast<tep::common::ParameterCell*> (table.getCellComponent (tep::common::MappingsTable::parameterColumn, row));
    };

    // The add-mapping row: handle, gap and text, centred in the bottom band.
    auto& add = mappings->getAddMapping();
    EXPECT_EQ (add.handle.getBounds(), juce::Rectangle<int> (0, 0, 16, 40));
    EXPECT_EQ (add.text.getBounds(), juce::Rectangle<int> (21, 13, add.text.getWidth(), 14));
    EXPECT_EQ (add.getBounds(), juce::Rectangle<int> ((400 - (21 + add.text.getWidth())) / 2, 0, 21 + add.text.getWidth(), 40));

    // The learning row's handle held down fades the box to 0.4 over 250 ms; released over
    // nothing, it comes back over 100 ms, and the learn goes on.
    const auto timeTo = [&] (float alpha) {
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (tep::test::runMessageLoopUntil ([&] { return std::abs (box->getAlpha() - alpha) < 0.01f; }));
        return juce::Time::getMillisecondCounter() - start;
    };
    auto* learning = nameOf (1);
    ASSERT_NE (learning, nullptr);
    const auto handleCentre = centreOf (window, learning->getHandle());
    pressOn (window, learning->getHandle());
    EXPECT_NE (learning->getHandle().getWire(), nullptr);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (box));
    EXPECT_GE (timeTo (0.4f), 230u);
    mouseAt (window, handleCentre, false);
    EXPECT_EQ (learning->getHandle().getWire(), nullptr);
    EXPECT_GE (timeTo (1.0f), 80u);
    EXPECT_NE (controls.getLearner(), nullptr);
    EXPECT_EQ (table.getSelectedRow(), 1);

    // The learning row's combo box gives way to the learn cell; the other row's opens the menu.
    auto* outputMidi = dynamic_cast<tep::common::MidiCell*> (table.getCellComponent (tep::common::MappingsTable::midiColumn, 0));
    ASSERT_NE (outputMidi, nullptr);
    EXPECT_EQ (outputMidi->getComboBox().getText(), "Ch: 1 / CC: 7");
    clickOn (window, outputMidi->getComboBox());
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([] { return numModal() == 2; }));
    juce::PopupMenu::MenuItemIterator items (*outputMidi->getComboBox().getRootMenu());
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Learn");
    // Pressing the cell selected its row, and that ended the learn, without a capture.
    EXPECT_EQ (controls.getLearner(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] { return ! outputMidi->getComboBox().isPopupActive(); }));
    EXPECT_EQ (numModal(), 1);
    EXPECT_EQ (table.getRows(), (juce::Array<tep::MappableParameter*> { &output }));
    EXPECT_FALSE (undoManager.canUndo() && undoManager.getUndoDescription().startsWith ("assign"));

    // A new learn catches the output's controller. A press in the learning row leaves it going;
    // a press on the other row's name ends it and assigns, as one step.
    input.learnMidi();
    ASSERT_EQ (table.getRows(), (juce::Array<tep::MappableParameter*> { &output, &input }));
    EXPECT_EQ (table.getSelectedRow(), 1);
    sendController (window, 1, 7);
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] {
        auto* learner = controls.getLearner();
        return learner != nullptr && learner->getCapturedControl() != nullptr;
    }));
    ASSERT_NE (nameOf (1), nullptr);
    clickOn (window, nameOf (1)->getNameLabel());
    EXPECT_NE (controls.getLearner(), nullptr);
    EXPECT_EQ (table.getSelectedRow(), 1);

    clickOn (window, nameOf (0)->getNameLabel());
    EXPECT_EQ (controls.getLearner(), nullptr);
    EXPECT_EQ (midiOf (input), juce::var ("1/cc:7"));
    EXPECT_FALSE (output.getNode().hasProperty (tep::ids::midi));
    EXPECT_EQ (undoManager.getUndoDescription(), "assign '" + input.getLongName() + "' to MIDI 'Ch: 1 / CC: 7'");
    EXPECT_EQ (table.getRows(), (juce::Array<tep::MappableParameter*> { &input }));
    EXPECT_EQ (table.getSelectedRow(), 0);
    undoManager.undo();
    EXPECT_EQ (midiOf (output), juce::var ("1/cc:7"));
    EXPECT_FALSE (input.getNode().hasProperty (tep::ids::midi));
    undoManager.redo();
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    ASSERT_EQ (table.getRows(), (juce::Array<tep::MappableParameter*> { &input }));

    // The cell hands a drop of its handle on another parameter's control to the table's move,
    // which rebuilds the rows and so deletes the cell during its own call.
    ASSERT_NE (nameOf (0), nullptr);
    nameOf (0)->parameterDropped (output);
    EXPECT_EQ (undoManager.getUndoDescription(), "assign " + output.getLongName());
    EXPECT_EQ (midiOf (output), juce::var ("1/cc:7"));

    // Pressing the add-mapping handle ends a learn in progress.
    input.learnMidi();
    ASSERT_NE (controls.getLearner(), nullptr);
    clickOn (window, add.handle);
    EXPECT_EQ (controls.getLearner(), nullptr);
    timeTo (1.0f);
    EXPECT_EQ (table.getRows(), (juce::Array<tep::MappableParameter*> { &output }));
    EXPECT_EQ (callOuts (window).size(), 1u);
}

TEST_F (MappingsWindowWithPointer, GoesWithTheMainContentWhenTheMainWindowClosesDuringALearn)
{
    auto& controls = rig.processor().getMidiControls();

    // Hears the end of the learn; it leaves the list then, so that it never outlives the controls
    // in it.
    struct Probe : tep::common::MidiControls::LearnListener
    {
        Probe (tep::common::MidiControls& c, MainWindow& w, tep::FloatParameter& p) : controls (c), window (w), parameter (p)
        {
            controls.addLearnListener (this);
        }

        void learnEnded (tep::FloatParameter* ended) override
        {
            calls.add (ended == &parameter ? "ended" : "ended another");
            midiAtEnd = parameter.getNode()[tep::ids::midi];
            contentLeft = dynamic_cast<MainContentComponent*> (window.getContentComponent()) != nullptr;
            controls.removeLearnListener (this);
        }

        tep::common::MidiControls& controls;
        MainWindow& window;
        tep::FloatParameter& parameter;
        juce::StringArray calls;
        juce::var midiAtEnd;
        bool contentLeft = false;
    };

    input.learnMidi();
    ASSERT_TRUE (tep::test::deliverPendingMessages());
    ASSERT_EQ (callOuts (window).size(), 1u);
    juce::Component::SafePointer<MappingsWindow> mappings (mappingsIn (callOuts (window)[0]));
    ASSERT_NE (mappings, nullptr);
    auto& table = mappings->getTable();
    const auto row = table.getRows().indexOf (&input);
    ASSERT_GE (row, 0);

    sendController (window, 1, 7);
    auto* midi = dynamic_cast<tep::common::MidiCell*> (table.getCellComponent (tep::common::MappingsTable::midiColumn, row));
    ASSERT_NE (midi, nullptr);
    ASSERT_TRUE (tep::test::runMessageLoopUntil ([&] {
        return midi->getLearnCell() != nullptr && midi->getLearnCell()->getLabel().getText() == "Ch: 1 / CC: 7";
    }));

    // A row's handle held down: its drag wire lies in the content, the box fades.
    auto* name = dynamic_cast<tep::common::ParameterCell*> (
        table.getCellComponent (tep::common::MappingsTable::parameterColumn, row));
    ASSERT_NE (name, nullptr);
    pressOn (window, name->getHandle());
    ASSERT_NE (name->getHandle().getWire(), nullptr);
    EXPECT_NE (controls.getLearner(), nullptr);

    Probe probe (controls, window, input);
    rig.window.reset();

    // The learn ended through the living controls while the main content was still there, and
    // kept what it caught; the window and its box went at once.
    EXPECT_EQ (probe.calls, juce::StringArray ("ended"));
    EXPECT_EQ (probe.midiAtEnd, juce::var ("1/cc:7"));
    EXPECT_TRUE (probe.contentLeft);
    EXPECT_EQ (mappings, nullptr);
    EXPECT_TRUE (tep::test::runMessageLoopUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));

    // The button is let go elsewhere, as the display would, for the tests that follow.
    juce::Component elsewhere;
    elsewhere.setSize (10, 10);
    tep::test::DesktopMouse (elsewhere).release();
}

} // namespace
} // namespace app
