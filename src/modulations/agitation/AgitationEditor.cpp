/*
 * Builds the agitation source's editor: a preview of the random signal over value and time scales,
 * a frequency slider, an amplitude slider, a strip of four small shaping sliders and two switches.
 * The preview runs the processor's generator offline from a per-processor seed, so the same
 * settings always draw the same curves. Parameter listeners recompute the preview when a shaping
 * parameter changes, and a frequency change also resets the time span and the time axis. The
 * layout hides or shrinks controls as the editor gets small.
 */
#include "modulations/agitation/AgitationEditor.h"

#include "model/Document.h"
#include "model/Formatters.h"
#include "modulations/SourceReaders.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/agitation/AgitationProcessor.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace tep::agitation
{

namespace
{
constexpr Button::Settings runningSettings { true, true, 0.0f, 6, 0.0f, 0.05f, 0.07f, 0 };
constexpr Button::Settings polyadicSettings { true, true, 0.0f, 5, 0.0f, 0.05f, 0.07f, 0 };

// The strip of small sliders and their labels.
constexpr int stripHeight = 36;
// Two rows of 18 fill the 36-pixel strip.
constexpr int rowHeight = 18;

GraduationComponent::Settings valueAxisSettings()
{
    // Values from -0.75 to 0.75 on a vertical axis, without labels.
    return previewScaleSettings ({ 5, 100 }, false, 100.0f, false, false, 1, nullptr, { -0.75f, 0.75f });
}

GraduationComponent::Settings timeAxisSettings()
{
    // The 0 to 1 range holds until a frequency change resets it to the preview span.
    return previewScaleSettings ({ 1, 2, 5, 10, 100 }, true, 19.0f, true, true, 2,
                                 [] (float seconds) { return formatTime (seconds, 0.0001f); }, { 0.0f, 1.0f });
}
} // namespace

// Slower frequencies show longer spans, growing with the square root of the period: 0.25 Hz gives
// sqrt (80), about 8.9 s, 20 Hz gives 1 s and 200 Hz about 0.32 s.
float previewTimeSpan (float freq) noexcept
{
    // 20 / 0 is infinite: the longest span.
    return std::min (std::sqrt (20.0f / freq), 1000.0f);
}

void computePreviewCurve (const ParameterValues& values, float timeSpan, uint32_t seed, float height,
                          std::vector<float>& y)
{
    // No points, or a span that is zero, negative or NaN, leaves the curve as it was.
    if (y.empty() || ! (timeSpan > 0.0f))
        return;

    auto v = values;
    // A copy with run forced on, so the preview moves even while the source is paused.
    v.run = true;
    // The generator's rate is points per second: 400 points over an 8 s span step it 50 times a
    // second.
    const auto constants = computeConstants (v, (float) y.size() / timeSpan);
    Generator generator;
    // Seeded afresh on each call, so one seed always draws the same curve.
    seedGenerator (generator, seed, constants);

    // Maps each output around the middle: with height 200 the scale is (400 - 8) / 3, about 130.7,
    // so an output of 0.5 lands about 65 px above the centre at 100.
    const auto scale = (2.0f * height - 8.0f) / 3.0f;
    for (auto& point : y)
        point = height * 0.5f - stepGenerator (generator, constants) * scale;
}

//==============================================================================
Waveform::Waveform (Processor& processorToUse)
    : processor (processorToUse),
      seed (previewSeed (&processorToUse)),
      listener (processorToUse.document, {
                                             { ids::amp.toString(), [this] (float) { updateCurve(); } },
                                             { ids::freq.toString(), [this] (float) { updateCurve(); } },
                                             { ids::ease.toString(), [this] (float) { updateCurve(); } },
                                             { ids::periodicity.toString(), [this] (float) { updateCurve(); } },
                                             { ids::slant.toString(), [this] (float) { updateCurve(); } },
                                             { ids::jitter.toString(), [this] (float) { updateCurve(); } },
                                             { ids::multiplicity.toString(), [this] (float) { updateCurve(); } },
                                         })
{
    // Mouse events pass through the preview.
    setInterceptsMouseClicks (false, false);
}

void Waveform::updateCurve()
{
    const auto values = currentValues (processor.document);
    // Curve k uses seed + k times curveSeedStep, so the curves differ from one another while each
    // stays stable across updates.
    for (size_t k = 0; k < curves.size(); ++k)
        computePreviewCurve (values, timeSpan, seed + (uint32_t) k * curveSeedStep, (float) getHeight(), curves[k]);
    repaint();
}

void Waveform::resized()
{
    // One point per pixel column; a negative width gives no points, and computePreviewCurve then
    // leaves the curves empty.
    for (auto& curve : curves)
        curve.assign ((size_t) std::max (getWidth(), 0), 0.0f);
    updateCurve();
}

void Waveform::paint (juce::Graphics& g)
{
    // Read on each paint, so the polyadic switch decides here how the stored curves are drawn.
    const auto polyadic = currentPlainValue (processor.document, ids::multiplicity) > 0.0f;
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colours::white);

    for (size_t k = 0; k < curves.size(); ++k)
    {
        // Unison: one curve with a fading trail below it.
        const auto& y = curves[polyadic ? k : 0];
        // Opacity falls per copy: 1, 0.5, 0.25 when polyadic; 1, 0.3, 0.09 in unison.
        g.setOpacity (std::pow (polyadic ? 0.5f : 0.3f, (float) k));
        // In unison each copy of curve 0 sits 10k pixels lower in the waveform's doubled
        // coordinates.
        g.strokePath (previewPath (y, polyadic ? 0.0f : 10.0f * (float) k), stroke);
    }
}

//==============================================================================
AgitationWaveformArea::AgitationWaveformArea (Processor& processor)
    : graduations (valueAxisSettings(), timeAxisSettings()),
      waveform (processor),
      listener (processor.document, { { ids::freq.toString(), [this] (float freq) {
                                           // This listener follows frequency, so the span is
                                           // updated before the curves are recomputed from it. The
                                           // time axis then runs from a thousandth of the span up
                                           // to the span.
                                           waveform.timeSpan = previewTimeSpan (freq);
                                           waveform.updateCurve();
                                           graduations.timeAxis.setRange ({ waveform.timeSpan * 0.001f, waveform.timeSpan });
                                       } } })
{
    // Added first, so the waveform paints above the scales.
    addAndMakeVisible (graduations);
    addAndMakeVisible (waveform);
}

void AgitationWaveformArea::resized()
{
    graduations.setBounds (getLocalBounds());
    // Drawn at twice the resolution.
    waveform.setTransform (juce::AffineTransform::scale (0.5f));
    // Twice the area's size, so after the 0.5 scale it covers the area exactly: a 300 by 114 area
    // holds a 600 by 228 waveform.
    waveform.setBounds (0, 0, 2 * getWidth(), 2 * getHeight());
}

//==============================================================================
Editor::Editor (Processor& processorToUse)
    : processor (processorToUse),
      area (processorToUse),
      frequency (32, processorToUse.document, ids::freq, "Freq"),
      amplitude (Slider::verticalSettings, processorToUse.document, ids::amp),
      ease (32, processorToUse.document, ids::ease),
      cyclicity (32, processorToUse.document, ids::periodicity, "Cyclic"),
      slant (29, processorToUse.document, ids::slant),
      jitter (29, processorToUse.document, ids::jitter),
      running (processorToUse.document, ids::run, runningSettings, Resources::playTriangleIcon(), &Resources::pauseIcon()),
      polyadic (processorToUse.document, ids::multiplicity, polyadicSettings, Resources::waveIcon(),
                &Resources::spectrogramIcon())
{
    // Every control is a direct child of the editor, the preview area included.
    for (auto* child : std::initializer_list<juce::Component*> { &area, &frequency, &amplitude, &ease, &cyclicity, &slant,
                                                                 &jitter, &running, &polyadic })
        addAndMakeVisible (child);
}

Editor::~Editor() = default;

void Editor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The strip of small sliders only when there is room for it.
    const auto strip = h >= 101 ? juce::Rectangle<int> (7, h - stripHeight, std::max (w - 9, 0), stripHeight)
                                : juce::Rectangle<int>();
    const auto mh = h >= 101 ? h - stripHeight : h;

    // Rows taken from the top of the strip: an empty strip gives empty sliders.
    const auto half = strip.getWidth() / 2;
    const auto row1 = std::min (strip.getHeight(), rowHeight);
    // At full strip height both rows are 18; in an empty strip both are 0.
    const auto row2 = std::clamp (strip.getHeight() - rowHeight, 0, rowHeight);
    ease.setBounds (strip.getX(), strip.getY(), half, row1);
    cyclicity.setBounds (strip.getX(), strip.getY() + rowHeight, half, row2);
    slant.setBounds (strip.getX() + half, strip.getY(), strip.getWidth() - half, row1);
    jitter.setBounds (strip.getX() + half, strip.getY() + rowHeight, strip.getWidth() - half, row2);
    // Each small slider shows only when its width leaves its label a 24 px track.
    for (auto* small : { &ease, &cyclicity, &slant, &jitter })
        showLabelled (*small);

    area.setBounds (0, 0, w, mh);

    auto remaining = mh;
    // From a width of 81 the frequency slider takes the bottom 18 px of the main area, and the
    // rest stays above it: 114 leaves 96.
    if (w >= 81)
    {
        const auto sliderHeight = std::min (mh, rowHeight);
        frequency.setBounds (7, mh - rowHeight, w - 9, sliderHeight);
        showLabelled (frequency);
        remaining = mh - sliderHeight;
    }
    else
    {
        frequency.setBounds ({});
        // Zero bounds, which showLabelled then hides.
        showLabelled (frequency);
    }

    // A 26 px column at the right edge, centred vertically, shrunk only when the room is smaller.
    if (w >= 1 && remaining >= 1)
        amplitude.setBounds (juce::RectanglePlacement (juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid
                                                       | juce::RectanglePlacement::onlyReduceInSize)
                                 .appliedTo (juce::Rectangle<int> (0, 0, 26, remaining), { 0, 0, w, remaining }));
    else
        amplitude.setBounds ({});

    // The switches are 20 by 20 buttons when at least 56 px remain, otherwise zero size. With 96
    // left, running sits at y 71 and polyadic at y 46.
    const auto side = remaining >= 56 ? juce::Point<int> (std::min (std::max (w - 14, 0), 20),
                                                          std::min (20, std::max (remaining - 10, 0)))
                                      : juce::Point<int>();
    running.setBounds (7, remaining - 25, side.x, side.y);
    polyadic.setBounds (7, remaining - 50, side.x, side.y);
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos&)
{
    // The reference cast throws std::bad_cast for another source type's processor.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor));
}

} // namespace tep::agitation
