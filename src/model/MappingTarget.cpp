/*
 * Binds a target to one parameter at a time and keeps that parameter's listeners up to date with
 * values the audio thread writes into it directly. Attaching registers the target as the
 * parameter's listener, lets the subclass bind itself, publishes the pointer and starts polling.
 * Detaching undoes these steps, telling this target's own listeners first.
 */
#include "model/MappingTarget.h"

#include "model/FloatParameter.h"

namespace tep
{

MappingTarget::MappingTarget()
    : Notifier::PooledTimerListener<30> ({})
{
    // Nothing to publish until the audio thread raises the Notifier.
    subscribe (*this, false);
}

MappingTarget::~MappingTarget()
{
    // Derived targets detach in their own destructors, while attached/detached still reach them.
    jassert (parameter.load() == nullptr);
}

void MappingTarget::attach (FloatParameter* newParameter)
{
    // Even attaching the same parameter again runs a full detach first.
    detach();

    if (newParameter == nullptr)
        return;

    newParameter->addListener (static_cast<juce::AudioProcessorParameter::Listener*> (this));
    attached (*newParameter);
    parameter.store (newParameter);
    listeners.call ([newParameter] (Listener& l) { l.targetAttached (newParameter); });
    startPolling();
}

void MappingTarget::detach()
{
    stopPolling();

    auto* old = parameter.load();
    if (old == nullptr)
        return;

    listeners.call ([old] (Listener& l) { l.targetDetached (old); });
    old->removeListener (static_cast<juce::AudioProcessorParameter::Listener*> (this));
    detached (*old);
    // Cleared last, so getParameter still returns old during targetDetached and detached.
    parameter.store (nullptr);
}

void MappingTarget::publishValue()
{
    if (auto* p = parameter.load())
    {
        publishing = true;
        p->sendValueChangedMessageToListeners (p->getValue());
        publishing = false;
    }
}

void MappingTarget::notifierCallback()
{
    publishValue();
}

} // namespace tep
