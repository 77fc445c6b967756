/*
 * Test doubles for modulation, with a source type whose processors make TestInstance objects that
 * report their lifetime and on/off state into a shared SourceProbe. TestSources is a
 * ModulationSources lookup over sources the test owns, ModulatedHost is a document with a fixed
 * set of parameters, and there are small helpers for setting values and polling notifiers. Data
 * runs from a source's processor, built by makeTestSourceDescription, to one instance per link,
 * and each instance reads its source's own "level". The probe must outlive every processor and
 * instance, since they hold references to it.
 */
#pragma once

#include "engine/Globals.h"
#include "engine/ModulatedParameter.h"
#include "engine/ModulatedValueReader.h"
#include "engine/ModulationSource.h"
#include "model/ModuleDocument.h"
#include "model/Notifier.h"
#include "support/ParameterHost.h"

#include <map>
#include <memory>
#include <vector>

namespace tep::test
{

// What the test sources' processors and instances did.
struct SourceProbe
{
    // Raised once per processor construction; the processor also keeps the new count as its
    // generation, so the first processor is generation 1.
    int processors = 0;
    int instancesMade = 0;
    int switchedOff = 0; // live instances currently switched off
    // Live instances per link; entries are decremented but never erased, so a link whose count
    // fell to zero and one never seen both read as 0.
    std::map<const ModulationSource::ParameterLink*, int> live;

    int liveFor (const ModulationSource::ParameterLink* link) const
    {
        const auto found = live.find (link);
        // find rather than operator[], so asking about an unknown link leaves the map unchanged in
        // a const method.
        return found == live.end() ? 0 : found->second;
    }

    int liveTotal() const
    {
        int total = 0;
        for (const auto& [link, count] : live)
            total += count;
        return total;
    }
};

// Produces the modulated value of its source's "level" (-1 to 1, default 0.5), through a reader
// of its own: sources connected to "level" feed every instance, as in a real modulation graph.
class TestInstance : public ModulationSource::Instance
{
public:
    TestInstance (ModulationSource::ParameterLink& l, ModulatedParameter& level, SourceProbe& p, int generationIn)
        : Instance (l), reader (level), probe (p), generation (generationIn)
    {
        ++probe.instancesMade;
        // Counted under the link the instance serves, so liveFor tells how many readers' instances
        // one link currently has.
        ++probe.live[&link];
    }

    ~TestInstance() override
    {
        // Mirrors the constructor; an instance destroyed while switched off also leaves the
        // switched-off count.
        --probe.live[&link];
        if (! active)
            --probe.switchedOff;
    }

    void setActive (bool shouldBeActive) override
    {
        // Only a real change moves the count, so repeated calls with the same state keep
        // switchedOff equal to the live instances that are off.
        if (shouldBeActive != active)
            probe.switchedOff += shouldBeActive ? -1 : 1;

        active = shouldBeActive;
        reader.setActive (shouldBeActive);
    }

    // The block rate goes straight to the instance's own reader of "level".
    float getNextValue (float blockRate) override { return reader.getValue (blockRate); }

    ModulatedValueReader reader;
    SourceProbe& probe;
    // The number of the processor that made this instance, telling a test which processor's
    // instances are alive.
    const int generation;
    bool active = true;
};

class TestSourceProcessor : public ModulationProcessor
{
public:
    TestSourceProcessor (SourceProbe& p, Document& document)
        : probe (p),
          level (dynamic_cast<ModulatedParameter&> (*document.getParameter ("level"))),
          generation (++probe.processors)
    {
    }

    std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& link) override
    {
        return std::make_unique<TestInstance> (link, level, probe, generation);
    }

    SourceProbe& probe;
    ModulatedParameter& level;
    const int generation;
};

inline ModuleDescription makeTestSourceDescription (SourceProbe& probe)
{
    ModuleDescription d;
    d.id = "TEPTestSource";
    d.name = "Test Source";
    d.description = "Sends its level";
    // Captures nothing and builds a fresh layout on each call; "level" spans -1 to 1 with default
    // 0.5.
    d.makeParameters = [] {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<ModulatedFloatParameter> ("level", "Level", "Value sent",
                                                               juce::NormalisableRange<float> (-1.0f, 1.0f), 0.5f, 0.0f));
        return layout;
    };
    // Captures the probe by reference, so the probe must outlive every copy of this description
    // and every processor it makes.
    d.createProcessor = [&probe] (ProcessorSettings, Document& document, const juce::File&) {
        return std::make_unique<TestSourceProcessor> (probe, document);
    };
    // Matches the range of "level"; the name test reads its minimum of -1.
    d.outputRange = { -1.0f, 1.0f };
    return d;
}

// The lookup by id over the sources the test made.
class TestSources : public ModulationSources
{
public:
    // One description, built here, is shared by every source made through the one-argument add.
    TestSources (Globals& g, SourceProbe& p) : globals (g), description (makeTestSourceDescription (p)) {}

    bool closesLoop (ModulationSource& source, const Document* target) override
    {
        return closesModulationLoop (source, target);
    }

    // Linear search over the owned sources; the first with the id wins, and null comes back when
    // none has it.
    ModulationSource* findSourceById (int id) override
    {
        for (auto& source : sources)
            if (source->getId() == id)
                return source.get();
        return nullptr;
    }

    // Prepared (with a processor) unless asked otherwise.
    ModulationSource& add (int id, bool prepared = true) { return add (id, description, prepared); }

    ModulationSource& add (int id, const ModuleDescription& typeDescription, bool prepared = true)
    {
        // Held by unique_ptr, so the reference returned stays valid while the vector grows.
        sources.push_back (std::make_unique<ModulationSource> (typeDescription, globals, *this, id));
        if (prepared)
            prepare (*sources.back(), 48000.0f);
        return *sources.back();
    }

    static void prepare (ModulationSource& source, float sampleRate)
    {
        // One channel in and one out with 64-sample blocks, set before prepare as a parent would.
        source.setPlayConfigDetails (1, 1, sampleRate, 64);
        source.prepare (sampleRate);
    }

    static ModulatedParameter& level (ModulationSource& source)
    {
        return dynamic_cast<ModulatedParameter&> (*source.getDocument().getParameter ("level"));
    }

    Globals& globals;
    ModuleDescription description;
    // Clearing this vector destroys the sources, which the inert-connection test relies on.
    std::vector<std::unique_ptr<ModulationSource>> sources;
};

// A unit's document: "gain" (0 to 10, default 5), "steps" (0 to 4 in whole steps, default 2),
// the switch "on" (default on), "drywet" (0 to 1, default 0) and "plain", which cannot be modulated.
class ModulatedHost : public ParameterHost
{
public:
    // The document is bound to this host and gets the sources lookup and the undo manager.
    ModulatedHost (ModulationSources& sources, juce::UndoManager* undoManager)
        : document (*this, sources, undoManager, "TestUnit", makeLayout(), {})
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<ModulatedFloatParameter> ("gain", "Gain", "Level",
                                                               juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f, 0.0f));
        layout.add (std::make_unique<ModulatedFloatParameter> ("steps", "Steps", "Count",
                                                               juce::NormalisableRange<float> (0.0f, 4.0f, 1.0f), 2.0f, 0.0f));
        layout.add (std::make_unique<ModulatedBoolParameter> ("on", "On", "Switch", true, 1.0f));
        layout.add (std::make_unique<ModulatedFloatParameter> ("drywet", "Mix", "Crossfade between the dry and wet signal",
                                                               juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, 0.0f));
        // A plain FloatParameter, so param ("plain") would throw std::bad_cast.
        layout.add (std::make_unique<FloatParameter> ("plain", "Plain", "Not modulatable",
                                                      juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, 0.0f));
        return layout;
    }

    ModulatedParameter& param (const juce::String& id)
    {
        // Throws std::bad_cast for any parameter that is not modulated, such as "plain".
        return dynamic_cast<ModulatedParameter&> (*document.getParameter (id));
    }

    // Looks up the parameter's child node by id in the document's state tree.
    juce::ValueTree node (const juce::String& id) { return Document::findChildWithId (document.state, id); }

    ModuleDocument document;
};

// Sets a parameter's value from a plain value and lets the next block see it.
inline void setPlain (FloatParameter& parameter, float plain)
{
    // The plain value is converted to the 0..1 range before setting; advanceBlock makes it visible
    // to the next block.
    parameter.setValue (parameter.convertTo0to1 (plain));
    parameter.advanceBlock();
}

// Tells whether a Notifier was raised since the last look.
class RaiseProbe : public Notifier::ListenerBase
{
public:
    explicit RaiseProbe (Notifier& notifier) { subscribe (notifier, false); }
    // Nothing is done on the callback; raised polls instead.
    void notifierCallback() override {}
    bool raised() { return poll(); }
};

} // namespace tep::test
