#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "support/DesktopMouse.h"
#include "support/GraduationLabels.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"
#include "ui/ResponsiveDesign.h"
#include "units/viz/ChannelInfosWithSum.h"
#include "units/viz/OscilloscopeComponent.h"
#include "units/viz/VizHost.h"

#include <memory>

namespace tep
{
namespace
{

using test::VizHost;
using viz::OscilloscopeComponent;

// A real stereo viz unit with its oscilloscope (three display channels, the sum first) at the
// top left of a unit panel.
class Scope
{
public:
    explicit Scope (int width = 400, int height = 250, int panelHeight = 400) : unitInfos (2), withSum (unitInfos)
    {
        host.document.setGlobals (globals);
        host.make (48000.0f, 2);
        view = std::make_unique<OscilloscopeComponent> (host.processor->scopes, host.processor->trigger, host.document,
                                                         withSum);
        panel.setSize (std::max (width, 400), panelHeight);
        panel.addAndMakeVisible (*view);
        view->setBounds (0, 0, width, height);
    }

    ~Scope() { view.reset(); }

    float plain (const char* id) { return host.param (id).convertFrom0to1 (host.param (id).getValue()); }

    // A parameter change as the host or a control makes it, delivered to the view.
    void set (const char* id, float plain)
    {
        host.set (id, plain);
        view->listener.flush();
        view->thresholdCursor.listener.flush();
    }

    VizHost host;
    Globals globals;
    ChannelInfos unitInfos;
    viz::ChannelInfosWithSum withSum;
    test::WheelCountingPanel panel;
    std::unique_ptr<OscilloscopeComponent> view;
};

//==============================================================================
TEST (Oscilloscope, ControlsFollowThePanelAndTheViewSize)
{
    struct Case
    {
        int width, height, panelHeight;
        juce::Rectangle<int> amplitude, modeBox, underBox, traces, scrollBar;
    };
    const Case cases[] = {
        // A low panel: no control at all, the scroll bar without size.
        { 400, 200, 250, {}, {}, {}, {}, {} },
        { 400, 250, 251, { 10, 25, 20, 120 }, { 265, 10, 125, 25 }, { 265, 40, 125, 15 }, { 10, 10, 45, 15 }, { 10, 230, 380, 10 } },
        // 120 pixels high: a = 10 + 100 - 25 = 85, the slider shrinks to 14 x 85.
        { 400, 120, 400, { 10, 25, 14, 85 }, { 265, 10, 125, 25 }, { 265, 40, 125, 15 }, { 10, 10, 45, 15 }, { 10, 100, 380, 10 } },
        // Narrow: the mode box shrinks to the inner width, the traces get no room.
        { 100, 250, 400, { 10, 25, 20, 120 }, { 10, 10, 80, 16 }, { 10, 31, 80, 15 }, { 5, 10, 0, 15 }, { 10, 230, 80, 10 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height << " in " << c.panelHeight);
        Scope s (c.width, c.height, c.panelHeight);
        auto& v = *s.view;
        EXPECT_EQ (v.amplitudeSlider.getBounds(), c.amplitude);
        EXPECT_EQ (v.triggerModeBox.getBounds(), c.modeBox);
        EXPECT_EQ (v.triggerFrequencySlider.getBounds(), c.underBox);
        EXPECT_EQ (v.triggerChannelSelector.getBounds(), c.underBox);
        EXPECT_EQ (v.traceSelector.getBounds(), c.traces);
        EXPECT_EQ (v.timeScrollBar.getBounds(), c.scrollBar);
        for (auto* overlay : std::initializer_list<juce::Component*> { &v.waveform, &v.autocorrelation, &v.hud, &v.grid, &v.thresholdCursor })
            EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
    }
}

TEST (Oscilloscope, AmplitudeLabelsStayClearOfTheTriggerControls)
{
    struct Case
    {
        int width, height;
        float verticalRange;
    };
    // The amplitude labels stand at the right edge, where the mode box and the control under it sit.
    for (const auto& c : { Case { 400, 250, 1.0f }, Case { 400, 250, 0.5f }, Case { 400, 120, 1.0f },
                           Case { 350, 270, 0.8f }, Case { 600, 400, 2.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height << " vrange " << c.verticalRange);
        Scope s (c.width, c.height, 400);
        s.set ("scope_vrange", c.verticalRange);
        auto& v = *s.view;
        const auto& axis = v.grid.amplitude;
        const auto labels = test::drawnLabels (axis);
        EXPECT_GE (labels.size(), 2u) << "the rest of the scale stays labelled";
        for (const auto& label : labels)
            for (auto* control : std::initializer_list<juce::Component*> { &v.triggerModeBox, &v.triggerFrequencySlider,
                                                                           &v.triggerChannelSelector })
                EXPECT_FALSE (test::labelBoxIn (v, axis, label).intersects (control->getBounds().toFloat()))
                    << label.text << " under " << control->getName();
    }
}

TEST (Oscilloscope, TriggerModeChoosesTheControls)
{
    struct Case
    {
        int mode;
        bool autocorrelation, frequency, threshold, channel;
        int hudItems; // three traces, then the autocorrelation's two
    };
    const Case cases[] = {
        { 0, true, false, false, true, 5 },
        { 1, false, true, false, false, 3 },
        { 2, false, false, true, true, 3 },
    };
    Scope s;
    for (const auto& c : cases)
    {
        s.set ("trigger_source", (float) c.mode);
        auto& v = *s.view;
        EXPECT_EQ (v.autocorrelation.isVisible(), c.autocorrelation) << c.mode;
        EXPECT_EQ (v.autocorrelation.enabled, c.autocorrelation) << c.mode;
        EXPECT_EQ (v.triggerFrequencySlider.isVisible(), c.frequency) << c.mode;
        EXPECT_EQ (v.thresholdCursor.isVisible(), c.threshold) << c.mode;
        EXPECT_EQ (v.triggerChannelSelector.isVisible(), c.channel) << c.mode;
        EXPECT_EQ (v.hudModel.getNumItems(), c.hudItems) << c.mode;
    }
    // The read-out's last items are the autocorrelation's in its mode.
    s.set ("trigger_source", 0.0f);
    EXPECT_TRUE (s.view->hudModel.getItemText (4, 0.001f).startsWith ("f = "));
}

TEST (Oscilloscope, ScalesFollowTheParameters)
{
    Scope s;
    s.set ("scope_vrange", 2.0f);
    s.set ("scope_hrange", 0.5f);
    s.set ("scope_hoffset", 1.0f);
    auto& v = *s.view;

    EXPECT_FLOAT_EQ (v.grid.amplitude.getSettings().range.start, -0.5f);
    EXPECT_FLOAT_EQ (v.grid.amplitude.getSettings().range.end, 0.5f);
    EXPECT_FLOAT_EQ (v.grid.time.getSettings().range.start, -1.5f);
    EXPECT_FLOAT_EQ (v.grid.time.getSettings().range.end, -1.0f);
    EXPECT_FLOAT_EQ (v.waveform.amplitudeRange, 0.5f);
    EXPECT_FLOAT_EQ (v.waveform.timeRange, 0.5f);
    EXPECT_FLOAT_EQ (v.waveform.timeOffset, 1.0f);
    EXPECT_FLOAT_EQ (v.autocorrelation.halfRange, 0.5f);
    EXPECT_FLOAT_EQ (v.autocorrelation.timeRange, 0.5f);
    EXPECT_DOUBLE_EQ (v.timeScrollBar.getCurrentRangeStart(), -1.5);
    EXPECT_NEAR (v.timeScrollBar.getCurrentRangeSize(), 0.5, 1e-6);

    // A threshold of 0.25 at "scope_vrange" 2 lies a quarter of the height from the top.
    s.set ("trigger_source", 2.0f);
    s.set ("trigger_threshold", 0.25f);
    EXPECT_NEAR (v.thresholdCursor.lineY, 250.0f / 4.0f, 0.01f);
    const auto image = test::paintComponent (v.thresholdCursor);
    EXPECT_GT (test::countPixels (image, { 0, 62, 400, 1 }, [] (juce::Colour c) { return c.getAlpha() > 100; }), 100);
    EXPECT_EQ (test::countPixels (image, { 0, 100, 400, 50 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    EXPECT_TRUE (v.thresholdCursor.hitTest (10, 63));
    EXPECT_FALSE (v.thresholdCursor.hitTest (10, 66));

    EXPECT_EQ (v.thresholdCursor.getTooltip(),
               "*Trigger Threshold*    " + s.host.param ("trigger_threshold").getDescription() + "    (value: 0.25)");
}

TEST (Oscilloscope, ScrollBarSetsTheOffsetNeverNegative)
{
    struct Case
    {
        double start;
        float offset;
    };
    // The default range of 0.025 s.
    const Case cases[] = { { -10.0, 9.975f }, { -1.025, 1.0f }, { -0.025, 0.0f }, { -0.01, 0.0f } };
    Scope s;
    for (const auto& c : cases)
    {
        s.view->scrollBarMoved (&s.view->timeScrollBar, c.start);
        EXPECT_NEAR (s.plain ("scope_hoffset"), c.offset, 1e-4f) << c.start;
    }
}

// A window reaching past the offset's range (5 s back, 8 s wide) puts the scroll bar's thumb at
// its end; building the view must not write that back into the patch as an edit.
TEST (Oscilloscope, BuildingTheViewLeavesTheWindowAsThePatchHasIt)
{
    Scope s;
    s.view.reset();
    s.host.set ("scope_hrange", 8.0f);
    s.host.set ("scope_hoffset", 5.0f);
    s.host.document.flushParameterValues();
    s.host.undoManager.clearUndoHistory();

    s.view = std::make_unique<OscilloscopeComponent> (s.host.processor->scopes, s.host.processor->trigger, s.host.document,
                                                      s.withSum);
    s.panel.addAndMakeVisible (*s.view);
    s.view->setBounds (0, 0, 400, 250);
    ASSERT_TRUE (test::catchUp());

    EXPECT_NEAR (s.plain ("scope_hoffset"), 5.0f, 1e-6f);
    EXPECT_FALSE (s.host.undoManager.canUndo()) << s.host.undoManager.getUndoDescription();
}

TEST (Oscilloscope, NewUnitShowsTheUnitChannelsAndTriggersOnTheSum)
{
    Scope s;
    auto& v = *s.view;
    ASSERT_EQ (v.waveform.channelSettings.size(), 3u);
    EXPECT_FALSE (v.waveform.channelSettings[0].shown) << "the sum";
    EXPECT_TRUE (v.waveform.channelSettings[1].shown);
    EXPECT_TRUE (v.waveform.channelSettings[2].shown);
    EXPECT_EQ (v.waveform.channelSettings[0].fill, 0.0f) << "the sum as an outline";
    EXPECT_EQ (v.waveform.channelSettings[1].fill, 0.5f);
    EXPECT_EQ (s.host.processor->scopes.triggerChannel.load(), 0);

    // The unit's signal reaches the traces: a sine of 0.5 at "scope_vrange" 0.75 spans
    // 0.5 x 0.75 of the half height around the middle.
    s.host.render (100, [] (int, int64_t n) { return 0.5f * (float) std::sin ((double) n * 0.05); });
    v.waveform.rebuild();
    const auto trace = v.waveform.channelShapes[1].envelope.getBounds();
    EXPECT_NEAR (trace.getY(), 125.0f * (1.0f - 0.5f * 0.75f), 2.0f);
    EXPECT_NEAR (trace.getBottom(), 125.0f * (1.0f + 0.5f * 0.75f), 2.0f);

    // The stored choices reach the traces and the audio side.
    s.host.setData ("scope_trigger_channel_id", 2);
    EXPECT_EQ (s.host.processor->scopes.triggerChannel.load(), 2);
    s.host.setData ("scope_enabled_id", 1);
    EXPECT_TRUE (v.waveform.channelSettings[0].shown);
    EXPECT_FALSE (v.waveform.channelSettings[1].shown);
}

TEST (OscilloscopeWithPointer, MouseResetsZoomsAndMovesTheThreshold)
{
    Scope s;
    test::DesktopMouse mouse (s.panel);

    // Over the traces, away from the read-out's box at the bottom left.
    // A double click there restores 25 ms at offset 0.
    s.set ("scope_hrange", 1.0f);
    s.set ("scope_hoffset", 2.0f);
    mouse.doubleClick ({ 330, 120 });
    EXPECT_NEAR (s.plain ("scope_hrange"), 0.025f, 1e-6f);
    EXPECT_EQ (s.plain ("scope_hoffset"), 0.0f);

    // Alt-wheel: each event applies once.
    const auto before = s.host.param ("scope_vrange").getValue();
    mouse.setModifiers (juce::ModifierKeys::altModifier);
    mouse.turnWheel ({ 330, 120 }, 0.1f);
    EXPECT_NEAR (s.host.param ("scope_vrange").getValue(), before + 0.25f * 0.1f, 1e-5f);
    mouse.setModifiers ({});

    // A plain wheel goes to the panel, once.
    mouse.turnWheel ({ 330, 120 }, 0.1f);
    EXPECT_EQ (s.panel.wheels, 1);
    EXPECT_NEAR (s.host.param ("scope_vrange").getValue(), before + 0.025f, 1e-5f);

    // The threshold line: a drag moves it by the pixels, a double click resets it to 0.
    s.set ("trigger_source", 2.0f);
    s.set ("scope_vrange", 2.0f);
    s.set ("trigger_threshold", 0.25f);
    mouse.press ({ 200, 62 });
    mouse.dragTo ({ 200, 87 });
    mouse.release();
    // 2 / (2 x 250) per pixel: 25 pixels down is 0.1 less.
    EXPECT_NEAR (s.plain ("trigger_threshold"), 0.15f, 1e-4f);
    s.view->thresholdCursor.listener.flush();
    const auto lineY = juce::roundToInt (s.view->thresholdCursor.lineY);
    mouse.doubleClick ({ 200, lineY });
    EXPECT_EQ (s.plain ("trigger_threshold"), 0.0f);
}

} // namespace
} // namespace tep
