#pragma once

#include "model/Notifier.h"
#include "ui/GraphicalListener.h"
#include "units/band/BandProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tep
{
class ChannelInfos;
class FloatParameter;
} // namespace tep

namespace tep::band
{

// The shape of one band as the view draws it (pitches in semitones, transposition included).
struct BandShape
{
    // Linear, bump taken out.
    float amplitude;
    float low, high;
    // Limited to the half-width.
    float bump;
    float slope;
    bool pass;
};

// The band's shape, or nothing when it is not drawn: gain at or below -96 dB, or a width not
// strictly between -1 and 1.
std::optional<BandShape> bandShape (const BandValues& band) noexcept;

// The narrowest transition at a pitch: what one pixel column of pitchStep semitones spans there.
float minimumTransition (float pitch, float pitchStep) noexcept;

// The band's linear response at a pitch with the given transition width (semitones).
float bandResponse (const BandShape& shape, float pitch, float transition) noexcept;

// The weight of a band in a channel's row: 1 when (band mod numChannels) equals (channel mod
// numBands), else the spread itself.
float channelWeight (int band, int numBands, int channel, int numChannels, float spread) noexcept;

// The processor's dry/wet folding of a summed response.
float foldMix (float response, float mix) noexcept;

// The height in a view of the given height of a linear level, on the gain axis shifted by the
// unit's gain; a level below 2^-19 lies on the bottom edge.
float levelY (float level, float unitGain, const juce::NormalisableRange<float>& gainRange, float height) noexcept;

// The pitch of every column (column x at x / columns of the pitch range, shifted by the
// transposition) and the narrowest transition there, into `columns` floats each.
void columnPitches (const juce::NormalisableRange<float>& pitchRange, float transpose, int columns, float* pitches,
                    float* minimumTransitions) noexcept;

// One band's response at every column into `out`, from the columns' pitches and narrowest
// transitions.
void bandResponses (const BandShape& shape, const float* pitches, const float* minimumTransitions, int columns,
                    float* out) noexcept;

// Adds the response of every drawn band, weighted by channelWeight, to the rows (one per channel,
// `columns` floats each; they are not cleared first), going through `scratch` (`columns` floats).
// Tells `drawn` (when given) of each drawn band once it was added.
void addBandResponses (const ActualParameters& values, const float* pitches, const float* minimumTransitions,
                       int columns, float* scratch, float* const* rows, int numChannels,
                       const std::function<void (int band, const float* response)>& drawn = {});

// The live view behind the band cursors: a dot and a filled response curve per band, and each
// channel's summed response as a line, from the band values the processor published last. Redrawn
// at most 60 times a second, when a shown parameter's modulated value or the number of bands
// changed. Message thread.
class ResponseVisualiser : public juce::Component,
                           public Notifier::GraphicalListener
{
public:
    ResponseVisualiser (Processor& processor, const ChannelInfos& channelInfos);
    ~ResponseVisualiser() override;

    void notifierCallback() override { repaint(); }
    void paint (juce::Graphics&) override;
    void resized() override;

    void setShowGain (bool shouldShowGain);
    bool isShowingGain() const noexcept { return showGain; }

    // The channels' rows as the last paint left them (folded with the mix).
    const std::vector<float*>& getRows() const noexcept { return rows; }
    int getColumns() const noexcept { return columns; }

private:
    float plainValue (const juce::Identifier& id) const;

    Processor& processor;
    const ChannelInfos& channelInfos;
    const juce::NormalisableRange<float> pitchRange, widthRange, gainRange;
    std::vector<float> responses;
    std::vector<float*> rows;
    std::vector<float> scratch, pitches, minimumTransitions;
    int columns = 0;
    bool showGain = false;
};

} // namespace tep::band
