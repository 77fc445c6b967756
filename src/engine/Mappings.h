#pragma once

#include "engine/ModulationGraphProcessor.h"
#include "engine/ModuleGraphProcessor.h"
#include "model/MappedDocument.h"
#include "model/OrderedListenerList.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tep
{
class MappableParameter;
}

namespace tep::common
{

// Follows every mapped document of the patch: the documents given at construction and those of
// the modules of both chains as they are added. Bursts of mapping changes reach the listeners as
// one mappingsChanged on the message thread. Message thread only.
class Mappings : public MappedDocument::Listener,
                 public juce::AsyncUpdater,
                 public ModuleGraphProcessor::Listener
{
public:
    // The mappings window.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mappingsChanged() = 0;
    };

    ~Mappings() override;

    // Calls the function with every mapped parameter, in the order the mappings were made.
    virtual void forEachTarget (const std::function<void (MappableParameter&)>& function) = 0;

    // Adds the listener once, in order; null is ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void handleAsyncUpdate() override;

    // Follows the module's document, which tells its current mappings at once.
    void moduleAdded (int index, ModuleProcessorWrapper* module) override;
    void moduleRemoved (int) override {}
    void moduleMoved (int, int) override {}

protected:
    // Nothing is followed yet: the derived table starts following once it can take the replays.
    Mappings (ModuleGraphProcessor& unitChain, ModulationGraphProcessor& modulationChain,
              juce::Array<MappedDocument*>&& documents);

    // Registers with both chains (the modulation chain tells its sources at once) and then with
    // every given document (each tells its mappings at once).
    void startFollowing();
    // Leaves the chains, the given documents and the documents of the modules still in the chains.
    void stopFollowing();

    ModuleGraphProcessor& unitChain;
    ModulationGraphProcessor& modulationChain;
    juce::Array<MappedDocument*> documents;

private:
    // Made on first use.
    std::unique_ptr<OrderedListenerList<Listener>> listeners;
    bool following = false;
};

} // namespace tep::common
