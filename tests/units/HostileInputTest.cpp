#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "units/UnitInChain.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/gain/GainDescription.h"
#include "units/gen/GenDescription.h"
#include "units/pitch/PitchDescription.h"
#include "units/play/PlayDescription.h"
#include "units/time/TimeDescription.h"
#include "units/viz/VizDescription.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayProcessor.h"
#include "units/viz/VizProcessor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tep
{
namespace
{

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float huge = std::numeric_limits<float>::max();

// Hostile samples arrive in these blocks: all of channel 0, and sample 17 of channel 1. After the
// non-finite ones the unit must sound exactly as if they had been silence; the huge ones come
// last, and only the finiteness of what follows them is checked.
struct Hostile
{
    int block;
    float value;
};

const Hostile hostiles[] = { { 8, nan }, { 12, inf }, { 16, -inf }, { 24, huge }, { 28, -huge } };
constexpr int firstHuge = 24;
constexpr int numBlocks = 64;

// A steady test signal, different on the two channels.
float signal (int channel, int frame)
{
    return 0.25f * std::sin (0.0576f * (float) frame + 1.3f * (float) channel);
}

bool isHostile (int block, int channel, int sample, float& value)
{
    for (const auto& h : hostiles)
        if (h.block == block && (channel == 0 || sample == 17))
        {
            value = h.value;
            return true;
        }
    return false;
}

// The input of device block `block`: the signal with the hostile samples; with `asSilence`, each
// non-finite one replaced by 0 (what the unit must make of it).
float input (int block, int channel, int sample, bool asSilence)
{
    float value = 0.0f;
    if (isHostile (block, channel, sample, value))
        return asSilence && ! std::isfinite (value) ? 0.0f : value;
    return signal (channel, block * 64 + sample);
}

bool allFinite (const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (samples[i]))
            return false;
    return true;
}

struct UnitRow
{
    const ModuleDescription* description;
    // Plain values that make the unit work on its input.
    std::vector<std::pair<const char*, float>> settings;
};

std::vector<UnitRow> unitRows()
{
    return {
        { &band::description, {} },
        { &comb::description, { { "drywet", 1.0f } } },
        { &gain::description, { { "gain", -6.0f }, { "muffle", 0.5f }, { "echo", 0.5f } } },
        { &gen::description, { { "active_0", 1.0f }, { "drywet", 1.0f }, { "envelope_follow", 0.5f } } },
        { &pitch::description, { { "mix", 1.0f } } },
        { &play::description, { { "mix", 1.0f } } },
        { &time::description, { { "mix", 1.0f } } },
        { &viz::description, {} },
    };
}

// One unit type as the chain runs it, through its wrapper, beside a twin that hears silence in
// place of the non-finite samples.
void expectFiniteAndRecovering (const UnitRow& row)
{
    {
        test::UnitInChain hostile (*row.description), clean (*row.description);
        for (auto* chain : { &hostile, &clean })
            for (const auto& [id, value] : row.settings)
                chain->setPlain (id, value);

        IOBuffers<Float, 64> a (2, 2), b (2, 2);
        juce::MidiBuffer midi;
        auto& unit = hostile.unit();
        auto& twin = clean.unit();

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                {
                    a.inputs[c][i] = input (block, c, i, false);
                    b.inputs[c][i] = input (block, c, i, true);
                }

            EXPECT_NO_ALLOCATION (unit.process (a, midi));
            twin.process (b, midi);

            for (int c = 0; c < 2; ++c)
            {
                ASSERT_TRUE (allFinite (a.outputs[c], 64)) << "block " << block << ", channel " << c;
                if (block >= firstHuge)
                    continue;
                for (int i = 0; i < 64; ++i)
                    ASSERT_NEAR (a.outputs[c][i], b.outputs[c][i], 1.0e-4f)
                        << "block " << block << ", channel " << c << ", sample " << i;
            }
        }

        if (auto* viz = dynamic_cast<viz::Processor*> (unit.getProcessor()))
            for (const auto& levels : viz->levels)
                EXPECT_TRUE (std::isfinite (levels.rms.load()) && std::isfinite (levels.peak.load())
                             && std::isfinite (levels.maxPeak.load()));
    }
}

TEST (HostileInput, EveryUnitTypeKeepsItsOutputFiniteAndRecoversAtOnce)
{
    for (const auto& row : unitRows())
    {
        SCOPED_TRACE (row.description->id.toString());
        expectFiniteAndRecovering (row);
    }
}

// Every unit type in one chain, fed through the device's entry: what leaves for the device and
// what the meters show stay finite.
TEST (HostileInput, AChainOfEveryUnitTypeKeepsTheDeviceAndTheMetersFinite)
{
    std::vector<const ModuleDescription*> types;
    for (const auto& row : unitRows())
        types.push_back (row.description);

    test::UnitInChain hostile (types), clean (types);
    const auto rows = unitRows();
    for (auto* chain : { &hostile, &clean })
        for (size_t u = 0; u < rows.size(); ++u)
            for (const auto& [id, value] : rows[u].settings)
                chain->setPlain (id, value, (int) u);

    for (int block = 0; block < numBlocks; ++block)
    {
        hostile.processBlock ([block] (int c, int i) { return input (block, c, i, false); });
        clean.processBlock ([block] (int c, int i) { return input (block, c, i, true); });

        for (int c = 0; c < 2; ++c)
        {
            ASSERT_TRUE (allFinite (hostile.buffer.getReadPointer (c), 64)) << "block " << block << ", channel " << c;
            if (block >= firstHuge)
                continue;
            for (int i = 0; i < 64; ++i)
                ASSERT_NEAR (hostile.buffer.getSample (c, i), clean.buffer.getSample (c, i), 1.0e-4f)
                    << "block " << block << ", channel " << c << ", sample " << i;
        }
    }

    auto& processor = *hostile.processor;
    for (auto* stage : { &processor.getInputStage(), &processor.getOutputStage() })
        for (const auto& levels : dynamic_cast<common::GainMeterModuleProcessor&> (*stage->getProcessor()).getLevels())
            EXPECT_TRUE (std::isfinite (levels.rms.load()) && std::isfinite (levels.peak.load())
                         && std::isfinite (levels.maxPeak.load()));
}

// A float file may hold any finite value: one as loud as a float can be, played into the units
// that follow a player.
TEST (HostileInput, AFileOfHugeSamplesPlaysFiniteThroughAChain)
{
    test::TemporaryFolder folder;
    const auto file = test::writeWav (folder.file ("huge.wav"), test::makeChannels (2, 48000, [] (int c, int i) {
        return (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max() * (float) std::sin (0.01 * i + c);
    }), 48000.0, 32);

    test::UnitInChain chain ({ &play::description, &comb::description, &time::description, &band::description,
                               &pitch::description, &viz::description });
    auto& player = dynamic_cast<play::Processor&> (*chain.unit (0).getProcessor());
    chain.unit (0).getDocument().getValueById (play::ids::source.toString()).setValue (file.getFullPathName());
    ASSERT_TRUE (test::runMessageLoopUntil ([&player] { return ! player.isLoading(); }, 20000));
    chain.setPlain ("mix", 1.0f);
    chain.setPlain ("global_play", 1.0f);

    // One second.
    int nonFinite = 0;
    float largest = 0.0f;
    for (int block = 0; block < 750; ++block)
    {
        chain.processBlock ([] (int, int) { return 0.0f; });
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
            {
                const auto y = chain.buffer.getSample (c, i);
                nonFinite += std::isfinite (y) ? 0 : 1;
                largest = std::max (largest, std::isfinite (y) ? std::abs (y) : 0.0f);
            }
    }
    EXPECT_EQ (nonFinite, 0);
    // It did play.
    EXPECT_GT (largest, 1.0f);

    auto& viz = dynamic_cast<viz::Processor&> (*chain.unit (5).getProcessor());
    for (const auto& levels : viz.levels)
        EXPECT_TRUE (std::isfinite (levels.rms.load()) && std::isfinite (levels.peak.load())
                     && std::isfinite (levels.maxPeak.load()));
}

} // namespace
} // namespace tep
