/*
 * Turns one comb filter's shown parameters into partial bars and draws them. forEachPartial walks
 * the harmonics and hands each visible one to a callback. Each Filter layer's paint reads its
 * filter's shown values, runs them through forEachPartial and fills one thin rectangle per bar.
 * Visualization owns one layer per comb filter, stacks them over the same bounds and holds the
 * pitch and decay ranges that every layer maps through.
 */
#include "units/comb/CombPartials.h"

#include "units/comb/CombFilter.h"

#include <cmath>

namespace tep::comb
{

bool forEachPartial (const PartialInputs& in, const juce::NormalisableRange<float>& pitchRange,
                     const juce::NormalisableRange<float>& decayRange, const std::function<void (const PartialBar&)>& bar)
{
    const auto p = in.pitch, t = in.decay, g = in.gain, d = in.damping, w = in.inharmonicity, q = in.position;
    const auto finite = [] (float x) { return std::isfinite (x); };
    if (! (g > -120.0f) || ! (finite (p) && finite (t) && finite (d) && finite (w) && finite (g) && finite (q)))
        return false;

    // Level lost per partial, dB.
    const auto perPartial = std::exp2 (-1.245723f / t) < 1.9073486e-6f ? -std::numeric_limits<float>::infinity()
                                                                        : -1.245723f / t * 6.0206f;
    // This is the decay's skewed place in its range. At or below the bottom, or when it is NaN,
    // the filter counts as drawn but yields no bars.
    const auto y = std::pow ((t - decayRange.start) / (decayRange.end - decayRange.start), decayRange.skew);
    if (! (y > 0.0001f))
        return true;

    const auto fundamental = std::exp2 (p / 12.0f) * 0.122312196f;
    // This is the opacity factor per drawn bar. Damping 0.5 gives 0.875, so the loop ends after 35
    // bars; damping 1 leaves a single bar; damping 0 never ends the loop early.
    const auto fade = 1.0f - d * d * d;
    float opacity = 1.0f;
    float level = g;
    for (int n = 1; n <= 199; ++n)
    {
        const auto nf = (float) n;
        const auto pn = 12.0f * std::log2 ((8.175799f * nf + 3.2703197f * w * std::cos (5.0f * w * w * nf)) * fundamental);
        if (pn < pitchRange.start)
            continue;
        if (pn > pitchRange.end || opacity < 0.01f)
            break;

        const auto x = juce::jlimit (0.0f, 1.0f, pitchRange.convertTo0to1 (pn));
        // The fundamental always gets 1. At position 1 the cosine alternates, so even-numbered
        // partials get 0 and odd ones get 1. The root's argument stays between 1 - q and 1.
        const auto c = std::sqrt (1.0f + q * (0.5f * std::cos (juce::MathConstants<float>::pi * q * (nf - 1.0f)) - 0.5f));
        // Level maps -120..0 dB linearly onto 0..1, so a bar at -30 dB stands 0.75 of y high. A
        // per-partial loss of -infinity flattens every bar after the first.
        const auto height = y * std::max (1.0f + level / 120.0f, 0.0f) * c;
        bar ({ n, x, height, opacity });

        opacity *= fade;
        level += perPartial;
    }
    return true;
}

//==============================================================================
Visualization::Filter::Filter (Visualization& owner, const CombFilter& filterToShow)
    : visualization (owner), filter (filterToShow)
{
    setInterceptsMouseClicks (false, false);
}

void Visualization::Filter::paint (juce::Graphics& g)
{
    const auto& shown = filter.getShownValues();
    const PartialInputs inputs { shown.pitch.load (std::memory_order_relaxed),
                                 shown.decay.load (std::memory_order_relaxed),
                                 shown.gain.load (std::memory_order_relaxed),
                                 shown.damping.load (std::memory_order_relaxed),
                                 shown.inharmonicity.load (std::memory_order_relaxed),
                                 shown.position.load (std::memory_order_relaxed) };
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    bool filled = false;
    forEachPartial (inputs, visualization.pitchRange, visualization.decayRange, [&] (const PartialBar& bar) {
        if (! filled)
        {
            g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0), 0.0f, h, colour, 0.0f, 0.0f, false));
            filled = true;
        }
        g.setOpacity (bar.opacity);
        g.fillRect (juce::Rectangle<float> (bar.x * w - 0.5f, std::min (h * (1.0f - bar.height), h), 1.0f, h * bar.height));
    });
}

//==============================================================================
Visualization::Visualization (const std::array<const CombFilter*, numFilters>& combFilters)
    : GraphicalListener (this, 30, {})
{
    setInterceptsMouseClicks (false, false);
    for (size_t i = 0; i < filters.size(); ++i)
    {
        filters[i] = std::make_unique<Filter> (*this, *combFilters[i]);
        addAndMakeVisible (*filters[i]);
    }
}

Visualization::~Visualization() = default;

void Visualization::resized()
{
    for (auto& filter : filters)
        filter->setBounds (getLocalBounds());
}

} // namespace tep::comb
