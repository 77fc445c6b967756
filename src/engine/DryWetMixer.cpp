#include "engine/DryWetMixer.h"

#include "engine/ModulatedParameter.h"
#include "model/Document.h"
#include "model/FastMath.h"
#include "model/FiniteGuard.h"

#include <algorithm>
#include <stdexcept>

namespace tep
{

ModulatedParameter& DryWetMixer::findMixParameter (Document& document, const juce::Identifier& mixId)
{
    auto* parameter = dynamic_cast<ModulatedFloatParameter*> (document.getParameter (mixId.toString()));
    if (parameter == nullptr)
        throw std::invalid_argument ("the mix parameter must be a modulated float parameter");

    return *parameter;
}

DryWetMixer::DryWetMixer (float sampleRate, int numInputs, int, Document& document, const juce::Identifier& mixId)
    : blockRate (sampleRate / (float) blockSize),
      reader (findMixParameter (document, mixId)),
      dry ((size_t) std::max (numInputs, 0), Buffer<Float, 64> {})
{
}

void DryWetMixer::process (IOBuffers<Float, 64>& block, const WetProcess& wet)
{
    // Sane in place as well: the wet path reads the same input, and a dry NaN times a gain of 0
    // would still be NaN.
    const auto numChannels = std::min ((int) dry.size(), block.inputs.numChannels);
    for (int c = 0; c < numChannels; ++c)
    {
        makeSane (block.inputs[c], blockSize);
        std::copy_n (block.inputs[c], blockSize, dry[(size_t) c].data());
    }

    // A view of the same channels: the unit leaves its wet signal in the outputs.
    IOBuffers<Float, 64> view (block);
    wet (view);

    const auto mix = reader.getValue (blockRate);
    step = (mix - position) / (float) blockSize;

    const auto numMixed = std::min (numChannels, block.outputs.numChannels);

    for (int c = 0; c < numMixed; ++c)
    {
        const auto* d = dry[(size_t) c].data();
        auto* out = block.outputs[c];

        if (step == 0.0f)
        {
            // A settled mix: the same weights for every sample, which lets the loop run in lanes.
            const auto w = smoothstep (position);
            for (int i = 0; i < blockSize; ++i)
                out[i] = out[i] * w * (2.0f - w) + d[i] * (1.0f - w * w);
            continue;
        }

        auto x = position;
        for (int i = 0; i < blockSize; ++i)
        {
            x += step;
            const auto w = smoothstep (x);
            out[i] = out[i] * w * (2.0f - w) + d[i] * (1.0f - w * w);
        }
    }

    // The ramp ends at the mix up to rounding; starting the next block exactly there keeps a
    // settled mix of 0 or 1 exactly dry or exactly wet.
    position = mix;
}

} // namespace tep
