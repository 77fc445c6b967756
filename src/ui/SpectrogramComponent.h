#pragma once

#include "engine/ChannelInfos.h"
#include "ui/FftSpectrums.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace tep
{

// A scrolling picture of the spectra: every analysis adds one row to a ring image whose columns
// cover the pitches of bins 1 .. N/2 - 1 evenly. A pixel's hue and saturation mix the channel
// colours weighted by their levels there; its opacity is the summed level on the minDb .. maxDb
// scale. The spectrum thread writes the rows in render(); the message thread paints the newest
// rows, newest at the bottom, after its 33 ms timer saw `needsRepaint`. Lock order: the
// processor's processingLock, this view's lock.
class SpectrogramComponent : public juce::Component,
                             private juce::ChangeListener,
                             private juce::Timer
{
public:
    // Registers with the processor (starting its thread when it is the first view) and follows
    // its size changes. The processor must outlive the view.
    SpectrogramComponent (SpectrumsProcessor& processor, const ChannelInfos& channelInfos);
    ~SpectrogramComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // Spectrum thread: adds one row while the view is shown.
    void render();

    // The ring image's width for frames of n points: trunc(sqrt n) x 32 (704 for 512 points).
    static int imageWidthFor (int fftSize) noexcept;
    static constexpr int imageHeight = 4000;

    // The pitches of bin 1 and of bin n/2 - 1, which the image's first and last columns show.
    static float firstPitch (float sampleRate, int fftSize) noexcept;
    static float lastPitch (float sampleRate, int fftSize) noexcept;

    // A copy of the ring image (shared pixels) and the next row to write, for tests and tools.
    juce::Image getImage() const;
    int getRow() const;

    // Set by the owner, read once per pass.
    std::atomic<float> minDb { -100.0f };
    std::atomic<float> maxDb { 0.0f };
    std::atomic<float> pitchSpan { 108.0f }; // semitones
    std::atomic<float> pitchMin { 27.0f };

    std::atomic<bool> sizeChanged { true };
    std::atomic<bool> needsRepaint { false };

    static constexpr int timerMs = 33;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    struct ChannelHue
    {
        float angle = 0.0f;      // the colour's hue x 2 pi
        float saturation = 0.0f; // the colour's saturation x 1.3
        float x = 0.0f, y = 0.0f; // the unit vector at that angle, times the saturation
    };

    SpectrumsProcessor* processor;
    SpectrumsProcessor::RendererLink<SpectrogramComponent> link { *this };
    std::vector<ChannelHue> channelHues;

    // Guards image, imageFftSize and row.
    mutable juce::ReadWriteLock lock;
    juce::Image image;
    int imageFftSize = 0;
    int row = 0;

    std::atomic<int> boundsWidth { 0 };
    std::atomic<int> boundsHeight { 0 };
    std::atomic<bool> active { false };
};

} // namespace tep
