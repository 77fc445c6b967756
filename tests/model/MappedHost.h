/*
 * Test host giving a ModuleDocument a fixed parameter layout and no modulation sources, so model
 * tests can build a real document with two mappable float parameters and one that cannot be
 * mapped. The document is handed this host, the empty sources and the caller's undo manager, and
 * the helpers reach its parameters and their state nodes by id.
 */
#pragma once

#include "model/FloatParameter.h"
#include "model/ModuleDocument.h"
#include "support/ParameterHost.h"

#include <memory>

namespace tep::test
{

class NoModulationSources : public ModulationSources
{
public:
    ModulationSource* findSourceById (int) override { return nullptr; }
    bool closesLoop (ModulationSource&, const Document*) override { return false; }
};

// A processor with a module document of the given state type: float parameters "gain" (0 to 10,
// default 5) and "mix" (0 to 1, default 0.5), a framework parameter "plain" that cannot be
// mapped, and data "count" (3).
class MappedHost : public ParameterHost
{
public:
    // The state type defaults to "band"; the trailing list seeds the data property "count" with 3.
    explicit MappedHost (juce::UndoManager* undoManager, const juce::Identifier& stateType = "band")
        : document (*this, sources, undoManager, stateType, makeLayout(), { { "count", 3 } })
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("gain", "Gain", "Level", juce::NormalisableRange<float> (0.0f, 10.0f),
                                                      5.0f, 0.01f));
        layout.add (std::make_unique<FloatParameter> ("mix", "Mix", "Balance", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      0.5f, 0.01f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "plain", 1 }, "Plain",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        return layout;
    }

    // Casts to FloatParameter, so callers pass "gain" or "mix".
    FloatParameter& param (const juce::String& id) { return *dynamic_cast<FloatParameter*> (document.getParameter (id)); }
    // Looks the parameter's node up in the document's current state, so after a replacement it
    // returns the new tree's node.
    juce::ValueTree node (const juce::String& id) { return Document::findChildWithId (document.state, id); }

    // Declared before document, so it is constructed first and can be handed to the document's
    // constructor.
    NoModulationSources sources;
    ModuleDocument document;
};

} // namespace tep::test
