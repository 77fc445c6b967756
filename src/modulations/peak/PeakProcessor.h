#pragma once

#include "engine/ModulatedValueReader.h"
#include "engine/ModulationSource.h"
#include "modulations/peak/PeakEnvelope.h"

namespace tep
{
class Document;
}

namespace tep::peak
{

// The document's current plain values of the ten parameters (no smoothing, no modulation): for
// previews. Any thread; reads atomics only.
ParameterValues currentValues (const Document& document);

// The peak source's processor: it computes nothing per block; every connection gets an instance
// with its own contour, its own random draws and its own readers, so that two destinations of
// one source run separate contours. Made and destroyed on the message thread.
class Processor : public ModulationProcessor
{
public:
    // One connection's contour.
    class Instance : public ModulationSource::Instance
    {
    public:
        // Message thread: binds the readers; the contour starts resting with the seed.
        Instance (ModulationSource::ParameterLink& link, Document& document, uint32_t seed);

        // Switches the ten readers; the contour stays where it is.
        void setActive (bool active) override;
        // Audio thread: one step of the contour, 0 up to the amplitude. Never allocates.
        float getNextValue (float rate) override;

        // In the order in which their upstream sources are evaluated.
        ModulatedValueReader trigger;
        ModulatedValueReader time;
        ModulatedValueReader slant;
        ModulatedValueReader amplitude;
        ModulatedValueReader delay;
        ModulatedValueReader repeats;
        ModulatedValueReader ease;
        ModulatedValueReader hold;
        ModulatedValueReader chance;
        ModulatedValueReader infRepeat;
        EnvelopeState state;
    };

    // Message thread. The settings are not needed: the rate comes with every evaluation.
    Processor (ProcessorSettings settings, Document& document);

    // Message thread: a new resting contour seeded from the seed device.
    std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& link) override;

    Document& document;
};

} // namespace tep::peak
