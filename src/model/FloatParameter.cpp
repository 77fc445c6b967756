#include "model/FloatParameter.h"

#include <cmath>

namespace tep
{

FloatParameter::FloatParameter (const juce::Identifier& id, const juce::String& name, juce::String descriptionIn,
                                juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds)
    : MappableParameter (id, name, std::move (range), defaultValue, smoothingSeconds),
      description (std::move (descriptionIn)),
      rampStart (normalisedDefault),
      rampTarget (normalisedDefault)
{
}

float FloatParameter::getValue() const
{
    return value.load();
}

void FloatParameter::setValue (float newValue)
{
    // Only the first outside change after a ramp start tells the listener that the user took over.
    if (! touched.exchange (true) && value.load() != newValue)
        rampListener.load()->rampInterrupted();

    value.store (newValue);
}

juce::String FloatParameter::getText (float normalisedValue, int) const
{
    return juce::String (convertFrom0to1 (normalisedValue));
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (text.getFloatValue());
}

void FloatParameter::valueWillChange (float)
{
}

void FloatParameter::advanceBlock()
{
    if (const auto step = rampStep.load(); step != 0.0f)
        advanceRamp (step);
    else if (const auto rate = approachRate.load(); rate > 0.0f)
        advanceApproach (rate);

    advanceSmoothing();
}

void FloatParameter::advanceRamp (float step)
{
    if (touched.load())
    {
        // The value was set from outside: the ramp ends where the value is.
        rampStep.store (0.0f);
        rampListener.load()->rampEnded();
        return;
    }

    const auto position = rampPosition.load() + step;
    rampPosition.store (position);

    if (position >= 1.0f)
    {
        rampStep.store (0.0f);
        value.store (rampTarget.load());
        notifier.notify();
        rampListener.load()->rampEnded();
        return;
    }

    const auto start = rampStart.load();
    const auto shaped = position * position * (3.0f - 2.0f * position);
    value.store (start + (rampTarget.load() - start) * shaped);
    notifier.notify();
}

void FloatParameter::advanceApproach (float rate) noexcept
{
    const auto current = value.load();
    const auto next = current + (rampTarget.load() - current) * rate;
    // A rate or target out of bounds must not carry the value out of 0 to 1 (nor to NaN).
    value.store (std::isnan (next) ? current : juce::jlimit (0.0f, 1.0f, next));
    notifier.notify();
}

void FloatParameter::startRamp (float plainTarget, float step)
{
    const auto start = pendingStart.take().value_or (value.load());
    const auto target = pendingTarget.take().value_or (convertTo0to1 (plainTarget));
    const auto s = pendingStep.take().value_or (step);

    if (s > 0.0f && std::abs (target - start) > rampThreshold)
    {
        if (rampStep.load() > 0.0f)
            rampListener.load()->rampEnded();

        rampStart.store (start);
        rampTarget.store (target);
        rampPosition.store (0.0f);
        rampStep.store (s);
        valueWillChange (plainTarget);
        rampListener.load()->rampStarted();
    }

    touched.store (false);
}

void FloatParameter::setRampListener (RampListener* listener) noexcept
{
    rampListener.store (listener != nullptr ? listener : &dummyRampListener);
}

void FloatParameter::setApproach (float normalisedTarget, float rate) noexcept
{
    rampTarget.store (normalisedTarget);
    approachRate.store (rate);
}

void FloatParameter::endApproach() noexcept
{
    approachRate.store (0.0f);
}

} // namespace tep
