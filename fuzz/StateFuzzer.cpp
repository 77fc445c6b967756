// Feeds arbitrary bytes to the main processor's byte form of its state. Whatever the bytes, the
// processor must neither crash, hang nor leak; a refused load must leave the patch it had; and the
// patch it ends with must still process a block into finite output.

#include "engine/MainProcessor.h"
#include "engine/XmlText.h"
#include "model/FastMath.h"
#include "model/RandomSeed.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace
{

// Notes the outcome of every load the byte form makes.
class Processor : public tep::common::MainProcessor
{
public:
    using MainProcessor::MainProcessor;

    std::optional<juce::String> setState (juce::ValueTree& newState) override
    {
        ++loads;
        lastResult = MainProcessor::setState (newState);
        return lastResult;
    }

    int loads = 0;
    std::optional<juce::String> lastResult;
};

[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "%s\n%s\n", what, detail.toRawUTF8());
    std::abort();
}

struct Fixture
{
    Fixture()
    {
        tep::initialiseRandomSeed();
        tep::initialiseFastMathTables();

        processor = std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                 std::map<juce::Identifier, juce::var>(), nullptr);

        // A patch with something to lose: both unit types, a mapping and changed values.
        auto& modules = processor->getUnitChain().getDocument().getModules();
        modules.insertModule (-1, tep::band::description.id, {});
        modules.insertModule (-1, tep::comb::description.id, {});
        processor->getDocument().getParameter ("random_amount")->setValueNotifyingHost (0.3f);
        processor->getInputStage().getDocument().getParameter ("gain")->setValueNotifyingHost (0.25f);

        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
        buffer.setSize (2, 64);
        midi.ensureSize (1024);

        baseline = processor->getState().createCopy();
        processor->getStateInformation (baselineBytes);
    }

    void restoreBaseline()
    {
        auto copy = baseline.createCopy();
        if (const auto refusal = processor->MainProcessor::setState (copy))
            fail ("the baseline patch no longer loads", *refusal);
    }

    void processOneBlock()
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.1f * (float) (i + 17 * c)));
        midi.clear();
        processor->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    fail ("non-finite output after the load");
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::PropertySet settings;
    std::unique_ptr<Processor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::ValueTree baseline;
    juce::MemoryBlock baselineBytes;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    auto& processor = *f.processor;

    processor.loads = 0;
    processor.lastResult.reset();
    processor.setStateInformation (data, (int) size);

    const bool loaded = processor.loads > 0 && ! processor.lastResult.has_value();
    if (! loaded)
    {
        // Not XML, not a patch, or refused: the patch is the one before, to the byte.
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        if (after != f.baselineBytes)
            fail ("a refused load changed the patch",
                  processor.lastResult.value_or ("(no load)") + "\n--- after:\n" + after.toString());
    }

    // The sections stay the live states of their processors.
    const auto state = processor.getState();
    if (state.getChildWithName ("units") != processor.getUnitChain().getDocument().state
        || state.getChildWithName ("modulations") != processor.getModulationChain().getDocument().state
        || state.getChildWithName ("input") != processor.getInputStage().getDocument().state
        || state.getChildWithName ("output") != processor.getOutputStage().getDocument().state)
        fail ("a section is no longer the live state of its processor");

    f.processOneBlock();

    if (loaded)
        f.restoreBaseline();

    return 0;
}
