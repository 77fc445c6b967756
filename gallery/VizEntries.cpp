// The viz unit's views on a real unit fed with known signals: the oscilloscope in each trigger
// mode and the correlation meter with a correlated and an antiphase pair.

#include "Gallery.h"
#include "Scene.h"

#include "units/viz/ChannelInfosWithSum.h"
#include "units/viz/CorrelationMeterComponent.h"
#include "units/viz/OscilloscopeComponent.h"
#include "units/viz/VizHost.h"

#include <cmath>

namespace tep::gallery
{
namespace
{

constexpr double twoPi = 6.283185307179586;

// A stereo viz unit on the scene's globals, run for a while with a sine pair: the second channel
// a fifth above the first at trigger mode 0 to 2, or (for the correlation meter) the same sine
// times `sign` with a little noise.
struct VizUnit
{
    explicit VizUnit (Scene& scene)
    {
        host.document.setGlobals (scene.getProcessor().getGlobals());
    }

    void run (float sampleRate, const test::VizHost::Signal& signal)
    {
        host.make (sampleRate, 2);
        host.render (400, signal);
    }

    test::VizHost host;
    ChannelInfos unitInfos { 2 };
    viz::ChannelInfosWithSum withSum { unitInfos };
};

std::unique_ptr<juce::Component> oscilloscope (Scene& scene, int mode)
{
    struct Holder : juce::Component
    {
        Holder (Scene& scene, int mode) : unit (scene)
        {
            unit.host.set ("trigger_source", (float) mode);
            unit.host.set ("trigger_threshold", 1.0f);
            unit.host.set ("scope_vrange", 0.3f);
            unit.run (48000.0f, [] (int c, int64_t n) {
                const auto t = (double) n / 48000.0;
                return c == 0 ? 0.7f * (float) std::sin (twoPi * 220.0 * t) : 0.4f * (float) std::sin (twoPi * 330.0 * t);
            });
            view = std::make_unique<viz::OscilloscopeComponent> (unit.host.processor->scopes, unit.host.processor->trigger,
                                                                  unit.host.document, unit.withSum);
            addAndMakeVisible (*view);
        }

        ~Holder() override { view.reset(); }

        void resized() override
        {
            view->setBounds (getLocalBounds());
            view->waveform.rebuild();
        }

        VizUnit unit;
        std::unique_ptr<viz::OscilloscopeComponent> view;
    };
    return std::make_unique<Holder> (scene, mode);
}

std::unique_ptr<juce::Component> correlationMeter (Scene& scene, float sign)
{
    struct Holder : juce::Component
    {
        Holder (Scene& scene, float sign) : unit (scene)
        {
            juce::Random random (3);
            unit.run (48000.0f, [sign, &random] (int c, int64_t n) {
                const auto x = 0.5f * (float) std::sin (twoPi * 440.0 * (double) n / 48000.0);
                return c == 0 ? x : sign * x + 0.05f * (random.nextFloat() - 0.5f);
            });
            view = std::make_unique<viz::CorrelationMeterComponent> (unit.host.processor->correlation, unit.host.document,
                                                                      unit.unitInfos);
            addAndMakeVisible (*view);
        }

        ~Holder() override { view.reset(); }

        void resized() override
        {
            view->setBounds (getLocalBounds());
            // A few published frames, so that the trails show.
            for (int frame = 0; frame < 6; ++frame)
            {
                unit.host.processor->correlation.newData.store (true);
                view->update();
            }
        }

        VizUnit unit;
        std::unique_ptr<viz::CorrelationMeterComponent> view;
    };
    return std::make_unique<Holder> (scene, sign);
}

const Entries entries {
    { "viz-oscilloscope-autocorrelation", { 400, 250 }, [] (Scene& s) { return oscilloscope (s, 0); } },
    { "viz-oscilloscope-frequency", { 400, 250 }, [] (Scene& s) { return oscilloscope (s, 1); } },
    { "viz-oscilloscope-rising-edge", { 400, 250 }, [] (Scene& s) { return oscilloscope (s, 2); } },
    { "viz-correlation-correlated", { 400, 250 }, [] (Scene& s) { return correlationMeter (s, 1.0f); } },
    { "viz-correlation-antiphase", { 400, 250 }, [] (Scene& s) { return correlationMeter (s, -1.0f); } },
};

} // namespace
} // namespace tep::gallery
