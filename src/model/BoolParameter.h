#pragma once

#include "model/FloatParameter.h"
#include "model/ValueTraits.h"

namespace tep
{

// An on/off parameter that modulation cannot drive.
class BoolParameter : public BoolTrait<FloatParameter>
{
public:
    using BoolTrait<FloatParameter>::BoolTrait;
};

// The on/off switch of one voice of a unit. Built with a large skew, so that it stays on during a
// morph toward off until the morph ends. When a ramp switches it, it prepares the next ramps of
// the voice's level and two other settings: the level fades in from 0 or out to 0, and the other
// settings jump on switch-on and stay still on switch-off, so the voice never sweeps audibly.
class ActiveParameter : public BoolParameter
{
public:
    using BoolParameter::BoolParameter;

    // The voice's level first. Any of them may be null; none is owned. Set right after
    // construction, before the parameter is used.
    void setLinkedParameters (FloatParameter* fade, FloatParameter* jump1, FloatParameter* jump2) noexcept;

    // Randomisation leaves voice switches alone.
    bool isMetaParameter() const override { return true; }

    // Audio or message thread; never allocates.
    void valueWillChange (float plainTarget) override;

private:
    FloatParameter* fadeParameter = nullptr;
    FloatParameter* jumpParameter1 = nullptr;
    FloatParameter* jumpParameter2 = nullptr;
};

} // namespace tep
