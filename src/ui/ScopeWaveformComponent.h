#pragma once

#include "engine/ChannelInfos.h"
#include "model/Notifier.h"
#include "ui/GraphicalListener.h"
#include "ui/MeasureHudModel.h"
#include "ui/ScopesProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace tep
{

// The recent history of a scope feed's channels as waveforms: per channel a band between the
// minimum and maximum of each pixel column, optionally its two edge lines, and, zoomed in far
// enough, one square per sample. Each column reads the ring level whose resolution matches it,
// so a rebuild costs the width, not the time shown. Rebuilt on the message thread when the feed
// signals new data (at most refreshHz a second) and on resize, holding the feed's busy lock,
// which the audio thread never waits for. It answers the measurement read-out: the time under the
// pointer and each channel's sample there. Message thread only.
class ScopeWaveformComponent : public juce::Component,
                               public MeasureHudModel,
                               private Notifier::GraphicalListener
{
public:
    struct Settings
    {
        bool shown = true;
        int32_t refreshHz = 60;
        float lineOpacity = 0.7f;
        float fill = 0.5f;       // opacity factor of the band
        float dotOpacity = 0.7f;
        float lineThickness = 1.0f;
        // Squares are drawn when samples lie more than this many pixels apart.
        float dotSpacing = 2.0f;
        bool newestAtRight = true;
        bool drawLines = true;
        float skew = 1.0f; // exponent of the time axis; 1 = linear
        juce::Colour colour;
        juce::String name;
    };

    struct ChannelShape
    {
        juce::Path maxLine;
        juce::Path minLine;
        juce::Path envelope;
        std::vector<juce::Rectangle<float>> dots;
    };

    struct Point
    {
        float x = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    // One copy of the settings per channel of the feed, with that channel's colour and name. The
    // feed and the channel infos must outlive the view.
    ScopeWaveformComponent (ScopesProcessor& scopes, const ChannelInfos& channelInfos, const Settings& settings);
    // One channel drawn from a ring that its writer publishes on its own: the cursors are read
    // under lock (the writer only ever tries it) and the view rebuilds when the notifier is
    // raised. The settings' colour and name are kept. Everything must outlive the view.
    ScopeWaveformComponent (const MinMaxRing& ring, juce::SpinLock& lock, Notifier& notifier, float sampleRate,
                            const Settings& settings);
    ~ScopeWaveformComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Recomputes every shown channel's shapes from the feed. Views narrower than 2 pixels have
    // no columns to spread the time over and keep what they had.
    void rebuild();

    int getNumItems() const override;
    bool isItemVisible (int item) const override;
    juce::Colour getItemColour (int item) const override;
    // Seconds relative to now (0 or below), measured with the newest sample at the right edge.
    float getXValue (float x, float width) const override;
    std::optional<float> getItemValueAt (int item, float x, float width) const override;
    juce::String getXText (float seconds) const override;
    juce::String getItemText (int item, float value) const override;
    std::optional<float> getItemY (int item, float value, float height) const override;

    ScopesProcessor* scopes; // null for a view of a single ring
    std::vector<Settings> channelSettings;
    float amplitudeRange = 1.0f; // half the height in signal units
    float timeRange = 1.0f;      // seconds across the width
    float timeOffset = 0.0f;     // seconds between now and the newest sample shown
    std::vector<Point> points;
    std::vector<ChannelShape> channelShapes;

private:
    void notifierCallback() override;
    void rebuildChannel (int channel, int width, int height);

    int numRings() const noexcept;
    const MinMaxRing& ringAt (int channel) const noexcept;
    float feedSampleRate() const noexcept;

    // The single ring's source, when there is no scope feed.
    const MinMaxRing* singleRing = nullptr;
    juce::SpinLock* singleRingLock = nullptr;
    float singleRingSampleRate = 0.0f;
};

} // namespace tep
