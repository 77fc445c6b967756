/*
 * Checks that the play unit's record button shows an arc of the free recording buffer and runs its
 * refresh timer only while the processor is recording. The test drives a hosted processor with
 * silent blocks, flips the record parameter and waits on the message loop for the button to react.
 * It also checks that the button still paints when it is too narrow for its dot.
 */
#include <gtest/gtest.h>

#include "support/UnitEditorHost.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"
#include "units/play/RecordButton.h"

namespace tep
{
namespace
{

namespace ids = play::ids;

// At 1 kHz the buffer holds 60000 frames: 938 blocks fill it.
TEST (PlayRecordButton, TheArcShowsTheFreeBufferOnlyWhileRecordingAndTheTimerRunsMeanwhile)
{
    // Two channels at 1 kHz. The 952 blocks run below are more than the 938 that, per the comment
    // above, fill the buffer.
    test::UnitEditorHost h (play::description, 2, 1000.0f);
    auto& unit = h.processor<play::Processor>();
    play::RecordButton button (unit);
    button.setSize (25, 25);
    const auto silence = [] (int, int64_t) { return 0.0f; };
    constexpr auto full = juce::MathConstants<float>::twoPi;

    // The dot is inset by 6 px on each side, so a 25 px button leaves 25 - 12 = 13 px.
    EXPECT_EQ (button.getDotBounds(), juce::Rectangle<float> (6.0f, 6.0f, 13.0f, 13.0f)) << "W - 12 across";
    EXPECT_FALSE (button.getArc().has_value());
    EXPECT_FALSE (button.getTimer().isTimerRunning());

    h.set (ids::record.toString(), 1.0f);
    h.run (2, silence);
    // The button reacts on the message thread after the processor has seen the parameter, so the
    // test waits for the timer to start.
    EXPECT_TRUE (test::runMessageLoopUntil ([&button] { return button.getTimer().isTimerRunning(); }));
    ASSERT_TRUE (unit.getRecorder().isRecording());
    ASSERT_TRUE (button.getArc().has_value());
    // The arc ends at 2π and its start grows as the buffer fills, so just after the start it spans
    // nearly the whole circle.
    EXPECT_LT (button.getArc()->getStart(), 0.02f) << "nearly the full circle as the recording starts";
    EXPECT_EQ (button.getArc()->getEnd(), full);
    EXPECT_TRUE (button.getTimer().isTimerRunning());
    // The button refreshes every 100 ms.
    EXPECT_EQ (button.getTimer().getTimerInterval(), 100);
    EXPECT_TRUE (button.getToggleState());

    // With the two earlier blocks, 952 blocks have run, which is more than fills the buffer;
    // settle lets the button catch up.
    h.run (950, silence);
    h.settle();
    ASSERT_TRUE (button.getArc().has_value());
    // The arc still exists while recording, but a full buffer gives it zero length.
    EXPECT_EQ (button.getArc()->getLength(), 0.0f) << "a full buffer leaves no arc";

    h.set (ids::record.toString(), 0.0f);
    h.run (2, silence);
    // Stopping is also seen on the message thread, so the test waits for the timer to stop.
    EXPECT_TRUE (test::runMessageLoopUntil ([&button] { return ! button.getTimer().isTimerRunning(); }));
    EXPECT_FALSE (button.getArc().has_value());
    EXPECT_FALSE (button.getTimer().isTimerRunning());

    // Narrower than the two insets: an empty dot, and painting it is harmless.
    button.setSize (10, 25);
    // A width of 10 is less than the 12 px of insets, so the dot is empty.
    EXPECT_TRUE (button.getDotBounds().isEmpty());
    // Taking a snapshot forces a paint with the empty dot.
    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 10);
}

} // namespace
} // namespace tep
