/*
 * Tests how ModuleProcessorWrapper runs a processor's life, through a TestModuleWrapper built from
 * the gain test module. It checks when configure keeps or replaces the processor and the order of
 * listener calls around a replacement. It also covers what a new listener hears, audio passing
 * through unchanged under an unsupported layout, and per-block preparation and advance of
 * parameters. A ModuleProbe shared with the module's factory counts creations, deletions, prepares
 * and releases, and refuses layouts above a set output count. RecordingListener turns callbacks
 * into event names that take() hands over and clears.
 */
#include <gtest/gtest.h>

#include "engine/ModuleTestSupport.h"
#include "support/AllocationGuard.h"

#include <string>

namespace tep
{
namespace
{

// Records what a wrapper tells it, and how many processors were deleted when it heard each call.
class RecordingListener : public ModuleProcessorWrapper::Listener
{
public:
    explicit RecordingListener (const test::ModuleProbe& p) : probe (p) {}

    void processorWillChange() override
    {
        events.push_back ("willChange");
        // The deletion count at the moment of the warning; compared with the count before
        // configure, it shows the old processor still existed.
        deletionsAtWillChange = probe.deletions;
    }

    void processorChanged (ModuleProcessor* p) override
    {
        events.push_back ("changed");
        lastProcessor = p;
    }

    void layoutUnsupported() override { events.push_back ("unsupported"); }

    // std::exchange returns the events and leaves the list empty, so each take sees only what
    // happened since the previous one.
    std::vector<std::string> take() { return std::exchange (events, {}); }

    const test::ModuleProbe& probe;
    std::vector<std::string> events;
    ModuleProcessor* lastProcessor = nullptr;
    // Stays -1 until the first warning.
    int deletionsAtWillChange = -1;
};

using Events = std::vector<std::string>;

class ModuleProcessorWrapperTest : public ::testing::Test
{
protected:
    test::ModuleProbe probe;
    // Held by pointer so a test can destroy the wrapper part-way and check the probe's counts
    // afterwards.
    std::unique_ptr<test::TestModuleWrapper> wrapper =
        std::make_unique<test::TestModuleWrapper> (test::makeGainModuleDescription (probe));
    RecordingListener listener { probe };

    FloatParameter& gain() { return dynamic_cast<FloatParameter&> (*wrapper->document.getParameter ("gain")); }

    // Goes through setValueNotifyingHost with the plain value converted to the 0..1 range.
    void setGain (float plain) { gain().setValueNotifyingHost (gain().convertTo0to1 (plain)); }

    // Runs one block whose input channels hold 1, 2, 3, ... and returns the first sample of each channel.
    std::vector<Float> runBlock (int numChannels)
    {
        IOBuffers<Float, 64> block (numChannels, numChannels);
        for (int c = 0; c < numChannels; ++c)
            std::fill_n (block.all[c], 64, (Float) (c + 1));

        juce::MidiBuffer midi;
        // The block must be processed without any heap allocation.
        EXPECT_NO_ALLOCATION (wrapper->process (block, midi));

        std::vector<Float> firsts;
        for (int c = 0; c < numChannels; ++c)
        {
            firsts.push_back (block.all[c][0]);
            // With a constant gain over the block, the last sample of each channel must equal the
            // first.
            EXPECT_EQ (block.all[c][63], block.all[c][0]) << "channel " << c;
        }
        return firsts;
    }
};

} // namespace

TEST_F (ModuleProcessorWrapperTest, PreparingAgainWithTheSameConfigurationKeepsTheProcessor)
{
    wrapper->addListener (&listener);
    EXPECT_TRUE (listener.take().empty()) << "nothing to replay before the first prepare";

    wrapper->configure (2, 2, 48000.0f);
    // A second identical configure makes no new processor; afterPrepare still runs both times, and
    // listeners hear only the first change.
    wrapper->configure (2, 2, 48000.0f);

    EXPECT_EQ (probe.creations, 1);
    EXPECT_EQ (probe.afterPrepares, 2);
    EXPECT_EQ (listener.take(), (Events { "willChange", "changed" }));
    EXPECT_EQ (listener.lastProcessor, wrapper->getProcessor());
    ASSERT_NE (wrapper->getProcessor(), nullptr);
    EXPECT_EQ (probe.lastSettings.sampleRate, 48000.0f);
    EXPECT_EQ (probe.lastSettings.numInputs, 2);
    EXPECT_EQ (probe.lastSettings.numOutputs, 2);
}

TEST_F (ModuleProcessorWrapperTest, AChangeOfRateOrChannelCountReplacesTheProcessor)
{
    struct Case
    {
        const char* what;
        int numInputs, numOutputs;
        float sampleRate;
    };
    // Applied in turn, starting from 2 in and 2 out at 48 kHz; each case changes the previous
    // configuration only where named (rate 48000 to 44100, outputs 2 to 3, inputs 2 to 1, then 1
    // and 3 to 10 and 12).
    const Case cases[] = {
        { "sample rate", 2, 2, 44100.0f },
        { "output count", 2, 3, 44100.0f },
        { "input count", 1, 3, 44100.0f },
        { "both counts", 10, 12, 44100.0f },
    };

    wrapper->configure (2, 2, 48000.0f);
    wrapper->addListener (&listener);
    // Drops the "changed" the listener heard on being added.
    listener.take();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto creations = probe.creations;
        const auto deletions = probe.deletions;

        wrapper->configure (c.numInputs, c.numOutputs, c.sampleRate);

        EXPECT_EQ (probe.creations, creations + 1);
        EXPECT_EQ (listener.take(), (Events { "willChange", "changed" }));
        // Listeners are warned while the old processor exists, and it is gone before the new one is made.
        EXPECT_EQ (listener.deletionsAtWillChange, deletions);
        // The new processor's constructor saw one more deletion than before configure: the old
        // processor was destroyed before the new one was made.
        EXPECT_EQ (probe.deletionsAtLastCreation, deletions + 1);
        EXPECT_EQ (listener.lastProcessor, wrapper->getProcessor());
        EXPECT_EQ (probe.lastSettings.sampleRate, c.sampleRate);
        EXPECT_EQ (probe.lastSettings.numInputs, c.numInputs);
        EXPECT_EQ (probe.lastSettings.numOutputs, c.numOutputs);
    }
}

TEST_F (ModuleProcessorWrapperTest, TheModuleIsAskedWithCanonicalChannelSets)
{
    struct Case
    {
        int numInputs, numOutputs;
        juce::AudioChannelSet input, output;
    };
    // 1, 2, 4, 6 and 8 channels map to mono, stereo, quadraphonic, 5.1 and 7.1; counts without a
    // named set here, such as 9, 16 and 32, become discrete channel sets.
    const Case cases[] = {
        { 1, 2, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
        { 4, 6, juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::create5point1() },
        { 8, 9, juce::AudioChannelSet::create7point1(), juce::AudioChannelSet::discreteChannels (9) },
        { 16, 32, juce::AudioChannelSet::discreteChannels (16), juce::AudioChannelSet::discreteChannels (32) },
    };

    for (const auto& c : cases)
    {
        // The module's layout check records every layout it is asked about; clearing makes each
        // configure count alone.
        probe.askedLayouts.clear();
        wrapper->configure (c.numInputs, c.numOutputs, 48000.0f);

        ASSERT_EQ (probe.askedLayouts.size(), 1u);
        const auto& layout = probe.askedLayouts.front();
        ASSERT_EQ (layout.inputBuses.size(), 1);
        ASSERT_EQ (layout.outputBuses.size(), 1);
        EXPECT_EQ (layout.inputBuses[0], c.input) << c.numInputs;
        EXPECT_EQ (layout.outputBuses[0], c.output) << c.numOutputs;
        EXPECT_EQ (layout.getMainInputChannels(), c.numInputs);
        EXPECT_EQ (layout.getMainOutputChannels(), c.numOutputs);
    }
}

TEST_F (ModuleProcessorWrapperTest, ANewListenerHearsTheCurrentStateAtOnce)
{
    wrapper->configure (2, 2, 48000.0f);

    wrapper->addListener (&listener);
    // Added after preparation, a listener gets "changed" at once with the current processor, but
    // no "willChange".
    EXPECT_EQ (listener.take(), (Events { "changed" }));
    EXPECT_EQ (listener.lastProcessor, wrapper->getProcessor());

    // Adding it again brings it up to date again but does not register it twice.
    wrapper->addListener (&listener);
    EXPECT_EQ (listener.take(), (Events { "changed" }));
    wrapper->configure (2, 3, 48000.0f);
    EXPECT_EQ (listener.take(), (Events { "willChange", "changed" }));

    // Layouts with more than two outputs are now refused, so the warning is followed by
    // "unsupported" instead of "changed".
    probe.maxOutputs = 2;
    wrapper->configure (2, 4, 48000.0f);
    EXPECT_EQ (listener.take(), (Events { "willChange", "unsupported" }));
    RecordingListener late { probe };
    // A listener joining while the layout is unsupported hears "unsupported" at once.
    wrapper->addListener (&late);
    EXPECT_EQ (late.take(), (Events { "unsupported" }));

    wrapper->removeListener (&listener);
    // Going back to a supported layout reaches only the listener still registered.
    wrapper->configure (2, 2, 48000.0f);
    EXPECT_TRUE (listener.take().empty());
    EXPECT_EQ (late.take(), (Events { "willChange", "changed" }));
}

TEST_F (ModuleProcessorWrapperTest, AnUnsupportedLayoutLeavesNoProcessorUntilAnotherConfigurationWorks)
{
    wrapper->addListener (&listener);
    // Latency is read from the processor, so each value is set before the configure whose
    // processor should report it.
    probe.latency = 42;
    probe.maxOutputs = 2;
    wrapper->configure (2, 2, 48000.0f);
    listener.take();
    ASSERT_EQ (wrapper->getLatencySamples(), 42);

    probe.latency = 7;
    // Three outputs exceed the limit of two: the old processor is deleted, nothing new is
    // prepared, and the reported latency stays at the last processor's 42.
    wrapper->configure (2, 3, 48000.0f);
    EXPECT_EQ (listener.take(), (Events { "willChange", "unsupported" }));
    EXPECT_EQ (wrapper->getProcessor(), nullptr);
    EXPECT_FALSE (wrapper->isLayoutSupported());
    EXPECT_EQ (probe.deletions, 1);
    EXPECT_EQ (probe.afterPrepares, 1);
    EXPECT_EQ (wrapper->getLatencySamples(), 42);

    // The block passes through unchanged, whatever the gain.
    setGain (0.5f);
    EXPECT_EQ (runBlock (3), (std::vector<Float> { 1, 2, 3 }));

    // The same configuration is not tried again; another one is.
    wrapper->configure (2, 3, 48000.0f);
    EXPECT_TRUE (listener.take().empty());
    EXPECT_EQ (probe.creations, 1);

    // One output is allowed, so a processor is made again with latency 7, and gain 0.5 turns the
    // input 1 into 0.5.
    wrapper->configure (1, 1, 48000.0f);
    EXPECT_EQ (listener.take(), (Events { "willChange", "changed" }));
    EXPECT_TRUE (wrapper->isLayoutSupported());
    EXPECT_EQ (wrapper->getLatencySamples(), 7);
    EXPECT_EQ (runBlock (1), (std::vector<Float> { 0.5f }));
}

TEST_F (ModuleProcessorWrapperTest, SettingTheLayoutUnsupportedTellsTheListeners)
{
    wrapper->setLayoutSupported (false); // no list yet: nobody to tell
    wrapper->setLayoutSupported (true);
    wrapper->addListener (&listener);

    // Setting true while already supported tells nobody; only the change to false is reported.
    wrapper->setLayoutSupported (true);
    EXPECT_TRUE (listener.take().empty());
    wrapper->setLayoutSupported (false);
    EXPECT_EQ (listener.take(), (Events { "unsupported" }));
    EXPECT_FALSE (wrapper->isLayoutSupported());
}

TEST_F (ModuleProcessorWrapperTest, ParametersArePreparedForTheRateAndAdvancedBeforeEachBlock)
{
    wrapper->configure (2, 2, 96000.0f);
    // 96000 Hz in 64-sample blocks is 96000 / 64 = 1500 blocks per second; at 48000 Hz it is 750.
    EXPECT_EQ (gain().getBlocksPerSecond(), 1500.0f);

    // The processor reads the smoothed value, which only the wrapper's advance moves.
    setGain (0.5f);
    // Still the default 1 after setting 0.5; runBlock advances before processing, so the block
    // already sees 0.5 and channels 1 and 2 give 0.5 and 1.0.
    EXPECT_EQ (gain().convertFrom0to1 (gain().getSmoothedValue()), 1.0f);
    EXPECT_EQ (runBlock (2), (std::vector<Float> { 0.5f, 1.0f }));

    setGain (2.0f);
    // A gain of 2 doubles the channels' 1 and 2 into 2 and 4.
    EXPECT_EQ (runBlock (2), (std::vector<Float> { 2.0f, 4.0f }));

    wrapper->configure (2, 2, 48000.0f);
    EXPECT_EQ (gain().getBlocksPerSecond(), 750.0f);
}

TEST_F (ModuleProcessorWrapperTest, BeforeTheFirstPrepareTheBlockPassesUnchanged)
{
    // A gain of 0 would silence any processor, so unchanged output shows none ran, and the layout
    // counts as supported before any prepare.
    setGain (0.0f);
    EXPECT_EQ (runBlock (2), (std::vector<Float> { 1, 2 }));
    EXPECT_TRUE (wrapper->isLayoutSupported());
}

TEST_F (ModuleProcessorWrapperTest, FrameworkAnswersAndLifetime)
{
    EXPECT_EQ (wrapper->getName(), "Test Gain");
    EXPECT_TRUE (wrapper->hasEditor());
    // Before any configure the buses have two channels each, named Input and Output.
    EXPECT_EQ (wrapper->getTotalNumInputChannels(), 2);
    EXPECT_EQ (wrapper->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (wrapper->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (wrapper->getBus (false, 0)->getName(), "Output");
    // Any layout the parent sets is taken; the module decides in prepare.
    EXPECT_TRUE (wrapper->checkBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (7, 40)));

    wrapper->releaseResources();
    // With no processor yet, releaseResources reaches nothing.
    EXPECT_EQ (probe.releases, 0);
    wrapper->configure (2, 2, 48000.0f);
    wrapper->releaseResources();
    EXPECT_EQ (probe.releases, 1);

    // The wrapper keeps its own copy of the description.
    EXPECT_EQ (wrapper->getDescription().id, juce::Identifier ("TEPTestGain"));

    wrapper.reset();
    // Destroying the wrapper leaves no processor undeleted.
    EXPECT_EQ (probe.deletions, probe.creations);
}

} // namespace tep
