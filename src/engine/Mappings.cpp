/*
 * Connects the mappings table to the patch. startFollowing registers it with both chains and the
 * given documents; moduleAdded then follows each added module's document. stopFollowing leaves all
 * of these, including the documents of modules still in the chains. Listeners of the table live in
 * a list made on the first addListener, and handleAsyncUpdate calls mappingsChanged on each in
 * order.
 */
#include "engine/Mappings.h"

namespace tep::common
{

namespace
{
// Null when the module's document is not a mapped document, so callers skip that module.
MappedDocument* mappedDocumentOf (ModuleProcessorWrapper& module)
{
    return dynamic_cast<MappedDocument*> (&module.getDocument());
}
} // namespace

Mappings::Mappings (ModuleGraphProcessor& unitChainToFollow, ModulationGraphProcessor& modulationChainToFollow,
                    juce::Array<MappedDocument*>&& documentsToFollow)
    : unitChain (unitChainToFollow),
      modulationChain (modulationChainToFollow),
      documents (std::move (documentsToFollow))
{
}

Mappings::~Mappings()
{
    stopFollowing();
    // Drops a mappingsChanged still queued, so that it cannot reach listeners of a table being
    // destroyed.
    cancelPendingUpdate();
}

void Mappings::startFollowing()
{
    // The flag makes a second start a no-op, so no list gets the table twice.
    if (following)
        return;

    following = true;
    unitChain.addListener (static_cast<ModuleGraphProcessor::Listener*> (this));
    modulationChain.addListener (static_cast<ModuleGraphProcessor::Listener*> (this));

    for (auto* document : documents)
        if (document != nullptr)
            document->addListener (static_cast<MappedDocument::Listener*> (this));
}

void Mappings::stopFollowing()
{
    if (! following)
        return;

    following = false;
    unitChain.removeListener (static_cast<ModuleGraphProcessor::Listener*> (this));
    modulationChain.removeListener (static_cast<ModuleGraphProcessor::Listener*> (this));

    for (auto* document : documents)
        if (document != nullptr)
            document->removeListener (static_cast<MappedDocument::Listener*> (this));

    // The chains outlive the table: their modules' documents must not keep a pointer to it.
    for (auto* chain : { &unitChain, static_cast<ModuleGraphProcessor*> (&modulationChain) })
        for (const auto& module : chain->getModules())
            if (auto* document = mappedDocumentOf (*module))
                document->removeListener (static_cast<MappedDocument::Listener*> (this));
}

void Mappings::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    if (listeners == nullptr)
        listeners = std::make_unique<OrderedListenerList<Listener>>();

    listeners->add (listener);
}

void Mappings::removeListener (Listener* listener)
{
    if (listeners != nullptr)
        listeners->remove (listener);
}

void Mappings::handleAsyncUpdate()
{
    if (listeners != nullptr)
        listeners->call ([] (Listener& l) { l.mappingsChanged(); });
}

void Mappings::moduleAdded (int, ModuleProcessorWrapper* module)
{
    // A module whose document is not a mapped document is not followed.
    if (module == nullptr)
        return;

    if (auto* document = mappedDocumentOf (*module))
        document->addListener (static_cast<MappedDocument::Listener*> (this));
}

} // namespace tep::common
