#include "model/AutoGesture.h"

namespace tep
{

AutoGesture::AutoGesture (std::function<void()> beginIn, std::function<void()> endIn, std::function<void (float)> applyIn)
    : begin (std::move (beginIn)), end (std::move (endIn)), apply (std::move (applyIn))
{
}

AutoGesture::~AutoGesture()
{
    stopTimer();
}

void AutoGesture::setValue (float value)
{
    if (! isTimerRunning())
        begin();

    lastChange = clock();
    startTimer (pauseMilliseconds);
    apply (value);
}

void AutoGesture::endGesture()
{
    if (isTimerRunning())
    {
        stopTimer();
        end();
    }
}

void AutoGesture::timerCallback()
{
    // A restarted timer can fire up to a timer-thread pass early: wait out the rest of the pause.
    const auto elapsed = (int) (clock() - lastChange);
    if (elapsed < pauseMilliseconds)
    {
        startTimer (pauseMilliseconds - elapsed);
        return;
    }

    stopTimer();
    end();
}

} // namespace tep
