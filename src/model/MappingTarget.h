#pragma once

#include "model/Notifier.h"
#include "model/OrderedListenerList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace tep
{

class FloatParameter;

// Something a parameter can be mapped to: the target moves the parameter from its own input
// (on the audio thread, which then raises this Notifier) and follows the parameter's changes.
// While attached it polls its Notifier on the shared 30 Hz timer and republishes the value
// that the audio thread set directly.
class MappingTarget : public juce::AudioProcessorParameter::Listener,
                      public Notifier,
                      public Notifier::PooledTimerListener<30>
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Called while the parameter still points to the target.
        virtual void targetDetached (FloatParameter* parameter) = 0;
        virtual void targetAttached (FloatParameter* parameter) = 0;
    };

    ~MappingTarget() override;

    // Attaches to the parameter after detaching from any other. Null only detaches.
    virtual void attach (FloatParameter* newParameter);
    virtual void detach();
    // Tells the parameter's listeners its current value, which the audio thread set directly.
    virtual void publishValue();

    void notifierCallback() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    FloatParameter* getParameter() const noexcept { return parameter.load(); }
    bool isPublishing() const noexcept { return publishing; }

    // Echo suppression after the target's own input moved the parameter, in units of 2^-24 s.
    // The audio thread sets it and counts it down; while above 0 the target does not echo.
    std::atomic<int32_t> hold { 0 };
    static constexpr int32_t holdAfterInput = 0x800000; // 0.5 s

protected:
    MappingTarget();

    virtual void attached (FloatParameter& newParameter) = 0;
    virtual void detached (FloatParameter& oldParameter) = 0;

    std::atomic<FloatParameter*> parameter { nullptr };
    OrderedListenerList<Listener> listeners;
    bool publishing = false;
};

} // namespace tep
