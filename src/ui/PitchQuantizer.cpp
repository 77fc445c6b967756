#include "ui/PitchQuantizer.h"

#include "model/Document.h"
#include "model/FloatParameter.h"

#include <cmath>

namespace tep::PitchQuantizer
{

// Snaps a pitch in semitones so that the sounding pitch at the given rate lands on a whole
// semitone. Example: rate 2 gives a shift of 12, so 3.4 becomes 15.4, is rounded to 15 and gives
// 3.
float quantized (float pitch, std::optional<float> rate) noexcept
{
    // Worked out as pitch + 12 log2 |r| in double precision: going through 2^(p / 12) and back
    // would move a pitch of exactly n + 0.5 off its half and round it the wrong way.
    const auto shift = rate.has_value() ? 12.0 * std::log2 (std::abs ((double) *rate)) : 0.0;
    const auto sounding = (double) pitch + shift;
    // A rate of zero makes the shift infinite, and the pitch is then returned unchanged.
    if (! std::isfinite (sounding))
        return pitch;
    return (float) (std::round (sounding) - shift);
}

void quantizeAll (Document& document, const std::vector<FloatParameter*>& pitches, std::optional<float> rate,
                  Gestures gestures)
{
    // All changes fall into one undo transaction, whichever gesture mode is used.
    if (document.undoManager != nullptr)
        document.undoManager->beginNewTransaction ("quantize all pitches");

    const auto eachPitch = gestures == Gestures::eachPitch;
    if (! eachPitch)
        for (auto* p : pitches)
            p->beginChangeGesture();

    for (auto* p : pitches)
    {
        if (eachPitch)
            p->beginChangeGesture();

        const auto current = p->getValue();
        const auto target = p->convertTo0to1 (quantized (p->convertFrom0to1 (current), rate));
        // The comparison is made in normalised values, so a pitch that is already quantized sends
        // no change.
        if (target != current)
            p->setValueNotifyingHost (target);

        if (eachPitch)
            p->endChangeGesture();
    }

    if (! eachPitch)
        for (auto* p : pitches)
            p->endChangeGesture();
}

void quantizeAll (Document& document, std::span<const juce::Identifier> pitchIds, std::optional<float> rate,
                  Gestures gestures)
{
    std::vector<FloatParameter*> pitches;
    for (const auto& id : pitchIds)
        pitches.push_back (&dynamic_cast<FloatParameter&> (*document.getParameter (id.toString())));
    quantizeAll (document, pitches, rate, gestures);
}

} // namespace tep::PitchQuantizer
