#pragma once

#include "files/UnitDocument.h"
#include "files/UnitPresetController.h"
#include "model/BoolParameter.h"
#include "model/FastMath.h"
#include "support/ParameterHost.h"

#include <memory>
#include <vector>

namespace tep::test
{

class NoSources : public ModulationSources
{
public:
    ModulationSource* findSourceById (int) override { return nullptr; }
    bool closesLoop (ModulationSource&, const Document*) override { return false; }
};

// A unit as its wrapper would hold it: a document with the wrapper's "bypass", "preset" and
// "randomize" and the editor's data, the excluded-identifier list, and a snapshot controller.
// Own parameters: "gain" (0 to 10, default 5), "mix" (0 to 1, default 0.5) and, after them, the
// voice switch "on" (default off); data "colour" ("red").
class UnitHost : public ParameterHost
{
public:
    explicit UnitHost (juce::UndoManager* undoManager, const juce::Identifier& type = "TEPTestUnit",
                       juce::AudioProcessorValueTreeState::ParameterLayout layout = makeLayout())
        : document (*this, sources, undoManager, type, addWrapperParameters (std::move (layout)),
                    { { "colour", "red" }, { "editorAspectRatio", 1.5 } }, excludedIds),
          controller (*this, document)
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<FloatParameter> ("gain", "Gain", "Level", juce::NormalisableRange<float> (0.0f, 10.0f),
                                                      5.0f, 0.0f));
        layout.add (std::make_unique<FloatParameter> ("mix", "Mix", "Balance", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                      0.5f, 0.0f));
        layout.add (std::make_unique<ActiveParameter> ("on", "On", "Voice on", false, 1.0f));
        return layout;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout addWrapperParameters (
        juce::AudioProcessorValueTreeState::ParameterLayout layout)
    {
        layout.add (std::make_unique<BoolParameter> ("bypass", "Bypass", "Bypass", false, 1.0f));
        layout.add (std::make_unique<FloatParameter> ("preset", "Preset", "Snapshot",
                                                      juce::NormalisableRange<float> (0.0f, 8.0f, 1.0f), 0.0f, 0.0f));
        layout.add (std::make_unique<FloatParameter> ("randomize", "Randomize", "Randomize",
                                                      juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, 0.0f));
        return layout;
    }

    FloatParameter& param (const juce::String& id) { return *dynamic_cast<FloatParameter*> (document.getParameter (id)); }
    juce::ValueTree node (const juce::String& id) { return Document::findChildWithId (document.state, id); }

    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    // A change from the interface: through the host, as a slider would.
    void setPlain (const juce::String& id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // One 64-sample block of the wrapper: every float parameter advances.
    void advanceBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            for (auto* p : getParameters())
                if (auto* f = dynamic_cast<FloatParameter*> (p))
                    f->advanceBlock();
    }

    std::vector<juce::Identifier> excludedIds { "bypass", "editorAspectRatio", "editorMaximized", "preset", "randomize" };
    NoSources sources;
    common::UnitDocument document;
    common::UnitPresetController controller;
};

// Counts the raises of a Notifier when polled.
class NotifierProbe : public Notifier::ListenerBase
{
public:
    explicit NotifierProbe (Notifier& notifier) { subscribe (notifier, false); }
    void notifierCallback() override {}
};

} // namespace tep::test
