#pragma once

#include "model/ChoiceParameter.h"
#include "model/FloatParameter.h"
#include "model/MappedHost.h"
#include "model/ModuleDocument.h"
#include "support/ParameterHost.h"

#include <memory>

namespace tep::test
{

// A unit document for the controls: an on/off "bypass", a choice "choice" of A, B, C at C, a
// range "low" (0.2) .. "high" (0.8) in 0 .. 1, and data "channel" (2) and "mask" (0b0101), on
// its own undo manager.
class ControlsHost : public ParameterHost
{
public:
    ControlsHost() : document (*this, sources, &undoManager, "band", makeLayout(), { { "channel", 2 }, { "mask", 5 } }) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("bypass", "Bypass", "Bypass the unit",
                                                      juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 0.0f, 0.0f));
        layout.add (std::make_unique<ChoiceParameter> ("choice", "Choice", "Pick one", juce::StringArray { "A", "B", "C" }, 2));
        layout.add (std::make_unique<FloatParameter> ("low", "Low", "Lower end", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      0.2f, 0.0f));
        layout.add (std::make_unique<FloatParameter> ("high", "High", "Upper end", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      0.8f, 0.0f));
        return layout;
    }

    FloatParameter& param (const juce::String& id) { return *dynamic_cast<FloatParameter*> (document.getParameter (id)); }
    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }
    void setPlain (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }

    juce::UndoManager undoManager;
    NoModulationSources sources;
    ModuleDocument document;
};

} // namespace tep::test
