/*
 * Draws and lays out the gen unit's editor. CursorArea stacks the graduations, one LevelVisualizer
 * per generator and the cursors, and keeps the glows' pitch and spread axes in step with the ratio
 * and global spread through one AsyncParameterListener. Each glow repaints from the generator's
 * notifier and its parameters, and gets its geometry from levelGlow, which works on the values
 * glowValues reads. Editor adds the waveform columns, the waveshape picture and the envelope
 * controls in a top panel that topPanelHeight sizes, then the global slider strip. waveformIcon
 * builds the four icons once and shares them.
 */
#include "units/gen/GenEditor.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/ModulatedParameter.h"
#include "resources/Resources.h"
#include "ui/CursorColours.h"
#include "ui/PitchQuantizer.h"
#include "ui/UnitCursors.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/UnitParameters.h"
#include "units/gen/GenDescription.h"
#include "units/gen/GenProcessor.h"
#include "units/gen/RenderParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tep::gen
{

namespace
{
constexpr int controlsHeightNeeded = 251;
constexpr int envelopeBlockMinimum = 120;
// Below this the follower's gain counts as silence (-114 dB).
constexpr float quietestLevel = 1.9073486e-6f;
// Keeps the sounding pitch axis finite at a ratio of 0.
constexpr float ratioFloor = 1.2231219e-6f;

const juce::NormalisableRange<float>& rangeOf (Document& document, const juce::Identifier& id)
{
    return findFloatParameter (document, id).getNormalisableRange();
}

// A normalisation clamped to 0 .. 1; a position that is not a number counts as 0.
float clampedTo0to1 (const juce::NormalisableRange<float>& range, float value) noexcept
{
    // For a linear range 0 .. 2, a value of 3 maps to 1 and -1 to 0. NaN fails the comparison and
    // becomes 0.
    const auto x = range.convertTo0to1 (value);
    return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
}

// Each shape lies in the square -1 .. 1 on both axes. Any index past 2 gives the noise shape.
juce::Path waveformPath (size_t waveform)
{
    juce::Path p;
    switch (waveform)
    {
        case 0:
            p.startNewSubPath (-1.0f, 0.0f);
            p.quadraticTo (-0.75f, 1.0f, -0.5f, 1.0f);
            p.cubicTo (0.0f, 1.0f, 0.0f, -1.0f, 0.5f, -1.0f);
            p.quadraticTo (0.75f, -1.0f, 1.0f, 0.0f);
            break;
        case 1:
            p.startNewSubPath (-1.0f, 0.0f);
            p.lineTo (0.0f, -1.0f);
            p.lineTo (0.0f, 1.0f);
            p.lineTo (1.0f, 0.0f);
            break;
        case 2:
            p.startNewSubPath (-1.0f, 0.0f);
            for (const auto& [x, y] : { std::pair { -1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f }, { 1.0f, -1.0f },
                                        { 1.0f, 0.0f } })
                p.lineTo (x, y);
            break;
        default:
            p.startNewSubPath (-1.0f, -0.3f);
            for (const auto& [x, y] : { std::pair { -0.75f, 0.4f }, { -0.5f, -1.0f }, { -0.25f, 0.1f }, { 0.0f, -0.9f },
                                        { 0.25f, -1.0f }, { 0.5f, 1.0f }, { 0.75f, 0.7f }, { 1.0f, -0.9f } })
                p.lineTo (x, y);
            break;
    }
    return p;
}

juce::String percentText (float value)
{
    return juce::String (value * 100.0f) + "%";
}

GraduationComponent::Settings spreadAxisSettings()
{
    // The minimum and maximum below keep the labels inside 0 .. 1, the only values levelGlow's
    // clamped effective spread can take.
    auto s = unitEditorAxis ({ 2, 5, 10 }, 0, false, true, 100.0f, 0.125f, 1, percentText);
    // Ticks at both ends; labels only where an effective spread can be.
    s.startEdge = true;
    s.endEdge = true;
    s.minimum = 0.0f;
    s.maximum = 1.0f;
    return s;
}
} // namespace

//==============================================================================
juce::NormalisableRange<float> soundingPitchRange (juce::NormalisableRange<float> range, float ratio) noexcept
{
    // Each end is moved from semitones to a frequency factor, multiplied by the ratio and moved
    // back. With a ratio of 2 both ends rise by 12 semitones, plus the tiny floor.
    const auto shifted = [ratio] (float pitch) { return 12.0f * std::log2 (std::exp2 (pitch / 12.0f) * ratio + ratioFloor); };
    range.start = shifted (range.start);
    range.end = shifted (range.end);
    return range;
}

juce::NormalisableRange<float> effectiveSpreadRange (float globalSpread) noexcept
{
    // The range is linear and as wide as the full swing of a generator's own spread. For g = 0.3
    // it is -0.7 .. 1.3, and an effective spread of 0.5 sits at (0.5 + 0.7) / 2 = 0.6 of the
    // height from the bottom.
    juce::NormalisableRange<float> range;
    range.start = globalSpread - 1.0f;
    range.end = globalSpread + 1.0f;
    return range;
}

std::optional<LevelGlow> levelGlow (const GlowValues& v, const juce::NormalisableRange<float>& pitchAxis,
                                    const juce::NormalisableRange<float>& spreadAxis, float width, float height) noexcept
{
    // The ratio floor is left out here. A ratio of 0, or an off generator's minus-infinity pitch,
    // gives a p that fails the range test and yields no glow.
    const auto p = 12.0f * std::log2 (std::exp2 (v.pitch / 12.0f) * v.ratio);
    if (! (p >= pitchAxis.start && p <= pitchAxis.end))
        return std::nullopt;

    // An effective spread outside 0 .. 1 is drawn at the nearest end, matching the clamp in
    // recolour.
    const auto e = std::clamp (v.spread + v.globalSpread, 0.0f, 1.0f);
    const auto totalGain = v.gain + v.globalGain;
    // Catches infinite or NaN gains, for example the minus infinity of an off generator's gain
    // readers.
    if (! std::isfinite (totalGain + e + p))
        return std::nullopt;

    // The y value is inverted so that a larger spread sits higher.
    const juce::Point<float> centre (clampedTo0to1 (pitchAxis, p) * width,
                                     (1.0f - clampedTo0to1 (spreadAxis, e)) * height);

    // 6.0206 log2 is 20 log10, so the follower's level is turned into decibels. Anything under
    // quietestLevel counts as minus infinity, which the -60 dB floor below then catches.
    const auto level = v.level >= quietestLevel ? 6.0206f * std::log2 (v.level) : -std::numeric_limits<float>::infinity();
    const auto d = std::max (totalGain + level, -60.0f);
    // The length factor is linear from 0 at -60 dB to 1 at 0 dB and meets 1.4 exactly at +24 dB.
    // For example, a total gain of -6 dB and a level of 0.5 give d = -12.02, f = 0.8 and a bar 0.4
    // of the height long.
    const auto f = d >= 24.0f ? 1.4f : d / 60.0f + 1.0f;
    const auto length = 0.5f * height * f;
    // The bar is 4 pixels wide and centred vertically on the dot.
    return LevelGlow { centre, { centre.x - 2.0f, centre.y - 0.5f * length, 4.0f, length } };
}

GlowValues glowValues (const Generator& generator) noexcept
{
    // Only the readers' last published values are used, so painting never touches the audio
    // thread's smoothing.
    const auto read = [&generator] (Generator::Reader r) { return generator.getReader (r).getLastValue(); };
    return { read (Generator::ratio),      read (Generator::pitch),        read (Generator::gain),
             read (Generator::spread),     read (Generator::globalGain),   read (Generator::globalSpread),
             generator.level.load() };
}

//==============================================================================
LevelVisualizer::LevelVisualizer (int index, Processor& processor)
    : Notifier::GraphicalListener (this, 60,
                                   { &processor.getGenerator (index).notifier,
                                     &findModulatableParameter (processor.getDocument(), ids::freq[(size_t) index]),
                                     &findModulatableParameter (processor.getDocument(), ids::gain[(size_t) index]),
                                     &findModulatableParameter (processor.getDocument(), ids::globalGain),
                                     &findModulatableParameter (processor.getDocument(), ids::ratio),
                                     &findModulatableParameter (processor.getDocument(), ids::spread[(size_t) index]),
                                     &findModulatableParameter (processor.getDocument(), ids::globalSpread) }),
      pitchAxis (rangeOf (processor.getDocument(), ids::freq[(size_t) index])),
      spreadAxis (rangeOf (processor.getDocument(), ids::spread[(size_t) index])),
      generator (processor.getGenerator (index))
{
    // The glow never takes mouse events.
    setInterceptsMouseClicks (false, false);
    // The glow is visible only while the generator's "active" parameter is non-zero. The
    // CursorArea adds the glow hidden and leaves this callback to show it.
    activeListener = std::make_unique<AsyncParameterListener> (
        processor.getDocument(),
        AsyncParameterListener::Callbacks { { ids::active[(size_t) index].toString(),
                                              [this] (float on) { setVisible (on != 0.0f); } } });
}

LevelVisualizer::~LevelVisualizer()
{
    // The visibility callback captures this, so it is stopped before the rest of the object is
    // torn down.
    activeListener.reset();
}

std::optional<LevelGlow> LevelVisualizer::currentGlow() const
{
    return levelGlow (glowValues (generator), pitchAxis, spreadAxis, (float) getWidth(), (float) getHeight());
}

void LevelVisualizer::paint (juce::Graphics& g)
{
    const auto glow = currentGlow();
    if (! glow.has_value())
        return;

    const auto& c = glow->centre;
    // A glow at -60 dB or below has no bar, but its dot is still drawn.
    if (glow->bar.getHeight() > 0.0f)
    {
        // The gradient is radial, from 0x66 alpha at the centre to transparent at half the bar's
        // length, which is the bar's end in each direction.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x66), c.x, c.y, colour.withAlpha ((juce::uint8) 0),
                                                 c.x, c.y + 0.5f * glow->bar.getHeight(), true));
        g.fillRect (glow->bar);
    }
    g.setColour (colour);
    g.fillEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f);
}

//==============================================================================
CursorArea::Graduations::Graduations()
    : pitchAxis (unitEditorAxis ({ 2, 6, 12 }, 69, true, false, 30.0f, 0.125f, 1, pitchAxisFrequencyText)),
      spreadAxis (spreadAxisSettings())
{
    addAndMakeVisible (pitchAxis);
    addAndMakeVisible (spreadAxis);
    setInterceptsMouseClicks (false, false);
}

void CursorArea::Graduations::resized()
{
    // Both axes cover the whole area and draw over each other, one across and one up.
    pitchAxis.setBounds (getLocalBounds());
    spreadAxis.setBounds (getLocalBounds());
}

//==============================================================================
CursorArea::CursorArea (Processor& processorToEdit, const ChannelInfos& channelInfosToUse)
    : processor (processorToEdit),
      pitchRange (rangeOf (processor.getDocument(), ids::freq[0])),
      cursors (processor.getDocument(),
               makeUnitCursors (processor.getDocument(), "Generator", ids::freq, ids::spread, ids::gain, ids::active), false,
               &channelInfosToUse, unitSurfaceSettings),
      ratioSlider (Slider::horizontalSettings, processor.getDocument(), ids::ratio),
      quantizeButton ("Quantize all pitches to closest semitone", &Resources::gridIcon()),
      channelInfos (channelInfosToUse)
{
    for (int i = 0; i < numGenerators; ++i)
        levels[(size_t) i] = std::make_unique<LevelVisualizer> (i, processor);

    // The glows lie under the cursors.
    addAndMakeVisible (graduations);
    for (auto& level : levels)
        addChildComponent (*level);
    addAndMakeVisible (cursors);
    cursors.addAndMakeVisible (ratioSlider);
    cursors.addAndMakeVisible (quantizeButton);

    AsyncParameterListener::Callbacks callbacks;
    // A change in any generator's own spread only changes the colours, because the axes depend on
    // the global spread alone.
    for (const auto& id : ids::spread)
        callbacks.emplace (id.toString(), [this] (float) { recolour(); });
    // The global spread moves both the colours and the spread axis that the graduations and every
    // glow share.
    callbacks.emplace (ids::globalSpread.toString(), [this] (float globalSpread) {
        recolour();
        const auto range = effectiveSpreadRange (globalSpread);
        graduations.spreadAxis.setRange (range);
        for (auto& level : levels)
        {
            level->spreadAxis = range;
            level->repaint();
        }
    });
    // The ratio only moves the pitch axis; spread and colour are untouched.
    callbacks.emplace (ids::ratio.toString(), [this] (float ratio) {
        const auto range = soundingPitchRange (pitchRange, ratio);
        graduations.pitchAxis.setRange (range);
        for (auto& level : levels)
        {
            level->pitchAxis = range;
            level->repaint();
        }
    });
    parameterListener = std::make_unique<AsyncParameterListener> (processor.getDocument(), std::move (callbacks));

    quantizeButton.onClick = [this] { quantize(); };
    // Any change in the cursors, such as a shown or hidden generator, triggers recolour.
    cursors.addChangeListener (this);
}

CursorArea::~CursorArea()
{
    // Both callback sources capture this, so they are cut off before the members they use are
    // destroyed.
    cursors.removeChangeListener (this);
    parameterListener.reset();
}

void CursorArea::recolour()
{
    auto& document = processor.getDocument();
    tep::recolourCursors (
        cursors, channelInfos,
        std::function<float (int)> ([&document] (int i) {
            const auto v = lookupSharedParameters (document, i);
            return std::clamp (v.spread + v.globalSpread, 0.0f, 1.0f);
        }),
        [this] (int i, juce::Colour colour) {
            auto& level = *levels[(size_t) i];
            level.colour = colour;
            level.repaint();
        });
}

void CursorArea::quantize()
{
    PitchQuantizer::quantizeAll (processor.getDocument(), ids::freq);
}

void CursorArea::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    cursors.setBounds (0, 0, w, h);

    const auto valueArea = UnitEditorLayout::cursorValueArea (cursors);
    graduations.setBounds (valueArea);
    // The glows and the graduations share the cursors' value area, so glow positions line up with
    // the cursors.
    for (auto& level : levels)
        level->setBounds (valueArea);

    // When the container is too short, the button gets empty bounds and the slider a zero-size
    // rectangle at the centre.
    if (! UnitEditorLayout::containerAtLeast (*this, controlsHeightNeeded))
    {
        quantizeButton.setBounds (0, 0, 0, 0);
        ratioSlider.setBounds (w / 2, h / 2, 0, 0);
        return;
    }

    const auto iw = std::max (w - 20, 0);
    const auto ih = std::max (h - 20, 0);
    quantizeButton.setBounds (10, 10, 25, 25);
    // The slider spans the middle half of the inner width. For w = 420, iw = 400, so it starts at
    // 110 and is 200 wide.
    ratioSlider.setBounds (10 + iw / 4, 10, std::max (iw - 2 * (iw / 4), 0), std::min (ih, 25));
}

//==============================================================================
WaveformSection::WaveformSection (Document& document, size_t waveform)
    : gain (Slider::verticalSettings, document, ids::waveformGain[waveform]),
      timbre (Slider::verticalSettings, document, ids::waveformMorph[waveform]),
      // A bare icon: no frame, no parameter, no action.
      icon ({}, Button::actionSettings, &waveformIcon (waveform), nullptr, false, nullptr, nullptr, {}, nullptr)
{
}

//==============================================================================
Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : waveshape (processor.getDocument()),
      cursorArea (processor, channelInfos),
      mix (37, processor.getDocument(), ids::drywet),
      gain (37, processor.getDocument(), ids::globalGain),
      spread (37, processor.getDocument(), ids::globalSpread),
      follow ("Duck", "Follow", 31, LabelPosition::right, 37, processor.getDocument(), ids::envelopeFollow),
      select (LabelPosition::right, 37, processor.getDocument(), ids::bandwidth),
      react (31, processor.getDocument(), ids::reactivity)
{
    addAndMakeVisible (waveshape);
    for (size_t w = 0; w < sections.size(); ++w)
    {
        sections[w] = std::make_unique<WaveformSection> (processor.getDocument(), w);
        addAndMakeVisible (sections[w]->gain);
        addAndMakeVisible (sections[w]->timbre);
        addAndMakeVisible (sections[w]->icon);
    }
    for (auto* c : std::initializer_list<juce::Component*> { &cursorArea, &mix, &gain, &spread, &follow, &select, &react })
        addAndMakeVisible (c);
}

Editor::~Editor() = default;

int Editor::topPanelHeight (int h) noexcept
{
    // For h = 500 the panel is 150 high. For h = 400, 30 % is 120, so it is raised to 140. Any h
    // below 351 gives 0.
    return h < 351 ? 0 : std::min (std::max (3 * h / 10, 140), h);
}

void Editor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto panel = topPanelHeight (h);

    std::vector<juce::Component*> panelComponents { &waveshape, &follow, &select, &react };
    for (auto& section : sections)
        panelComponents.insert (panelComponents.end(), { &section->gain, &section->timbre, &section->icon });

    if (panel == 0)
    {
        // With no panel, every panel control gets empty bounds.
        for (auto* c : panelComponents)
            c->setBounds ({});
    }
    else
    {
        // Four 20-pixel columns on the right, sine to noise from left to right, less 4 pixels at
        // the right and 10 at the bottom.
        const auto ph = panel - 10;
        // The timbre slider takes the top 40 % of the column and the icon at most 20 pixels at the
        // bottom. The gain slider gets the rest.
        const auto t = std::min (ph, 4 * ph / 10);
        const auto iconHeight = std::min (ph - t, 20);
        for (size_t s = 0; s < sections.size(); ++s)
        {
            // Section 0 starts at w - 84 and section 3 at w - 24, so the waveshape's width of w -
            // 84 ends where the first column starts.
            const auto x = w - 4 - 20 * (int) (sections.size() - s);
            sections[s]->timbre.setBounds (x, 0, 20, t);
            sections[s]->gain.setBounds (x, t, 20, ph - t - iconHeight);
            sections[s]->icon.setBounds (x + 2, ph - iconHeight + 2, 16, std::max (iconHeight - 4, 0));
        }

        const auto viewWidth = w - 84;
        waveshape.setBounds (0, 0, viewWidth, ph);

        // The block is about 7/15 of the view width. For a view 600 wide it is 600 - 320 = 280, so
        // b = 270: follow gets 270 pixels, and react and select get 135 each on the row below.
        const auto block = viewWidth - 8 * viewWidth / 15;
        // A block narrower than envelopeBlockMinimum hides all three envelope controls.
        if (block < envelopeBlockMinimum)
        {
            for (juce::Component* c : { (juce::Component*) &follow, (juce::Component*) &select, (juce::Component*) &react })
                c->setBounds ({});
        }
        else
        {
            const auto b = block - 10;
            follow.setBounds (10, ph - 40, b, 20);
            react.setBounds (10, ph - 20, b / 2, 20);
            select.setBounds (10 + b / 2, ph - 20, b - b / 2, 20);
        }
    }

    const auto strip = UnitEditorLayout::layOutSliderStrip (*this, cursorArea, { &mix, &spread, &gain });
    // The cursor area's bounds, as they stand after the strip layout, lose the top panel's height.
    cursorArea.setBounds (cursorArea.getBounds().withTrimmedTop (panel));
    if (! strip.has_value())
        return;

    const auto rowWidth = std::max (w - 14, 0);
    auto y = strip->getY();
    // The sliders are stacked in 20-pixel rows from the strip's top, in the order mix, spread,
    // gain.
    for (auto* slider : { &mix, &spread, &gain })
    {
        slider->setBounds (10, y, rowWidth, 20);
        y += 20;
    }
}

//==============================================================================
const juce::Drawable& waveformIcon (size_t waveform)
{
    // The icons are built on the first call and kept for the life of the program.
    static const auto icons = [] {
        std::array<std::unique_ptr<juce::DrawablePath>, numWaveforms> made;
        for (size_t w = 0; w < made.size(); ++w)
            made[w] = std::make_unique<juce::DrawablePath> (Resources::strokedIcon (waveformPath (w), 0.3f));
        return made;
    }();
    // Any index past the last gives the noise icon.
    return *icons[std::min (waveform, icons.size() - 1)];
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    // A processor of another unit type makes the reference cast throw std::bad_cast.
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::gen
