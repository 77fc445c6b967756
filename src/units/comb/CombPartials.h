#pragma once

#include "model/Notifier.h"
#include "ui/GraphicalListener.h"
#include "units/comb/CombDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tep::comb
{

class CombFilter;

// What the partial display reads of one filter (pitch in semitones, decay in seconds, gain in dB;
// the others 0 to 1).
struct PartialInputs
{
    float pitch, decay, gain, damping, inharmonicity, position;
};

// One bar of the display: x is the partial's place across the pitch range (0 to 1), height its
// share of the display's height, opacity its alpha.
struct PartialBar
{
    int n;
    float x, height, opacity;
};

// Calls `bar` for every partial drawn, from the fundamental up, and tells whether the filter is
// drawn at all (its gain above -120 dB and every input finite); a filter whose decay lies at the
// bottom of the decay range is drawn but has no bars. Each partial lies n times the fundamental's
// frequency up (bent by the warp), loses 7.5 / decay dB of level and the factor 1 - damping^3 of
// opacity per step, and is shaped by the phase; partials below the pitch range are skipped
// without using up level or opacity.
bool forEachPartial (const PartialInputs& inputs, const juce::NormalisableRange<float>& pitchRange,
                     const juce::NormalisableRange<float>& decayRange, const std::function<void (const PartialBar&)>& bar);

// The comb filters' partials as vertical bars behind their cursors, one layer per filter, from the
// values the processor used last. Repaints at most 30 times a second, when a shown parameter's
// modulated value changed. Message thread.
class Visualization : public juce::Component,
                      public Notifier::GraphicalListener
{
public:
    class Filter : public juce::Component
    {
    public:
        Filter (Visualization& visualization, const CombFilter& filter);
        void paint (juce::Graphics&) override;

        Visualization& visualization;
        const CombFilter& filter;
        juce::Colour colour { 0x00000000 };
    };

    // The filters are the processor's, in index order.
    explicit Visualization (const std::array<const CombFilter*, numFilters>& filters);
    ~Visualization() override;

    void notifierCallback() override { repaint(); }
    void resized() override;

    Filter& getFilter (int index) { return *filters[(size_t) index]; }

    juce::NormalisableRange<float> pitchRange { 0.0f, 1.0f };
    juce::NormalisableRange<float> decayRange { 0.0f, 1.0f };

private:
    std::array<std::unique_ptr<Filter>, numFilters> filters;
};

} // namespace tep::comb
