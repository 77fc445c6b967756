#include <gtest/gtest.h>

#include "modulations/SourceTestSupport.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/agitation/AgitationProcessor.h"
#include "support/AllocationGuard.h"

#include <array>
#include <cmath>
#include <set>

namespace tep::agitation
{
namespace
{

constexpr float rate = 750.0f;

class AgitationProcessorTest : public ::testing::Test
{
protected:
    // One block as the chain runs it: the source first, then every destination's reader.
    std::vector<float> block (std::vector<std::unique_ptr<ModulatedValueReader>>& readers)
    {
        source().process ({}, midi);
        std::vector<float> values;
        for (auto& reader : readers)
            values.push_back (reader->getValue (rate));
        return values;
    }

    // Readers of `count` destinations ("drywet", from 0.5 so that the whole output shows).
    std::vector<std::unique_ptr<ModulatedValueReader>> connect (int count)
    {
        std::vector<std::unique_ptr<ModulatedValueReader>> readers;
        for (int i = 0; i < count; ++i)
        {
            auto& destination = fixture.connectNewUnit();
            test::setPlain (destination, 0.5f);
            readers.push_back (std::make_unique<ModulatedValueReader> (destination));
        }
        return readers;
    }

    Processor& source() { return fixture.processor<Processor>(); }

    // Active readers of each of the seven parameters a generator reads.
    std::vector<int> activeReaders()
    {
        std::vector<int> counts;
        for (const auto* id : { &ids::freq, &ids::amp, &ids::ease, &ids::periodicity, &ids::slant, &ids::jitter, &ids::run })
            counts.push_back (dynamic_cast<ModulatedParameter&> (fixture.parameter (*id)).getNumActiveReaders());
        return counts;
    }

    test::SourceFixture fixture { description };
    juce::MidiBuffer midi;
};

TEST_F (AgitationProcessorTest, APolyadicSourceGivesEveryConnectionItsOwnMovement)
{
    auto readers = connect (3);
    EXPECT_EQ (source().evaluationRate, 750.0f);

    std::set<float> seen[3];
    for (int b = 0; b < 750; ++b)
    {
        const auto values = block (readers);
        EXPECT_NE (values[0], values[1]);
        EXPECT_NE (values[1], values[2]);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_GE (values[i], 0.0f);
            EXPECT_LE (values[i], 1.0f);
            seen[i].insert (values[i]);
        }
    }
    for (const auto& values : seen)
        EXPECT_GT (values.size(), 700u) << "a connection stood still";

    // Nobody uses the shared generator: its readers are off, the instances' own are on.
    EXPECT_EQ (activeReaders(), std::vector<int> (7, 3));
}

TEST_F (AgitationProcessorTest, WithoutPolyadicAllConnectionsShareOneGeneratorSteppedOncePerBlock)
{
    fixture.set (ids::multiplicity, 0.0f);
    auto readers = connect (3);

    auto& p = source();
    const auto constants = computeConstantsFromValues (p.document, p.evaluationRate);
    auto expected = p.sharedGenerator;

    // The first block finds the shared generator unused: it does not step, and the connections get
    // its initial output.
    auto values = block (readers);
    EXPECT_EQ (values, std::vector<float> (3, 0.5f));
    EXPECT_EQ (activeReaders(), std::vector<int> (7, 0));

    for (int b = 1; b < 400; ++b)
    {
        const auto expectedOutput = stepGenerator (expected, constants);
        values = block (readers);
        ASSERT_EQ (p.sharedGenerator.phase, expected.phase) << "block " << b;
        ASSERT_EQ (p.sharedOutput, expectedOutput);
        EXPECT_FLOAT_EQ (values[0], 0.5f + expectedOutput);
        EXPECT_EQ (values[1], values[0]);
        EXPECT_EQ (values[2], values[0]);
    }
    // The shared readers are on; the instances' own are off.
    EXPECT_EQ (activeReaders(), std::vector<int> (7, 1));

    // A block in which nobody asks, then one more: the generator freezes and its readers go off.
    source().process ({}, midi);
    const auto frozen = p.sharedGenerator;
    const auto frozenOutput = p.sharedOutput;
    source().process ({}, midi);
    EXPECT_EQ (activeReaders(), std::vector<int> (7, 0));
    EXPECT_EQ (p.sharedGenerator.phase, frozen.phase);
    EXPECT_EQ (p.sharedGenerator.state, frozen.state);

    // Asking again first gives the stored output; stepping resumes with the next block.
    values = block (readers);
    EXPECT_EQ (p.sharedGenerator.phase, frozen.phase);
    EXPECT_FLOAT_EQ (values[0], 0.5f + frozenOutput);
    block (readers);
    EXPECT_NE (p.sharedGenerator.phase, frozen.phase);
    EXPECT_EQ (activeReaders(), std::vector<int> (7, 1));
}

TEST_F (AgitationProcessorTest, SwitchingPolyadicChangesOnlyWhichGeneratorAnInstanceConsults)
{
    auto instance = fixture.makeInstance();
    auto& own = dynamic_cast<Processor::Instance&> (*instance);

    for (int b = 0; b < 10; ++b)
        instance->getNextValue (rate);
    auto kept = own.ownGenerator;

    fixture.set (ids::multiplicity, 0.0f);
    for (int b = 0; b < 10; ++b)
    {
        source().process ({}, midi);
        EXPECT_EQ (instance->getNextValue (rate), source().sharedOutput);
    }
    EXPECT_EQ (own.ownGenerator.phase, kept.phase);
    EXPECT_FALSE (own.ownReaders.active);

    fixture.set (ids::multiplicity, 1.0f);
    const auto resumed = stepGenerator (kept, computeConstantsFromValues (source().document, rate));
    EXPECT_EQ (instance->getNextValue (rate), resumed);
    EXPECT_TRUE (own.ownReaders.active);
}

TEST_F (AgitationProcessorTest, AnInstancePassesItsActivationToItsReaders)
{
    auto instance = fixture.makeInstance();
    auto& multiplicity = dynamic_cast<ModulatedParameter&> (fixture.parameter (ids::multiplicity));
    const auto before = activeReaders();
    const auto multiplicityBefore = multiplicity.getNumActiveReaders();

    instance->setActive (false);
    auto expected = before;
    for (auto& count : expected)
        --count;
    EXPECT_EQ (activeReaders(), expected);
    EXPECT_EQ (multiplicity.getNumActiveReaders(), multiplicityBefore - 1);

    instance->setActive (true);
    EXPECT_EQ (activeReaders(), before);
    EXPECT_EQ (multiplicity.getNumActiveReaders(), multiplicityBefore);
}

TEST_F (AgitationProcessorTest, EvaluationsDoNotAllocate)
{
    auto first = fixture.makeInstance();
    auto second = fixture.makeInstance();
    for (int b = 0; b < 4; ++b)
    {
        source().process ({}, midi);
        first->getNextValue (rate);
        second->getNextValue (rate);
    }

    float sum = 0.0f;
    const auto run = [&] {
        for (int b = 0; b < 1000; ++b)
        {
            source().process ({}, midi);
            sum += first->getNextValue (rate) + second->getNextValue (rate);
        }
    };
    EXPECT_NO_ALLOCATION (run());

    // Both switch to the shared generator, and their own readers go off.
    fixture.set (ids::multiplicity, 0.0f);
    EXPECT_NO_ALLOCATION (run());
    EXPECT_TRUE (std::isfinite (sum));
}

} // namespace
} // namespace tep::agitation
