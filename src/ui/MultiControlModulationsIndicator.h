#pragma once

#include "engine/ModulatedParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tep
{

class FloatParameter;

// One ring per modulation source that drives any of a set of parameters, each source once, in the
// order of the sources in the modulation chain: a row from the left, or a column from the bottom.
// Takes no mouse clicks. Message thread only; the parameters must outlive it.
class MultiControlModulationsIndicator : public juce::Component,
                                         public ModulatedParameter::Listener
{
public:
    // Keeps the modulatable parameters of the list. Layout 0: a row; any other: a column.
    MultiControlModulationsIndicator (const juce::Array<FloatParameter*>& parameters, int layout);
    ~MultiControlModulationsIndicator() override;

    void modulationsChanged() override;
    void paint (juce::Graphics&) override;

    // The sources drawn, in drawing order.
    std::vector<ModulationSource*> getSources() const;
    // The ring cells for the current sources and size, in drawing order.
    std::vector<juce::Rectangle<float>> getCells() const;

private:
    const int layout;
    std::vector<ModulatedParameter*> parameters;
};

} // namespace tep
