/*
 * Fills the lookup tables that the header's inline functions read per sample, and defines the
 * program-wide constants, identifiers and unit symbols. The tables start zeroed, so
 * initialiseFastMathTables must run before any fastExp2, fastLog2 or fastSine call; std::call_once
 * fills them once even on repeated or concurrent calls.
 */
#include "model/FastMath.h"

#include <cmath>
#include <mutex>

namespace tep
{

std::array<uint32_t, 8192> exp2Table {};
std::array<uint32_t, 1024> log2Table {};
std::array<SinePoint, 1025> sineTable {};

const juce::NormalisableRange<float> scaleRange { -2.0f, 2.0f, 0.0f, 0.5f, true };

namespace ids
{
const juce::Identifier DATA { "DATA" };
const juce::Identifier PARAM { "PARAM" };
const juce::Identifier automation { "automation" };
const juce::Identifier midi { "midi" };
const juce::Identifier locked { "locked" };
const juce::Identifier MODULATION { "MODULATION" };
const juce::Identifier name { "name" };
const juce::Identifier source { "source" };
const juce::Identifier scale { "scale" };
} // namespace ids

const juce::String infinitySymbol = juce::String::fromUTF8 ("\xe2\x88\x9e");
const juce::String microSymbol = juce::String::fromUTF8 ("\xc2\xb5");

void initialiseFastMathTables()
{
    static std::once_flag once;
    std::call_once (once, [] {
        double r = 1.0;
        // Each entry is the previous one times a fixed ratio, scaled by 2^23 to line up with a
        // float's 23 fraction bits, the only bits fastExp2 keeps.
        for (auto& entry : exp2Table)
        {
            entry = (uint32_t) (8388608.0 * r);
            r *= 1.0000846162726944;
        }

        for (size_t i = 0; i < log2Table.size(); ++i)
        {
            // Entry i holds log2(1 + i/1024) times 2^23; i = 512 gives log2 1.5, about 0.585, so
            // about 4.9 million.
            const float x = 1.0f + (float) i * (1.0f / 1024.0f);
            log2Table[i] = (uint32_t) (8388608.0f * std::log2 (x));
        }

        // The recurrence is kept in single precision, each product and sum rounded on its own.
        const float k = 0.0061359233f;
        volatile float s = 0.0f;
        volatile float c = 1.0f;
        // Each point keeps its sine and the step to the next, which fastSine scales by the phase's
        // low bits to interpolate linearly.
        for (auto& point : sineTable)
        {
            const float product = c * k;
            const float next = product + s;
            const float decrement = next * k;
            c = c - decrement;
            point.value = s;
            point.difference = next - s;
            s = next;
        }
    });
}

} // namespace tep
