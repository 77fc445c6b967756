/*
 * Tests for ModulatedValueReader, which reads a ModulatedParameter's smoothed value with each
 * connected source's contribution added in. Every test builds the same fixture: a Globals, a
 * SourceProbe that counts source instances, TestSources that make sources, and a ModulatedHost
 * whose parameters the sources drive. connect() wires a source to a parameter and then sets that
 * link's depth. The cases check the summing, clamping and snapping of values and the inversion of
 * switches. They also check when the change notifier is raised and how switching a reader on and
 * off spreads through the source graph. The rest check moving a reader, reads that never allocate,
 * and destruction waiting for a read still running.
 */
#include <gtest/gtest.h>

#include "engine/ModulationTestSupport.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <limits>
#include <thread>

namespace tep
{
namespace
{

using test::ModulatedHost;
using test::RaiseProbe;
using test::SourceProbe;
using test::TestSources;

constexpr float blockRate = 750.0f;

class ModulatedValueReaderTest : public ::testing::Test
{
protected:
    // Connects the source to the parameter with the given depth.
    void connect (ModulationSource& source, ModulatedParameter& parameter, double scale)
    {
        ASSERT_TRUE (connectModulation (parameter.connections, source, parameter, true, false));
        // The link just made is the last one in the list. Its depth can only be set after
        // connectModulation has created it.
        parameter.getLinks().back()->scaleValue = scale;
    }

    Globals globals;
    SourceProbe probe;
    // Members are built in the order they are declared: sources needs globals and probe, host
    // needs sources, and gain needs host.
    TestSources sources { globals, probe };
    ModulatedHost host { sources, &globals.undoManager };
    ModulatedParameter& gain = host.param ("gain");
};

TEST_F (ModulatedValueReaderTest, AddsEveryInstanceTimesItsScaleToTheSmoothedValueWithinTheRange)
{
    struct Connection
    {
        float level; // the source's value
        double scale;
    };
    struct Case
    {
        const char* name;
        const char* parameter;
        float basePlain;
        std::vector<Connection> connections;
        float expected;
    };

    // The gain range is 0 to 10. For "half the range up", 2 + 0.5 × 1 × 10 = 7. For "the sum of
    // two", 5 + 0.5 × 0.5 × 10 − 0.25 × 2 × 10 = 2.5. Results outside the range are clamped to its
    // ends, as in the 10 and 0 cases. On "steps", scale 0.2 lands back on 2 and scale 0.3 lands on
    // 3.
    const Case cases[] = {
        { "no connection", "gain", 5.0f, {}, 5.0f },
        { "scale 0 adds nothing", "gain", 5.0f, { { 0.5f, 0.0 } }, 5.0f },
        { "half the range up", "gain", 2.0f, { { 0.5f, 1.0 } }, 7.0f },
        { "stops at the end", "gain", 8.0f, { { 0.5f, 1.0 } }, 10.0f },
        { "scale -1 stops at the start", "gain", 3.0f, { { 0.5f, -1.0 } }, 0.0f },
        { "the sum of two", "gain", 5.0f, { { 0.5f, 0.5 }, { -0.25f, 2.0 } }, 2.5f },
        { "snapped down to a step", "steps", 2.0f, { { 0.5f, 0.2 } }, 2.0f },
        { "snapped up to a step", "steps", 2.0f, { { 0.5f, 0.3 } }, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh host, so connections from earlier cases don't add in. The sources
        // are shared, though.
        ModulatedHost unit { sources, &globals.undoManager };
        auto& parameter = unit.param (c.parameter);
        test::setPlain (parameter, c.basePlain);

        for (size_t i = 0; i < c.connections.size(); ++i)
        {
            // Numbering each new source by the current count keeps its id distinct from every
            // source added in earlier cases.
            auto& source = sources.add ((int) sources.sources.size());
            test::setPlain (TestSources::level (source), c.connections[i].level);
            connect (source, parameter, c.connections[i].scale);
        }

        ModulatedValueReader reader (parameter);
        EXPECT_FLOAT_EQ (reader.getValue (blockRate), c.expected);
        EXPECT_FLOAT_EQ (reader.getLastValue(), c.expected);
    }
}

TEST_F (ModulatedValueReaderTest, APositiveModulationInvertsASwitch)
{
    struct Case
    {
        bool on;
        double scale; // the source sends 0.5
        bool expected;
    };
    // Only a positive scale flips the switch. A scale of 0 or a negative scale leaves the switch's
    // own state unchanged.
    const Case cases[] = {
        { true, 1.0, false }, { true, 0.0, true }, { true, -1.0, true },
        { false, 1.0, true }, { false, 0.0, false }, { false, -1.0, false },
    };

    auto& on = host.param ("on");
    connect (sources.add (0), on, 1.0);
    ModulatedValueReader reader (on);
    // Holding a reference to the link's scale lets each case change the depth without connecting
    // again.
    auto& scale = on.getLinks()[0]->scaleValue;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + " with scale " + juce::String (c.scale));
        on.setValue (c.on ? 1.0f : 0.0f);
        scale = c.scale;
        EXPECT_EQ (reader.getBoolValue (blockRate), c.expected);
        EXPECT_EQ (reader.getLastState(), c.expected);
    }
}

TEST_F (ModulatedValueReaderTest, RaisesTheNotifierWhenTheResultChangesAndAfterSwitchingBackOn)
{
    ModulatedValueReader reader (gain);
    RaiseProbe raises (gain);
    // The last value starts at minus infinity, so the first read always counts as a change.
    EXPECT_EQ (reader.getLastValue(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (gain.getNumActiveReaders(), 1);

    reader.getValue (blockRate);
    EXPECT_TRUE (raises.raised());
    // Reading the same result a second time does not raise the notifier.
    reader.getValue (blockRate);
    EXPECT_FALSE (raises.raised());

    test::setPlain (gain, 6.0f);
    EXPECT_FLOAT_EQ (reader.getValue (blockRate), 6.0f);
    EXPECT_TRUE (raises.raised());

    reader.setActive (false);
    EXPECT_EQ (gain.getNumActiveReaders(), 0);
    // Switching the reader off raises the notifier by itself.
    EXPECT_TRUE (raises.raised());
    reader.setActive (true);
    EXPECT_EQ (gain.getNumActiveReaders(), 1);
    // The result is discarded, so the check below covers only the read after switching back on.
    raises.raised();

    // Same value as before switching off, still raised.
    EXPECT_FLOAT_EQ (reader.getValue (blockRate), 6.0f);
    EXPECT_TRUE (raises.raised());
}

TEST_F (ModulatedValueReaderTest, SwitchingAReaderSwitchesEveryInstanceDownTheGraph)
{
    auto& a = sources.add (0);
    auto& b = sources.add (1);
    connect (a, gain, 1.0);
    connect (b, TestSources::level (a), 1.0);

    ModulatedValueReader reader (gain);
    // There are two live instances: a's link to gain and b's link to a's level.
    ASSERT_EQ (probe.liveTotal(), 2);

    reader.setActive (false);
    // Switching off reaches b's instance too, one hop further down the graph.
    EXPECT_EQ (probe.switchedOff, 2);
    EXPECT_EQ (TestSources::level (a).getNumActiveReaders(), 0);

    // A connection made while switched off starts switched off.
    connect (b, gain, 1.0);
    EXPECT_EQ (probe.switchedOff, 3);

    reader.setActive (true);
    // Switching on again brings every instance back, including the one added while off.
    EXPECT_EQ (probe.switchedOff, 0);
}

TEST_F (ModulatedValueReaderTest, AMovedReaderKeepsItsInstancesAndItsPlace)
{
    connect (sources.add (0), gain, 0.5);
    ModulatedValueReader first (gain);
    ModulatedValueReader second (gain);

    // The moved reader takes first's slot at index 0 in the parameter's reader list, ahead of
    // second.
    ModulatedValueReader moved (std::move (first));
    ASSERT_EQ (gain.getReaders().size(), 2u);
    EXPECT_EQ (gain.getReaders()[0], &moved);
    EXPECT_EQ (gain.getReaders()[1], &second);
    // The moved reader adds the connection's 2.5 to the base of 5. The moved-from reader holds no
    // instance and reads the base alone. That leaves two live instances, one in moved and one in
    // second.
    EXPECT_FLOAT_EQ (moved.getValue (blockRate), 7.5f);
    EXPECT_FLOAT_EQ (first.getValue (blockRate), 5.0f);
    EXPECT_EQ (probe.liveTotal(), 2);
}

TEST_F (ModulatedValueReaderTest, ReadsNeverAllocate)
{
    auto& a = sources.add (0);
    auto& b = sources.add (1);
    connect (a, gain, 0.5);
    connect (b, gain, 0.25);
    connect (b, TestSources::level (a), 0.1);
    auto& on = host.param ("on");
    connect (a, on, 1.0);

    ModulatedValueReader reader (gain);
    ModulatedValueReader switchReader (on);

    float sum = 0.0f;
    EXPECT_NO_ALLOCATION ({
        for (int block = 0; block < 16; ++block)
        {
            sum += reader.getValue (blockRate);
            sum += switchReader.getBoolValue (blockRate) ? 1.0f : 0.0f;
        }
        reader.setActive (false);
        reader.setActive (true);
    });
    EXPECT_TRUE (std::isfinite (sum));
}

TEST_F (ModulatedValueReaderTest, DestroyingAReaderWaitsForAReadInProgress)
{
    // An instance that holds the read until told to go on.
    struct SlowInstance : ModulationSource::Instance
    {
        using Instance::Instance;
        // Sets inRead and then spins until release is set, keeping the read going for as long as
        // the test needs.
        float getNextValue (float) override
        {
            inRead = true;
            while (! release)
                std::this_thread::yield();
            return 0.0f;
        }
        std::atomic<bool> inRead { false };
        std::atomic<bool> release { false };
    };

    connect (sources.add (0), gain, 1.0);
    auto reader = std::make_unique<ModulatedValueReader> (gain);
    auto& link = *gain.getLinks()[0];
    reader->disconnect (link);

    // Put the slow instance in through the reader's own path: a processor that makes one.
    struct SlowProcessor : ModulationProcessor
    {
        std::unique_ptr<ModulationSource::Instance> createInstance (ModulationSource::ParameterLink& l) override
        {
            auto instance = std::make_unique<SlowInstance> (l);
            made = instance.get();
            return instance;
        }
        SlowInstance* made = nullptr;
    };
    ModuleDescription description = sources.description;
    // The unique_ptr returned from createProcessor takes ownership. The raw pointer is kept only
    // to read made afterwards.
    auto* slowProcessor = new SlowProcessor();
    description.createProcessor = [slowProcessor] (ProcessorSettings, Document&, const juce::File&) {
        return std::unique_ptr<ModuleProcessor> (slowProcessor);
    };
    auto& slowSource = sources.add (5, description);
    // Connecting makes the reader ask the processor for an instance, and that stores the
    // SlowInstance in made.
    ASSERT_TRUE (connectModulation (gain.connections, slowSource, gain, true, false));
    ASSERT_NE (slowProcessor->made, nullptr);
    auto* slow = slowProcessor->made;

    std::thread audio ([&] { reader->getValue (blockRate); });
    // The destruction below starts only once the audio thread is inside getNextValue.
    while (! slow->inRead)
        std::this_thread::yield();

    std::atomic<bool> destroyed { false };
    std::thread message ([&] {
        reader.reset();
        destroyed = true;
    });

    // Twenty milliseconds gives reset() time to return if it did not wait. destroyed still being
    // false shows it is blocked.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (destroyed.load());

    // Releasing the read lets getValue return, and then the blocked destructor can finish.
    slow->release = true;
    audio.join();
    message.join();
    EXPECT_TRUE (destroyed.load());
}

} // namespace
} // namespace tep
