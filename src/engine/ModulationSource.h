#pragma once

#include "engine/Globals.h"
#include "engine/ModuleProcessor.h"
#include "engine/ModuleProcessorWrapper.h"
#include "model/ModuleDocument.h"
#include "model/Nocopy.h"
#include "model/OrderedListenerList.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tep
{

class ModulatedParameter;
class ModulationProcessor;

// One module of the modulation chain. Its processor does not process audio: it makes one
// instance per reader and connection, and each instance produces one value per block for the
// reader that owns it. The source keeps the links of the connections made to it and tells the
// connected parameters before its processor goes and after a new one exists, so that no reader
// keeps an instance of a processor that is gone. Message thread only.
class ModulationSource : public ModuleProcessorWrapper,
                         public juce::ChangeBroadcaster,
                         public juce::Value::Listener,
                         public ModuleProcessorWrapper::Listener
{
public:
    // Implemented by the modulated parameters.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The source's new processor can make instances.
        virtual void sourceInstanceAdded (ModulationSource& source) = 0;
        // The source's processor is about to be replaced: drop its instances.
        virtual void sourceInstanceRemoved (ModulationSource& source) = 0;
        // The source moved in the modulation chain.
        virtual void notifyListeners() = 0;
    };

    // One connection between a source and a parameter, created, owned and deleted by the
    // parameter. It follows the connection's "scale" for the audio thread and is listed by its
    // source while it exists.
    class ParameterLink : private tep::Nocopy,
                          public juce::Value::Listener
    {
    public:
        ParameterLink (const juce::ValueTree& connection, juce::UndoManager* undoManager,
                       ModulatedParameter& parameter, ModulationSource& source);
        ~ParameterLink() override;

        // Stores the node's "scale" for the audio thread.
        void valueChanged (juce::Value& value) override;

        // The "MODULATION" node.
        juce::ValueTree connection;
        juce::UndoManager* const undoManager;
        ModulatedParameter* const parameter;
        // Null once the source is gone.
        ModulationSource* source;
        // Read by the audio thread.
        std::atomic<float> scale { 0.0f };
        // The node's "scale"; controls edit the depth through it (with undo).
        juce::Value scaleValue;
    };

    // The per-connection generator, owned by one reader. getNextValue and often setActive run
    // on the audio thread; it is made and released on the message thread.
    class Instance : private tep::Nocopy
    {
    public:
        explicit Instance (ParameterLink& linkToUse) : link (linkToUse) {}
        virtual ~Instance() = default;

        // Switched off, an instance may stop its work; an instance that holds readers of its own
        // source's parameters passes the call on to them.
        virtual void setActive (bool) {}
        // One block's value, within the source's output range.
        virtual float getNextValue (float blockRate) = 0;

        ParameterLink& link;
    };

    ModulationSource (const ModuleDescription& description, Globals& globals, ModulationSources& sources, int id);
    ~ModulationSource() override;

    ModuleDocument& getDocument() override { return document; }

    // The name the user gave, or "Modulation <id + 1> (<type name>)" while there is none.
    juce::String getDisplayName() const;

    // Adds the listener once; null is ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    using ModuleProcessorWrapper::addListener;
    using ModuleProcessorWrapper::removeListener;

    // The current processor as a maker of instances, or null.
    ModulationProcessor* getModulationProcessor() const noexcept;

    int getId() const noexcept { return id; }
    int getIndex() const noexcept { return index; }
    // Set by the modulation chain when it places the source; the listeners are told.
    void setIndex (int newIndex);
    const ModuleDescription::Range& getOutputRange() const noexcept { return outputRange; }
    // The processor's parameters in order; null for one that is not a float parameter.
    const std::vector<FloatParameter*>& getFloatParameters() const noexcept { return parameters; }
    // The links of the connections made to this source, in the order they were made.
    const std::vector<ParameterLink*>& getLinks() const noexcept { return links; }

    void valueChanged (juce::Value& value) override;
    void processorWillChange() override;
    void processorChanged (ModuleProcessor* newProcessor) override;

private:
    friend class ParameterLink;
    void addLink (ParameterLink* link);
    void removeLink (ParameterLink* link);

    ModuleDocument document;
    const int id;
    int index = -1;
    const juce::String defaultName;
    const ModuleDescription::Range outputRange;
    juce::Value nameValue;
    std::vector<FloatParameter*> parameters;
    std::vector<ParameterLink*> links;
    OrderedListenerList<Listener> listeners;
};

// The processor of a modulation source: a factory of instances. It computes nothing per block
// by itself.
class ModulationProcessor : public ModuleProcessor
{
public:
    // Message thread, called only by readers. The instance is the caller's.
    virtual std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& link) = 0;
};

} // namespace tep
