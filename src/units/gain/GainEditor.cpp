/*
 * Draws the gain unit's editor. Visualization turns each channel's active gain, muffle and
 * distance values into a faded rounded rectangle through distanceShapes, and Graduations overlays
 * a level scale and a time scale. Editor places the sliders and keeps both scales in step with
 * trim and distance through an asynchronous parameter listener. notifierCallback refreshes the
 * three value lists before repainting, so paint only reads stored lists.
 */
#include "units/gain/GainEditor.h"

#include "engine/ChannelInfos.h"
#include "engine/ModulatedParameter.h"
#include "model/Document.h"
#include "ui/ActiveModulations.h"
#include "ui/UnitEditorAxis.h"
#include "ui/UnitEditorLayout.h"
#include "units/gain/GainDescription.h"
#include "units/gain/GainProcessor.h"

#include <algorithm>
#include <cmath>

namespace tep::gain
{

namespace
{
// The longest direct delay, in seconds, that full distance gives.
constexpr float maximumDelaySeconds = 0.05f;

// The unit editors' axis, here unlabelled with short ticks that halve per level: the scales only
// hint at the picture's units behind the slider.
GraduationComponent::Settings scaleSettings (std::vector<int> divisors, bool horizontal, float density, float tickLength)
{
    auto s = unitEditorAxis (std::move (divisors), 0, horizontal, ! horizontal, density, 0.5f, 1,
                             GraduationComponent::Settings().toText);
    s.tickLength = tickLength;
    s.tickLengthFactor = 0.5f;
    s.labels = false;
    s.labelPaddingX = 2.0f;
    return s;
}

ModulatedParameter* findModulated (Document& document, const juce::Identifier& id)
{
    // Null when the parameter returned is not a ModulatedParameter, or when none is returned.
    return dynamic_cast<ModulatedParameter*> (document.getParameter (id.toString()));
}
} // namespace

//==============================================================================
std::vector<DistanceShape> distanceShapes (const juce::NormalisableRange<float>& gainRange, const std::vector<float>& gains,
                                           const std::vector<float>& muffles, const std::vector<float>& echoes,
                                           float width, float height)
{
    std::vector<DistanceShape> shapes;
    // Only channels present in all three lists get shapes: lists of 4, 2 and 3 values give at most
    // 2.
    const auto n = std::min ({ gains.size(), muffles.size(), echoes.size() });
    shapes.reserve (n);

    for (size_t i = 0; i < n; ++i)
    {
        // Stops rather than skips, so each shape's index stays its index in the lists, which paint
        // uses for its colour.
        if (! std::isfinite (gains[i]) || ! std::isfinite (muffles[i]) || ! std::isfinite (echoes[i]))
            break;

        // d is the depth from the top, 0 at 0 dB and 1 at -120 dB, following the skew. With the
        // Gain range, -21 dB gives about 0.5.
        const auto d = 1.0f - gainRange.convertTo0to1 (gains[i]);
        const auto m = muffles[i] * d;
        const auto e = echoes[i];
        // Distance narrows the shape and shifts it right: at e = 1 and d = 1 it occupies the right
        // 20% of the width.
        const auto r = std::max (width * (1.0f - 0.8f * e), 0.0f);
        // Corners scale with muffle times depth, so a channel at 0 dB keeps square corners
        // whatever its muffle.
        const auto rounding = m * r;
        // The extra rounding pushes the lower corners past the bottom edge, so only the top looks
        // round.
        const auto shapeHeight = std::max (rounding + std::max (height - d * height, 0.0f), 0.0f);
        // Later channels are fainter: the first three get alpha 128, 85 and 64.
        shapes.push_back ({ { 0.8f * width * e * d, d * height, r, shapeHeight },
                            rounding,
                            (juce::uint8) juce::roundToInt (255.0f / (float) (i + 2)) });
    }
    return shapes;
}

//==============================================================================
Visualization::Visualization (Document& document, const ChannelInfos& channelInfosToUse)
    : GraphicalListener (this, 60, {}),
      channelInfos (channelInfosToUse),
      gainParameter (findModulated (document, ids::gain)),
      muffleParameter (findModulated (document, ids::muffle)),
      echoParameter (findModulated (document, ids::echo))
{
    for (auto* parameter : { gainParameter, muffleParameter, echoParameter })
        if (parameter != nullptr)
            subscribe (*parameter, true);
    setInterceptsMouseClicks (false, false);
}

Visualization::~Visualization() = default;

void Visualization::notifierCallback()
{
    const auto refresh = [] (std::vector<float>& values, const ModulatedParameter* parameter) {
        values = parameter != nullptr ? activeModulationValues (*parameter) : std::vector<float> {};
    };
    refresh (gains, gainParameter);
    refresh (muffles, muffleParameter);
    refresh (echoes, echoParameter);
    repaint();
}

void Visualization::paint (juce::Graphics& g)
{
    // If the muffle or distance list is empty, distanceShapes takes the shortest list, so nothing
    // is drawn either.
    if (gainParameter == nullptr || gains.empty())
        return;

    const auto height = (float) getHeight();
    const auto shapes = distanceShapes (gainParameter->getNormalisableRange(), gains, muffles, echoes, (float) getWidth(), height);
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const auto colour = channelInfos.getColour ((int) i);
        g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha (shapes[i].alpha), 0.0f,
                                                           colour.withAlpha ((juce::uint8) 0), height));
        g.fillRoundedRectangle (shapes[i].bounds, shapes[i].cornerSize);
    }
}

//==============================================================================
Editor::Graduations::Graduations()
    : levelAxis (scaleSettings ({ 1, 6, 1000 }, false, 30.0f, 0.125f)),
      timeAxis (scaleSettings ({ 1, 5, 10, 100 }, true, 20.0f, 0.04f))
{
    addAndMakeVisible (levelAxis);
    addAndMakeVisible (timeAxis);
    setInterceptsMouseClicks (false, false);
}

void Editor::Graduations::resized()
{
    levelAxis.setBounds (getLocalBounds());
    timeAxis.setBounds (getLocalBounds());
}

//==============================================================================
Editor::Editor (Processor& processor, const ChannelInfos& channelInfos)
    : visualization (processor.getDocument(), channelInfos),
      gainSlider (Slider::verticalSettings, processor.getDocument(), ids::gain),
      trimSlider (47, processor.getDocument(), ids::trim),
      muffleSlider (47, processor.getDocument(), ids::muffle),
      distanceSlider (47, processor.getDocument(), ids::echo)
{
    auto& document = processor.getDocument();
    for (auto* c : std::initializer_list<juce::Component*> { &graduations, &visualization, &gainSlider, &trimSlider,
                                                             &muffleSlider, &distanceSlider })
        addAndMakeVisible (c);

    // The callbacks capture this and document, so the listener must not outlive the editor.
    listener = std::make_unique<AsyncParameterListener> (
        document,
        AsyncParameterListener::Callbacks {
            { ids::trim.toString(),
              [this, &document] (float t) {
                  // The scale shows the total level: gain plus trim.
                  auto range = document.getParameter (ids::gain.toString())->getNormalisableRange();
                  // Gain's -120..0 dB with a trim of +6 reads -114..+6.
                  range.start += t;
                  range.end += t;
                  graduations.levelAxis.setRange (range);
              } },
            { ids::echo.toString(),
              [this] (float e) {
                  // Built field by field: an empty range (no distance) is shown as such.
                  juce::NormalisableRange<float> range;
                  range.start = 0.0f;
                  // Distance 0.5 gives a scale from 0 to 25 ms.
                  range.end = maximumDelaySeconds * e;
                  graduations.timeAxis.setRange (range);
              } },
        });
}

Editor::~Editor()
{
    listener.reset();
}

void Editor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Below 301, as containerAtLeast judges it, the slider strip goes and the picture takes the
    // full height.
    const auto compact = ! UnitEditorLayout::containerAtLeast (*this, 301);

    const auto s = compact ? 0 : std::min (h, 65);
    const auto top = h - s;
    graduations.setBounds (0, 0, w, top);
    visualization.setBounds (0, 0, w, top);

    // A top area of 200 gives a 40 px slider, 180 high, at y = 10.
    const auto small = top < 220;
    const auto sw = small ? 40 : 70;
    gainSlider.setBounds ((w - sw) / 2, small ? 10 : 20, sw, top - (small ? 20 : 40));

    if (compact)
    {
        // Parked as empty rectangles at the bottom centre, so they take no space.
        for (auto* slider : { &trimSlider, &muffleSlider, &distanceSlider })
            slider->setBounds (w / 2, h, 0, 0);
        return;
    }

    const auto x = w < 10 ? w : 10;
    const auto rowWidth = std::max (w - 13, 0);
    auto y = top + std::min (s, 5);
    for (auto* slider : { &trimSlider, &muffleSlider, &distanceSlider })
    {
        // Rows are 20 px, cut to what remains. With s = 65, y starts 5 below top and the three
        // rows use exactly 60.
        const auto rowHeight = std::min (std::max (h - y, 0), 20);
        slider->setBounds (x, y, rowWidth, rowHeight);
        y += rowHeight;
    }
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::gain
