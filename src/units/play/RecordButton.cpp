/*
 * Draws the unit's record switch as a dot plus, while the unit records, an arc over the part of
 * the recording buffer still free. The button listens to the recorder. Its start and stop calls
 * switch a repaint timer on and off, and each paint reads the recorder's capacity and recorded
 * length.
 */
#include "units/play/RecordButton.h"

#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"

#include <algorithm>

namespace tep::play
{

namespace
{
const Button::Settings recordSettings { true, true, 0.0f, RecordButton::inset, 0.0f, 0.05f, 0.07f, 0 };
} // namespace

RecordButton::RecordButton (Processor& processor)
    : Button (processor.getDocument(), ids::record, recordSettings),
      recorder (processor.getRecorder())
{
    // The button is its dot: the parameter's name, which the base would write across the button
    // (cut to an ellipsis at 25 pixels), stays its title and tooltip only.
    setTitle (getButtonText());
    setButtonText ({});
    timer.callback = [this] { repaint(); };
    // If the recorder is already recording, it calls recordingStarted right away, so the timer
    // runs from the start.
    recorder.addListener (this);
}

RecordButton::~RecordButton()
{
    // Stopping the timer first keeps its callback, which captures this, from repainting a button
    // being destroyed.
    timer.stopTimer();
    recorder.removeListener (this);
}

void RecordButton::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();
    // The on and off backgrounds get the same tint, so only the dot's colour shows the toggle
    // state.
    const auto background = lf.findColour (juce::DrawableButton::backgroundColourId).interpolatedWith (juce::Colour (0xff8b0000), 0.25f);
    setColour (juce::DrawableButton::backgroundColourId, background);
    setColour (juce::DrawableButton::backgroundOnColourId, background);
    const auto darkRed = juce::Colour::fromFloatRGBA (1.0f / 1.4f, 0.0f, 0.0f, 1.0f);
    // The off-state dot is the theme's text colour moved 60% towards dark red; the on-state dot is
    // pure red.
    setColour (juce::DrawableButton::textColourId, lf.findColour (juce::DrawableButton::textColourId).interpolatedWith (darkRed, 0.6f));
    setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xffff0000));
    Button::lookAndFeelChanged();
}

void RecordButton::recordingStarted (ScopesProcessor&, std::atomic<int32_t>&)
{
    repaint();
    timer.startTimer (refreshMs);
}

void RecordButton::recordingStopped (const std::shared_ptr<Player::Source>&)
{
    timer.stopTimer();
    repaint();
}

std::optional<juce::Range<float>> RecordButton::getArc() const noexcept
{
    if (! recorder.isRecording())
        return std::nullopt;
    // Using at least 1 avoids a division by zero. The clamp keeps the arc within one turn.
    const auto capacity = std::max (recorder.getCapacity(), 1);
    const auto used = std::clamp (recorder.getRecordedLength(), 0, capacity);
    // With capacity 1000 and 250 used, the arc runs from a quarter turn to the full turn, covering
    // the three quarters still free.
    return juce::Range<float> (juce::MathConstants<float>::twoPi * (float) used / (float) capacity,
                               juce::MathConstants<float>::twoPi);
}

juce::Rectangle<float> RecordButton::getDotBounds() const noexcept
{
    // For example, a button 40 wide gives a dot 28 across, starting 6 from the left.
    const auto s = std::max ((float) getWidth() - 2.0f * (float) inset, 0.0f);
    return { (float) inset, ((float) getHeight() - s) / 2.0f, s, s };
}

void RecordButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    Button::paintButton (g, highlighted, down);

    const auto dot = getDotBounds();
    const auto s = dot.getWidth();
    g.setColour (findColour (getToggleState() ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId));
    if (s > 0.0f)
        g.fillEllipse (dot);

    // A full buffer gives an arc of zero length, which is not drawn.
    if (const auto arc = getArc(); arc.has_value() && arc->getLength() > 0.0f)
    {
        // The half-stroke added to the radius sets the ring 0.75 pixels outside the dot's edge.
        const auto radius = std::max (s + 1.5f, 0.0f) / 2.0f;
        const auto centre = dot.getCentre();
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arc->getStart(), arc->getEnd(), true);
        g.setColour (getLookAndFeel().findColour (juce::TextButton::textColourOnId));
        g.strokePath (path, juce::PathStrokeType (1.5f));
    }
}

} // namespace tep::play
