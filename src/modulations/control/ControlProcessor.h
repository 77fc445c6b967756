#pragma once

#include "engine/ModulatedValueReader.h"
#include "engine/ModulationSource.h"
#include "modulations/control/ControlEvaluation.h"

namespace tep
{
class Document;
}

namespace tep::control
{

// The control source's processor: it computes nothing per block; every connection gets an
// instance with its own delay ring and slew stages, so connections made at different times hold
// different histories. Made and destroyed on the message thread.
class Processor : public ModulationProcessor
{
public:
    // One connection's evaluation chain.
    class Instance : public ModulationSource::Instance
    {
    public:
        // Message thread: binds the readers and allocates the ring (20 s of evaluations at the
        // sample rate). Throws std::bad_alloc when memory runs out.
        Instance (ModulationSource::ParameterLink& link, Document& document, float sampleRate);

        // Switches the five readers; the ring and the stages keep their content.
        void setActive (bool active) override;
        // Audio thread: the connection's value, -0.5..0.5. Never allocates.
        float getNextValue (float rate) override;

        // In the order in which their upstream sources are evaluated.
        ModulatedValueReader amp;
        ModulatedValueReader delay;
        ModulatedValueReader smooth;
        ModulatedValueReader skew;
        ModulatedValueReader loop;
        ControlState state;
    };

    // Message thread.
    Processor (ProcessorSettings settings, Document& document);

    // Message thread: a new instance with a cleared ring.
    std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& link) override;

    Document& document;
    const ProcessorSettings settings;
};

} // namespace tep::control
