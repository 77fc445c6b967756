#pragma once

#include "engine/DryWetMixer.h"
#include "engine/ModuleProcessor.h"
#include "model/DynArray.h"
#include "units/comb/CombDescription.h"
#include "units/comb/CombFilter.h"
#include "units/comb/CombLanes.h"

#include <array>
#include <memory>
#include <utility>

namespace tep
{

class Document;

namespace comb
{

// The comb unit's audio side: sixteen comb filters summed into the wet signal, crossfaded with the
// dry input by "drywet". Made for one sample rate and channel count (inputs and outputs alike)
// and replaced when either changes.
class Processor : public ModuleProcessor
{
public:
    // Throws std::bad_alloc when the filters' lines cannot be had. Message thread.
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    // Audio thread; never allocates or locks.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    // The wet signal alone, in place: what process hands to the mixer.
    void processWet (IOBuffers<Float, 64>& block) noexcept;

    CombFilter& getFilter (int index) noexcept { return filters[(size_t) index]; }
    // The unit's document, for the editor.
    Document& getDocument() const noexcept { return document; }
    const CombFilter& getFilter (int index) const noexcept { return filters[(size_t) index]; }

private:
    template <size_t... I>
    static std::array<CombFilter, numFilters> makeFilters (ProcessorSettings settings, Document& document,
                                                            std::index_sequence<I...>)
    {
        return { CombFilter (settings, document, (int) I)... };
    }

    Document& document;
    DynArray<Buffer<Float, 64>> scratch;
    std::array<CombFilter, numFilters> filters;
    CombLanes lanes;
    DryWetMixer mixer;
    // Made once, so that a block builds no function object.
    DryWetMixer::WetProcess wet;
};

} // namespace comb
} // namespace tep
