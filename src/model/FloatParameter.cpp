#include "model/FloatParameter.h"

#include "model/Formatters.h"
#include "model/RandomSeed.h"

#include <cmath>

namespace tep
{

namespace
{

std::set<float> makeSnapValues (std::initializer_list<float> values, std::optional<float> origin)
{
    std::set<float> result (values);
    if (origin.has_value())
        result.insert (*origin);
    return result;
}

} // namespace

juce::String FloatParameter::numberText (float plainValue)
{
    return formatNumber (2, plainValue, 0.0f);
}

float FloatParameter::leadingNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    return readLeadingNumber (p, false);
}

FloatParameter::FloatParameter (const juce::Identifier& id, const juce::String& name, juce::String descriptionIn,
                                juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds,
                                const ToText& toTextIn, const FromText& fromTextIn,
                                std::optional<float> originIn, std::initializer_list<float> snapValuesIn)
    : MappableParameter (id, name, std::move (range), defaultValue, smoothingSeconds),
      description (std::move (descriptionIn)),
      origin (originIn),
      snapValues (makeSnapValues (snapValuesIn, originIn)),
      rampStart (normalisedDefault),
      rampTarget (normalisedDefault),
      toText (toTextIn),
      fromText (fromTextIn)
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

int FloatParameter::getNumSteps() const
{
    if (range.interval > 0.0f)
        return (int) ((range.end - range.start) / range.interval) + 1;

    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String FloatParameter::getText (float normalisedValue, int) const
{
    return valueToText (convertFrom0to1 (normalisedValue));
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    // A text that means no number (infinity times a factor of 0, say) leaves the value as it is:
    // NaN would pass the range's clamp and stop every later ramp.
    const auto plain = textToValue (text);
    return std::isnan (plain) ? getValue() : convertTo0to1 (plain);
}

void FloatParameter::valueWillChange (float)
{
}

juce::String FloatParameter::valueToText (float plainValue) const
{
    return toText (plainValue);
}

float FloatParameter::textToValue (const juce::String& text) const
{
    return fromText (text);
}

void FloatParameter::randomize (float amount, float seconds)
{
    rampListener.load()->rampInterrupted();

    // amount times a uniform number in -1 to 1
    const auto draw = (float) (int32_t) drawRandom() * (1.0f / 2147483648.0f);
    auto r = value.load() + amount * draw;

    // One reflection keeps the target inside 0 to 1 for amounts up to 1.
    if (r < 0.0f)
        r = -r;
    else if (r >= 1.0f)
        r = 2.0f - r;

    // Unprepared (no blocks per second) or no time: an infinite step lands at the next block.
    startRamp (convertFrom0to1 (r), 1.0f / (blocksPerSecond * seconds));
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

    const auto distance = std::abs (target - start);

    if (s > 0.0f && distance > rampThreshold)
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
    else if (s > 0.0f && distance <= rampThreshold && rampStep.load() > 0.0f)
    {
        // A target the value already holds must still stop the ramp of an earlier one (a recall
        // right after another), or that ramp would carry the value away from it.
        rampStep.store (0.0f);
        rampTarget.store (target);
        value.store (target);
        notifier.notify();
        rampListener.load()->rampEnded();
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
