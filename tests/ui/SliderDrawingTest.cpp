/*
 * Checks the pixels a Slider paints, mostly through ValueSliderHost and paintComponent. It covers
 * snap marks that fade while shift or command is held, a thumb shadow that leans towards the
 * origin, and a bipolar fill that grows from the origin. It also covers the ring shown while a
 * parameter is mapped or learning, one dot per active modulation reader, and the bar style's hover
 * halo. unclampedProportion, which places values outside the range beyond the track's ends, is
 * checked on its own.
 */
#include <gtest/gtest.h>

#include "engine/ModulatedValueReader.h"
#include "model/MidiControl.h"
#include "support/DesktopMouse.h"
#include "support/Pixels.h"
#include "ui/ActiveModulations.h"
#include "ui/SliderTestSupport.h"

#include <cmath>
#include <vector>

namespace tep
{
namespace
{

using test::paintComponent;
using test::paintedBounds;
using test::ValueSliderHost;

// Reads the colour the component resolves for an id, so the expectations follow the slider's own
// colours.
juce::Colour colourOf (juce::Component& c, int id)
{
    return c.findColour (id);
}

// A horizontal slider of 200 x 20: travel from x 12 to 188 and track from 9 to 191 at y 10, one
// unit of the range 0 to 176 per pixel; a mark at 88.5 lies on the pixel column 100.
TEST (SliderDrawing, SnapMarksFadeWhileShiftOrCtrlIsHeld)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        juce::Point<int> pixel; // on the mark, clear of the track
    };
    const std::vector<Case> cases {
        { "horizontal", Slider::horizontalSettings, { 100, 6 } },
        { "vertical", Slider::verticalSettings, { 6, 99 } },
    };
    struct Keys
    {
        int modifiers;
        juce::uint8 alpha;
    };
    // Shift and command fade the mark from 0x80 to 0x1a alpha; alt leaves it as it is.
    const std::vector<Keys> keys {
        { 0, 0x80 },
        { juce::ModifierKeys::shiftModifier, 0x1a },
        { juce::ModifierKeys::commandModifier, 0x1a },
        { juce::ModifierKeys::altModifier, 0x80 },
    };

    for (const auto& c : cases)
        for (const auto& k : keys)
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (k.modifiers));
            // One snap mark at 88.5, which lies on column 100.
            ValueSliderHost h (c.settings, { 88.5f });
            // The painter reads the global modifier state, so it is set just for the paint and
            // restored at once, so that later tests start with no keys held.
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (k.modifiers);
            const auto image = paintComponent (*h.slider);
            juce::ModifierKeys::currentModifiers = {};

            const auto mark = image.getPixelAt (c.pixel.x, c.pixel.y);
            const auto thumb = colourOf (*h.slider, juce::Slider::thumbColourId);
            EXPECT_NEAR (mark.getAlpha(), k.alpha, 1);
            // The image stores premultiplied colours: a faint one comes back a little off.
            EXPECT_NEAR (mark.getRed(), thumb.getRed(), 4);
            EXPECT_NEAR (mark.getGreen(), thumb.getGreen(), 4);
            EXPECT_NEAR (mark.getBlue(), thumb.getBlue(), 4);
            // Beside the mark nothing is drawn.
            const auto beside = c.settings.vertical != 0 ? juce::Point<int> (c.pixel.x, c.pixel.y + 3)
                                                         : juce::Point<int> (c.pixel.x + 3, c.pixel.y);
            EXPECT_EQ (image.getPixelAt (beside.x, beside.y).getAlpha(), 0);
        }
}

TEST (SliderDrawing, ShadowLeansUpToTwoPixelsTowardsTheOrigin)
{
    struct Case
    {
        const char* name;
        Slider::Settings settings;
        float origin;
        float value; // in the range 0 to 176
        juce::Rectangle<int> painted; // relative to the thumb's centre
    };
    // The capsule is 10 x 4 around the centre; the shadow is the same capsule moved.
    const std::vector<Case> cases {
        { "unipolar at its minimum: no offset", Slider::horizontalSettings, 0.0f, 0.0f, { -5, -2, 10, 4 } },
        { "unipolar one pixel up", Slider::horizontalSettings, 0.0f, 1.0f, { -6, -2, 11, 4 } },
        { "unipolar midway", Slider::horizontalSettings, 0.0f, 88.0f, { -7, -2, 12, 4 } },
        { "bipolar below its origin", Slider::horizontalSettings, 0.5f, 44.0f, { -5, -2, 12, 4 } },
        { "bipolar at its origin", Slider::horizontalSettings, 0.5f, 88.0f, { -5, -2, 12, 4 } },
        { "bipolar above its origin", Slider::horizontalSettings, 0.5f, 132.0f, { -7, -2, 12, 4 } },
        { "vertical midway", Slider::verticalSettings, 0.0f, 88.0f, { -2, -5, 4, 12 } },
    };

    // A unipolar shadow shifts left by 1 px at value 1 and by 2 px from midway, widening the
    // painted 10 columns to 11 and 12. A bipolar one below its origin extends right, and above it
    // extends left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The arguments are settings, no snap marks, origin, the range 0 to 176, and the value.
        ValueSliderHost h (c.settings, {}, c.origin, { 0.0f, 176.0f }, c.value);
        auto& thumb = h.slider->getThumb();
        // A snapshot of the thumb alone, so only the capsule and its shadow are painted.
        const auto image = thumb.createComponentSnapshot (thumb.getLocalBounds(), true, 1.0f);
        const auto centre = thumb.getThumbPosition().toInt();
        // paintedBounds is in thumb coordinates while the cases are relative to the centre, hence
        // the offset.
        EXPECT_EQ (paintedBounds (image), c.painted + centre);
    }
}

TEST (SliderDrawing, BipolarFillGrowsFromTheOriginWithSquareEnds)
{
    struct Case
    {
        const char* name;
        float value;
        std::vector<int> fill;  // columns filled, from the origin outwards
        std::vector<int> track; // columns showing the bare track
    };
    // Origin 0.5 at column 100; the thumb covers 10 pixels (and its shadow 2 more) around the value.
    const std::vector<Case> cases {
        { "above", 132.0f, { 100, 110, 120, 130 }, { 99, 90, 150 } },
        { "below", 44.0f, { 99, 90, 80, 70 }, { 100, 110, 40 } },
        { "at the origin", 88.0f, {}, { 85, 92, 108, 115 } },
    };

    // Origin 0.5 of 0 to 176 is 88, at x 12 + 88 = 100. Value 132 puts the thumb centre at 144, so
    // column 150 lies past the thumb; value 44 puts it at 56, leaving column 40 bare.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ValueSliderHost h (Slider::horizontalSettings, {}, 0.5f, { 0.0f, 176.0f }, c.value);
        const auto image = paintComponent (*h.slider);
        const auto track = colourOf (*h.slider, juce::Slider::backgroundColourId);

        // Column 99 bare for "above" and column 100 bare for "below" show that the fill starts at
        // the origin with a square end.
        for (const auto x : c.track)
            EXPECT_EQ (image.getPixelAt (x, 10), track) << x;

        // The gradient brightens away from the origin.
        float previous = -1.0f;
        // previous starts at -1, below any brightness, so the first fill column only has to differ
        // from the track.
        for (const auto x : c.fill)
        {
            const auto pixel = image.getPixelAt (x, 10);
            EXPECT_NE (pixel, track) << x;
            EXPECT_GT (pixel.getBrightness(), previous) << x;
            previous = pixel.getBrightness();
        }
    }
}

TEST (SliderDrawing, MappingRingDashedWhileMappedSolidWhileLearning)
{
    test::ModulatedUnit u;
    auto& gain = u.gain;
    test::Calls calls;
    test::ParameterSlider slider (Slider::horizontalSettings, gain, u.undoManager, calls);
    u.host.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 200, 20);

    // Painted pixels outside the capsule and its shadow: the ring's.
    const auto ringPixels = [&slider] {
        auto& thumb = slider.getThumb();
        const auto image = thumb.createComponentSnapshot (thumb.getLocalBounds(), true, 1.0f);
        // The capsule widened by a 2-pixel shadow, the widest painted area in the shadow test; any
        // painted pixel outside it belongs to the ring.
        const auto capsule = juce::Rectangle<int> (-7, -2, 12, 4) + thumb.getThumbPosition().toInt();
        const auto ring = slider.findColour (juce::Slider::trackColourId);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 0 && ! capsule.contains (x, y))
                {
                    ++count;
                    // Faint edge pixels are skipped, and only the solid ones must carry the ring's
                    // hue.
                    if (p.getAlpha() >= 0x80)
                    {
                        EXPECT_NEAR (p.getHue(), ring.getHue(), 0.02f) << x << ", " << y;
                    }
                }
        return count;
    };

    // The parameter is neither mapped nor learning, so there is no ring.
    EXPECT_EQ (ringPixels(), 0);

    // Any learner will do; setting one switches the ring on.
    struct Learner : MappableParameter::AssignmentLearner
    {
    } learner;
    gain.setAssignmentLearner (&learner);
    const auto solid = ringPixels();
    EXPECT_GT (solid, 40);
    gain.setAssignmentLearner (nullptr);

    CCMidiControl control;
    control.attach (&gain);
    const auto dashed = ringPixels();
    // A dashed ring paints between a quarter and three quarters of the solid ring's pixels.
    EXPECT_GT (dashed, solid / 4);
    EXPECT_LT (dashed, solid * 3 / 4);
    // Detaching the control removes the ring again.
    control.detach();
    EXPECT_EQ (ringPixels(), 0);
}

TEST (SliderDrawing, OneDotPerActiveReaderAtItsValue)
{
    test::ModulatedUnit u;
    auto& gain = u.gain;
    // One source is connected at scale 0.1, and pending messages are delivered before the readers
    // are made.
    connectModulation (gain.connections, u.sources.add (0), gain, false, false);
    gain.getLinks().front()->scaleValue = 0.1f;
    ASSERT_TRUE (test::deliverPendingMessages());

    // Three readers, as three processors would hold them; each reads the value of its block.
    ModulatedValueReader first (gain), second (gain), third (gain);
    // Each call sets the normalised value, advances a block and lets the reader read, so each
    // reader keeps a different last value.
    const auto readAt = [&gain] (ModulatedValueReader& reader, float normalised) {
        gain.setValueNotifyingHost (normalised);
        gain.advanceBlock();
        reader.getValue (750.0f);
    };
    readAt (first, 0.25f);
    readAt (second, 0.65f);
    readAt (third, 0.45f);
    // The third reader is inactive, so only two dots should be drawn.
    third.setActive (false);
    gain.setValueNotifyingHost (0.0f);

    test::Calls calls;
    test::ParameterSlider slider (Slider::horizontalSettings, gain, u.undoManager, calls);
    u.host.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 200, 20);
    ASSERT_EQ (activeModulationValues (gain).size(), 2u);

    // Where the dots belong: the readers' values on the track line.
    std::vector<float> centres;
    for (auto* reader : { &first, &second })
    {
        // The dot's x comes from the reader's last value through the unclamped mapping checked in
        // the test below.
        const auto t = unclampedProportion (gain.getNormalisableRange(), reader->getLastValue());
        centres.push_back (slider.getTrackLine().getPointAlongLineProportionally (t).x);
    }

    // Painting with and without active readers and comparing the two isolates the dots' pixels.
    const auto withDots = paintComponent (slider);
    first.setActive (false);
    second.setActive (false);
    EXPECT_TRUE (activeModulationValues (gain).empty());
    const auto withoutDots = paintComponent (slider);

    // The pixels that differ lie around those places, some around each.
    std::vector<int> near (centres.size(), 0);
    for (int y = 0; y < withDots.getHeight(); ++y)
        for (int x = 0; x < withDots.getWidth(); ++x)
            if (withDots.getPixelAt (x, y) != withoutDots.getPixelAt (x, y))
            {
                bool found = false;
                // Pixel centres are at x + 0.5; a pixel counts for a dot when it lies within 2 px
                // of the dot's centre and of the track line at y 10.
                for (size_t i = 0; i < centres.size(); ++i)
                    if (std::abs ((float) x + 0.5f - centres[i]) < 2.0f && std::abs ((float) y + 0.5f - 10.0f) < 2.0f)
                    {
                        ++near[i];
                        found = true;
                    }
                EXPECT_TRUE (found) << x << ", " << y;
            }
    // Each dot must account for at least two pixels.
    for (size_t i = 0; i < near.size(); ++i)
        EXPECT_GE (near[i], 2) << "reader " << i;
}

TEST (SliderDrawing, ValuesOutsideTheRangeLieBeyondItsEnds)
{
    struct Case
    {
        const char* name;
        juce::NormalisableRange<float> range;
        float value;
        float proportion;
    };
    // Linear ranges give (v - start) / length, unclamped, so 12 of 0 to 10 is 1.2. With skew 0.5
    // on 0 to 4 the proportion is sqrt(v / 4): 9 gives 1.5, and -1 gives -0.5, the root of the
    // magnitude with the sign kept.
    const std::vector<Case> cases {
        { "inside", { 0.0f, 10.0f }, 2.5f, 0.25f },
        { "above", { 0.0f, 10.0f }, 12.0f, 1.2f },
        { "below", { 0.0f, 10.0f }, -5.0f, -0.5f },
        { "skewed inside", { 0.0f, 4.0f, 0.0f, 0.5f }, 1.0f, 0.5f },
        { "skewed above", { 0.0f, 4.0f, 0.0f, 0.5f }, 9.0f, 1.5f },
        { "skewed below", { 0.0f, 4.0f, 0.0f, 0.5f }, -1.0f, -0.5f },
        { "symmetric skew above", { -1.0f, 1.0f, 0.0f, 0.5f, true }, 3.0f, (1.0f + std::sqrt (3.0f)) / 2.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (unclampedProportion (c.range, c.value), c.proportion, 1e-5f) << c.name;
}

TEST (SliderDrawingWithPointer, BarStyleDrawsNoThumbButARoundHalo)
{
    auto settings = Slider::horizontalSettings;
    // thumbStyle 1 selects the bar style under test.
    settings.thumbStyle = 1;
    ValueSliderHost h (settings);
    auto& thumb = h.slider->getThumb();
    const auto snapshot = [&thumb] { return thumb.createComponentSnapshot (thumb.getLocalBounds(), true, 1.0f); };

    // With the pointer away, the thumb paints nothing.
    EXPECT_TRUE (paintedBounds (snapshot()).isEmpty());

    // The halo previews where a click would put the value; 0.75 of the slider's 20 pixels wide.
    test::DesktopMouse mouse (h.host);
    // The pointer is placed relative to the host; the halo that follows is centred at column 100,
    // row 10, of the thumb.
    mouse.moveTo ({ 120, 33 });
    EXPECT_TRUE (thumb.isHoverVisible());
    const auto halo = paintedBounds (snapshot());
    // 0.75 of the slider's 20 pixels is 15.
    EXPECT_NEAR (halo.getWidth(), 15, 1);
    EXPECT_NEAR (halo.getHeight(), 15, 1);
    EXPECT_NEAR (halo.getCentreX(), 100, 1);
    EXPECT_NEAR (halo.getCentreY(), 10, 1);

    // Moving further down leaves the slider and hides the halo.
    mouse.moveTo ({ 120, 55 });
    EXPECT_FALSE (thumb.isHoverVisible());
    EXPECT_TRUE (paintedBounds (snapshot()).isEmpty());
}

} // namespace
} // namespace tep
