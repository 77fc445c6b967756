#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitProcessorWrapper.h"
#include "files/FileTestSupport.h"
#include "model/Document.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/PageFaults.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tep
{
namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr int numChannels = 8;

// Every unit type in one chain, every voice, tap, filter and playhead on, the player looping a
// file and recording its input: after preparation, the device's thread runs blocks on memory made
// ready before them. It neither allocates nor touches a page for the first time (which the kernel
// would have to find, map and zero while the thread waits), also as the delay's tape, the scopes
// and the recording fill over seconds while the message thread runs. Blocks come at the device's
// pace. The first blocks may bring in the code and the thread's own stack.
TEST (AudioThreadMemory, BlocksOfEveryUnitTypeNeitherAllocateNorFaultPagesIn)
{
    const test::TemporaryFolder folder;
    const auto file = test::writeWav (folder.file ("sine.wav"), test::makeSine (2, 96000, 220.0, rate), rate);

    juce::PropertySet settings;
    common::MainProcessor processor (settings, {}, {}, nullptr);
    auto& chain = processor.getUnitChain();
    for (const auto* description : common::getUnitDescriptions())
    {
        chain.getDocument().getModules().insertModule (-1, description->id, {});
        auto& document = chain.getModules().back()->getDocument();
        for (const auto& child : document.state)
            if (const auto id = child["id"].toString(); id.startsWith ("active_"))
                document.getParameter (id)->setValueNotifyingHost (1.0f);

        if (description->id == play::description.id)
        {
            for (const auto& id : { play::ids::globalPlay, play::ids::loop, play::ids::record })
                document.getParameter (id.toString())->setValueNotifyingHost (1.0f);
            document.getValueById (play::ids::source.toString()).setValue (file.getFullPathName());
        }
    }
    ASSERT_EQ (chain.getModules().size(), common::getUnitDescriptions().size());

    processor.setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    ASSERT_TRUE (test::runMessageLoopUntil (
        [&] {
            for (const auto& module : chain.getModules())
                if (auto* unit = dynamic_cast<common::UnitProcessorWrapper*> (module.get()))
                    if (auto* player = dynamic_cast<play::Processor*> (unit->getProcessor()); player != nullptr && player->isLoading())
                        return false;
            return true;
        },
        10000));

    // Two seconds of audio, long enough to go through many pages of every ring and past the
    // part of the recording made ready at first.
    constexpr int warmUpBlocks = 16;
    constexpr int countedBlocks = 1500;
    long faults = -1;
    std::size_t allocations = 0;
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        const juce::ScopedNoDenormals noDenormals;

        const auto runBlock = [&] {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
            midi.clear();
            processor.processBlock (buffer, midi);
        };

        for (int b = 0; b < warmUpBlocks; ++b)
            runBlock();

        const auto blockDuration = std::chrono::microseconds ((int64_t) (1.0e6 * blockSize / rate));
        auto due = std::chrono::steady_clock::now();
        const test::AllocationGuard guard;
        const auto before = test::minorPageFaultsOnThisThread();
        for (int b = 0; b < countedBlocks; ++b)
        {
            runBlock();
            due += blockDuration;
            std::this_thread::sleep_until (due);
        }
        faults = test::minorPageFaultsOnThisThread() - before;
        allocations = guard.allocations();
        done = true;
    });
    test::runMessageLoopUntil ([&] { return done.load(); }, 60000);
    audio.join();

    auto* player = [&]() -> play::Processor* {
        for (const auto& module : chain.getModules())
            if (auto* unit = dynamic_cast<common::UnitProcessorWrapper*> (module.get()))
                if (auto* p = dynamic_cast<play::Processor*> (unit->getProcessor()))
                    return p;
        return nullptr;
    }();
    ASSERT_NE (player, nullptr);
    EXPECT_GT (player->getRecorder().getRecordedLength(), (int32_t) (1.5 * rate));

    // A sanitizer's own memory (the shadow of every byte the thread writes, its allocator's) is
    // mapped as the checks first reach it: only the plain build counts.
    if (test::allocationsAreCounted)
    {
        EXPECT_EQ (faults, 0);
        EXPECT_EQ (allocations, 0u);
    }
}

} // namespace
} // namespace tep
