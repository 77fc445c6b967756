#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"

#include <functional>
#include <vector>

namespace tep
{

class Document;

// Put around a unit's wet processing: keeps a copy of the dry input, lets the unit process the
// block in place, reads the unit's mix parameter (0 all dry, 1 all wet) and crossfades across the
// block from the previous mix to the new one. With w the smoothstep of the mix, the dry gain is
// 1 - w^2 and the wet gain 1 - (1 - w)^2: each is exactly 1 at its own end, both are 0.75 in the
// middle. The first block ramps from all dry. Input that is no finite number, or beyond the
// engine's bound, reaches neither side (see saneSample).
class DryWetMixer
{
public:
    using WetProcess = std::function<void (IOBuffers<Float, 64>&)>;

    // The mix parameter must exist in the document and be a ModulatedFloatParameter; otherwise
    // this throws std::invalid_argument. Message thread.
    DryWetMixer (float sampleRate, int numInputs, int numOutputs, Document& document, const juce::Identifier& mixId);

    // Audio thread; never allocates. An empty wet function throws std::bad_function_call.
    void process (IOBuffers<Float, 64>& block, const WetProcess& wet);

    static constexpr int blockSize = 64;

private:
    static ModulatedParameter& findMixParameter (Document& document, const juce::Identifier& mixId);

    float blockRate;
    float position = 0.0f;
    float step = 0.0f;
    ModulatedValueReader reader;
    std::vector<Buffer<Float, 64>> dry;
};

} // namespace tep
