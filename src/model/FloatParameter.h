#pragma once

#include "model/AtomicOptionalFloat.h"
#include "model/MappableParameter.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>

namespace tep
{

// The program's float parameter. Besides the smoothing of its base it moves its own value on the
// audio thread: along a snapshot ramp (smoothstep from a start to a target) or, while a slider
// is dragged elastically, by a fixed fraction of the remaining distance per block.
class FloatParameter : public MappableParameter
{
public:
    // Observer of the parameter's ramps. Called on the thread that causes the event, so
    // implementations only store atomics and raise notifiers.
    class RampListener
    {
    public:
        virtual ~RampListener() = default;
        // The value was set from outside for the first time since the last ramp start.
        virtual void rampInterrupted() = 0;
        virtual void rampStarted() = 0;
        // A ramp completed, was cancelled by an outside change or was replaced by a new one.
        virtual void rampEnded() = 0;
    };

    class DummyRampListener final : public RampListener
    {
    public:
        void rampInterrupted() override {}
        void rampStarted() override {}
        void rampEnded() override {}
    };

    // Conversions between plain values and texts.
    using ToText = std::function<juce::String (float)>;
    using FromText = std::function<float (const juce::String&)>;

    // A number with at most two decimals.
    static juce::String numberText (float plainValue);
    // The number at the start of the text (C locale, leading white space skipped), 0 when none;
    // "nan" and "inf" are no numbers.
    static float leadingNumber (const juce::String& text);

    // The origin, when given, is also a snap value. Empty text functions are accepted; converting
    // through them throws std::bad_function_call.
    FloatParameter (const juce::Identifier& id, const juce::String& name, juce::String description,
                    juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds,
                    const ToText& toText = numberText, const FromText& fromText = leadingNumber,
                    std::optional<float> origin = {}, std::initializer_list<float> snapValues = {});

    float getValue() const override;
    // Marks the value as touched, so that the next block ends a running ramp where it is.
    void setValue (float newValue) override;
    int getNumSteps() const override;
    // The text of the plain value; the maximum length is ignored.
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    // Called when a ramp starts, with the plain target.
    virtual void valueWillChange (float plainTarget);
    virtual juce::String valueToText (float plainValue) const;
    virtual float textToValue (const juce::String& text) const;

    // Ramps over the given time to a random value at most amount (0 to 1, normalised) away from
    // the current one, reflected at the ends of the range. Message or audio thread.
    void randomize (float amount, float seconds);

    // Audio thread, once per 64-sample block before the block is processed: moves the value
    // along a running ramp or approach, then smooths it. Never locks or allocates.
    void advanceBlock();

    // Starts a ramp from the value to the plain target, moving by step (a fraction of the whole
    // way) per block: step = 1 / (seconds * blocks per second); an infinite step lands on the
    // next block. Message or audio thread.
    void startRamp (float plainTarget, float step);

    // Null puts back the do-nothing listener. The parameter does not own the listener.
    void setRampListener (RampListener* listener) noexcept;

    // The elastic approach: while no ramp runs, each block covers this fraction of the distance
    // to the normalised target. A rate of 0 ends it.
    void setApproach (float normalisedTarget, float rate) noexcept;
    void endApproach() noexcept;

    const juce::String& getDescription() const noexcept { return description; }
    // Plain values: where controls draw the value from, and where they snap while dragging.
    const std::optional<float>& getOrigin() const noexcept { return origin; }
    const std::set<float>& getSnapValues() const noexcept { return snapValues; }

    // Targets closer than this to the start start no ramp.
    static constexpr float rampThreshold = 0.00001f;

protected:
    const juce::String description;
    const std::optional<float> origin;
    const std::set<float> snapValues;

    // Ramp state, normalised. A step of 0 means no ramp runs.
    std::atomic<float> rampStart;
    std::atomic<float> rampTarget;
    std::atomic<float> rampPosition { 0.0f };
    std::atomic<float> rampStep { 0.0f };
    // One-shot overrides that the next startRamp consumes.
    AtomicOptionalFloat pendingStart;
    AtomicOptionalFloat pendingTarget;
    AtomicOptionalFloat pendingStep;
    // A voice switch posts the one-shots of its linked parameters.
    friend class ActiveParameter;

    const ToText toText;
    const FromText fromText;

    // Set by an outside change of the value, cleared by startRamp.
    std::atomic<bool> touched { false };
    std::atomic<float> approachRate { 0.0f };
    DummyRampListener dummyRampListener;
    std::atomic<RampListener*> rampListener { &dummyRampListener };

private:
    void advanceRamp (float step);
    void advanceApproach (float rate) noexcept;
};

} // namespace tep
