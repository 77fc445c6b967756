/*
 * Tests the spectrum analyzer view built over a real viz unit: what it shows by default, how
 * parameter changes reach the curves, spectrogram and axes, where its controls sit for a given
 * panel and view size, and how the pointer drives parameters and the engine. The Analyzer fixture
 * builds the host unit, then the view over the unit's spectrum engine, and puts the view in a
 * panel. Its set pushes a change through the host and then flushes the view's listener and the
 * engine, so every effect can be checked right after the call. The last test renders a tone
 * through the unit and reads the curve back as shapes and pixels.
 */
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "model/Formatters.h"
#include "support/DesktopMouse.h"
#include "support/GraduationLabels.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/ChannelInfosWithSum.h"
#include "units/viz/SpectrumAnalyzerComponent.h"
#include "units/viz/VizHost.h"

#include <cmath>
#include <memory>

namespace tep
{
namespace
{

using test::VizHost;
using viz::SpectrumAnalyzerComponent;

// Counts the value notifications of a parameter.
struct NotificationCounter : juce::AudioProcessorParameter::Listener
{
    // Counts every value callback, whatever the index or value; gestures are ignored.
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
};

// A real viz unit (48 kHz) with its spectrum view at the top left of a unit panel.
class Analyzer
{
public:
    // The panel height decides which controls appear: the layout cases show 250 pixels hiding them
    // all and 251 showing them.
    explicit Analyzer (int width = 400, int height = 300, int panelHeight = 400, int channels = 2)
        : unitInfos (channels), withSum (unitInfos)
    {
        // The document takes the globals before the unit is made.
        host.document.setGlobals (globals);
        host.make (48000.0f, channels);
        // Built after make, since it takes the spectrum engine of the processor that make creates.
        view = std::make_unique<SpectrumAnalyzerComponent> (host.document, host.processor->spectrum, withSum);
        // The panel is never narrower than 400 pixels, even for a narrower view.
        panel.setSize (std::max (width, 400), panelHeight);
        panel.addAndMakeVisible (*view);
        view->setBounds (0, 0, width, height);
    }

    // Destroys the view before any member is destroyed, while the host, the engine and the panel
    // it refers to still exist.
    ~Analyzer() { view.reset(); }

    // The parameter's plain value: its normalised value mapped back through its range.
    float plain (const char* id) { return host.param (id).convertFrom0to1 (host.param (id).getValue()); }

    // A parameter change as the host or a control makes it, delivered to the view and the engine.
    void set (const char* id, float plain)
    {
        host.set (id, plain);
        // Both flushes are needed before reading state: the view's listener applies the change to
        // the view, and the engine's flush applies it to the engine.
        view->listener.flush();
        host.processor->spectrum.flush();
    }

    VizHost host;
    Globals globals;
    ChannelInfos unitInfos;
    viz::ChannelInfosWithSum withSum;
    test::WheelCountingPanel panel;
    std::unique_ptr<SpectrumAnalyzerComponent> view;
};

//==============================================================================
TEST (SpectrumAnalyzer, DefaultsShowTheCurvesOverPitchAndDecibelAxes)
{
    // 1600 pixels wide, so that the frequency scale works out to one semitone per step.
    Analyzer a (1600, 300);
    auto& v = *a.view;
    auto& axes = v.graduations;

    EXPECT_TRUE (v.spectrumView.isVisible());
    EXPECT_TRUE (v.hud.isVisible());
    EXPECT_TRUE (axes.frequency.isVisible());
    EXPECT_TRUE (axes.amplitude.isVisible());
    EXPECT_FALSE (v.spectrogram.isVisible());
    EXPECT_FALSE (axes.time.isVisible());
    EXPECT_FALSE (v.scrollBar.isVisible());

    // The frequency axis is in semitones: offset 16 plus a range of 120 gives 16 .. 136.
    EXPECT_FLOAT_EQ (axes.frequency.getSettings().range.start, 16.0f);
    EXPECT_FLOAT_EQ (axes.frequency.getSettings().range.end, 136.0f);
    EXPECT_FLOAT_EQ (axes.amplitude.getSettings().range.start, -96.0f);
    EXPECT_FLOAT_EQ (axes.amplitude.getSettings().range.end, 0.0f);
    EXPECT_FLOAT_EQ (v.spectrumView.minDb.load(), -96.0f);
    EXPECT_FLOAT_EQ (v.spectrumView.maxDb.load(), 0.0f);
    EXPECT_FLOAT_EQ (v.spectrogram.pitchMin.load(), 16.0f);
    EXPECT_FLOAT_EQ (v.spectrogram.pitchSpan.load(), 120.0f);

    // 1600 pixels for 120 semitones: a step of one semitone, the main lines on every A.
    const auto scale = GraduationComponent::computeScale (axes.frequency.getSettings(), 1600.0f, 300.0f);
    EXPECT_FLOAT_EQ (scale.step, 1.0f);
    std::vector<float> mainLines;
    for (const auto& tick : scale.ticks)
        if (tick.level == 0)
            mainLines.push_back (tick.value);
    // Main lines every 12 semitones from 21, which includes 69, shown as 440 Hz.
    EXPECT_EQ (mainLines, (std::vector<float> { 21, 33, 45, 57, 69, 81, 93, 105, 117, 129 }));
    const auto a4 = axes.frequency.getSettings().toText (69.0f);
    EXPECT_TRUE (a4.startsWith ("440") && a4.endsWith (" Hz")) << a4;
    EXPECT_EQ (axes.amplitude.getSettings().toText (-6.0f), formatDecibels (true, -6.0f));

    // One trace per display channel, the sum an outline; the engine shows every unit channel.
    EXPECT_FALSE (a.host.processor->spectrum.channels[0].enabled.load());
    // Engine channel 0 stays off by default while channels 1 and 2, the two unit channels, are on.
    EXPECT_TRUE (a.host.processor->spectrum.channels[1].enabled.load());
    EXPECT_TRUE (a.host.processor->spectrum.channels[2].enabled.load());
    EXPECT_EQ (v.amplitudeSlider.getTooltip(), "Amplitude range");
    // The amplitude slider carries both ends of the dB window, matching the -96 .. 0 axis.
    EXPECT_DOUBLE_EQ (v.amplitudeSlider.getMinValue(), -96.0);
    EXPECT_DOUBLE_EQ (v.amplitudeSlider.getMaxValue(), 0.0);
}

TEST (SpectrumAnalyzer, SpectrogramToggleSwapsTheDisplays)
{
    Analyzer a;
    auto& v = *a.view;
    for (const auto on : { true, false, true })
    {
        // On, off, on again, so that both directions and a return to on are checked.
        a.set ("spectrogram_toggle", on ? 1.0f : 0.0f);
        EXPECT_EQ (v.spectrogram.isVisible(), on);
        EXPECT_EQ (v.graduations.time.isVisible(), on);
        EXPECT_EQ (v.spectrumView.isVisible(), ! on);
        EXPECT_EQ (v.hud.isVisible(), ! on);
        EXPECT_EQ (v.graduations.amplitude.isVisible(), ! on);
        EXPECT_TRUE (v.graduations.frequency.isVisible());
        EXPECT_TRUE (v.spectrogramToggle.isVisible());
        // The toggle button stays visible in both states and follows the parameter.
        EXPECT_EQ (v.spectrogramToggle.getToggleState(), on);
    }
}

TEST (SpectrumAnalyzer, SpectrogramLevelsStayApart)
{
    struct Case
    {
        const char* id;
        float value;
        // Expected levels as the spectrogram holds them after the change.
        float spectrogramMin, spectrogramMax;
    };
    // From the defaults -96 .. 0, in sequence.
    const Case cases[] = {
        { "spectrum_max", -100.0f, -96.0f, -95.99f },
        { "spectrum_max", -96.0f, -96.0f, -95.99f },
        { "spectrum_max", -20.0f, -96.0f, -20.0f },
        { "spectrum_min", -10.0f, -20.01f, -20.0f },
        { "spectrum_min", -50.0f, -50.0f, -20.0f },
    };
    // One analyzer for every case, so each case starts from the state the previous one left: a max
    // of -100 below the min of -96 becomes -95.99, and a min of -10 above the max of -20 becomes
    // -20.01, keeping the ends 0.01 dB apart.
    Analyzer a;
    auto& v = *a.view;
    for (const auto& c : cases)
    {
        a.set (c.id, c.value);
        EXPECT_NEAR (v.spectrogram.minDb.load(), c.spectrogramMin, 1e-4f) << c.id << " " << c.value;
        EXPECT_NEAR (v.spectrogram.maxDb.load(), c.spectrogramMax, 1e-4f) << c.id << " " << c.value;
    }
    // The curves and the axis take the values as they are.
    EXPECT_FLOAT_EQ (v.spectrumView.minDb.load(), -50.0f);
    // Only the spectrogram keeps the ends apart; the curves and the axis keep -50 and -20 as set.
    EXPECT_FLOAT_EQ (v.spectrumView.maxDb.load(), -20.0f);
    EXPECT_FLOAT_EQ (v.graduations.amplitude.getSettings().range.start, -50.0f);
}

TEST (SpectrumAnalyzer, ControlsFollowThePanelAndTheViewSize)
{
    struct Case
    {
        int width, height, panelHeight, channels;
        // Empty rectangles mark controls that are not laid out.
        juce::Rectangle<int> amplitude, fftBox, smoothing, release, toggle, selector, scrollBar;
    };
    // Traced from the rows: the amplitude slider's bottom sits 10 pixels above the view's bottom
    // (170 + 120 = 290 of 300, 70 + 70 = 140 of 150), and the scroll bar is 10 high at height -
    // 20, 380 wide from x 10.
    const Case cases[] = {
        // A low panel: only the displays and the axes.
        { 400, 300, 250, 2, {}, {}, {}, {}, {}, {}, { 0, 0, 0, 0 } },
        { 400, 300, 251, 2, { 375, 170, 15, 120 }, { 310, 10, 80, 25 }, { 280, 40, 110, 15 }, { 280, 55, 110, 15 },
          { 280, 10, 25, 25 }, { 10, 10, 45, 15 }, { 10, 280, 380, 10 } },
        // 150 high: the slider's room is 70 high, it shrinks to 9 x 70.
        { 400, 150, 400, 2, { 381, 70, 9, 70 }, { 310, 10, 80, 25 }, { 280, 40, 110, 15 }, { 280, 55, 110, 15 },
          { 280, 10, 25, 25 }, { 10, 10, 45, 15 }, { 10, 130, 380, 10 } },
        // Twenty channels: the selector stops 5 pixels left of the toggle.
        { 400, 300, 400, 20, { 375, 170, 15, 120 }, { 310, 10, 80, 25 }, { 280, 40, 110, 15 }, { 280, 55, 110, 15 },
          { 280, 10, 25, 25 }, { 10, 10, 265, 15 }, { 10, 280, 380, 10 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height << " in " << c.panelHeight << ", " << c.channels);
        Analyzer a (c.width, c.height, c.panelHeight, c.channels);
        auto& v = *a.view;
        EXPECT_EQ (v.amplitudeSlider.getBounds(), c.amplitude);
        EXPECT_EQ (v.fftSizeBox.getBounds(), c.fftBox);
        EXPECT_EQ (v.smoothingSlider.getBounds(), c.smoothing);
        EXPECT_EQ (v.releaseSlider.getBounds(), c.release);
        EXPECT_EQ (v.spectrogramToggle.getBounds(), c.toggle);
        EXPECT_EQ (v.channelSelector.getBounds(), c.selector);
        EXPECT_EQ (v.scrollBar.getBounds(), c.scrollBar);
        for (auto* display : std::initializer_list<juce::Component*> { &v.graduations, &v.hud, &v.spectrumView })
            EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        // The spectrogram's own bounds are twice the view's height, yet its bounds in the parent,
        // which take in any transform, equal the view's.
        EXPECT_EQ (v.spectrogram.getBounds(), juce::Rectangle<int> (0, 0, c.width, 2 * c.height));
        EXPECT_EQ (v.spectrogram.getBoundsInParent(), juce::Rectangle<int> (0, 0, c.width, c.height));
    }
}

TEST (SpectrumAnalyzer, TimeAxisSpansOneRowPerHopAndFollowsTheFftSize)
{
    // One row per hop of a quarter of the FFT size, with twice the view height in rows: 1024
    // samples × 400 rows / 48000 = 8.533 s.
    Analyzer a (400, 200);
    auto& time = a.view->graduations.time;
    // 4096 x 400 rows / (48000 x 4).
    EXPECT_NEAR (time.getSettings().range.start, -8.5333f, 1e-3f);
    EXPECT_FLOAT_EQ (time.getSettings().range.end, 0.0f);

    a.set ("fft_size", 3.0f); // 2048 points
    // Lets the engine's FFT size change reach the view before the axis is read; 512 samples × 400
    // rows / 48000 = 4.267 s.
    a.host.processor->spectrum.dispatchPendingMessages();
    EXPECT_NEAR (time.getSettings().range.start, -4.2667f, 1e-3f);

    // Half the height halves the rows: 512 × 200 / 48000 = 2.133 s.
    a.view->setSize (400, 100);
    EXPECT_NEAR (time.getSettings().range.start, -2.1333f, 1e-3f);
}

TEST (SpectrumAnalyzer, TimeLabelsStayClearOfTheControlsAtTheRightEdge)
{
    struct Case
    {
        int width, height;
        float fftSize;
        bool labelled; // in a low view the controls cover the whole right edge
    };
    for (const auto& c : { Case { 400, 300, 4.0f, true }, Case { 600, 300, 4.0f, true }, Case { 600, 300, 1.0f, true },
                           Case { 400, 200, 4.0f, false }, Case { 900, 500, 6.0f, true } })
    {
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height << " size " << c.fftSize);
        Analyzer a (c.width, c.height);
        a.set ("spectrogram_toggle", 1.0f);
        a.set ("fft_size", c.fftSize);
        a.host.processor->spectrum.dispatchPendingMessages();
        auto& v = *a.view;
        const auto& axis = v.graduations.time;
        const auto labels = test::drawnLabels (axis);
        // Only checked where some part of the right edge is free; in the 200-high view every label
        // may be dropped.
        if (c.labelled)
            EXPECT_GE (labels.size(), 2u) << "the rest of the scale stays labelled";
        for (const auto& label : labels)
            for (auto* control : std::initializer_list<juce::Component*> { &v.fftSizeBox, &v.smoothingSlider, &v.releaseSlider,
                                                                           &v.amplitudeSlider, &v.spectrogramToggle })
                EXPECT_FALSE (test::labelBoxIn (v, axis, label).intersects (control->getBounds().toFloat()))
                    << label.text << " under " << control->getName();
    }
}

TEST (SpectrumAnalyzer, ScrollBarWritesTheOffsetAndKeepsItsThumbInside)
{
    Analyzer a;
    auto& v = *a.view;
    // Calls the scroll bar callback directly, as a drag to 10 semitones would.
    v.scrollBarMoved (&v.scrollBar, 10.0);
    EXPECT_NEAR (a.plain ("spectrum_foffset"), 10.0f, 1e-4f);
    v.listener.flush();
    EXPECT_NEAR (v.graduations.frequency.getSettings().range.start, 10.0f, 1e-4f);
    EXPECT_NEAR (v.scrollBar.getCurrentRangeStart(), 10.0, 1e-4);
    // The change goes through the undo manager, unlike a change set from outside.
    EXPECT_TRUE (a.host.undoManager.canUndo()) << "the scroll bar's change is the user's";

    // Beyond the top the thumb shows the window shifted inside (-12, 144), the display does not.
    a.set ("spectrum_foffset", 100.0f);
    // The thumb is clamped so the 120-semitone window fits inside -12 .. 144: its start stops at
    // 144 - 120 = 24.
    EXPECT_NEAR (v.scrollBar.getCurrentRangeStart(), 24.0, 1e-4);
    EXPECT_NEAR (v.scrollBar.getCurrentRangeSize(), 120.0, 1e-4);
    EXPECT_FLOAT_EQ (v.graduations.frequency.getSettings().range.start, 100.0f);
    // The display itself is not clamped and starts at 100.
    EXPECT_FLOAT_EQ (v.spectrumView.pitchMin.load(), 100.0f);
}

TEST (SpectrumAnalyzerWithPointer, ChannelTogglesReachTheEngineAndTheReadOut)
{
    Analyzer a;
    auto& engine = a.host.processor->spectrum;
    test::DesktopMouse mouse (a.panel);

    // The second button is unit channel 1.
    mouse.click ({ 10 + 15 + 7, 17 });
    // x = 32 lands 7 pixels into the second 15-pixel button of a selector starting at x 10; its
    // 45-pixel width holds three buttons.
    EXPECT_FALSE (engine.channels[1].enabled.load());
    EXPECT_TRUE (engine.channels[2].enabled.load());
    // Bit k of the stored mask enables engine channel k: -4 has bits 0 and 1 clear and the rest
    // set, which matches channels 0 and 1 off and 2 on.
    EXPECT_EQ (a.host.document.getValueById ("fft_enabled_id").getValue(), juce::var ((juce::int64) -4));
    EXPECT_FALSE (a.view->spectrumView.isItemVisible (1));

    // A stored mask reaches every channel.
    a.host.setData ("fft_enabled_id", 1);
    // Mask 1 sets bit 0 only, so only engine channel 0 stays on.
    EXPECT_TRUE (engine.channels[0].enabled.load());
    EXPECT_FALSE (engine.channels[1].enabled.load());
    EXPECT_FALSE (engine.channels[2].enabled.load());
}

TEST (SpectrumAnalyzerWithPointer, DoubleClickRestoresTheFrequencyWindowOnce)
{
    Analyzer a;
    NotificationCounter range, offset;
    a.host.param ("spectrum_frange").addListener (&range);
    a.host.param ("spectrum_foffset").addListener (&offset);
    test::DesktopMouse mouse (a.panel);

    // At the defaults: nothing to send.
    mouse.doubleClick ({ 200, 150 });
    // Already at the defaults, so the double click sends no notification.
    EXPECT_EQ (range.count, 0);
    EXPECT_EQ (offset.count, 0);

    a.set ("spectrum_frange", 40.0f);
    a.set ("spectrum_foffset", 50.0f);
    a.set ("spectrum_min", -60.0f);
    // Counters cleared so that only the double click's notifications are counted.
    range.count = offset.count = 0;
    mouse.doubleClick ({ 200, 150 });
    EXPECT_NEAR (a.plain ("spectrum_frange"), 120.0f, 1e-4f);
    EXPECT_NEAR (a.plain ("spectrum_foffset"), 16.0f, 1e-4f);
    // The double click restores only the frequency window; the amplitude minimum keeps -60.
    EXPECT_NEAR (a.plain ("spectrum_min"), -60.0f, 1e-4f);
    // Each parameter is notified exactly once.
    EXPECT_EQ (range.count, 1);
    EXPECT_EQ (offset.count, 1);

    // Over the spectrogram too.
    a.set ("spectrogram_toggle", 1.0f);
    a.set ("spectrum_frange", 40.0f);
    mouse.doubleClick ({ 200, 150 });
    EXPECT_NEAR (a.plain ("spectrum_frange"), 120.0f, 1e-4f);

    // Removed before the counters go out of scope.
    a.host.param ("spectrum_frange").removeListener (&range);
    a.host.param ("spectrum_foffset").removeListener (&offset);
}

TEST (SpectrumAnalyzerWithPointer, AltWheelChangesTheAmplitudeRangeAndPansOnce)
{
    struct Case
    {
        bool spectrogram;
        float deltaY, deltaX;
        float offset; // before, semitones
    };
    const Case cases[] = {
        { false, 0.1f, 0.0f, 16.0f }, // over the read-out
        { true, 0.1f, 0.0f, 16.0f },  // over the spectrogram
        { false, -0.2f, 0.0f, 16.0f },
        { false, 0.0f, 0.1f, 16.0f },
        { true, 0.0f, -0.1f, 16.0f },
        // Pans stop at the ends of (-12, 144).
        { false, 0.0f, 1.0f, 0.0f },
        { false, 0.0f, -1.0f, 20.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.spectrogram << " " << c.deltaY << " " << c.deltaX);
        Analyzer a;
        a.set ("spectrogram_toggle", c.spectrogram ? 1.0f : 0.0f);
        a.set ("spectrum_foffset", c.offset);
        auto& minimum = a.host.param ("spectrum_min");
        auto& maximum = a.host.param ("spectrum_max");
        auto& offset = a.host.param ("spectrum_foffset");
        auto& range = a.host.param ("spectrum_frange");
        // Normalised values, the unit the wheel steps are checked in.
        const auto min0 = minimum.getValue(), max0 = maximum.getValue(), offset0 = offset.getValue();
        const auto range0 = range.getValue();

        test::DesktopMouse mouse (a.panel);
        mouse.setModifiers (juce::ModifierKeys::altModifier);
        mouse.turnWheel ({ 200, 150 }, c.deltaY, c.deltaX);
        mouse.setModifiers ({});

        // Alt with a vertical turn moves both amplitude ends by a quarter of deltaY in normalised
        // units, toward each other for a positive delta.
        EXPECT_NEAR (minimum.getValue(), min0 + 0.25f * c.deltaY, 1e-5f);
        EXPECT_NEAR (maximum.getValue(), max0 - 0.25f * c.deltaY, 1e-5f);
        // A horizontal turn moves the offset by a quarter of deltaX times the normalised range,
        // clamped so the window stays inside -12 .. 144: from 0 with deltaX 1 it stops at -12, and
        // from 20 with deltaX -1 it stops at 24.
        const auto expected = juce::jlimit (-12.0f, 144.0f - 120.0f,
                                            offset.convertFrom0to1 (offset0 - 0.25f * c.deltaX * range0));
        EXPECT_NEAR (a.plain ("spectrum_foffset"), expected, 1e-3f);
        EXPECT_NEAR (a.plain ("spectrum_frange"), 120.0f, 1e-4f);
        // With Alt the view takes the wheel and the panel never sees it.
        EXPECT_EQ (a.panel.wheels, 0);

        // Without Alt the wheel goes to the panel, once, and changes nothing.
        const auto min1 = minimum.getValue();
        mouse.turnWheel ({ 200, 150 }, 0.3f);
        EXPECT_EQ (a.panel.wheels, 1);
        EXPECT_EQ (minimum.getValue(), min1);
    }
}

TEST (SpectrumAnalyzer, CurvesShowTheUnitSignal)
{
    Analyzer a (400, 300);
    // A 1 kHz sine on the first channel only, fed at about real-time pace so that the spectrum
    // thread takes every update.
    auto& engine = a.host.processor->spectrum;
    const auto drained = [&] { return engine.readIndex.load() == engine.writeIndex.load(); };
    // 384 blocks of 64 samples, six 4096-sample frames.
    for (int b = 0; b < 6 * 4096 / 64; ++b)
    {
        a.host.render (1, [] (int c, int64_t n) {
            return c == 0 ? 0.5f * (float) std::sin (6.283185307179586 * 1000.0 * (double) n / 48000.0) : 0.0f;
        });
        // Every 16 blocks the message loop runs until the engine's read index catches up with its
        // write index.
        if (b % 16 == 15)
            ASSERT_TRUE (test::runMessageLoopUntil (drained));
    }
    ASSERT_TRUE (test::runMessageLoopUntil (drained));
    // Rebuilds the paths from the latest data before the shapes are copied.
    a.view->spectrumView.refreshPaths();

    const auto shapes = a.view->spectrumView.copyShapes();
    // Two shapes, one per unit channel; the sum's trace is off.
    ASSERT_EQ (shapes.size(), 2u); // the unit channels; the sum is off
    // The first channel peaks near 1 kHz: pitch 83.2, (83.2 - 16) / 120 of the width.
    const auto& columns = shapes[0].columns;
    const auto peak = std::min_element (columns.begin(), columns.end(),
                                        [] (auto& l, auto& r) { return l.top < r.top; }) - columns.begin();
    // The smallest top is the highest point: 1 kHz is pitch 69 + 12 log2 (1000 / 440) = 83.21,
    // about column 224 of 400.
    EXPECT_NEAR ((double) peak, 400.0 * (83.21 - 16.0) / 120.0, 4.0);

    const auto image = test::paintComponent (*a.view);
    // Display channel 1 is the first unit channel, the one carrying the tone.
    const auto colour = a.withSum.getColour (1);
    // More than 5 pixels of that channel's hue in a 7-pixel strip around the peak, over the top
    // 150 rows.
    EXPECT_GT (test::countPixels (image, { (int) peak - 3, 0, 7, 150 },
                                  [colour] (juce::Colour p) { return std::abs (p.getHue() - colour.getHue()) < 0.05f && p.getSaturation() > 0.3f; }),
               5);
}

} // namespace
} // namespace tep
