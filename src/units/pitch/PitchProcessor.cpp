#include "units/pitch/PitchProcessor.h"

#include "units/ProcessorFactory.h"
#include "units/pitch/PitchDescription.h"

#include <algorithm>

namespace tep::pitch
{

// The shifters read the scratch as one run of 64-sample channel blocks.
static_assert (sizeof (Buffer<Float, 64>) == 64 * sizeof (Float));

Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse),
      mixer (settings.sampleRate, settings.numInputs, settings.numOutputs, documentToUse, ids::mix),
      shifters (makeShifters (settings, documentToUse, std::make_index_sequence<numShifters>())),
      scratch (std::max (settings.numInputs, 0)),
      wet ([this] (IOBuffers<Float, 64>& block) { processWet (block); })
{
}

Processor::~Processor() = default;

void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    mixer.process (buffers, wet);
}

void Processor::processWet (IOBuffers<Float, 64>& block) noexcept
{
    // Inputs and outputs may share memory: keep the input before the outputs are cleared.
    const auto numChannels = std::min ((int) block.inputs.numChannels, scratch.size());
    for (int c = 0; c < numChannels; ++c)
        std::copy_n (block.inputs[c], 64, scratch[c].data());

    for (int c = 0; c < block.outputs.numChannels; ++c)
        std::fill_n (block.outputs[c], 64, 0.0f);

    // The shifters that take part in this block, in index order.
    std::array<int, numShifters> rendering;
    int numRendering = 0;
    for (int i = 0; i < numShifters; ++i)
        if (shifters[(size_t) i].prepare())
            rendering[(size_t) numRendering++] = i;

    // A channel the block lacks (never, with matching layouts) is taken as silent.
    if (numChannels < scratch.size())
        for (int c = numChannels; c < scratch.size(); ++c)
            scratch[c] = {};

    const auto numOutputs = std::min ((int) block.outputs.numChannels, scratch.size());

    for (int k = 0; k < numRendering; ++k)
    {
        auto& shifter = shifters[(size_t) rendering[(size_t) k]];

        if (! shifter.frozen.load())
            shifter.weighInput (scratch.data()->data());
        shifter.writeInput (shifter.feedbackBlocks.data());

        if (shifter.needsWindDown())
        {
            shifter.windDown();
        }
        else
        {
            shifter.updateParameters();
            // The channels a shifter owns depend on how many render: the next blocks ramp there.
            shifter.aimChannelWeights (k, numRendering);
        }

        shifter.render();
        for (int c = 0; c < numOutputs; ++c)
        {
            const auto* from = shifter.outputBlocks.data() + 64 * c;
            auto* to = block.outputs[c];
            for (int j = 0; j < 64; ++j)
                to[j] += from[j];
        }
        shifter.rotateFeedback();
    }
}

void Processor::reset()
{
    for (auto& shifter : shifters)
        shifter.reset();
}

void Processor::clearAllBuffers() noexcept
{
    for (auto& shifter : shifters)
        shifter.clearRequested.store (true);
}

// No processor when the shifters' memory cannot be had: the unit then refuses the configuration.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return createUnitProcessor<Processor> (settings, document);
}

} // namespace tep::pitch
