#include <gtest/gtest.h>

#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "engine/GainMeterAudioProcessor.h"
#include "support/AllocationGuard.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace app
{
namespace
{

constexpr double fakeRate = 48000.0;

using FakeDevice = tep::test::FakeAudioDevice;

// Two devices, "Fake A" (the default) and "Fake B", each with the given channels, at 48 kHz.
std::unique_ptr<juce::AudioIODeviceType> makeFakeDeviceType (int numInputs, int numOutputs = 2)
{
    tep::test::FakeDeviceSetup setup;
    setup.numInputs = numInputs;
    setup.numOutputs = numOutputs;
    setup.sampleRates = { fakeRate };
    return std::make_unique<tep::test::FakeAudioDeviceType> ("Fake", juce::StringArray { "Fake A", "Fake B" }, setup, true);
}

// True when the CPU flushes a result below the normal range to zero.
bool producesZeroFromDenormal()
{
    volatile float tiny = std::numeric_limits<float>::min();
    return tiny * 0.25f == 0.0f;
}

// Passes its input through unchanged and notes, for every device-sized piece it is handed, the
// number of frames and the first frame of each input channel.
class PassThrough : public tep::common::RepackingAudioProcessor
{
public:
    static constexpr int maxPieces = 4096;

    struct Piece
    {
        int numFrames;
        std::array<float, 2> firstInput;
        float peakInput;
        bool flushesDenormals;
    };

    PassThrough()
        : RepackingAudioProcessor (BusesProperties()
                                       .withInput ("in", juce::AudioChannelSet::stereo())
                                       .withOutput ("out", juce::AudioChannelSet::stereo()))
    {
        pieces.resize (maxPieces);
    }

    tep::Document& getDocument() override { std::abort(); }
    const juce::String getName() const override { return "PassThrough"; }
    void releaseResources() override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void preparePacked (float) override {}
    void processPacked (tep::IOBuffers<tep::Float, 64>, juce::MidiBuffer&) override {}

    void process (tep::IODynBuffers<tep::Float> buffers, juce::MidiBuffer& midi) override
    {
        if (numPieces < maxPieces)
        {
            auto& piece = pieces[(size_t) numPieces];
            piece.numFrames = buffers.inputs.numFrames;
            piece.peakInput = 0.0f;
            piece.flushesDenormals = producesZeroFromDenormal();
            for (int c = 0; c < 2; ++c)
                piece.firstInput[(size_t) c] = c < buffers.inputs.numChannels ? buffers.inputs.channels[c][0] : -1.0f;
            for (int c = 0; c < buffers.inputs.numChannels; ++c)
                for (int i = 0; i < buffers.inputs.numFrames; ++i)
                    piece.peakInput = std::max (piece.peakInput, std::abs (buffers.inputs.channels[c][i]));
        }
        ++numPieces;
        RepackingAudioProcessor::process (buffers, midi);
    }

    std::vector<Piece> pieces;
    int numPieces = 0;
};

// Never zero, different for every channel and frame, exact in float.
float inputSample (int channel, int frame)
{
    return (float) (frame % 100000 + 1) + 0.5f * (float) channel;
}

// A holder on a fake device, with the device's channel storage; frames are counted from the
// first callback the rig runs.
struct Rig
{
    static constexpr int maxFrames = 1024;

    juce::PropertySet settings;
    juce::ApplicationCommandManager commandManager;
    PassThrough* processor = nullptr;
    std::unique_ptr<ProcessorHolder> holder;

    std::array<std::vector<float>, 2> inputStorage { std::vector<float> (maxFrames), std::vector<float> (maxFrames) };
    std::array<std::vector<float>, 2> outputStorage { std::vector<float> (maxFrames), std::vector<float> (maxFrames) };
    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    std::array<std::vector<float>, 2> output; // everything the device played, per channel
    int frame = 0;

    void build (int numInputs = 2)
    {
        auto p = std::make_unique<PassThrough>();
        processor = p.get();
        build (std::move (p), numInputs);
    }

    void build (std::unique_ptr<tep::common::RepackingAudioProcessor> p, int numInputs = 2)
    {
        holder = std::make_unique<ProcessorHolder> (settings, commandManager, std::move (p), makeFakeDeviceType (numInputs));
        for (auto& o : output)
            o.reserve (1 << 18);
    }

    FakeDevice& device()
    {
        auto* d = dynamic_cast<FakeDevice*> (holder->getDeviceManager().getCurrentAudioDevice());
        if (d == nullptr)
            std::abort();
        return *d;
    }

    // One device callback of numSamples frames of inputSample, keeping what it played. Does not
    // allocate once `output` has room.
    void callback (int numSamples)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                inputStorage[c][(size_t) i] = inputSample ((int) c, frame + i);
                outputStorage[c][(size_t) i] = std::numeric_limits<float>::quiet_NaN();
            }
            inputs[c] = inputStorage[c].data();
            outputs[c] = outputStorage[c].data();
        }

        device().run (inputs.data(), outputs.data(), numSamples);

        for (size_t c = 0; c < 2; ++c)
            output[c].insert (output[c].end(), outputStorage[c].begin(), outputStorage[c].begin() + numSamples);
        frame += numSamples;
    }

    // Lets the message thread deliver a change of the mute value.
    void setMuted (bool shouldBeMuted)
    {
        holder->getMuteValue() = shouldBeMuted;
        tep::test::deliverPendingMessages();
    }
};

TEST (ProcessorHolder, PlaysTheProcessorInDeviceSizedPieces)
{
    Rig rig;
    rig.settings.setValue ("shouldMuteInput", false);
    rig.build();

    EXPECT_EQ (rig.holder->getSampleRate(), fakeRate);
    EXPECT_EQ (rig.holder->getBufferSize(), 512);

    // The driver hands over twice the buffer size it announced.
    const int numCallbacks = 40;
    for (int k = 0; k < numCallbacks; ++k)
        rig.callback (1024);

    ASSERT_EQ (rig.processor->numPieces, 2 * numCallbacks);
    for (int k = 0; k < rig.processor->numPieces; ++k)
    {
        const auto& piece = rig.processor->pieces[(size_t) k];
        ASSERT_EQ (piece.numFrames, 512) << "piece " << k;
        EXPECT_EQ (piece.firstInput[0], inputSample (0, 512 * k)) << "piece " << k;
        EXPECT_EQ (piece.firstInput[1], inputSample (1, 512 * k)) << "piece " << k;
        EXPECT_TRUE (piece.flushesDenormals) << "piece " << k;
    }
    EXPECT_FALSE (producesZeroFromDenormal()) << "the caller's floating-point mode is restored";

    const int latency = rig.processor->getLatencySamples();
    for (int c = 0; c < 2; ++c)
        for (int d = 0; d < rig.frame; ++d)
            ASSERT_EQ (rig.output[(size_t) c][(size_t) d], d < latency ? 0.0f : inputSample (c, d - latency))
                << "channel " << c << " frame " << d;
}

// Muting replaces every input channel by silence from the next callback on, and unmuting brings
// the live input back just as promptly; the output follows, delayed by the repacking.
// The program's own processor on a fake device: the input passes the input gain stage, the empty
// unit chain and the output gain stage, and leaves delayed by the repacking latency.
TEST (ProcessorHolder, PlaysTheMainProcessorThroughBothGainStages)
{
    Rig rig;
    rig.settings.setValue ("shouldMuteInput", false);
    rig.build (std::make_unique<Processor> (rig.settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                            std::map<juce::Identifier, juce::var>(), nullptr));
    auto& processor = dynamic_cast<Processor&> (rig.holder->getProcessor());

    auto& inputGain = *processor.getInputStage().getDocument().getParameter ("gain");
    inputGain.setValueNotifyingHost (inputGain.convertTo0to1 (-6.0f));
    const auto factor = tep::common::GainMeterModuleProcessor::decibelsToGain (-6.0f);

    const int numCallbacks = 60;
    for (int k = 0; k < numCallbacks; ++k)
        rig.callback (512);

    // 512 is a multiple of 64: no repacking delay.
    const int latency = processor.getLatencySamples();
    EXPECT_EQ (latency, 0);
    // After the stages' first blocks (fade-in of a new stage processor) the gain is steady.
    const int settled = latency + 4 * 512;
    for (int c = 0; c < 2; ++c)
        for (int d = settled; d < rig.frame; ++d)
            ASSERT_NEAR (rig.output[(size_t) c][(size_t) d], factor * inputSample (c, d - latency),
                         1.0e-5f * inputSample (c, d - latency))
                << "channel " << c << " frame " << d;
}

TEST (ProcessorHolder, MutedInputReachesTheProcessorAsSilence)
{
    Rig rig;
    rig.build();
    ASSERT_TRUE ((bool) rig.holder->getMuteValue().getValue()) << "a device with inputs starts muted";

    const auto expectPieces = [&] (int first, bool live)
    {
        for (int k = first; k < rig.processor->numPieces; ++k)
        {
            const auto& piece = rig.processor->pieces[(size_t) k];
            if (live)
            {
                EXPECT_GT (piece.firstInput[0], 0.0f) << "piece " << k;
                EXPECT_GT (piece.firstInput[1], 0.0f) << "piece " << k;
            }
            else
            {
                EXPECT_EQ (piece.peakInput, 0.0f) << "piece " << k;
            }
        }
    };

    for (int k = 0; k < 10; ++k)
        rig.callback (1024);
    expectPieces (0, false);
    for (int c = 0; c < 2; ++c)
        for (float sample : rig.output[(size_t) c])
            ASSERT_EQ (sample, 0.0f);

    rig.setMuted (false);
    int first = rig.processor->numPieces;
    const int unmutedFrom = rig.frame;
    rig.callback (512);
    ASSERT_GT (rig.processor->numPieces, first);
    EXPECT_EQ (rig.processor->pieces[(size_t) first].firstInput[0], inputSample (0, unmutedFrom));
    for (int k = 0; k < 10; ++k)
        rig.callback (512);
    expectPieces (first, true);

    const int latency = rig.processor->getLatencySamples();
    for (int d = unmutedFrom + latency; d < rig.frame; ++d)
        ASSERT_EQ (rig.output[1][(size_t) d], inputSample (1, d - latency)) << "frame " << d;

    rig.setMuted (true);
    first = rig.processor->numPieces;
    for (int k = 0; k < 4; ++k)
        rig.callback (512);
    expectPieces (first, false);
}

// The mute value comes from "shouldMuteInput", or, when that was never stored, from whether the
// device opened with inputs; the holder writes it back when it goes.
TEST (ProcessorHolder, MuteValueIsReadAndStored)
{
    struct Case
    {
        int numInputs;
        const char* stored; // null: key absent
        bool expected;
    };
    const Case cases[] = {
        { 2, nullptr, true },
        { 0, nullptr, false },
        { 2, "0", false },
        { 0, "1", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numInputs) + " inputs, stored " + (c.stored != nullptr ? c.stored : "nothing"));
        Rig rig;
        if (c.stored != nullptr)
            rig.settings.setValue ("shouldMuteInput", c.stored);
        rig.build (c.numInputs);

        EXPECT_EQ ((bool) rig.holder->getMuteValue().getValue(), c.expected);

        rig.holder->getMuteValue() = ! c.expected;
        rig.holder.reset();
        ASSERT_TRUE (rig.settings.containsKey ("shouldMuteInput"));
        EXPECT_EQ (rig.settings.getBoolValue ("shouldMuteInput", c.expected), ! c.expected);
    }
}

// Starting scans each device type once, with or without a stored setup: a scan of JACK opens and
// closes a client of the server, which start-up waits for. Without a setup the default device is
// that of the first type that lists one.
TEST (ProcessorHolder, ScansEachDeviceTypeOnceAsItStarts)
{
    for (const char* storedSetup : { (const char*) nullptr,
                                     "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Fake B\" "
                                     "audioInputDeviceName=\"Fake B\"/>" })
    {
        SCOPED_TRACE (storedSetup != nullptr ? storedSetup : "(no setup)");
        juce::PropertySet settings;
        juce::ApplicationCommandManager commandManager;
        if (storedSetup != nullptr)
            settings.setValue ("audioSetup", storedSetup);

        // A first type that lists nothing: the default device comes from the next.
        tep::test::FakeDeviceSetup none;
        none.numInputs = 0;
        none.numOutputs = 0;
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<tep::test::FakeAudioDeviceType> ("Empty", juce::StringArray { "Empty A" }, none, true));
        types.push_back (makeFakeDeviceType (2));
        std::vector<tep::test::FakeAudioDeviceType*> fakes;
        for (auto& type : types)
            fakes.push_back (dynamic_cast<tep::test::FakeAudioDeviceType*> (type.get()));

        ProcessorHolder holder (settings, commandManager, std::make_unique<PassThrough>(), std::move (types));
        ASSERT_NE (holder.getDeviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDevice()->getName(), storedSetup != nullptr ? "Fake B" : "Fake A");
        for (auto* fake : fakes)
            EXPECT_EQ (fake->getNumScans(), 1) << fake->getTypeName();
    }
}

// A chosen device, with its buffer size, survives a restart through "audioSetup"; a setup that
// is missing or not one leaves the default device and nothing is stored for it.
TEST (ProcessorHolder, AudioSetupIsRestoredAndStored)
{
    juce::PropertySet settings;
    settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Fake B\" "
                                     "audioInputDeviceName=\"Fake B\" audioDeviceRate=\"48000.0\" "
                                     "audioDeviceBufferSize=\"256\"/>");

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE ("start " + std::to_string (run + 1));
        Rig rig;
        rig.settings = settings;
        rig.build();
        EXPECT_EQ (rig.device().getName(), "Fake B");
        EXPECT_EQ (rig.holder->getBufferSize(), 256);
        rig.holder.reset();

        const auto stored = rig.settings.getXmlValue ("audioSetup");
        ASSERT_NE (stored, nullptr);
        EXPECT_TRUE (stored->hasTagName ("DEVICESETUP"));
        EXPECT_EQ (stored->getStringAttribute ("deviceType"), "Fake");
        EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "Fake B");
        EXPECT_EQ (stored->getIntAttribute ("audioDeviceBufferSize"), 256);
        settings = rig.settings;
    }

    for (const char* notASetup : { (const char*) nullptr, "", "not xml at all", "<OTHER deviceType=\"Fake\"/>" })
    {
        SCOPED_TRACE (notASetup != nullptr ? notASetup : "(absent)");
        Rig rig;
        if (notASetup != nullptr)
            rig.settings.setValue ("audioSetup", notASetup);
        rig.build();
        EXPECT_EQ (rig.device().getName(), "Fake A");
        EXPECT_EQ (rig.holder->getBufferSize(), 512);
        rig.holder.reset();

        ASSERT_TRUE (rig.settings.containsKey ("audioSetup"));
        EXPECT_EQ (rig.settings.getValue ("audioSetup"), "");
    }
}

// A restart with another buffer size reshapes the pieces and the silence that stands in for a
// muted input; a device without inputs gives the processor silence too.
TEST (ProcessorHolder, DeviceRestartReshapesPiecesAndSilence)
{
    Rig rig;
    rig.build();
    rig.callback (512);

    auto& manager = rig.holder->getDeviceManager();
    auto setup = manager.getAudioDeviceSetup();
    setup.bufferSize = 256;
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    EXPECT_EQ (rig.holder->getBufferSize(), 256);

    const int first = rig.processor->numPieces;
    for (int k = 0; k < 5; ++k)
        rig.callback (1024);
    ASSERT_EQ (rig.processor->numPieces - first, 20);
    for (int k = first; k < rig.processor->numPieces; ++k)
    {
        EXPECT_EQ (rig.processor->pieces[(size_t) k].numFrames, 256);
        EXPECT_EQ (rig.processor->pieces[(size_t) k].peakInput, 0.0f);
    }

    Rig noInputs;
    noInputs.build (0);
    noInputs.setMuted (true);
    for (int k = 0; k < 4; ++k)
        noInputs.callback (512);
    ASSERT_EQ (noInputs.processor->numPieces, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (noInputs.processor->pieces[(size_t) k].peakInput, 0.0f);
}

class RaisedFlag : public tep::Notifier::ListenerBase
{
public:
    explicit RaisedFlag (tep::Notifier& notifier) { subscribe (notifier, false); }
    void notifierCallback() override {}
};

// Every callback raises the statistics' notifier; underruns come from the holder's device and
// restart from 0 after a reset request.
TEST (ProcessorHolder, LoadStatisticsFollowTheDevice)
{
    Rig rig;
    rig.build();
    auto& meter = rig.holder->getLoadMeter();
    RaisedFlag raised (meter.getNotifier());

    rig.device().xruns = 3;
    rig.callback (512);
    EXPECT_TRUE (raised.poll());
    EXPECT_EQ (meter.getUnderruns(), 3);
    EXPECT_GE (meter.getMaximumLoad(), 0.0f);
    EXPECT_LE (meter.getMaximumLoad(), 1.0f);

    meter.requestReset();
    rig.callback (512);
    EXPECT_EQ (meter.getUnderruns(), 0);
    rig.device().xruns = 5;
    rig.callback (512);
    EXPECT_EQ (meter.getUnderruns(), 2);
    EXPECT_TRUE (raised.poll());
}

TEST (ProcessorHolder, CallbackDoesNotAllocate)
{
    Rig rig;
    rig.build();
    // The device manager sizes its own scratch buffer on its first callback.
    rig.callback (1024);

    EXPECT_NO_ALLOCATION (for (int k = 0; k < 100; ++k) rig.callback (1024));
    rig.setMuted (false);
    EXPECT_NO_ALLOCATION (
        rig.holder->getLoadMeter().requestReset();
        for (int k = 0; k < 100; ++k) rig.callback (k % 2 == 0 ? 1024 : 300));
    EXPECT_EQ (rig.processor->numPieces, 2 + 200 + 150);
}

// On a machine without audio hardware the holder runs without a device: it neither throws nor
// waits (a wait would show as the run's time-out), its MIDI check runs, and it stores its
// settings when it goes.
TEST (ProcessorHolder, RunsWithThePlatformDevicesOrNone)
{
    for (const char* storedSetup : { (const char*) nullptr,
                                     "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"gone\" "
                                     "audioInputDeviceName=\"gone\"/>" })
    {
        SCOPED_TRACE (storedSetup != nullptr ? storedSetup : "(no setup)");

        juce::PropertySet settings;
        juce::ApplicationCommandManager commandManager;
        if (storedSetup != nullptr)
            settings.setValue ("audioSetup", storedSetup);

        std::unique_ptr<ProcessorHolder> holder;
        ASSERT_NO_THROW (holder = std::make_unique<ProcessorHolder> (settings, commandManager, std::make_unique<PassThrough>()));

        auto& manager = holder->getDeviceManager();
        const auto hasInput = ! manager.getAudioDeviceSetup().inputChannels.isZero();
        EXPECT_EQ ((bool) holder->getMuteValue().getValue(), hasInput);

        // The holder's check has run by the time a timer of its period, started now, calls back.
        ASSERT_TRUE (tep::test::runTimersOnce (ProcessorHolder::midiCheckIntervalMs));
        ASSERT_TRUE (tep::test::deliverPendingMessages());
        for (const auto& input : juce::MidiInput::getAvailableDevices())
            EXPECT_TRUE (manager.isMidiInputDeviceEnabled (input.identifier)) << input.name;

        holder.reset();
        EXPECT_TRUE (settings.containsKey ("audioSetup"));
        EXPECT_TRUE (settings.containsKey ("shouldMuteInput"));
    }
}

} // namespace
} // namespace app
