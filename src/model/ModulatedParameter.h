#pragma once

#include "engine/ModulationSource.h"
#include "model/FloatParameter.h"
#include "model/ModulatedDocument.h"
#include "model/Notifier.h"
#include "model/OrderedListenerList.h"
#include "model/ValueTraits.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tep
{

class ModulatedValueReader;

// A float parameter that modulation sources can drive. It keeps one link per "MODULATION" child
// of its "PARAM" node, in the same order, and the readers that read it on the audio thread, and
// keeps every reader holding exactly one source instance per connection as connections come and
// go and as sources replace their processors. Its Notifier is raised when a reader's modulated
// value changes or a reader is switched.
//
// A connection whose instances would, through the readers of other sources' parameters, read
// this parameter again is a loop. Connections are checked for loops on the patch tree before they
// are wired (closesModulationLoop); should a loop come in some other way, the reader that finds
// it goes without the connection and the parameter records it in loopDetected, for
// connectModulation to take the connection back.
//
// Message thread only, apart from what the readers touch (link scales, activeReaders, the Notifier).
class ModulatedParameter : public FloatParameter,
                           public Notifier,
                           public ModulatedDocument::Connections::Listener,
                           public ModulationSource::Listener
{
public:
    // Implemented by the controls that draw modulations.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The connections of the parameter, or a source it is connected to, changed.
        virtual void modulationsChanged() = 0;
    };

    ModulatedParameter (const juce::Identifier& id, const juce::String& name, juce::String description,
                        juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds,
                        const ToText& toText = numberText, const FromText& fromText = leadingNumber,
                        std::optional<float> origin = {}, std::initializer_list<float> snapValues = {});
    ~ModulatedParameter() override;

    using FloatParameter::addListener;
    using FloatParameter::removeListener;
    // Adds the listener once; removal during a call is safe.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Connects every child of the bound node, in order. Called by the document after binding.
    void connectAll();

    // Removes the link's node through the undo manager, optionally in a new transaction named
    // "disconnect <parameter> from <source>". The link goes when the node does.
    void disconnect (ModulationSource::ParameterLink& link, bool withUndo);

    // Drops every link without editing any tree. Used before the parameter is bound to a new node.
    void disconnectAll();

    void connectionAdded (ModulationSource& source, ModulatedDocument::Connection connection, int index) override;
    void connectionRemoved (int index) override;
    void sourceInstanceAdded (ModulationSource& source) override;
    void sourceInstanceRemoved (ModulationSource& source) override;
    void notifyListeners() override;

    const std::vector<std::unique_ptr<ModulationSource::ParameterLink>>& getLinks() const noexcept { return links; }
    const std::vector<ModulatedValueReader*>& getReaders() const noexcept { return readers; }
    int getNumActiveReaders() const noexcept { return activeReaders.load(); }

    // Bound by the document to the "PARAM" node.
    ModulatedDocument::Connections connections;
    // Set when adding a connection ran into a loop; cleared by connectModulation.
    bool loopDetected = false;

private:
    friend class ModulatedValueReader;

    void callListeners();
    // convertFrom0to1 of a normalised value in 0..1, remembered for the last value asked: the
    // readers of a parameter (one per voice) mostly ask for the same value every block. Any
    // thread; never allocates.
    float plainValueOf (float normalised) const noexcept;
    // Connects every reader to the link; a loop sets loopDetected and returns false.
    bool connectReaders (ModulationSource::ParameterLink& link);
    void disconnectReaders (ModulationSource::ParameterLink& link);

    // Registered readers that are switched on; readers change it from any thread.
    std::atomic<int32_t> activeReaders { 0 };
    // In registration order; not owned.
    std::vector<ModulatedValueReader*> readers;
    std::vector<std::unique_ptr<ModulationSource::ParameterLink>> links;
    OrderedListenerList<Listener> listeners;
    // True exactly while one of the readers creates a source instance.
    bool connecting = false;
    // The last value plainValueOf worked out (high half) and its argument (low half); a NaN
    // argument until the first.
    mutable std::atomic<uint64_t> lastPlainValue { 0x7FC00001u };
};

// A continuous modulatable parameter; the base of the modulatable value kinds.
class ModulatedFloatParameter : public ModulatedParameter
{
public:
    using ModulatedParameter::ModulatedParameter;
};

// A modulatable switch: a positive modulation inverts it.
class ModulatedBoolParameter : public BoolTrait<ModulatedParameter>
{
public:
    using BoolTrait<ModulatedParameter>::BoolTrait;
};

// Whether a connection from the source to a parameter of the given document would close a
// modulation loop: whether that document is the source's own or the document of a source that,
// through the wired connections of the sources' parameters, modulates it. Only a modulation
// source's document can be on a loop; the readers need not exist. Message thread.
bool closesModulationLoop (ModulationSource& source, const Document* targetDocument);

// Makes a connection from the source to the parameter: appends a "MODULATION" node with
// "source" = the source's id and "scale" = 1 (0 with zeroScale) to the connections' node,
// optionally in a new transaction named "connect <source> to <parameter>". A connection that
// would close a modulation loop is refused, leaving neither a node nor (with undo) a
// transaction: the result is then false, and loopDetected is set. Connections without a node report success and change
// nothing. Message thread.
bool connectModulation (ModulatedDocument::Connections& connections, ModulationSource& source,
                        ModulatedParameter& parameter, bool withUndo, bool zeroScale);

} // namespace tep
