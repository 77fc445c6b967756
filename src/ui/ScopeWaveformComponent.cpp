/*
 * Draws min/max rings as per-channel shapes. A rebuild holds the source's lock and maps each pixel
 * column to a span of samples and a ring level. The first stored entry that starts inside the span
 * gives that column one point. The points become a closed band, two edge lines and, when zoomed
 * in, one square per sample. paint only draws the stored shapes. The measurement read-out reads
 * the finest level directly. The two constructors differ only in their source: a scope feed with
 * its busy flag, or one ring with its own spin lock and sample rate.
 */
#include "ui/ScopeWaveformComponent.h"

#include "model/Formatters.h"
#include "ui/DisplayMath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tep
{

namespace
{
// What a level's snapshot holds: its pairs, the newest one's index and how many are stored.
struct HeldLevel
{
    const MinMaxRing::Cursor& cursor;
    int64_t held;
    int64_t written;

    // written comes from the write position less the ring's size plus one. held is that count
    // clamped to the ring's size: with 1024 slots, written 300 gives held 300, and written 5000
    // gives held 1024.
    explicit HeldLevel (const MinMaxRing::Cursor& c)
        : cursor (c),
          held (0),
          written (c.writePosition - (int64_t) c.pairs.size() + 1)
    {
        held = std::clamp (written, int64_t { 0 }, (int64_t) c.pairs.size());
    }

    // The pair `back` entries before the newest; back < held. The writer may be storing over it.
    MinMaxRing::Pair pair (int64_t back) const noexcept
    {
        // The slot is `back` steps before the write position, wrapped around the ring. With 8
        // slots, writePosition 10 and back 3, it is slot 7.
        return MinMaxRing::loadPair (cursor.pairs[(int) ((cursor.writePosition - back) % cursor.pairs.size())]);
    }
};

// Whichever lock guards the view's source: the feed's busy flag or the single ring's lock.
struct FeedHold
{
    // Takes at most one lock. The feed's Hold yields until the busy flag is free. Both optionals
    // release their lock when the hold goes out of scope.
    FeedHold (ScopesProcessor* scopes, juce::SpinLock* ringLock)
    {
        if (scopes != nullptr)
            busy.emplace (scopes->busy);
        else if (ringLock != nullptr)
            ring.emplace (*ringLock);
    }

    std::optional<ScopesProcessor::Hold> busy;
    std::optional<juce::SpinLock::ScopedLockType> ring;
};
} // namespace

// The settings are kept as they are, and one shape slot matches the single ring that numRings
// reports.
ScopeWaveformComponent::ScopeWaveformComponent (const MinMaxRing& ring, juce::SpinLock& lock, Notifier& notifier,
                                                float sampleRate, const Settings& settings)
    : Notifier::GraphicalListener (this, settings.refreshHz, { &notifier }),
      scopes (nullptr),
      channelSettings { settings },
      channelShapes (1),
      singleRing (&ring),
      singleRingLock (&lock),
      singleRingSampleRate (sampleRate)
{
    // The view only draws: mouse clicks pass to the components beneath it.
    setInterceptsMouseClicks (false, false);
}

// This accessor, ringAt and feedSampleRate each pick the feed when there is one, else the single
// ring, so the drawing code need not tell the two sources apart.
int ScopeWaveformComponent::numRings() const noexcept
{
    return scopes != nullptr ? scopes->numChannels() : 1;
}

const MinMaxRing& ScopeWaveformComponent::ringAt (int channel) const noexcept
{
    return scopes != nullptr ? scopes->rings[channel] : *singleRing;
}

float ScopeWaveformComponent::feedSampleRate() const noexcept
{
    return scopes != nullptr ? scopes->sampleRate : singleRingSampleRate;
}

ScopeWaveformComponent::ScopeWaveformComponent (ScopesProcessor& scopesToShow, const ChannelInfos& infos,
                                                const Settings& settings)
    : Notifier::GraphicalListener (this, settings.refreshHz, { &scopesToShow.notifier }),
      scopes (&scopesToShow)
{
    setInterceptsMouseClicks (false, false);

    // Each channel gets its own copy of the settings, with its colour and name taken from the
    // infos.
    for (int c = 0; c < scopes->numChannels(); ++c)
    {
        auto channel = settings;
        channel.colour = infos.getColour (c);
        channel.name = infos.getName (c);
        channelSettings.push_back (channel);
    }

    channelShapes.resize ((size_t) scopes->numChannels());
}

ScopeWaveformComponent::~ScopeWaveformComponent() = default;

void ScopeWaveformComponent::notifierCallback()
{
    // A hidden or zero-width view skips the work and catches up at the next notification or
    // resize.
    if (isVisible() && getWidth() >= 1)
    {
        rebuild();
        repaint();
    }
}

void ScopeWaveformComponent::resized()
{
    // Room for the common case, so that rebuilds do not allocate.
    const auto w = (size_t) std::max (getWidth(), 0);
    points.reserve (w);
    for (auto& shape : channelShapes)
    {
        // Each path element takes three slots (its type and two coordinates). The band's 2w points
        // need 6w slots and each edge line's w points need 3w; the constants cover the start and
        // close.
        shape.envelope.preallocateSpace ((int) (6 * w + 16));
        shape.minLine.preallocateSpace ((int) (3 * w + 8));
        shape.maxLine.preallocateSpace ((int) (3 * w + 8));
        shape.dots.reserve (w + 1);
    }

    rebuild();
}

void ScopeWaveformComponent::rebuild()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // A column's span is a fraction of w - 1: a view of one pixel has none.
    if (w < 2)
        return;

    // The hold lasts for the whole rebuild, so the feed cannot snapshot new cursors between
    // channels.
    const FeedHold hold (scopes, singleRingLock);

    // Bounded by both counts, so a source whose channel count differs from the settings never
    // indexes past either vector.
    for (int c = 0; c < numRings() && c < (int) channelSettings.size(); ++c)
        if (channelSettings[(size_t) c].shown)
            rebuildChannel (c, w, h);
}

void ScopeWaveformComponent::rebuildChannel (int channel, int w, int h)
{
    const auto& settings = channelSettings[(size_t) channel];
    const auto& ring = ringAt (channel);
    auto& shape = channelShapes[(size_t) channel];

    const auto a = amplitudeRange;
    // Maps +a to the top and -a to the bottom: with h = 100 and a = 1, v = 0.5 gives y = 25.
    const auto y = [a, h] (float v) { return (float) h * (a - v) / (2.0f * a); };
    const auto sampleRate = (double) feedSampleRate();
    // Both are in samples: 1 s across at 48000 Hz spans 48000 samples, and offset is the gap
    // between now and the newest edge.
    const auto across = (double) timeRange * sampleRate;
    const auto offset = (double) timeOffset * sampleRate;
    const auto numLevels = ring.numLevels();

    const HeldLevel finest (ring.cursors[0]);
    const auto totalSamples = finest.written;

    points.clear();

    for (int i = 0; i < w; ++i)
    {
        // As used below, the column's span is counted in samples back from now. The chosen level
        // holds one pair per 2^level samples, which is the step.
        const auto column = waveformColumn (i, w, settings.skew, across, numLevels);
        const auto from = offset + column.from;
        const auto to = offset + column.to;
        const auto step = (double) (int64_t { 1 } << column.level);

        // The newest entry of level k ends (total mod 2^k) samples before now.
        const HeldLevel level (ring.cursors[column.level]);
        // With 1005 samples in total and level 3 holding 125 entries, the newest entry ends 1005 −
        // 1000 = 5 samples back.
        const auto newestEnd = (double) (totalSamples - level.written * (int64_t { 1 } << column.level));

        // The first entry that starts inside the column, counted back from the newest.
        const auto back = (int64_t) std::max (std::ceil ((from - newestEnd) / step), 0.0);
        if (back >= level.held)
            break; // older columns lie beyond the history

        const auto position = newestEnd + (double) back * step;
        // A column narrower than the step may hold no entry start, and then it gets no point; the
        // band bridges it. With from = 102, to = 104, newestEnd = 5 and step 8, the first start is
        // 109, so the column is skipped.
        if (position >= to)
            continue;

        const auto pair = level.pair (back);
        // The entry's start places the point inside its column: 101 in a column spanning 100 to
        // 108 gives i + 0.125.
        auto x = (float) i + (float) ((position - from) / (to - from));
        if (settings.newestAtRight)
            x = (float) (w - 1) - x;

        // Because y is inverted, the maximum gives the top edge and the minimum the bottom edge.
        points.push_back ({ x, y (pair.max), y (pair.min) });
    }

    shape.envelope.clear();
    shape.minLine.clear();
    shape.maxLine.clear();
    shape.dots.clear();

    if (points.empty())
    {
        // With no points, each path gets a lone start point at the origin.
        shape.envelope.startNewSubPath (0.0f, 0.0f);
        shape.minLine.startNewSubPath (0.0f, 0.0f);
        shape.maxLine.startNewSubPath (0.0f, 0.0f);
    }
    else
    {
        const auto& first = points.front();
        // The band runs along the bottoms from left to right, then back along the tops, and closes
        // into the area between minimum and maximum.
        shape.envelope.startNewSubPath (first.x, first.bottom);
        for (const auto& p : points)
            shape.envelope.lineTo (p.x, p.bottom);
        for (auto p = points.rbegin(); p != points.rend(); ++p)
            shape.envelope.lineTo (p->x, p->top);
        shape.envelope.lineTo (first.x, first.top);
        shape.envelope.closeSubPath();

        // With drawLines off, the lines stay cleared; paint skips them as well.
        if (settings.drawLines)
        {
            shape.minLine.startNewSubPath (first.x, first.bottom);
            shape.maxLine.startNewSubPath (first.x, first.top);
            for (const auto& p : points)
            {
                shape.minLine.lineTo (p.x, p.bottom);
                shape.maxLine.lineTo (p.x, p.top);
            }
        }
    }

    // Zoomed in far enough: one square per sample, at its exact distance from the newest edge.
    const auto pixelsPerSample = across > 0.0 ? (double) w / across : 0.0;
    if ((double) settings.dotSpacing < pixelsPerSample)
    {
        // The squares start at the first whole sample at or behind offset: with offset 2.5 and 4
        // pixels per sample, sample 3 sits 2 pixels from the newest edge.
        for (auto back = (int64_t) std::max (std::ceil (offset), 0.0); back < finest.held; ++back)
        {
            const auto distance = ((double) back - offset) * pixelsPerSample;
            if (distance >= (double) w)
                break;

            const auto x = settings.newestAtRight ? (float) ((double) (w - 1) - distance) : (float) distance;
            // Each square is 4 × 4 pixels, centred on the sample's maximum.
            shape.dots.emplace_back (x - 2.0f, y (finest.pair (back).max) - 2.0f, 4.0f, 4.0f);
        }
    }
}

void ScopeWaveformComponent::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();

    // Drawn in order: lines, then squares, then the band last over both. The band's gradient fades
    // from the channel's alpha at the top to transparent at the bottom.
    for (int c = 0; c < (int) channelShapes.size() && c < (int) channelSettings.size(); ++c)
    {
        const auto& settings = channelSettings[(size_t) c];
        if (! settings.shown)
            continue;

        const auto& shape = channelShapes[(size_t) c];

        if (settings.drawLines)
        {
            g.setColour (settings.colour.withAlpha (settings.lineOpacity));
            g.strokePath (shape.maxLine, juce::PathStrokeType (settings.lineThickness));
            g.strokePath (shape.minLine, juce::PathStrokeType (settings.lineThickness));
        }

        g.setColour (settings.colour.withAlpha (settings.dotOpacity));
        for (const auto& dot : shape.dots)
            g.fillRect (dot);

        g.setGradientFill (juce::ColourGradient (settings.colour.withAlpha (fadedAlpha (settings.fill, c)), 0.0f, 0.0f,
                                                 settings.colour.withAlpha ((juce::uint8) 0), 0.0f, h, false));
        g.fillPath (shape.envelope);
    }
}

int ScopeWaveformComponent::getNumItems() const
{
    return numRings();
}

bool ScopeWaveformComponent::isItemVisible (int item) const
{
    // Indexes outside the settings read as not visible.
    return item >= 0 && item < (int) channelSettings.size() && channelSettings[(size_t) item].shown;
}

juce::Colour ScopeWaveformComponent::getItemColour (int item) const
{
    return channelSettings[(size_t) item].colour;
}

// The right edge is −timeOffset seconds and the left edge is −timeRange − timeOffset. With 1 s
// across, offset 0 and width 200, x = 100 gives −0.5 s.
float ScopeWaveformComponent::getXValue (float x, float width) const
{
    return timeRange * (x - width) / width - timeOffset;
}

std::optional<float> ScopeWaveformComponent::getItemValueAt (int item, float x, float width) const
{
    if (item < 0 || item >= numRings())
        return std::nullopt;

    const FeedHold hold (scopes, singleRingLock);
    const HeldLevel finest (ringAt (item).cursors[0]);

    // The inverse of getXValue, in samples back from now. It always measures from the right edge,
    // whatever newestAtRight says: at 48000 Hz, 1 s across, offset 0, x = 150 of 200 gives 12000
    // samples back.
    const auto back = (double) feedSampleRate() * ((double) timeOffset + (double) timeRange * (1.0 - (double) x / (double) width));
    // Written as a negated test so that NaN also gives no value, as do positions ahead of now or
    // older than the stored history.
    if (! (back >= 0.0) || back >= (double) finest.held)
        return std::nullopt;

    // The read-out shows the maximum of the finest-level pair at that sample.
    return finest.pair ((int64_t) back).max;
}

juce::String ScopeWaveformComponent::getXText (float seconds) const
{
    return "x = " + formatTime (seconds, 0.001f);
}

juce::String ScopeWaveformComponent::getItemText (int item, float value) const
{
    return channelSettings[(size_t) item].name + " = " + formatNumber (4, value, 0.0001f);
}

std::optional<float> ScopeWaveformComponent::getItemY (int, float value, float height) const
{
    // The same mapping as the shapes' y, so the read-out marker sits on the drawn waveform; the
    // item does not change it.
    return height * (amplitudeRange - value) / (2.0f * amplitudeRange);
}

} // namespace tep
