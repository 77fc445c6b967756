#pragma once

#include "ui/Button.h"
#include "units/play/Recorder.h"

#include <functional>

namespace tep::play
{

class Processor;

// The unit's record switch: a red dot, and while the unit records an arc around it showing how
// much of the recording buffer is still free, refreshed ten times a second. Message thread.
class RecordButton : public Button,
                     public Recorder::Listener
{
public:
    // Calls its callback on every tick.
    class RepaintTimer : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override
        {
            if (callback)
                callback();
        }
    };

    static constexpr int inset = 6;
    static constexpr int refreshMs = 100;

    explicit RecordButton (Processor& processor);
    ~RecordButton() override;

    void lookAndFeelChanged() override;
    void recordingStarted (ScopesProcessor& overview, std::atomic<int32_t>& fedLength) override;
    void recordingStopped (const std::shared_ptr<Player::Source>& recording) override;

    const RepaintTimer& getTimer() const noexcept { return timer; }

    // The free part of the buffer as the arc shows it: the angles (clockwise from twelve
    // o'clock) it runs between, none while not recording.
    std::optional<juce::Range<float>> getArc() const noexcept;
    // Where the dot goes: W - 2 x inset across, at the inset from the left, centred vertically
    // (empty when the button is narrower than twice the inset).
    juce::Rectangle<float> getDotBounds() const noexcept;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Recorder& recorder;
    RepaintTimer timer;
};

} // namespace tep::play
