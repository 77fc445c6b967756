// The analyser views on feeds filled with known signals: the spectrum curves with the measurement
// read-out under a resting pointer, a spectrogram after a few hundred analyses, and the
// oscilloscope zoomed out and zoomed in far enough for sample squares.

#include "Gallery.h"
#include "Scene.h"

#include "ui/MeasureHud.h"
#include "ui/ScopeWaveformComponent.h"
#include "ui/SpectrogramComponent.h"
#include "ui/SpectrumWaveformComponent.h"

#include <cmath>

namespace tep::gallery
{
namespace
{

constexpr float sampleRate = 48000.0f;
constexpr double twoPi = 6.283185307179586;

// A two-channel spectrum engine analysed on the gallery's thread: a registered placeholder keeps
// the views from starting the spectrum thread, and every queued analysis runs at once.
struct ManualSpectra
{
    struct Placeholder : SpectrumsProcessor::Renderer
    {
        void render() override {}
    };

    explicit ManualSpectra (int orderOffset)
    {
        processor.setFftSize (orderOffset);
        processor.renderers.add (&placeholder);
        processor.stopped.store (false);
    }

    // Pushes blocks of the signal (channel, sample index), analysing after each.
    void feed (int numBlocks, const std::function<float (int, int64_t)>& signal)
    {
        std::vector<Float> block ((size_t) (2 * 64));
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    block[(size_t) (c * 64 + i)] = signal (c, next + i);
            next += 64;
            processor.push (block.data());
            processor.processQueuedUpdates();
        }
    }

    SpectrumsProcessor processor { sampleRate, 2 };
    Placeholder placeholder;
    ChannelInfos infos { 2 };
    juce::Random random { 11 };
    int64_t next = 0;
};

std::unique_ptr<juce::Component> spectrumWithReadOut (Scene&)
{
    struct Holder : juce::Component
    {
        Holder()
        {
            view.minDb = -110.0f;
            view.maxDb = 0.0f;
            view.pitchMin = 31.0f;  // about 49 Hz
            view.pitchSpan = 100.0f; // to about 16 kHz
            for (int c = 0; c < 2; ++c)
                view.addTrace ({ c, spectra.infos.getColour (c), 1.0f, 0.7f, 0.5f });
            addAndMakeVisible (view);
            addAndMakeVisible (hud);

            // A 1 kHz sine at -6 dB and noise at -40 dB.
            spectra.feed (64, [this] (int c, int64_t n)
            {
                return c == 0 ? 0.5f * (float) std::sin (twoPi * 1000.0 * (double) n / sampleRate)
                              : 0.02f * (spectra.random.nextFloat() * 2.0f - 1.0f);
            });
        }

        ~Holder() override { hud.setVisible (false); }

        void resized() override
        {
            view.setBounds (getLocalBounds());
            hud.setBounds (getLocalBounds());
        }

        ManualSpectra spectra { 3 };
        SpectrumWaveformComponent view { spectra.processor, spectra.infos };
        MeasureHud hud { view };
    };
    return std::make_unique<Holder>();
}

std::unique_ptr<juce::Component> spectrogram (Scene&)
{
    struct Holder : juce::Component
    {
        Holder()
        {
            view.minDb = -90.0f;
            view.maxDb = 0.0f;
            view.pitchMin = SpectrogramComponent::firstPitch (sampleRate, 1024);
            view.pitchSpan = SpectrogramComponent::lastPitch (sampleRate, 1024) - view.pitchMin.load();
            addAndMakeVisible (view);

            // 400 analyses: channel 1 sweeps from 200 Hz to 8 kHz and back, channel 2 holds 3 kHz
            // over faint noise.
            double phase = 0.0;
            spectra.feed (400 * 4, [this, &phase] (int c, int64_t n)
            {
                if (c == 1)
                    return 0.3f * (float) std::sin (twoPi * 3000.0 * (double) n / sampleRate)
                           + 0.003f * (spectra.random.nextFloat() * 2.0f - 1.0f);

                const auto t = (double) n / (400.0 * 256.0);
                const auto hertz = 200.0 * std::pow (40.0, 1.0 - std::abs (2.0 * t - 1.0));
                phase += twoPi * hertz / sampleRate;
                return 0.5f * (float) std::sin (phase);
            });
        }

        void resized() override { view.setBounds (getLocalBounds()); }

        ManualSpectra spectra { 2 };
        SpectrogramComponent view { spectra.processor, spectra.infos };
    };
    auto holder = std::make_unique<Holder>();
    return holder;
}

// Two sines a fifth apart, the second quieter, zoomed to the given time across the view.
std::unique_ptr<juce::Component> scope (float seconds)
{
    struct Holder : juce::Component
    {
        explicit Holder (float secondsShown)
        {
            std::vector<float> samples[2] { std::vector<float> (64), std::vector<float> (64) };
            float* channels[2] { samples[0].data(), samples[1].data() };
            for (int64_t n = 0; n < (int64_t) sampleRate; n += 64)
            {
                for (int i = 0; i < 64; ++i)
                {
                    const auto t = (double) (n + i) / sampleRate;
                    samples[0][(size_t) i] = 0.8f * (float) std::sin (twoPi * 220.0 * t);
                    samples[1][(size_t) i] = 0.4f * (float) std::sin (twoPi * 330.0 * t);
                }
                feed.push (DynBuffer<Float> (channels, 2, 64));
            }

            view.timeRange = secondsShown;
            addAndMakeVisible (view);
        }

        void resized() override { view.setBounds (getLocalBounds()); }

        ScopesProcessor feed { 2, 1 << 16, 12, sampleRate };
        ChannelInfos infos { 2 };
        ScopeWaveformComponent view { feed, infos, {} };
    };
    return std::make_unique<Holder> (seconds);
}

const Entries entries {
    { "analyser-spectrum-read-out", { 600, 300 }, spectrumWithReadOut, common::getLookAndFeelInstance, juce::Point<int> (313, 150) },
    { "analyser-spectrogram", { 600, 300 }, spectrogram },
    { "analyser-scope-zoomed-out", { 600, 200 }, [] (Scene&) { return scope (0.05f); } },
    // 60 samples over 600 pixels: ten pixels a sample, so each one gets its square.
    { "analyser-scope-zoomed-in", { 600, 200 }, [] (Scene&) { return scope (60.0f / sampleRate); } },
};

} // namespace
} // namespace tep::gallery
