/*
 * Runs whole blocks through a main processor at 48 kHz with 64-sample blocks and a comb unit whose
 * two filters are active. Sources are added to the modulation chain and connected to the filter
 * pitches, and each test reads the pitch each filter saw. SetUp copies the global unit and source
 * registries, and TearDown destroys the processor before putting the copies back. The tests check
 * that a pitch stays within range under each source, and that a source driving another's parameter
 * is evaluated per instance. They also check that sources still draw distinct seeds when the seed
 * device cannot be opened.
 */
#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModulatedParameter.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitProcessorWrapper.h"
#include "modulations/SeedDevice.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/agitation/AgitationProcessor.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "units/comb/CombDescription.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The sources driven by the main processor as the program runs them: a comb unit's filter pitches
// (0 to 120, set to 60 so that the whole output range of a source shows) connected to sources in
// the modulation chain.

namespace tep
{
namespace
{

class ModulationSourcesEndToEnd : public ::testing::Test
{
protected:
    // The registries are copied before the processor exists, so TearDown can restore them whatever
    // it does to them.
    void SetUp() override
    {
        savedUnits = common::getUnitDescriptions();
        savedSources = common::getModulationDescriptions();
        processor = std::make_unique<common::MainProcessor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                             std::map<juce::Identifier, juce::var>(), nullptr);
        // The channel count and block size set here match the buffer sized just below.
        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
        buffer.setSize (2, 64);

        // The comb is then taken from back(), which relies on index -1 appending to the chain.
        processor->getUnitChain().getDocument().getModules().insertModule (-1, comb::description.id, {});
        comb = &processor->getUnitChain().getModules().back()->getDocument();
        for (size_t i = 0; i < 2; ++i)
        {
            comb->getParameter (comb::ids::active[i].toString())->setValueNotifyingHost (1.0f);
            auto& p = pitch ((int) i);
            // setValueNotifyingHost takes a normalised value, so the plain 60 is converted first;
            // 60 is the middle of the 0 to 120 range.
            p.setValueNotifyingHost (p.convertTo0to1 (60.0f));
        }
    }

    // The processor goes first, while the registries it was built with are still in place.
    void TearDown() override
    {
        processor.reset();
        common::getUnitDescriptions() = savedUnits;
        common::getModulationDescriptions() = savedSources;
    }

    // The new module is the chain's last one. The reference cast throws std::bad_cast if it is no
    // ModulationSource.
    ModulationSource& addSource (const ModuleDescription& type)
    {
        processor->getModulationChain().getDocument().getModules().insertModule (-1, type.id, {});
        return dynamic_cast<ModulationSource&> (*processor->getModulationChain().getModules().back());
    }

    static ModulatedParameter& parameterOf (Document& document, const juce::Identifier& id)
    {
        return dynamic_cast<ModulatedParameter&> (*document.getParameter (id.toString()));
    }

    ModulatedParameter& pitch (int i) { return parameterOf (*comb, comb::ids::pitch[(size_t) i]); }

    // The link's scale must be 1 so that a source's whole output span maps onto the pitch's whole
    // span, which the expected pitches in the tests assume. The ASSERTs leave only this helper,
    // not the test.
    static void connect (ModulationSource& source, ModulatedParameter& destination)
    {
        ASSERT_TRUE (connectModulation (destination.connections, source, destination, false, false));
        ASSERT_EQ (destination.getLinks().back()->scale.load(), 1.0f);
    }

    static void set (ModulationSource& source, const juce::Identifier& id, float plain)
    {
        auto& p = *source.getDocument().getParameter (id.toString());
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    // One block; the pitches the comb unit read in it.
    std::vector<float> block()
    {
        // The MIDI buffer is emptied each block so that nothing from the last block is fed in
        // again.
        midi.clear();
        processor->processBlock (buffer, midi);
        return { reading (0), reading (1) };
    }

    // The value the comb unit's filter read in the last block.
    float reading (int i)
    {
        // Each pitch is expected to have exactly one reader, the comb's filter; its last value is
        // what the filter used.
        const auto& readers = pitch (i).getReaders();
        EXPECT_EQ (readers.size(), 1u);
        return readers.front()->getLastValue();
    }

    std::vector<const ModuleDescription*> savedUnits, savedSources;
    juce::PropertySet settings;
    std::unique_ptr<common::MainProcessor> processor;
    // This points into the processor's unit document, so it is valid only while processor lives.
    Document* comb = nullptr;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST_F (ModulationSourcesEndToEnd, APitchFollowsEachSourceWithinItsRange)
{
    struct Case
    {
        const char* name;
        const ModuleDescription& type;
        std::function<void (ModulationSource&)> setUp;
        // The pitch expected in a block, when the source's output is known there.
        std::function<std::optional<float> (ModulationSource&)> expected;
    };

    // The pitch is 60 + 120 * output. Control at 0.6 gives 60 + 0.3 * 120 = 96, and at -1 gives 60
    // - 0.5 * 120 = 0. The unison agitation case works this out from the processor's shared
    // output.
    const Case cases[] = {
        { "agitation, polyadic", agitation::description,
          [] (ModulationSource& s) { set (s, agitation::ids::freq, 4.0f); }, [] (ModulationSource&) { return std::nullopt; } },
        { "agitation in unison: the shared output", agitation::description,
          [] (ModulationSource& s) {
              set (s, agitation::ids::freq, 4.0f);
              set (s, agitation::ids::multiplicity, 0.0f);
          },
          [] (ModulationSource& s) -> std::optional<float> {
              return 120.0f * (0.5f + dynamic_cast<agitation::Processor&> (*s.getProcessor()).sharedOutput);
          } },
        { "control at 60 %: 0.3 up", control::description, [] (ModulationSource& s) { set (s, control::ids::amp, 0.6f); },
          [] (ModulationSource&) -> std::optional<float> { return 96.0f; } },
        { "control at -100 %: down to 0", control::description,
          [] (ModulationSource& s) { set (s, control::ids::amp, -1.0f); },
          [] (ModulationSource&) -> std::optional<float> { return 0.0f; } },
        { "peak looping at half amplitude: up to 90", peak::description,
          [] (ModulationSource& s) {
              set (s, peak::ids::infRepeat, 1.0f);
              set (s, peak::ids::amplitude, 0.5f);
          },
          [] (ModulationSource&) { return std::nullopt; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& source = addSource (c.type);
        c.setUp (source);
        connect (source, pitch (0));

        // The extremes start at the opposite ends of the range so that the first value replaces
        // both.
        float lowest = 120.0f, highest = 0.0f;
        // 1500 blocks of 64 samples at 48 kHz cover two seconds.
        for (int b = 0; b < 1500; ++b)
        {
            const auto value = block()[0];
            ASSERT_GE (value, 0.0f);
            ASSERT_LE (value, 120.0f);
            // The first block is never compared against the expected pitch.
            if (const auto expected = c.expected (source); expected && b > 0)
            {
                ASSERT_NEAR (value, *expected, 1.0e-3f) << "block " << b;
            }
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }
        if (c.type.id == agitation::description.id)
        {
            EXPECT_GT (highest - lowest, 30.0f) << "it hardly moved";
        }
        if (c.type.id == peak::description.id)
        {
            // The peak source never takes the pitch below its unmodulated 60.
            EXPECT_EQ (lowest, 60.0f);
            EXPECT_NEAR (highest, 120.0f, 0.5f);
        }

        // Gone with its connections before the next case.
        processor->getModulationChain().getDocument().getModules().removeModule (0);
        // Removing the source must also drop its link from the pitch.
        ASSERT_TRUE (pitch (0).getLinks().empty());
    }
}

TEST_F (ModulationSourcesEndToEnd, ASourceModulatedByAnotherIsEvaluatedPerInstance)
{
    // A control drives both pitches; a polyadic agitation drives the control's value.
    auto& agitation = addSource (agitation::description);
    // The control is the second source in the chain, after the agitation that drives it.
    auto& control = addSource (control::description);
    set (agitation, agitation::ids::freq, 4.0f);
    connect (control, pitch (0));
    connect (control, pitch (1));
    auto& value = parameterOf (control.getDocument(), control::ids::amp);
    // The agitation drives the control's amp parameter, not a pitch.
    connect (agitation, value);

    // Each control instance reads "Value" through a reader of its own, each with its own
    // agitation instance; the agitation's "freq" has the shared readers' one besides theirs.
    EXPECT_EQ (value.getReaders().size(), 2u);
    EXPECT_EQ (parameterOf (agitation.getDocument(), agitation::ids::freq).getReaders().size(), 3u);

    // A polyadic agitation gives each control instance its own signal, so the two pitches should
    // differ in nearly all of the 750 blocks.
    int differing = 0;
    for (int b = 0; b < 750; ++b)
        if (const auto pitches = block(); pitches[0] != pitches[1])
            ++differing;
    EXPECT_GT (differing, 700);

    // In unison the two instances receive the same value.
    set (agitation, agitation::ids::multiplicity, 0.0f);
    // One block is run first so that the switch to unison takes effect before the two pitches are
    // compared.
    block();
    for (int b = 0; b < 750; ++b)
    {
        const auto pitches = block();
        // In unison both pitches must be exactly equal, not merely close.
        ASSERT_EQ (pitches[0], pitches[1]) << "block " << b;
    }
}

TEST_F (ModulationSourcesEndToEnd, SourcesWorkWhenTheSeedDeviceCannotBeOpened)
{
    // setSeedDevice returns the previous device, which is set again at the end of the test.
    const auto original = setSeedDevice ("/nonexistent/quenda-test-device");

    struct Case
    {
        const char* name;
        const ModuleDescription& type;
        std::function<void (ModulationSource&)> setUp;
        int minimumDiffering; // blocks out of 750 in which the two connections differ
    };

    // Agitation differs in almost every block. Peak differs far less often, because at chance 0.5
    // each short contour runs in only some blocks, so its bound is 100.
    const Case cases[] = {
        { "agitation", agitation::description, [] (ModulationSource& s) { set (s, agitation::ids::freq, 4.0f); }, 700 },
        // Short contours, each with an even chance to run.
        { "peak", peak::description,
          [] (ModulationSource& s) {
              set (s, peak::ids::infRepeat, 1.0f);
              set (s, peak::ids::chance, 0.5f);
              set (s, peak::ids::time, 0.05f);
          },
          100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& source = addSource (c.type);
        c.setUp (source);
        connect (source, pitch (0));
        connect (source, pitch (1));

        int differing = 0;
        std::vector<float> first;
        for (int b = 0; b < 750; ++b)
        {
            const auto pitches = block();
            first.push_back (pitches[0]);
            differing += pitches[0] != pitches[1] ? 1 : 0;
        }
        // The two connections differing shows that each instance drew its own seed even without
        // the device.
        EXPECT_GT (differing, c.minimumDiffering) << "the two generators were seeded alike";
        // The first pitch must still move more than 30 over the run, so the sources are not stuck.
        EXPECT_GT (*std::max_element (first.begin(), first.end()) - *std::min_element (first.begin(), first.end()), 30.0f);

        // Index 0 is the only source in the chain, so it is removed before the next case.
        processor->getModulationChain().getDocument().getModules().removeModule (0);
    }

    setSeedDevice (original);
}

} // namespace
} // namespace tep
