#pragma once

#include "engine/DryWetMixer.h"
#include "engine/ModuleProcessor.h"
#include "model/DynArray.h"
#include "units/gen/GenDescription.h"
#include "units/gen/Generator.h"

#include <array>
#include <utility>

namespace tep
{

class Document;

namespace gen
{

// The gen unit's audio side: sixteen generators, all made with the processor whatever their
// switches say, summed into the wet signal that "drywet" crossfades with the dry input. Made for
// one sample rate and channel configuration (inputs may differ from outputs, or be absent) and
// replaced when either changes; every generator starts switched off, at phase 0.
class Processor : public ModuleProcessor
{
public:
    // Throws std::invalid_argument for a document of another unit type, std::bad_alloc when memory
    // runs short. Message thread.
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    // Audio thread; never allocates, locks or waits. MIDI is ignored.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    // The wet signal alone, in place: what process hands to the mixer.
    void processWet (IOBuffers<Float, 64>& block) noexcept;

    // For the editor: each generator's level, notifier and readers' published values.
    Generator& getGenerator (int index) noexcept { return generators[(size_t) index]; }
    const Generator& getGenerator (int index) const noexcept { return generators[(size_t) index]; }
    Document& getDocument() const noexcept { return document; }

private:
    template <size_t... I>
    static std::array<Generator, numGenerators> makeGenerators (ProcessorSettings settings, Document& document,
                                                                 std::index_sequence<I...>)
    {
        return { Generator (settings, (int) I, document)... };
    }

    Document& document;
    DryWetMixer mixer;
    // The outputs may share memory with the inputs: the follower reads this copy.
    DynArray<Buffer<Float, 64>> inputCopy;
    std::array<Generator, numGenerators> generators;
    // Made once, so that a block builds no function object.
    DryWetMixer::WetProcess wet;
};

} // namespace gen
} // namespace tep
