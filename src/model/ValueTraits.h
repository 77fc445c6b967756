#pragma once

#include "model/FloatParameter.h"

#include <initializer_list>
#include <optional>

namespace tep
{

// The text conversions of the value kinds, on plain values. Pure and safe on any thread.
namespace valueTexts
{
    juce::String gainText (float decibels);
    // The number at the start, or an infinity: typed as "inf" or as the texts show it ("-∞ dB").
    float gainValue (const juce::String& text);

    juce::String percentText (float fraction);
    float percentValue (const juce::String& text);

    juce::String timeText (float seconds);
    float timeValue (const juce::String& text);

    // The frequency with its note above 20 Hz, otherwise with its period.
    juce::String frequencyText (float hertz);
    // A number with an optional unit (a time gives its frequency), or a note name.
    float frequencyValue (const juce::String& text);

    // The frequency of the pitch with its note name.
    juce::String pitchText (float pitch);
    // A frequency in hertz or a note name.
    float pitchValue (const juce::String& text);

    juce::String semitonesText (float semitones);
    juce::String ratioText (float ratio);

    juce::String boolText (float value);
    float boolValue (const juce::String& text);
}

// A value kind over a parameter class P (a float parameter or a modulated one): it gives P its
// text conversions and, for some kinds, its range. The same kind behaves alike over every P.

// Decibels.
template <typename P>
class GainTrait : public P
{
public:
    GainTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
               juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds,
               std::optional<float> origin)
        : P (id, name, description, std::move (range), defaultValue, smoothingSeconds,
             valueTexts::gainText, valueTexts::gainValue, origin, {})
    {
    }
};

// A fraction shown in percent.
template <typename P>
class PercentTrait : public P
{
public:
    PercentTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                  float defaultValue, float smoothingSeconds, float skew, juce::Range<float> range,
                  std::optional<float> origin, std::initializer_list<float> snapValues)
        : P (id, name, description,
             juce::NormalisableRange<float> (range.getStart(), range.getEnd(), 0.0f, skew, false),
             defaultValue, smoothingSeconds, valueTexts::percentText, valueTexts::percentValue, origin,
             snapValues)
    {
    }
};

// A fraction from -1 to 1 shown in percent, drawn from 0.
template <typename P>
class BipolarPercentTrait : public P
{
public:
    BipolarPercentTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                         float defaultValue, float smoothingSeconds, std::initializer_list<float> snapValues)
        : P (id, name, description, juce::NormalisableRange<float> (-1.0f, 1.0f, 0.0f, 1.0f),
             defaultValue, smoothingSeconds, valueTexts::percentText, valueTexts::percentValue, 0.0f,
             snapValues)
    {
    }
};

// Seconds.
template <typename P>
class TimeTrait : public P
{
public:
    TimeTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
               juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds)
        : P (id, name, description, std::move (range), defaultValue, smoothingSeconds,
             valueTexts::timeText, valueTexts::timeValue, std::nullopt, {})
    {
    }
};

// Hertz.
template <typename P>
class FrequencyTrait : public P
{
public:
    FrequencyTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                    juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds)
        : P (id, name, description, std::move (range), defaultValue, smoothingSeconds,
             valueTexts::frequencyText, valueTexts::frequencyValue, std::nullopt, {})
    {
    }
};

// MIDI pitch; 60 is C4.
template <typename P>
class PitchTrait : public P
{
public:
    PitchTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds)
        : P (id, name, description, std::move (range), defaultValue, smoothingSeconds,
             valueTexts::pitchText, valueTexts::pitchValue, std::nullopt, {})
    {
    }
};

// A transposition in semitones.
template <typename P>
class SemitonesTrait : public P
{
public:
    SemitonesTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                    juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds,
                    bool originAtDefault)
        : P (id, name, description, std::move (range), defaultValue, smoothingSeconds,
             valueTexts::semitonesText, FloatParameter::leadingNumber,
             originAtDefault ? std::optional<float> (defaultValue) : std::nullopt, {})
    {
    }
};

// A factor, shown as "1.5x".
template <typename P>
class RatioTrait : public P
{
public:
    RatioTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                juce::NormalisableRange<float> range, float defaultValue, float smoothingSeconds,
                std::optional<float> origin, std::initializer_list<float> snapValues)
        : P (id, name, description, std::move (range), defaultValue, smoothingSeconds,
             valueTexts::ratioText, FloatParameter::leadingNumber, origin, snapValues)
    {
    }
};

// On or off. The skew decides where the normalised value switches: a large skew reads every
// normalised value above 0 as on.
template <typename P>
class BoolTrait : public P
{
public:
    BoolTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
               bool defaultValue, float skew)
        : P (id, name, description, juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f, skew),
             defaultValue ? 1.0f : 0.0f, 0.0f, valueTexts::boolText, valueTexts::boolValue, std::nullopt, {})
    {
    }

    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
};

// One of a list of texts, by index.
template <typename P>
class ChoiceTrait : public P
{
public:
    ChoiceTrait (const juce::Identifier& id, const juce::String& name, const juce::String& description,
                 const juce::StringArray& choicesIn, int defaultIndex)
        : P (id, name, description,
             juce::NormalisableRange<float> (0.0f, (float) (choicesIn.size() - 1), 1.0f, 1.0f),
             (float) defaultIndex, 0.0f,
             [this] (float index) { return choiceText (index); },
             [this] (const juce::String& text) { return (float) choices.indexOf (text); },
             std::nullopt, {}),
          choices (choicesIn)
    {
    }

    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }

    const juce::StringArray& getChoices() const noexcept { return choices; }

private:
    // Empty for an index outside the list.
    juce::String choiceText (float index) const
    {
        const auto i = juce::roundToInt (index);
        return juce::isPositiveAndBelow (i, choices.size()) ? choices[i] : juce::String();
    }

    const juce::StringArray choices;
};

} // namespace tep
