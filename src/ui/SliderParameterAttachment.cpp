/*
 * Binds a slider to a FloatParameter by wrapping an inner attachment that writes through the
 * globals' undo manager. Gestures flush pending document values, then name their undo transaction
 * after the parameter. Wheel steps run in an AutoGesture, which every other operation closes first
 * so that gestures never nest. Elastic targets and randomisation take their timing from the
 * globals' morph time.
 */
#include "ui/SliderParameterAttachment.h"

#include "engine/Globals.h"
#include "model/MappedDocument.h"

#include <cmath>
#include <limits>

namespace tep
{

Slider::FloatParameterAttachment::FloatParameterAttachment (FloatParameter& parameterToUse,
                                                            std::function<void (float)> setter, Globals& globalsToUse)
    : parameter (parameterToUse),
      attachment (parameterToUse, std::move (setter), &globalsToUse.undoManager),
      nameTransaction ([this] {
          globals.undoManager.setCurrentTransactionName ("move " + parameter.getLongName() + " slider");
      }),
      autoGesture ([this] { beginGesture(); }, [this] { endGesture(); }, [this] (float v) { setValue (v); }),
      globals (globalsToUse)
{
}

Slider::FloatParameterAttachment::~FloatParameterAttachment()
{
    // A wheel run still open closes its gesture, so that the parameter's host sees it end.
    closeAutoGesture();
}

void Slider::FloatParameterAttachment::sendInitialUpdate()
{
    attachment.sendInitialUpdate();
}

void Slider::FloatParameterAttachment::flushPendingValues()
{
    // A parameter without a document flushes nothing.
    if (auto* document = parameter.getDocument())
        document->flushParameterValues();
}

void Slider::FloatParameterAttachment::closeAutoGesture()
{
    autoGesture.endGesture();
}

void Slider::FloatParameterAttachment::setValueAsCompleteGesture (float plainValue)
{
    // Closes any open wheel run first, so this complete gesture does not sit inside it.
    closeAutoGesture();
    parameter.jumpTo (parameter.convertTo0to1 (plainValue));
    flushPendingValues();
    attachment.setValueAsCompleteGesture (plainValue);
}

void Slider::FloatParameterAttachment::setValue (float plainValue)
{
    const auto current = parameter.getValue();
    const auto requested = parameter.convertTo0to1 (plainValue);
    const auto difference = std::abs (requested - current);
    const auto larger = std::max (std::abs (requested), std::abs (current));

    // Skips requests equal to the current value within float precision. For example, current 0.5
    // and requested 0.5 + 3e-8 differ by less than epsilon × 0.5 ≈ 6e-8. Differences below the
    // smallest normal float are skipped too.
    if (difference <= std::numeric_limits<float>::epsilon() * larger || difference <= std::numeric_limits<float>::min())
        return;

    attachment.setValueAsPartOfGesture (plainValue);
}

void Slider::FloatParameterAttachment::setElasticTarget (float normalisedTarget)
{
    const auto blocksPerSecond = parameter.getBlocksPerSecond();
    // For example, 100 blocks per second and a morph time of 0.5 give 1/51 ≈ 0.0196. A morph time
    // of zero gives 1.
    parameter.setApproach (normalisedTarget, 1.0f / (blocksPerSecond * globals.morphTime.load() + 1.0f));
}

void Slider::FloatParameterAttachment::setValueFromWheel (float plainValue)
{
    autoGesture.setValue (plainValue);
}

void Slider::FloatParameterAttachment::beginGesture()
{
    closeAutoGesture();
    flushPendingValues();
    attachment.beginGesture();
    // Names the transaction only after the gesture has begun.
    nameTransaction();
}

void Slider::FloatParameterAttachment::endGesture()
{
    attachment.endGesture();
    // Also stops any elastic approach the drag started.
    parameter.endApproach();
}

bool Slider::FloatParameterAttachment::randomize()
{
    closeAutoGesture();
    // Always reports success, whatever the parameter does.
    parameter.randomize (globals.randomAmount.load(), globals.morphTime.load());
    return true;
}

} // namespace tep
