/*
 * Posts the voice switch's change into the linked parameters' pending start, target and step
 * fields, for their next ramps to pick up.
 */
#include "model/BoolParameter.h"

namespace tep
{

void ActiveParameter::setLinkedParameters (FloatParameter* fade, FloatParameter* jump1, FloatParameter* jump2) noexcept
{
    fadeParameter = fade;
    jumpParameter1 = jump1;
    jumpParameter2 = jump2;
}

void ActiveParameter::valueWillChange (float plainTarget)
{
    const auto current = getValue();

    const auto postStep = [] (FloatParameter* p, float step) {
        if (p != nullptr)
            p->pendingStep.store (step);
    };

    // Switch-on only from exactly 0 to exactly 1: a target of 1 from a partly-on value mid-morph
    // posts nothing.
    if (current == 0.0f && plainTarget == 1.0f)
    {
        if (fadeParameter != nullptr)
            fadeParameter->pendingStart.store (0.0f);

        // A step of 1 completes the ramp in one block.
        postStep (jumpParameter1, 1.0f);
        postStep (jumpParameter2, 1.0f);
    }
    else if (plainTarget == 0.0f)
    {
        if (fadeParameter != nullptr)
            fadeParameter->pendingTarget.store (0.0f);

        // A step of 0 starts no ramp.
        postStep (jumpParameter1, 0.0f);
        postStep (jumpParameter2, 0.0f);
    }
}

} // namespace tep
