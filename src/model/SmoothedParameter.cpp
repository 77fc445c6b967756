#include "model/SmoothedParameter.h"

#include <cmath>

namespace tep
{

SmoothedParameter::SmoothedParameter (const juce::Identifier& id, const juce::String& name,
                                      juce::NormalisableRange<float> rangeIn, float defaultValueIn,
                                      float smoothingSecondsIn)
    : juce::RangedAudioParameter (juce::ParameterID { id.toString(), 0 }, name,
                                  juce::AudioProcessorParameterWithIDAttributes()),
      Notifier::PooledTimerListener<30> ({}),
      // Values read from a patch are written again as they were read.
      range (KeptPlainValue::rangeWith (rangeIn, keptPlainValue)),
      defaultValue (defaultValueIn),
      normalisedDefault (range.convertTo0to1 (range.snapToLegalValue (defaultValueIn))),
      smoothingSeconds (smoothingSecondsIn),
      value (normalisedDefault),
      smoothedValue (normalisedDefault),
      stage1 (normalisedDefault),
      stage2 (normalisedDefault)
{
    // Sees its own gestures.
    addListener (this);
    subscribe (notifier, false);
    startPolling();
}

SmoothedParameter::~SmoothedParameter()
{
    removeListener (this);
    stopPolling();
    // The notifier is a member and goes before the listener base: leave it while it exists.
    unsubscribeAll();
}

void SmoothedParameter::setValue (float newValue)
{
    storeValue (newValue);
}

float SmoothedParameter::getDefaultValue() const
{
    return normalisedDefault;
}

const juce::NormalisableRange<float>& SmoothedParameter::getNormalisableRange() const
{
    return range;
}

void SmoothedParameter::notifierCallback()
{
    sendValueChangedMessageToListeners (getValue());
}

void SmoothedParameter::parameterValueChanged (int, float)
{
}

void SmoothedParameter::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting)
    {
        currentCoefficient.store (coefficient.load());
        holdBlocks.store (0);
    }
    else
    {
        holdBlocks.store (holdSmoothingTimes * smoothingBlocks.load());
    }
}

void SmoothedParameter::keepPlainValue (float plain)
{
    if (std::isfinite (plain) && range.snapToLegalValue (plain) == plain)
        keptPlainValue->keep (range.convertTo0to1 (plain), plain);
}

void SmoothedParameter::prepare (float sampleRate)
{
    blocksPerSecond = sampleRate * (1.0f / (float) blockSize);
    smoothingBlocks.store ((int32_t) (smoothingSeconds * blocksPerSecond));
    coefficient.store (1.0f / (1.0f + smoothingSeconds * blocksPerSecond));
}

void SmoothedParameter::jumpTo (float normalisedValue) noexcept
{
    pendingJump.store (normalisedValue);
}

void SmoothedParameter::advanceSmoothing() noexcept
{
    // Counts down to zero, where it stays until the next gesture ends. (Read first: most blocks
    // of most parameters have nothing to count or take, and need no atomic exchange.)
    if (holdBlocks.load (std::memory_order_relaxed) > 0 && holdBlocks.fetch_sub (1) == 1)
        currentCoefficient.store (1.0f);

    if (pendingJump.load())
        if (const auto jump = pendingJump.take())
            stage1 = stage2 = *jump;

    const auto c = currentCoefficient.load();
    const auto v = value.load();
    if (c == 1.0f)
    {
        // s + (v - s) rounds away from v in about one case out of six: without smoothing the
        // smoothed value must be the value itself.
        stage1 = stage2 = v;
    }
    else
    {
        stage1 += (v - stage1) * c;
        stage2 += (stage1 - stage2) * c;
    }
    smoothedValue.store (stage2, std::memory_order_release);
}

} // namespace tep
