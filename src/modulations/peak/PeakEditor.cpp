/*
 * Draws the peak source's preview and lays out its editor. computePreviewFrame turns time, delay,
 * amplitude and hold into the seconds shown. computePreview steps a fresh envelope once per
 * column, once as set and again with chance at 1 for a faint ghost. WaveformArea sends changes to
 * those four settings through updateFrame, which stores the frame in the waveform; the other
 * listed settings go straight to updateCurve, which reuses that frame. Holding the space key holds
 * the trigger.
 */
#include "modulations/peak/PeakEditor.h"

#include "model/Document.h"
#include "model/Formatters.h"
#include "modulations/peak/PeakDescription.h"
#include "modulations/peak/PeakProcessor.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace tep::peak
{

namespace
{
constexpr Button::Settings triggerSettings { true, false, 3.0f, 7, 0.1f, 0.15f, 0.2f, 1 };
constexpr Button::Settings holdSettings { true, true, 0.0f, 5, 0.0f, 0.05f, 0.07f, 0 };
constexpr Button::Settings infiniteRepeatSettings { true, true, 0.0f, 4, 0.0f, 0.05f, 0.07f, 0 };

constexpr float scale = 4.0f;
// No rise or fall of a preview is shorter than this many columns.
constexpr float minimumColumns = 2.0f;

// The value axis matches fillContour's mapping, which puts -0.5 four units above the waveform's
// bottom and 1.5 four units below its top, so 0..1 fills the middle half.
GraduationComponent::Settings valueGridSettings()
{
    return previewScaleSettings ({ 1, 10 }, false, 80.0f, false, false, 1, nullptr, { -0.5f, 1.5f });
}

GraduationComponent::Settings timeAxisSettings()
{
    return previewScaleSettings ({ 1, 2, 5, 10, 100 }, true, 20.0f, true, true, 2,
                                 [] (float seconds) { return formatTime (seconds, 0.0001f); }, { 0.0f, 1.0f });
}

void fillContour (EnvelopeSettings settings, uint32_t seed, float height,
                  const PreviewMarks& marks, std::vector<float>& y)
{
    // Each call starts from a fresh state with the same seed, so the curve and its ghost start
    // alike.
    EnvelopeState state (seed);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const auto column = (float) i;
        // The trigger is held from the press column up to, but not including, the release column,
        // and never when the press is hidden.
        settings.trigger = marks.showPress && marks.pressPosition <= column && column < marks.releasePosition;
        // Envelope value e lands at 4 + (H - 8) x (0.75 - 0.5 e): for H = 400, 0 lands at 298 and
        // 1 at 102.
        y[i] = 4.0f + (height - 8.0f) * (0.75f - 0.5f * stepEnvelope (state, settings));
    }
}
} // namespace

PreviewFrame computePreviewFrame (const ParameterValues& v) noexcept
{
    PreviewFrame frame;
    // There is a hold only when hold is on: amplitude 1 and time 1 give sqrt (1) + 0.1 = 1.1 s.
    frame.holdTime = v.hold ? std::sqrt (v.amplitude * v.time) + 0.1f : 0.0f;
    const auto span = v.delay * 1.1f + v.amplitude * v.time;
    // Margins of at least 0.75 s before the press and after the end. A span of 1 gives lead 1.75
    // and 4.5 s in all; a span of 0 still gives 1.5 s.
    frame.leadTime = std::sqrt (span) + 0.75f;
    frame.timeSpan = span + 2.0f * frame.leadTime;
    return frame;
}

PreviewMarks computePreview (const ParameterValues& values, const PreviewFrame& frame, uint32_t seed, float height,
                             std::vector<float>& curve, std::vector<float>& ghost)
{
    jassert (curve.size() == ghost.size());
    // Columns per second: 1800 columns over 4.5 s give 400, which puts the press at column 1.75 x
    // 400 = 700.
    const auto rate = (float) curve.size() / frame.timeSpan;
    auto settings = computeSettings (values, rate, minimumColumns);

    PreviewMarks marks;
    // Infinite repeat without hold has no press: neither mark shows, and fillContour never sets
    // the trigger.
    marks.showPress = ! values.infiniteRepeat || values.hold;
    marks.showRelease = values.hold;
    marks.pressPosition = frame.leadTime * rate;
    marks.releasePosition = frame.holdTime * rate + frame.leadTime * rate + settings.delaySteps
                            + values.amplitude / settings.riseStep;

    fillContour (settings, seed, height, marks, curve);
    // Same seed, with chance at 1: the ghost shows the triggers that chance drops from the solid
    // curve.
    settings.chance = 1.0f;
    fillContour (settings, seed, height, marks, ghost);
    return marks;
}

//==============================================================================
Waveform::Waveform (Processor& processorToUse)
    : processor (processorToUse),
      previewSeed (tep::previewSeed (&processorToUse))
{
    setInterceptsMouseClicks (false, false);
}

void Waveform::updateCurve()
{
    // Uses the frame last stored by WaveformArea::updateFrame. The marks come back in columns and
    // are kept for paint.
    const auto marks = computePreview (currentValues (processor.document), { timeSpan, leadTime, holdTime }, previewSeed,
                                       (float) getHeight(), curve, ghostCurve);
    pressPosition = marks.pressPosition;
    releasePosition = marks.releasePosition;
    showPress = marks.showPress;
    showRelease = marks.showRelease;
    repaint();
}

void Waveform::resized()
{
    const auto columns = (size_t) std::max (getWidth(), 0);
    curve.assign (columns, 0.0f);
    ghostCurve.assign (columns, 0.0f);
    updateCurve();
}

void Waveform::paint (juce::Graphics& g)
{
    // These are the waveform's quarter-pixel units. The marks stop 15 pixels short of the top and
    // bottom and are dashed 4 pixels on, 2 off, 2 wide; the curves below are 1 pixel wide.
    const auto top = 60.0f;
    const auto bottom = (float) getHeight() - 60.0f;
    const float dashes[] { 16.0f, 8.0f };
    g.setColour (findColour (juce::Slider::trackColourId));
    for (const auto& [shown, x] : { std::pair { showPress, pressPosition }, std::pair { showRelease, releasePosition } })
        if (shown)
            g.drawDashedLine ({ x, top, x, bottom }, dashes, 2, 8.0f);

    const juce::PathStrokeType stroke (4.0f);
    // The ghost is drawn first, so the solid curve lies over it.
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.strokePath (previewPath (ghostCurve), stroke);
    g.setColour (juce::Colours::white);
    g.strokePath (previewPath (curve), stroke);
}

//==============================================================================
WaveformArea::WaveformArea (Processor& processor)
    : waveform (processor),
      graduations (valueGridSettings(), timeAxisSettings()),
      listener (processor.document, {
                                        { ids::time.toString(), [this] (float) { updateFrame(); } },
                                        { ids::delay.toString(), [this] (float) { updateFrame(); } },
                                        { ids::amplitude.toString(), [this] (float) { updateFrame(); } },
                                        { ids::hold.toString(), [this] (float) { updateFrame(); } },
                                        { ids::slant.toString(), [this] (float) { waveform.updateCurve(); } },
                                        { ids::repeats.toString(), [this] (float) { waveform.updateCurve(); } },
                                        { ids::chance.toString(), [this] (float) { waveform.updateCurve(); } },
                                        { ids::ease.toString(), [this] (float) { waveform.updateCurve(); } },
                                        { ids::infRepeat.toString(), [this] (float) { waveform.updateCurve(); } },
                                    })
{
    addAndMakeVisible (graduations);
    addAndMakeVisible (waveform);
}

void WaveformArea::updateFrame()
{
    // Time, delay, amplitude and hold come through here because they change the frame. The other
    // listened settings only reshape the curve and go straight to updateCurve.
    const auto frame = computePreviewFrame (currentValues (waveform.processor.document));
    waveform.timeSpan = frame.timeSpan;
    waveform.leadTime = frame.leadTime;
    waveform.holdTime = frame.holdTime;
    waveform.updateCurve();
    // Time 0 sits at the press: lead 1.75 and span 4.5 give an axis from -1.75 to 2.75 s.
    graduations.timeAxis.setRange ({ -frame.leadTime, frame.timeSpan - frame.leadTime });
}

void WaveformArea::resized()
{
    graduations.setBounds (getLocalBounds());
    // Computed and drawn at four times the resolution: one column per quarter pixel.
    waveform.setTransform (juce::AffineTransform::scale (1.0f / scale));
    waveform.setBounds (0, 0, (int) scale * getWidth(), (int) scale * getHeight());
}

//==============================================================================
Editor::Editor (Processor& processorToUse)
    : isSpaceDown ([] { return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey); }),
      processor (processorToUse),
      area (processorToUse),
      slant (27, processorToUse.document, ids::slant),
      time (27, processorToUse.document, ids::time),
      trigger (processorToUse.document, ids::trigger, triggerSettings, Resources::playTriangleIcon(),
               &Resources::pauseIcon()),
      amplitude (Slider::verticalSettings, processorToUse.document, ids::amplitude),
      delay (Resources::stopwatchIcon(), processorToUse.document, ids::delay),
      repeats (Resources::loopIcon(), processorToUse.document, ids::repeats),
      ease (25, processorToUse.document, ids::ease),
      hold (processorToUse.document, ids::hold, holdSettings, Resources::arrowIcon(), &Resources::doubleArrowIcon()),
      chance (Resources::diceIcon(), processorToUse.document, ids::chance),
      infiniteRepeat (processorToUse.document, ids::infRepeat, infiniteRepeatSettings, Resources::loopIcon())
{
    for (auto* child : std::initializer_list<juce::Component*> { &area, &slant, &time, &trigger, &amplitude, &delay,
                                                                 &repeats, &ease, &hold, &chance, &infiniteRepeat })
        addAndMakeVisible (child);

    addKeyListener (this);
}

Editor::~Editor()
{
    removeKeyListener (this);
}

bool Editor::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    // Claims the space key when no modifier is down; the trigger itself follows keyStateChanged.
    return code == juce::KeyPress::spaceKey
           || (code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == ' ');
}

bool Editor::keyStateChanged (bool)
{
    // Asks the keyboard's live state rather than the event, so the trigger stays on while space is
    // held and goes off at the first key change after it is released.
    if (isSpaceDown != nullptr && isSpaceDown())
    {
        trigger.setToggleState (true, juce::sendNotificationSync);
        return true;
    }

    if (trigger.getToggleState())
        trigger.setToggleState (false, juce::sendNotificationSync);
    return false;
}

void Editor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The bottom band: the trigger button and the small sliders, only when the editor is high
    // enough.
    const auto b = h > 100 ? 18 : 0;
    // With h = 200 and w = 300: b = 18, the band is 36 and upper is 164.
    const auto band = std::min (h, 2 * b);
    const auto upper = h - band;

    const auto w0 = std::max (w - 7, 2) - 2;
    const auto bw = std::min (w0, band);
    // The trigger takes a square of the band at x = 7, here 36 x 29. Without a band, max (band, 7)
    // makes its height 0 rather than negative.
    trigger.setBounds (7, upper + 3, bw, std::max (band, 7) - 7);
    // The rest of the band follows a gap of at most 7: here x1 = 50 and w1 = 248.
    const auto gap = std::min (w0 - bw, 7);
    const auto x1 = 7 + bw + gap;
    const auto w1 = w0 - bw - gap;

    auto previewHeight = upper;
    if (h >= 101)
    {
        time.setBounds (x1, upper, w1, 18);
        const auto half = w1 / 2;
        slant.setBounds (x1, upper + 18, half, 18);
        ease.setBounds (x1 + half, upper + 18, w1 - half, 18);
        showLabelled (slant);
        showLabelled (ease);
    }
    else
    {
        // The time slider across the bottom of the upper part.
        const auto timeHeight = std::min (upper, 18);
        // With no band, the time slider takes the preview's last 18 pixels, and slant and ease get
        // empty bounds.
        time.setBounds (0, upper - timeHeight, w, timeHeight);
        previewHeight = upper - timeHeight;
        slant.setBounds ({});
        ease.setBounds ({});
        showLabelled (slant);
        showLabelled (ease);
    }

    const auto a = std::max (previewHeight - 2, 0);
    area.setBounds (0, 0, w, a);

    // The icon row over the bottom of the preview; none without the band.
    const auto r = std::min (a, b - 2);
    // The icon row sits at the preview's bottom, 16 high at y = 146 here. Without a band r is -2,
    // which rowHeight clamps to 0.
    const auto y = a - r;
    const auto rw = w - 10;
    const auto third = std::max (rw / 3, 0);
    const auto rowHeight = std::max (r, 0);
    delay.setBounds (8, y, third, rowHeight);
    repeats.setBounds (8 + third, y, third, rowHeight);
    chance.setBounds (8 + 2 * third, y, third, rowHeight);
    for (auto* iconSlider : { &delay, &repeats, &chance })
    {
        // Icons show only when the row is wider than 152. resized is called because setBounds lays
        // the slider out again only when its size changes.
        iconSlider->getIconButton().setVisible (rw > 152);
        iconSlider->resized();
    }

    if (w >= 1 && y >= 1)
        amplitude.setBounds (w - 26, 0, 26, y);
    else
        amplitude.setBounds ({});

    // The two switches stacked at the bottom of the zone left of the preview's top.
    const auto f = std::max (y - 10, 0);
    // The switches are 20 pixels square only when f exceeds 45, and never wider than w - 14; hold
    // sits right above infinite repeat. Here f = 136, which puts hold at y = 96 and infinite
    // repeat at y = 121.
    const auto s = std::clamp (f > 45 ? 20 : 0, 0, std::max (w - 14, 0));
    infiniteRepeat.setBounds (7, 5 + f - s, s, s);
    hold.setBounds (7, f - 2 * s, s, s);
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos&)
{
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor));
}

} // namespace tep::peak
