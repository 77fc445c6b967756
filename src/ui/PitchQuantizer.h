#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <span>
#include <vector>

namespace tep
{

class Document;
class FloatParameter;

// The unit editors' "quantize all pitches" action: every voice's pitch moved to the nearest whole
// semitone as the voice sounds it.
namespace PitchQuantizer
{

// Where the change gestures go: around each pitch's write, or all opened before the first write
// and all closed after the last one (in the pitches' order both times).
enum class Gestures
{
    eachPitch,
    aroundAll
};

// The pitch (semitones) whose sounding pitch is a whole semitone. Without a rate the pitch sounds
// as it is; with a rate r it sounds p + 12 log2 |r|. Halves round away from zero. A rate of 0
// (no sounding pitch) or a pitch that is not finite gives the pitch unchanged.
float quantized (float pitch, std::optional<float> rate = std::nullopt) noexcept;

// Opens the undo transaction "quantize all pitches" on the document's undo manager, then quantises
// every pitch parameter, switched on or not: each gets its change gesture even when it does not
// move, and is written (notifying its listeners) only when its normalised value changes. Message
// thread.
void quantizeAll (Document& document, const std::vector<FloatParameter*>& pitches,
                  std::optional<float> rate = std::nullopt, Gestures gestures = Gestures::eachPitch);
// The same over the document's float parameters of those ids (every id must name one).
void quantizeAll (Document& document, std::span<const juce::Identifier> pitchIds,
                  std::optional<float> rate = std::nullopt, Gestures gestures = Gestures::eachPitch);

} // namespace PitchQuantizer
} // namespace tep
