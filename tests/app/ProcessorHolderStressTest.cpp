#include <gtest/gtest.h>

#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "engine/UnitProcessorWrapper.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/ModulatedParameter.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "support/FakeAudioDevice.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "units/band/BandDescription.h"
#include "units/comb/CombDescription.h"
#include "units/gain/GainDescription.h"
#include "units/gen/GenDescription.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"
#include "units/pitch/PitchDescription.h"
#include "units/pitch/PitchProcessor.h"
#include "units/time/TimeDescription.h"
#include "units/time/TimeProcessor.h"
#include "units/viz/VizDescription.h"
#include "units/viz/VizProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Drives the application's processor through the device host, as a plug-in validator would: a
// fake device at many rates, block sizes and channel counts, with the interface's kinds of
// changes made between its callbacks.

namespace app
{
namespace
{

constexpr int maxChannels = 16;
const juce::Array<double> rates { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
const juce::Array<int> blockSizes { 1, 2, 17, 64, 100, 511, 512, 4096 };
const std::array<int, 4> channelCounts { 1, 2, 8, 16 };

// A device that offers every rate, block size and up to 16 channels each way, and runs only when
// the test calls its callback.
using StressDevice = tep::test::FakeAudioDevice;

std::unique_ptr<juce::AudioIODeviceType> makeStressDeviceType()
{
    tep::test::FakeDeviceSetup setup;
    setup.numInputs = maxChannels;
    setup.numOutputs = maxChannels;
    setup.sampleRates = rates;
    setup.bufferSizes = blockSizes;
    return std::make_unique<tep::test::FakeAudioDeviceType> ("Stress", juce::StringArray { "Stress" }, setup, false);
}

// Written out here rather than taken from the processor, so that a change of either shows.
int expectedLatency (int blockSize)
{
    const int r = 64 % blockSize;
    const int e = (r != 0 && blockSize % r != 0) ? 1 : 0;
    return (63 / blockSize + e) * blockSize;
}

struct Configuration
{
    double rate;
    int blockSize;
    int numChannels;
};

// Every pairing of rate and block size once, each with a channel count drawn from a fixed seed,
// and the largest channel count with the smallest and the largest blocks.
std::vector<Configuration> sweepConfigurations()
{
    std::vector<Configuration> result;
    juce::Random random (20240613);
    for (const auto rate : rates)
        for (const auto blockSize : blockSizes)
            result.push_back ({ rate, blockSize, channelCounts[(size_t) random.nextInt ((int) channelCounts.size())] });

    result.push_back ({ 192000.0, 1, 16 });
    result.push_back ({ 22050.0, 4096, 16 });
    return result;
}

// The part of the sweep every run takes: every fifth pairing, which meets every block size once
// and every rate, and the largest channel count with the largest block. The smallest blocks cost
// the most (a change between nearly every two callbacks), so the sweep keeps the rest of them.
std::vector<Configuration> sampleConfigurations()
{
    const auto sweep = sweepConfigurations();
    const auto numPairings = (size_t) (rates.size() * blockSizes.size());
    std::vector<Configuration> result;
    for (size_t i = 0; i < numPairings; i += 5)
        result.push_back (sweep[i]);
    result.push_back (sweep.back());
    return result;
}

// A spectrum view of the viz unit, as its editor keeps one: attached to every new processor, which
// runs the unit's spectrum thread and feed.
class VizSpectrumView : public tep::SpectrumsProcessor::Renderer,
                        public tep::ModuleProcessorWrapper::Listener
{
public:
    void render() override { renders.fetch_add (1); }

    void processorWillChange() override
    {
        if (attached != nullptr)
            attached->removeRenderer (this);
        attached = nullptr;
    }

    void processorChanged (tep::ModuleProcessor* processor) override
    {
        attached = &dynamic_cast<tep::viz::Processor&> (*processor).spectrum;
        attached->addRenderer (this);
    }

    tep::SpectrumsProcessor* attached = nullptr;
    std::atomic<int> renders { 0 };
};

// The host, its processor with a band, a comb, a time, a gain, a viz, a gen, a pitch and a play
// unit (every band, filter, tap, generator and shifter on, the player's transport running, some
// parameters mapped to MIDI), and the device's channel storage.
class Stress
{
public:
    explicit Stress (int seed) : random (seed)
    {
        auto owned = std::make_unique<Processor> (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                                                  std::map<juce::Identifier, juce::var>(), nullptr);
        processor = owned.get();
        settings.setValue ("shouldMuteInput", false);
        holder = std::make_unique<ProcessorHolder> (settings, commandManager, std::move (owned), makeStressDeviceType());

        auto& modules = processor->getUnitChain().getDocument().getModules();
        modules.insertModule (-1, tep::band::description.id, {});
        modules.insertModule (-1, tep::comb::description.id, {});
        modules.insertModule (-1, tep::time::description.id, {});
        modules.insertModule (-1, tep::gain::description.id, {});
        modules.insertModule (-1, tep::viz::description.id, {});
        modules.insertModule (-1, tep::gen::description.id, {});
        modules.insertModule (-1, tep::play::description.id, {});
        modules.insertModule (-1, tep::pitch::description.id, {});

        collectParameters();
        for (const auto& id : tep::band::ids::active)
            unit (tep::band::description).getDocument().getParameter (id.toString())->setValueNotifyingHost (1.0f);
        for (const auto& id : tep::comb::ids::active)
            unit (tep::comb::description).getDocument().getParameter (id.toString())->setValueNotifyingHost (1.0f);
        for (const auto& id : tep::time::ids::active)
            unit (tep::time::description).getDocument().getParameter (id.toString())->setValueNotifyingHost (1.0f);
        unit (tep::viz::description).addListener (&vizView);
        // Every generator on, following the input.
        auto& gen = unit (tep::gen::description).getDocument();
        for (const auto& id : tep::gen::ids::active)
            gen.getParameter (id.toString())->setValueNotifyingHost (1.0f);
        gen.getParameter (tep::gen::ids::envelopeFollow.toString())->setValueNotifyingHost (0.75f);
        // The player on one of two generated files, its transport running.
        for (size_t f = 0; f < playFiles.size(); ++f)
            playFiles[f] = tep::test::writeWav (playFolder.file ("play" + juce::String (f) + ".wav"),
                                                tep::test::makeSine ((int) f + 1, 4800 * ((int) f + 1), 220.0, 48000.0), 48000.0);
        unit (tep::play::description).getDocument().getParameter (tep::play::ids::globalPlay.toString())->setValueNotifyingHost (1.0f);
        setPlaySource (0);
        for (const auto& id : tep::pitch::ids::active)
            unit (tep::pitch::description).getDocument().getParameter (id.toString())->setValueNotifyingHost (1.0f);

        addSources();
        collectParameters();

        // Short morphs, so that recalls and randomisations land within the run.
        auto* morph = processor->getDocument().getParameter ("morph_time");
        morph->setValueNotifyingHost (morph->convertTo0to1 (0.05f));

        // Controllers 1 to 8 of channel 1 move unit parameters, notes of channel 2 the random amount.
        for (int cc = 1; cc <= 8; ++cc)
            mapMidi (units[(size_t) cc % 2]->getDocument().state, units[(size_t) cc % 2]->getAllParameters()[(size_t) cc * 5],
                     "1/cc:" + juce::String (cc));
        tep::Document::findChildWithId (processor->getDocument().state, "random_amount").setProperty ("midi", "2/note:60", nullptr);

        for (auto* unit : units)
            for (int n = 0; n < 3; ++n)
                unit->getPresetController().writePreset (n);

        for (auto& channel : inputStorage)
            channel.resize (4096);
        for (auto& channel : outputStorage)
            channel.resize (4096);
        for (int c = 0; c < maxChannels; ++c)
        {
            inputs[(size_t) c] = inputStorage[(size_t) c].data();
            outputs[(size_t) c] = outputStorage[(size_t) c].data();
        }
    }

    // The chain's unit of the type.
    tep::common::UnitProcessorWrapper& unit (const tep::ModuleDescription& description)
    {
        for (auto* u : units)
            if (u->getDescription().id == description.id)
                return *u;
        throw std::logic_error ("no such unit in the chain");
    }

    ~Stress()
    {
        unit (tep::viz::description).removeListener (&vizView);
        holder.reset();
    }

    // Restarts the device in the configuration, as the audio settings would.
    void configure (const Configuration& c)
    {
        auto& manager = holder->getDeviceManager();
        auto setup = manager.getAudioDeviceSetup();
        setup.sampleRate = c.rate;
        setup.bufferSize = c.blockSize;
        setup.useDefaultInputChannels = false;
        setup.useDefaultOutputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, c.numChannels, true);
        setup.outputChannels.clear();
        setup.outputChannels.setRange (0, c.numChannels, true);
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");

        device = dynamic_cast<StressDevice*> (manager.getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);
        ASSERT_TRUE (device->hasCallback());
        ASSERT_EQ (device->getCurrentBufferSizeSamples(), c.blockSize);
        ASSERT_EQ (device->getCurrentSampleRate(), c.rate);
        ASSERT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), c.numChannels);
        ASSERT_EQ (processor->getTotalNumOutputChannels(), c.numChannels);
        ASSERT_EQ (processor->getTotalNumInputChannels(), c.numChannels);
        ASSERT_NE (vizView.attached, nullptr);
        ASSERT_EQ (vizView.attached, &dynamic_cast<tep::viz::Processor&> (*unit (tep::viz::description).getProcessor()).spectrum);
        configuration = c;
    }

    // One device callback of noise (NaN and infinities among it while nonFiniteInput is set);
    // returns the allocations it made on this thread.
    size_t callback()
    {
        const auto n = configuration.blockSize;
        for (int c = 0; c < configuration.numChannels; ++c)
            for (int i = 0; i < n; ++i)
            {
                inputStorage[(size_t) c][(size_t) i] = nonFiniteInput ? nonFiniteSample (c, i) : 0.5f * (random.nextFloat() - 0.5f);
                outputStorage[(size_t) c][(size_t) i] = std::numeric_limits<float>::quiet_NaN();
            }

        const tep::test::AllocationGuard guard;
        device->run (inputs.data(), outputs.data(), n);
        return guard.allocations();
    }

    // The first non-finite output sample of the last callback, as "channel c frame i"; empty when
    // every sample is finite. Keeps the peak up to date.
    std::string checkOutput()
    {
        for (int c = 0; c < configuration.numChannels; ++c)
            for (int i = 0; i < configuration.blockSize; ++i)
            {
                const auto sample = outputStorage[(size_t) c][(size_t) i];
                if (! std::isfinite (sample))
                    return "channel " + std::to_string (c) + " frame " + std::to_string (i) + ": " + std::to_string (sample);
                peak = std::max (peak, std::abs (sample));
            }
        return {};
    }

    // One of the interface's changes, made on this (the message) thread between callbacks.
    void randomChange()
    {
        auto& parameter = *parameters[(size_t) random.nextInt ((int) parameters.size())];
        switch (random.nextInt (11))
        {
            case 0:
            case 1:
                parameter.setValueNotifyingHost (random.nextFloat());
                break;
            case 2:
                if (gesture == nullptr)
                {
                    gesture = &parameter;
                    gesture->beginChangeGesture();
                }
                gesture->setValueNotifyingHost (random.nextFloat());
                if (random.nextBool())
                    std::exchange (gesture, nullptr)->endChangeGesture();
                break;
            case 3:
                units[(size_t) random.nextInt ((int) units.size())]->getPresetController().loadPreset (random.nextInt (3));
                break;
            case 4:
                if (random.nextBool())
                    processor->randomizeAll();
                else
                    processor->getDocument().getParameter ("randomize")->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
                break;
            case 5:
                // The time editor's "Clear audio buffer".
                if (auto* time = dynamic_cast<tep::time::Processor*> (unit (tep::time::description).getProcessor()))
                    time->clearBuffers();
                break;
            case 7:
                // Rebuilding units is slow: the structural changes are rare.
                if (random.nextInt (16) == 0)
                    removeOrRestoreUnit();
                else if (random.nextInt (64) == 0)
                    loadPatchWithModulationLoop();
                else
                    queueMidi();
                break;
            case 8:
                setPlaySource (random.nextInt ((int) playFiles.size()));
                break;
            case 9:
                // The pitch unit's "Clear all buffers".
                if (auto* pitch = dynamic_cast<tep::pitch::Processor*> (unit (tep::pitch::description).getProcessor()))
                    pitch->clearAllBuffers();
                break;
            default:
                queueMidi();
                break;
        }
    }

    // Names one of the generated files in the player's "source" and lets its load complete
    // before the next callback.
    void setPlaySource (int index)
    {
        auto& play = unit (tep::play::description);
        play.getDocument().getValueById (tep::play::ids::source.toString()).setValue (playFiles[(size_t) index].getFullPathName());
        tep::test::runMessageLoopUntil ([&play] {
            auto* processor = dynamic_cast<tep::play::Processor*> (play.getProcessor());
            return processor == nullptr || ! processor->isLoading();
        }, 10000);
    }

    // Everything still open is closed and the message loop gets a turn: listeners and the timers
    // that are due run.
    void settle()
    {
        if (gesture != nullptr)
            std::exchange (gesture, nullptr)->endChangeGesture();
        tep::test::deliverPendingMessages();
    }

    // More messages for one callback than the changes ever send at once: after a load or an undo
    // every mapped control echoes in the same block.
    void queueBurst()
    {
        for (int k = 0; k < 32; ++k)
            queueMidi();
    }

    VizSpectrumView vizView;
    juce::PropertySet settings;
    juce::ApplicationCommandManager commandManager;
    Processor* processor = nullptr;
    std::unique_ptr<ProcessorHolder> holder;
    StressDevice* device = nullptr;
    Configuration configuration {};
    juce::Random random;
    tep::test::TemporaryFolder playFolder;
    std::array<juce::File, 2> playFiles;
    float peak = 0.0f; // the largest output sample seen
    bool nonFiniteInput = false;

private:
    // Modulation sources driving band and comb parameters, the control's value driven by the
    // agitation; their parameters join the random changes.
    void addSources()
    {
        auto& chain = processor->getModulationChain();
        const auto add = [&] (const tep::ModuleDescription& type) -> tep::ModulationSource& {
            chain.getDocument().getModules().insertModule (-1, type.id, {});
            return dynamic_cast<tep::ModulationSource&> (*chain.getModules().back());
        };
        const auto connect = [] (tep::ModulationSource& source, tep::Document& document, const juce::Identifier& id) {
            auto& parameter = dynamic_cast<tep::ModulatedParameter&> (*document.getParameter (id.toString()));
            ASSERT_TRUE (tep::connectModulation (parameter.connections, source, parameter, false, false));
        };

        auto& agitation = add (tep::agitation::description);
        auto& control = add (tep::control::description);
        auto& band = unit (tep::band::description).getDocument();
        auto& comb = unit (tep::comb::description).getDocument();
        connect (agitation, band, tep::band::ids::pitch[0]);
        connect (agitation, comb, tep::comb::ids::pitch[1]);
        connect (agitation, control.getDocument(), tep::control::ids::amp);
        connect (control, band, tep::band::ids::gain[1]);
        connect (control, comb, tep::comb::ids::pitch[0]);
        connect (control, comb, tep::comb::ids::decay[2]);

        // Looping by itself; its trigger, like its other parameters, among the random changes.
        auto& peak = add (tep::peak::description);
        peak.getDocument().getParameter (tep::peak::ids::infRepeat.toString())->setValueNotifyingHost (1.0f);
        connect (peak, band, tep::band::ids::width[2]);
        connect (peak, comb, tep::comb::ids::gain[3]);
    }

    // NaN, plus and minus infinity among noise.
    float nonFiniteSample (int channel, int frame)
    {
        constexpr auto infinity = std::numeric_limits<float>::infinity();
        switch ((frame + channel) % 4)
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return infinity;
            case 2: return -infinity;
            default: return 0.5f * (random.nextFloat() - 0.5f);
        }
    }

    void mapMidi (juce::ValueTree unitState, tep::FloatParameter* parameter, const juce::String& key)
    {
        tep::Document::findChildWithId (unitState, parameter->getParameterID()).setProperty ("midi", key, nullptr);
    }

    // The units and the parameters the changes pick from, again whenever the chains changed: every
    // unit's, every source's but the peak's loop switch, the globals and the stages' gains.
    void collectParameters()
    {
        units.clear();
        parameters.clear();

        for (const auto& module : processor->getUnitChain().getModules())
        {
            auto& unit = dynamic_cast<tep::common::UnitProcessorWrapper&> (*module);
            units.push_back (&unit);
            for (auto* parameter : unit.getAllParameters())
                parameters.push_back (parameter);
        }

        for (const auto& module : processor->getModulationChain().getModules())
            for (auto* parameter : dynamic_cast<tep::ModulationSource&> (*module).getFloatParameters())
                if (parameter != nullptr && parameter->getParameterID() != tep::peak::ids::infRepeat.toString())
                    parameters.push_back (parameter);

        for (const char* id : { "morph_time", "random_amount" })
            parameters.push_back (dynamic_cast<tep::FloatParameter*> (processor->getDocument().getParameter (id)));
        for (auto* stage : { &processor->getInputStage(), &processor->getOutputStage() })
            parameters.push_back (dynamic_cast<tep::FloatParameter*> (stage->getDocument().getParameter ("gain")));
    }

    // The band or the comb unit goes while the controllers mapped to its parameters are on their
    // way (controller k moves the unit at k mod 2); the next time, undo brings it back with its
    // mappings and modulations.
    void removeOrRestoreUnit()
    {
        settle();
        auto& undoManager = processor->getGlobals().undoManager;
        const auto numUnits = units.size();

        if (unitsRemoved == 0)
        {
            const auto index = random.nextInt (2);
            auto& collector = holder->getPlayer().getMidiMessageCollector();
            for (int cc = 1 + index; cc <= 8; cc += 2)
            {
                auto message = juce::MidiMessage::controllerEvent (1, cc, random.nextInt (128));
                message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                collector.addMessageToQueue (message);
            }
            processor->getUnitChain().getDocument().getModules().removeModule (index);
            unitsRemoved = 1;
        }
        else
        {
            while (processor->getUnitChain().getModules().size() <= numUnits && undoManager.canUndo())
                undoManager.undo();
            unitsRemoved = processor->getUnitChain().getModules().size() > numUnits ? 0 : 1;
        }

        collectParameters();
    }

    // A patch in which the control source also drives a parameter of the agitation source, which
    // drives the control's: the connection that closes the loop is refused, and the running patch
    // stays as it was.
    void loadPatchWithModulationLoop()
    {
        // A load clears the history: a removed unit comes back first.
        if (unitsRemoved != 0)
            removeOrRestoreUnit();

        settle();
        const auto sources = processor->getModulationChain().getModules();
        auto& agitation = dynamic_cast<tep::ModulationSource&> (*sources[0]);
        auto& control = dynamic_cast<tep::ModulationSource&> (*sources[1]);
        juce::String driven;
        for (auto* parameter : agitation.getFloatParameters())
            if (dynamic_cast<tep::ModulatedParameter*> (parameter) != nullptr)
                driven = parameter->getParameterID();
        ASSERT_TRUE (driven.isNotEmpty());

        auto patch = processor->getState().createCopy();
        auto agitationNode = patch.getChildWithName ("modulations").getChild (0);
        tep::Document::findChildWithId (agitationNode, driven)
            .appendChild (juce::ValueTree ("MODULATION", { { "source", control.getId() }, { "scale", 0.5 } }), nullptr);

        // The viz unit is made again, with the rest of the patch put back.
        unit (tep::viz::description).removeListener (&vizView);
        vizView.processorWillChange();

        const auto failure = processor->setState (patch);
        EXPECT_TRUE (failure.has_value() && failure->contains ("would close a modulation loop"))
            << failure.value_or ("loaded");

        collectParameters();
        unit (tep::viz::description).addListener (&vizView);
    }

    // As a MIDI input device delivers: into the player's collector, time-stamped now.
    void queueMidi()
    {
        auto& collector = holder->getPlayer().getMidiMessageCollector();
        const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const auto value = random.nextInt (128);
        juce::MidiMessage message;
        switch (random.nextInt (4))
        {
            case 0: message = juce::MidiMessage::controllerEvent (1, 1 + random.nextInt (8), value); break;
            case 1: message = juce::MidiMessage::noteOn (2, 60, (juce::uint8) std::max (value, 1)); break;
            case 2: message = juce::MidiMessage::noteOff (2, 60); break;
            default: message = juce::MidiMessage::pitchWheel (1 + random.nextInt (16), random.nextInt (16384)); break;
        }
        message.setTimeStamp (now);
        collector.addMessageToQueue (message);
    }

    std::vector<tep::common::UnitProcessorWrapper*> units;
    // 1 while the band or the comb unit is away.
    int unitsRemoved = 0;
    std::vector<tep::FloatParameter*> parameters;
    tep::FloatParameter* gesture = nullptr;

    std::array<std::vector<float>, maxChannels> inputStorage, outputStorage;
    std::array<const float*, maxChannels> inputs {};
    std::array<float*, maxChannels> outputs {};
};

// Runs one configuration for `frames` device frames with a change every `changeEvery` frames;
// fails on the first non-finite output or allocating callback.
void runConfiguration (Stress& stress, const Configuration& c, int frames, int changeEvery)
{
    SCOPED_TRACE (std::to_string ((int) c.rate) + " Hz, blocks of " + std::to_string (c.blockSize) + ", "
                  + std::to_string (c.numChannels) + " channels");

    stress.configure (c);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ (stress.processor->getLatencySamples(), expectedLatency (c.blockSize));

    // The device manager and the player size their scratch buffers on their first callbacks, and
    // the player's MIDI buffer grows to the largest burst: a burst and a few callbacks first, at
    // least 256 frames of them, so that the burst's echo has come out of the engine's blocks.
    for (int k = 0; k < 64; ++k)
        stress.randomChange();
    stress.queueBurst();
    for (int k = 0; k < std::max (4, 256 / c.blockSize + 1); ++k)
        stress.callback();
    stress.settle();

    stress.peak = 0.0f;
    const int numCallbacks = std::max (frames / c.blockSize, 8);
    const int callbacksPerChange = std::max (changeEvery / c.blockSize, 1);
    size_t allocations = 0;
    for (int k = 0; k < numCallbacks; ++k)
    {
        allocations += stress.callback();
        if (const auto where = stress.checkOutput(); ! where.empty())
            FAIL() << "non-finite output in callback " << k << ", " << where;

        if (k % callbacksPerChange == 0)
            stress.randomChange();
        if (k % (64 * callbacksPerChange) == 0)
            stress.settle();
    }
    stress.settle();

    // A burst of NaN and infinities may reach the output while it passes the units' frames and
    // delays (the band unit's frames the longest: its delay plus a frame); after that the output
    // is finite again.
    const auto callbacksFor = [&c] (int numFrames) { return std::max (numFrames / c.blockSize, 1); };
    stress.nonFiniteInput = true;
    for (int k = 0; k < callbacksFor (512); ++k)
    {
        allocations += stress.callback();
        stress.randomChange();
    }
    stress.nonFiniteInput = false;
    for (int k = 0; k < callbacksFor (1984 + 2048 + 2 * std::max (c.blockSize, 64)) + 1; ++k)
        allocations += stress.callback();
    for (int k = 0; k < callbacksFor (4096); ++k)
    {
        allocations += stress.callback();
        if (const auto where = stress.checkOutput(); ! where.empty())
            FAIL() << "non-finite output " << k << " callbacks after a burst of non-finite input had passed, " << where;
        stress.randomChange();
    }
    stress.settle();

    EXPECT_EQ (allocations, 0u) << "the device callbacks allocated";
    EXPECT_GT (stress.peak, 0.0f) << "the device heard nothing";
    EXPECT_EQ (stress.processor->getLatencySamples(), expectedLatency (c.blockSize));
}

void runConfigurations (const std::vector<Configuration>& configurations)
{
    Stress stress (1);
    for (const auto& c : configurations)
    {
        // About a fifth of a second at 48 kHz for each, with a change every 256 frames.
        runConfiguration (stress, c, 9600, 256);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT (stress.vizView.renders.load(), 0) << "the viz unit's spectrum thread never ran";
}

TEST (ProcessorHolderStress, SampledConfigurationsWithChangesBetweenCallbacks)
{
    runConfigurations (sampleConfigurations());
}

// Opt in with TEP_STRESS_SWEEP (the "sweep" CTest label does so): every configuration of the
// sweep, as the sample runs its part of them.
TEST (ProcessorHolderStress, SweepWithChangesBetweenCallbacks)
{
    if (std::getenv ("TEP_STRESS_SWEEP") == nullptr)
        GTEST_SKIP() << "set TEP_STRESS_SWEEP to run";
    runConfigurations (sweepConfigurations());
}

// Opt in with TEP_SOAK_SECONDS (the "soak" CTest label does so): the whole product of
// configurations, over and over, until the time is up.
TEST (ProcessorHolderStress, Soak)
{
    const auto* seconds = std::getenv ("TEP_SOAK_SECONDS");
    if (seconds == nullptr)
        GTEST_SKIP() << "set TEP_SOAK_SECONDS to run";

    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * std::atof (seconds);
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        Stress stress (round + 100);
        for (const auto rate : rates)
            for (const auto blockSize : blockSizes)
                for (const auto numChannels : channelCounts)
                {
                    runConfiguration (stress, { rate, blockSize, numChannels }, 48000, 64);
                    if (HasFatalFailure() || juce::Time::getMillisecondCounterHiRes() >= end)
                        return;
                }
    }
}

} // namespace
} // namespace app
