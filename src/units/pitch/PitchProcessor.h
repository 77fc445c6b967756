#pragma once

#include "engine/DryWetMixer.h"
#include "engine/ModuleProcessor.h"
#include "model/DynArray.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchShifter.h"

#include <array>
#include <utility>

namespace tep
{

class Document;

namespace pitch
{

// The pitch unit's audio side: eight pitch shifters, each fed its share of the input channels
// less its own filtered feedback, summed into the wet signal and crossfaded with the dry input by
// "mix". Made for one sample rate and channel count (inputs and outputs alike) and replaced when
// either changes: about 13.5 MB per shifter at 48 kHz in stereo, 160 MB at 192 kHz with 16
// channels.
class Processor : public ModuleProcessor
{
public:
    // Builds the mixer, then shifters 0 to 7 (each advancing the process-wide random seed once),
    // then the scratch. Throws std::bad_alloc when the memory cannot be had, leaving no reader
    // registered. Message thread.
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    // Audio thread; never allocates or locks. MIDI is ignored.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    // The wet signal alone, in place: what process hands to the mixer.
    void processWet (IOBuffers<Float, 64>& block) noexcept;

    // Audio thread, when the unit's bypass is switched off: every shifter's current grain falls
    // silent at the next block's first sample, a grain starts in that block and the writing fades
    // back in. The lines keep their content.
    void reset() override;

    // "Clear all buffers": every shifter empties its lines and its display when its current grain
    // has ended, a slice per block. Any thread.
    void clearAllBuffers() noexcept;

    PitchShifter& getShifter (int index) noexcept { return shifters[(size_t) index]; }
    const PitchShifter& getShifter (int index) const noexcept { return shifters[(size_t) index]; }
    Document& getDocument() const noexcept { return document; }
    int getNumChannels() const noexcept { return scratch.size(); }

private:
    template <size_t... I>
    static std::array<PitchShifter, numShifters> makeShifters (ProcessorSettings settings, Document& document,
                                                                std::index_sequence<I...>)
    {
        return { PitchShifter (settings, document, (int) I)... };
    }

    Document& document;
    DryWetMixer mixer;
    std::array<PitchShifter, numShifters> shifters;
    DynArray<Buffer<Float, 64>> scratch;
    // Made once, so that a block builds no function object.
    DryWetMixer::WetProcess wet;
};

} // namespace pitch
} // namespace tep
