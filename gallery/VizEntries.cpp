// The viz unit's views on a real unit fed with known signals: the oscilloscope in each trigger
// mode, the correlation meter with a correlated and an antiphase pair, and the whole panel in
// spectrum and in spectrogram mode.

#include "Gallery.h"
#include "Scene.h"

#include "units/viz/ChannelInfosWithSum.h"
#include "units/viz/CorrelationMeterComponent.h"
#include "units/viz/OscilloscopeComponent.h"
#include "units/viz/VizEditor.h"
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

// The whole panel of a stereo unit: a 1 kHz sine on the first channel, noise on the second. A
// registered placeholder keeps the views from starting the spectrum thread, so every queued
// analysis runs at once on the gallery's thread.
std::unique_ptr<juce::Component> editor (Scene& scene, bool spectrogram)
{
    struct Placeholder : SpectrumsProcessor::Renderer
    {
        void render() override {}
    };

    struct Holder : juce::Component
    {
        Holder (Scene& scene, bool spectrogram) : unit (scene)
        {
            unit.host.set ("spectrogram_toggle", spectrogram ? 1.0f : 0.0f);
            unit.host.set ("scope_vrange", 0.5f);
            auto& processor = unit.host.make (48000.0f, 2);
            processor.spectrum.flush();
            processor.spectrum.renderers.add (&placeholder);
            processor.spectrum.stopped.store (false);
            view = std::make_unique<viz::Editor> (processor, unit.unitInfos);
            addAndMakeVisible (*view);
        }

        ~Holder() override
        {
            view.reset();
            unit.host.processor->spectrum.renderers.remove (&placeholder);
        }

        void resized() override
        {
            view->setBounds (getLocalBounds());
            if (fed || getWidth() == 0)
                return;
            fed = true;

            juce::Random random (5);
            auto& spectrum = unit.host.processor->spectrum;
            for (int b = 0; b < 750; ++b)
            {
                unit.host.render (1, [&random] (int c, int64_t n) {
                    return c == 0 ? 0.5f * (float) std::sin (twoPi * 1000.0 * (double) n / 48000.0)
                                  : 0.2f * (random.nextFloat() - 0.5f);
                });
                spectrum.processQueuedUpdates();
            }
            view->spectrum.spectrumView.refreshPaths();
            view->oscilloscope.waveform.rebuild();
            for (int frame = 0; frame < 6; ++frame)
            {
                unit.host.processor->correlation.newData.store (true);
                view->correlation.update();
            }
        }

        VizUnit unit;
        Placeholder placeholder;
        std::unique_ptr<viz::Editor> view;
        bool fed = false;
    };
    return std::make_unique<Holder> (scene, spectrogram);
}

const Entries entries {
    { "viz-oscilloscope-autocorrelation", { 400, 250 }, [] (Scene& s) { return oscilloscope (s, 0); } },
    { "viz-oscilloscope-frequency", { 400, 250 }, [] (Scene& s) { return oscilloscope (s, 1); } },
    { "viz-oscilloscope-rising-edge", { 400, 250 }, [] (Scene& s) { return oscilloscope (s, 2); } },
    { "viz-correlation-correlated", { 400, 250 }, [] (Scene& s) { return correlationMeter (s, 1.0f); } },
    { "viz-correlation-antiphase", { 400, 250 }, [] (Scene& s) { return correlationMeter (s, -1.0f); } },
    { "viz-editor-spectrum", { 600, 600 }, [] (Scene& s) { return editor (s, false); } },
    { "viz-editor-spectrogram", { 600, 600 }, [] (Scene& s) { return editor (s, true); } },
};

} // namespace
} // namespace tep::gallery
