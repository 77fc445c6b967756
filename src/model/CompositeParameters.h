#pragma once

#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"

#include <cmath>
#include <utility>

namespace tep
{

// Parameters that act on the sound only together with another parameter of the same unit. Their
// texts show the effective value of the combination, and typed text is read as an effective value
// and converted back. Only the texts change: the value, range and smoothing stay those of T, and
// the unit combines the two values itself.
//
// Each is built with the other parameter (not owned, living as long as this one) followed by the
// arguments of T, forwarded as they are: give ranges and lists with their types, not as braced
// lists. The other parameter's set value is used, not its smoothed or modulated one.
namespace detail
{
    template <typename T>
    class WithOtherParameter : public T
    {
    public:
        template <typename... Args>
        explicit WithOtherParameter (FloatParameter* other, Args&&... args)
            : T (std::forward<Args> (args)...), otherParameter (other)
        {
            jassert (other != nullptr);
        }

    protected:
        float otherValue() const { return otherParameter->convertFrom0to1 (otherParameter->getValue()); }
        float currentValue() const { return this->convertFrom0to1 (this->getValue()); }

        FloatParameter* const otherParameter;
    };
}

// Shows this value plus the other (a pitch plus a transposition).
template <typename T>
class WithParameterAdded : public detail::WithOtherParameter<T>
{
public:
    using detail::WithOtherParameter<T>::WithOtherParameter;

    juce::String valueToText (float v) const override { return T::valueToText (v + this->otherValue()); }
    float textToValue (const juce::String& t) const override { return T::textToValue (t) - this->otherValue(); }
};

// Shows this value times the other (a time scaled by a factor). Without a positive factor typed
// text is ignored.
template <typename T>
class WithParameterMultiplied : public detail::WithOtherParameter<T>
{
public:
    using detail::WithOtherParameter<T>::WithOtherParameter;

    juce::String valueToText (float v) const override { return T::valueToText (v * this->otherValue()); }

    float textToValue (const juce::String& t) const override
    {
        const auto o = this->otherValue();
        return o > 0.0f ? T::textToValue (t) / o : this->currentValue();
    }
};

// Shows this value divided by the other; "∞" for a divisor of 0.
template <typename T>
class WithParameterDivided : public detail::WithOtherParameter<T>
{
public:
    using detail::WithOtherParameter<T>::WithOtherParameter;

    juce::String valueToText (float v) const override
    {
        const auto o = this->otherValue();
        return o == 0.0f ? infinitySymbol : T::valueToText (v / o);
    }

    float textToValue (const juce::String& t) const override { return T::textToValue (t) * this->otherValue(); }
};

// An absolute pitch played at a rate: shows the pitch that sounds.
template <typename T>
class WithAbsolutePitchParameterMultipliedByRate : public detail::WithOtherParameter<T>
{
public:
    using detail::WithOtherParameter<T>::WithOtherParameter;

    juce::String valueToText (float v) const override
    {
        const auto f = pitchZeroHertz * std::exp2 (v / 12.0f) * this->otherValue();
        return f > 0.0f ? T::valueToText (12.0f * std::log2 (f / pitchZeroHertz)) : formatFrequency (0.0f, 0.0f);
    }

    float textToValue (const juce::String& t) const override
    {
        const auto o = this->otherValue();
        return o > 0.0f ? 12.0f * std::log2 (std::exp2 (T::textToValue (t) / 12.0f) / o) : this->currentValue();
    }

private:
    // The frequency of MIDI pitch 0.
    static constexpr float pitchZeroHertz = 8.175799f;
};

// A transposition played at a rate: shows the transposition that sounds, "-∞" at a rate of 0.
// The rate's sign is ignored.
template <typename T>
class WithRelativePitchParameterMultipliedByRate : public detail::WithOtherParameter<T>
{
public:
    using detail::WithOtherParameter<T>::WithOtherParameter;

    juce::String valueToText (float v) const override
    {
        const auto o = this->otherValue();
        return o == 0.0f ? "-" + infinitySymbol : T::valueToText (v + 12.0f * std::log2 (std::abs (o)));
    }

    float textToValue (const juce::String& t) const override
    {
        const auto o = this->otherValue();
        return o == 0.0f ? this->currentValue() : T::textToValue (t) - 12.0f * std::log2 (std::abs (o));
    }
};

} // namespace tep
