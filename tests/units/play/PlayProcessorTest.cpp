/*
 * Tests play::Processor on its own document through PlayHost, rendering 64-sample blocks and
 * reading the document's values directly. Told records every listener callback as a string, so a
 * test can compare the whole sequence of events, including what a late listener is replayed on
 * joining. Loads are asynchronous: a test sets "source" or calls loadFile, then waitForLoad runs
 * the message loop until the processor stops loading. The tests cover the record crossfade and the
 * hand-off of a recording, frozen playheads while recording, blocks that must not allocate, loads,
 * undo and failures, the search for a moved file, and a patch played through the main processor.
 */
#include <gtest/gtest.h>

#include "engine/MainProcessor.h"
#include "engine/ModuleRegistry.h"
#include "engine/UnitProcessorWrapper.h"
#include "files/FileManager.h"
#include "files/FileTestSupport.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "units/DescriptionHost.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayProcessor.h"
#include "units/play/PlayerSource.h"
#include "units/play/Playhead.h"

#include <cmath>

namespace tep
{
namespace
{

using Processor = play::Processor;
using SourcePtr = std::shared_ptr<play::Player::Source>;

// Everything a processor told its listener, in order.
struct Told : Processor::Listener
{
    void loadStarted (const juce::File& file, const play::FileInfo& info) override
    {
        events.add ("started " + file.getFileName() + " " + juce::String (info.numChannels));
    }
    void loadProgress (double& value) override
    {
        events.add ("progress");
        // Keeps a pointer to the processor's progress value rather than a copy of it.
        progress = &value;
    }
    void sourceChanged (const SourcePtr& s) override
    {
        events.add (s == nullptr ? "source none" : "source " + juce::String (s->getNumFrames()));
        // Holds the source it was last told about, so tests can compare it with the player's or
        // the recorder's source.
        source = s;
    }
    void loadFailed (const juce::String& message) override { events.add ("failed " + message); }
    void fileRelocated (const juce::File& requested, const juce::File& resolved) override
    {
        events.add ("relocated " + requested.getFullPathName() + " -> " + resolved.getFullPathName());
    }

    juce::StringArray events;
    double* progress = nullptr;
    SourcePtr source;
};

// A play unit's processor on its own document, at 48 kHz in stereo by default.
struct PlayHost : test::DescriptionHost<Processor>
{
    // The rate and channel count are stored here for make; the processor is not built until make
    // is called.
    explicit PlayHost (float rate = 48000.0f, int channels = 2) : DescriptionHost (play::description), sampleRate (rate), numChannels (channels) {}

    Processor& make()
    {
        auto* made = DescriptionHost::make (sampleRate, numChannels);
        EXPECT_NE (made, nullptr);
        return *made;
    }

    // data and setData read and write document values by id, such as the "source" path and the
    // zoom, rather than parameters.
    juce::var data (const juce::Identifier& id) { return document.getValueById (id.toString()).getValue(); }
    void setData (const juce::Identifier& id, const juce::var& v) { document.getValueById (id.toString()).setValue (v); }

    // Returns false if loading has not finished by the 20000 limit.
    bool waitForLoad() { return test::runMessageLoopUntil ([this] { return ! processor->isLoading(); }, 20000); }

    // Blocks of a steady input.
    void run (int numBlocks, float input = 0.0f)
    {
        for (int b = 0; b < numBlocks; ++b)
            render ([input] (int, int) { return input; });
    }

    // The largest absolute sample in the last rendered block, across every output channel.
    float peak() const
    {
        float m = 0.0f;
        for (int c = 0; c < block.outputs.numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                m = std::max (m, std::abs (block.outputs[c][i]));
        return m;
    }

    // Playhead 0 plays the source at full mix.
    void playFirstHead()
    {
        set ("mix", 1.0f);
        set ("global_play", 1.0f);
    }

    float sampleRate;
    int numChannels;
    test::TemporaryFolder folder;
};

juce::File writeSine (const juce::File& file, int numFrames, int numChannels = 2)
{
    // The parent is created first, so nested paths such as Documents/sounds/a.wav can be written.
    file.getParentDirectory().createDirectory();
    return test::writeWav (file, test::makeSine (numChannels, numFrames, 440.0, 48000.0), 48000.0);
}

//==============================================================================
TEST (PlayProcessor, RecordSwitchCrossfadesForTwentyMillisecondsAndRecordsOnlyAtTheTop)
{
    PlayHost h;
    auto& p = h.make();
    // 960 frames is 20 ms at 48 kHz.
    ASSERT_EQ (p.getRecordRampLength(), 960);
    h.set ("mix", 1.0f); // no source: the player renders silence, the wet signal is 0
    h.run (200);

    const auto input = [] (int c, int i) { return test::noise (c, i); };
    h.set ("record", 1.0f);

    // 960 steps of 1/960: one at the switch, then 64 per block; 15 blocks of crossfade.
    float ramp = 0.0f;
    for (int b = 0; b < 15; ++b)
    {
        SCOPED_TRACE (b);
        h.render (input);
        const auto step = 1.0f / 960.0f;
        if (b == 0)
            ramp = step;
        for (int c = 0; c < 2; ++c)
            for (const auto i : { 0, 31, 63 })
                EXPECT_NEAR (h.out (c, i), input (c, i) * (ramp + step * (float) (i + 1)), 1.0e-4f) << c << ", " << i;
        EXPECT_FALSE (p.getRecorder().isRecording());
        EXPECT_EQ (p.getRecorder().getRecordedLength(), 0);
        ramp += 64.0f * step;
    }
    EXPECT_EQ (p.getRecordRamp(), 1.0f);

    // At the top the input passes untouched and is recorded, from this block on.
    h.render (input);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (h.out (c, i), input (c, i));
    EXPECT_TRUE (p.getRecorder().isRecording());
    // Recording starts with this block, so 64 frames are recorded; nine more blocks bring the
    // total to 640.
    EXPECT_EQ (p.getRecorder().getRecordedLength(), 64);
    h.run (9, 0.25f);
    EXPECT_EQ (p.getRecorder().getRecordedLength(), 640);

    // Off: the recording ends in the first block of the ramp back, which is a crossfade again.
    h.set ("record", 0.0f);
    h.render (input);
    EXPECT_FALSE (p.getRecorder().isRecording());
    // The recording stops at once and keeps its 640 frames, and the player now holds the
    // recorder's recording as its source.
    EXPECT_EQ (p.getRecorder().getRecordedLength(), 640);
    EXPECT_GT (p.getRecordRamp(), 0.0f);
    EXPECT_LT (p.getRecordRamp(), 1.0f);
    EXPECT_EQ (p.getPlayer().getSource(), p.getRecorder().getRecordingSource());
    h.run (15);
    EXPECT_EQ (p.getRecordRamp(), 0.0f);
}

TEST (PlayProcessor, WhileRecordingThePlayheadsStandStillAndTheRecordingPlaysFromTheNextBlock)
{
    PlayHost h;
    auto& p = h.make();
    h.playFirstHead();
    h.set ("envelope_declick", 0.0f);
    h.set ("record", 1.0f);
    h.run (16, 0.5f);
    ASSERT_TRUE (p.getRecorder().isRecording());
    h.run (200, 0.5f);

    // Toggling the transport ends the recording: "record" is switched off from the audio thread.
    h.set ("global_play", 0.0f);
    h.run (1, 0.5f);
    EXPECT_EQ (h.param ("record").getValue(), 0.0f);
    h.set ("global_play", 1.0f);

    // The ramp back starts in the next block; the recording (DC 0.5) is handed over there and
    // sounds from the block after, while the input is now silent.
    h.run (1, 0.0f);
    EXPECT_FALSE (p.getRecorder().isRecording());
    const auto length = p.getRecorder().getRecordedLength();
    // One recorded block after the 16, plus the 200 that followed, gives at least 201 × 64 frames.
    EXPECT_GE (length, 201 * 64);
    h.run (1, 0.0f);
    EXPECT_GT (h.peak(), 0.0f) << "the recording plays from the block after it ended";
    h.run (20, 0.0f);
    EXPECT_GT (h.peak(), 0.3f);
    // The recording was DC at 0.5, so played back it should reach well past 0.3 without going
    // above its level.
    EXPECT_LE (h.peak(), 0.5001f);

    // Recording again: while the ramp stands at 1 the playhead's voice keeps its place.
    h.set ("record", 1.0f);
    h.run (16, 0.25f);
    ASSERT_EQ (p.getRecordRamp(), 1.0f);
    const auto& head = p.getPlayer().getPlayhead (0);
    // The playhead's current voice position is read once the ramp is at 1 and must be the same 50
    // blocks later.
    const auto position = head.getVoice (head.getCurrentVoiceIndex()).getPosition();
    h.run (50, 0.25f);
    EXPECT_EQ (head.getVoice (head.getCurrentVoiceIndex()).getPosition(), position);
}

TEST (PlayProcessor, ABlockWithSixteenPlayheadsAndARecordingNeverAllocates)
{
    PlayHost h;
    auto& p = h.make();
    const auto file = writeSine (h.folder.file ("a.wav"), 48000);
    h.setData (play::ids::source, file.getFullPathName());
    ASSERT_TRUE (h.waitForLoad());
    h.playFirstHead();
    h.set ("envelope_fade", 0.2f);
    h.set ("region_duration", 0.2f);
    // All sixteen playheads are active, their starts spread over the source in steps of 1/16.
    for (int k = 0; k < 16; ++k)
    {
        h.set ("active_" + juce::String (k), 1.0f);
        h.set ("start_" + juce::String (k), (float) k / 16.0f);
    }
    h.run (100, 0.1f);
    ASSERT_GT (h.peak(), 0.0f);

    const auto input = [] (int c, int i) { return 0.1f * test::noise (c, i); };
    const auto blocks = [&] (int n) {
        for (int b = 0; b < n; ++b)
            h.render (input);
    };
    h.set ("record", 1.0f);
    // The check wraps whole render loops, so the ramp up, the recording, the ramp back and the
    // hand-off all run without allocating.
    EXPECT_NO_ALLOCATION (blocks (300)); // the ramp up and the recording
    ASSERT_TRUE (p.getRecorder().isRecording());
    h.set ("record", 0.0f);
    EXPECT_NO_ALLOCATION (blocks (300)); // the ramp back, the hand-off of the recording, playback
    EXPECT_EQ (p.getPlayer().getSource(), p.getRecorder().getRecordingSource());
}

//==============================================================================
TEST (PlayProcessor, AStoredSourceLoadsFromTheConstructorAndListenersAreBroughtUpToDate)
{
    PlayHost h;
    const auto file = writeSine (h.folder.file ("a.wav"), 4800);
    h.setData (play::ids::source, file.getFullPathName());

    auto& p = h.make();
    // A path already in the document starts loading from the constructor, before any listener is
    // added.
    ASSERT_TRUE (p.isLoading()) << "a stored path starts loading at once";

    // Mid-load: the progress, then the source when it is there.
    Told during;
    p.addListener (&during);
    // A listener added mid-load is told only the progress. The sources arrive later: first none,
    // then the 4800-frame one.
    EXPECT_EQ (during.events, juce::StringArray { "progress" });
    ASSERT_TRUE (h.waitForLoad());
    EXPECT_EQ (during.events, (juce::StringArray { "progress", "source none", "source 4800" }));
    // A restored file leaves the zoom range at 0.
    EXPECT_EQ (h.data (play::ids::regionHrange), juce::var (0.0)) << "a restored file leaves the zoom";

    // After: the source at once, also to a listener already there (kept once).
    Told after;
    p.addListener (&after);
    // Adding an existing listener again still replays the source, so its events grow from 3 to 4.
    p.addListener (&during);
    EXPECT_EQ (after.events, juce::StringArray { "source 4800" });
    EXPECT_EQ (during.events.size(), 4);
    EXPECT_EQ (after.source, p.getPlayer().getSource());

    // The player takes it over and plays it.
    h.playFirstHead();
    h.run (20);
    EXPECT_GT (h.peak(), 0.1f);
    p.removeListener (&during);
    p.removeListener (&after);
}

TEST (PlayProcessor, LoadFileIsOneUndoStepAndChosenFilesResetTheZoom)
{
    PlayHost h;
    auto& p = h.make();
    const auto a = writeSine (h.folder.file ("a.wav"), 24000);
    const auto b = writeSine (h.folder.file ("b.wav"), 12000, 1);

    Told told;
    p.addListener (&told);
    // With the reset flag, the load is one undo step named after the file, the path is written at
    // once, and the zoom range becomes the file's length in seconds: 24000 / 48000 = 0.5.
    p.loadFile (a.getFullPathName(), true);
    EXPECT_EQ (h.undoManager.getUndoDescription(), "load a.wav");
    EXPECT_EQ (h.data (play::ids::source).toString(), a.getFullPathName());
    ASSERT_TRUE (h.waitForLoad());
    EXPECT_EQ (told.events, (juce::StringArray { "progress", "started a.wav 2", "source none", "source 24000" }));
    EXPECT_DOUBLE_EQ ((double) h.data (play::ids::regionHrange), 0.5);

    // A file named without the reset keeps the zoom.
    h.undoManager.beginNewTransaction();
    p.loadFile (b.getFullPathName(), false);
    ASSERT_TRUE (h.waitForLoad());
    EXPECT_DOUBLE_EQ ((double) h.data (play::ids::regionHrange), 0.5);
    EXPECT_EQ (told.source->getNumChannels(), 1);

    // Undo names the file again and loads it.
    EXPECT_EQ (h.undoManager.getUndoDescription(), "load b.wav");
    // Undo writes a's path back, which starts a new load of a.
    h.undoManager.undo();
    EXPECT_EQ (h.data (play::ids::source).toString(), a.getFullPathName());
    ASSERT_TRUE (h.waitForLoad());
    EXPECT_EQ (told.source->getNumFrames(), 24000);
    p.removeListener (&told);
}

TEST (PlayProcessor, FailedLoadsAreToldWhileThePreviousSourceGoesOnSounding)
{
    PlayHost h;
    auto& p = h.make();
    const auto good = writeSine (h.folder.file ("good.wav"), 48000);
    h.setData (play::ids::source, good.getFullPathName());
    ASSERT_TRUE (h.waitForLoad());
    h.playFirstHead();
    h.run (20);
    ASSERT_GT (h.peak(), 0.1f);

    const auto folderPath = h.folder.get().getFullPathName();
    const auto noise = test::writeRandomBytes (h.folder.file ("noise.wav"), 4000, 3);
    const auto empty = writeSine (h.folder.file ("empty.wav"), 0);

    struct Case
    {
        juce::String path, message;
    };
    // A missing path, a folder, random bytes and a WAV with no frames each produce their own
    // failure message.
    const Case cases[] = {
        { folderPath + "/missing.wav", "Could not find file '" + folderPath + "/missing.wav'" },
        { folderPath, "Could not find file '" + folderPath + "'" },
        { noise.getFullPathName(), play::SampleLoader::unknownFormatText() },
        { empty.getFullPathName(), play::SampleLoader::noAudioText() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        Told told;
        p.addListener (&told);
        told.events.clear();
        h.setData (play::ids::source, c.path);
        h.waitForLoad();
        // A listener already present hears "source none" and then the failure.
        EXPECT_EQ (told.events, (juce::StringArray { "source none", "failed " + c.message })) << told.events.joinIntoString (" | ");

        // The failure is replayed to a new listener, with the source the audio thread holds,
        // which still plays.
        Told late;
        p.addListener (&late);
        // A listener added later gets the failure and then the source the audio thread still
        // holds: the good 48000-frame file.
        EXPECT_EQ (late.events, (juce::StringArray { "failed " + c.message, "source 48000" }));
        h.run (5);
        EXPECT_GT (h.peak(), 0.1f);
        p.removeListener (&told);
        p.removeListener (&late);
    }

    // An emptied "source" without a recording: no source, told as a load of nothing.
    Told told;
    p.addListener (&told);
    told.events.clear();
    h.setData (play::ids::source, juce::String());
    // An empty file name and 0 channels leave two spaces in the "started" event.
    EXPECT_EQ (told.events, (juce::StringArray { "started  0", "source none" }));
    p.removeListener (&told);
}

TEST (PlayProcessor, ARecordingIsKeptWhenSourceIsEmptiedAndStoppingItIsOneUndoStep)
{
    PlayHost h;
    auto& p = h.make();
    const auto file = writeSine (h.folder.file ("a.wav"), 4800);
    h.setData (play::ids::source, file.getFullPathName());
    ASSERT_TRUE (h.waitForLoad());

    Told told;
    p.addListener (&told);
    told.events.clear();
    h.undoManager.beginNewTransaction();
    h.set ("record", 1.0f);
    // 15 ramp blocks plus 450 recorded blocks make 450 × 64 = 28800 frames, which is 0.6 s.
    h.run (15 + 450, 0.25f); // 28800 frames: 0.6 s
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return told.events.contains ("source none"); }));
    h.set ("record", 0.0f);
    h.run (2);
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return told.events.size() >= 5; }));
    // The last: "source" emptied, which keeps the recording.
    EXPECT_EQ (told.events, (juce::StringArray { "source none", "source none", "started  0", "source 28800", "started  0" }));
    EXPECT_EQ (h.data (play::ids::source).toString(), "");
    // The zoom range is the recording's length in seconds: 28800 / 48000 = 0.6. The undo step is
    // named "record".
    EXPECT_DOUBLE_EQ ((double) h.data (play::ids::regionHrange), 0.6);
    EXPECT_EQ (h.undoManager.getUndoDescription(), "record");
    EXPECT_EQ (told.source, p.getRecorder().getRecordingSource());
    EXPECT_EQ (p.getPlayer().getSource(), p.getRecorder().getRecordingSource());
    p.removeListener (&told);
}

//==============================================================================
TEST (PlayProcessor, AMovedFileIsFoundByItsLongestTailOverFourFolders)
{
    test::TemporaryFolder home;
    const test::ScopedEnvironment homeVariable ("HOME", home.get().getFullPathName());
    test::TemporaryFolder patch;

    // The four folders searched, in this order: the patch folder, home, home's Documents and
    // home's Desktop. HOME points at a temporary folder, so nothing real is read.
    const juce::Array<juce::File> folders { patch.get(), home.get(), home.file ("Documents"), home.file ("Desktop") };
    struct Case
    {
        juce::StringArray present; // relative to the temporary home; "patch/" names the patch folder
        juce::String found;
    };
    const Case cases[] = {
        { { "patch/a.wav" }, "patch/a.wav" },
        { { "a.wav" }, "a.wav" },
        { { "Documents/a.wav" }, "Documents/a.wav" },
        { { "Desktop/a.wav" }, "Desktop/a.wav" },
        // The longest tail first, over all four folders.
        { { "patch/a.wav", "Desktop/sounds/a.wav" }, "Desktop/sounds/a.wav" },
        { { "Desktop/a.wav", "patch/old/sounds/a.wav" }, "patch/old/sounds/a.wav" },
        // A folder of that name is no file.
        { { "patch/a.wav/", "Documents/a.wav" }, "Documents/a.wav" },
        { {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.present.joinIntoString (", "));
        // Each case starts from empty folders.
        for (const auto& f : folders)
            f.deleteRecursively();
        for (const auto& present : c.present)
        {
            // A "patch/" prefix places the file in the patch folder, and a trailing '/' makes a
            // folder of that name instead of a file.
            const auto target = present.startsWith ("patch/") ? patch.file (present.fromFirstOccurrenceOf ("patch/", false, false))
                                                              : home.file (present);
            if (present.endsWithChar ('/'))
                target.createDirectory();
            else
                writeSine (target, 100);
        }

        // The lost path contains a doubled slash. The longest matching tail wins across the
        // folders, so old/sounds/a.wav beats sounds/a.wav, which beats a.wav.
        const auto found = Processor::findMovedFile ("/gone/old/sounds//a.wav", folders);
        if (c.found.isEmpty())
        {
            EXPECT_FALSE (found.has_value());
            continue;
        }
        ASSERT_TRUE (found.has_value());
        const auto expected = c.found.startsWith ("patch/") ? patch.file (c.found.fromFirstOccurrenceOf ("patch/", false, false))
                                                            : home.file (c.found);
        EXPECT_EQ (*found, expected);
    }

    // The processor: "source" rewritten, one notice, the file loaded; a new listener hears it.
    for (const auto& f : folders)
        f.deleteRecursively();
    const auto moved = writeSine (home.file ("Documents/sounds/a.wav"), 4800);
    PlayHost h;
    // The patch folder is set before make so that the constructor's search includes it. The moved
    // file sits under Documents and matches by the tail sounds/a.wav.
    h.patchFolder = patch.get();
    h.setData (play::ids::source, "/gone/old/sounds/a.wav");
    auto& p = h.make();
    ASSERT_TRUE (h.waitForLoad());
    EXPECT_EQ (h.data (play::ids::source).toString(), moved.getFullPathName());
    Told told;
    p.addListener (&told);
    // A listener added after the load hears the relocation first and then the source.
    EXPECT_EQ (told.events, (juce::StringArray { "relocated /gone/old/sounds/a.wav -> " + moved.getFullPathName(), "source 4800" }));
    p.removeListener (&told);
}

//==============================================================================
TEST (PlayProcessor, APatchNamingAWavLoadsAndPlaysThroughTheMainProcessor)
{
    test::TemporaryFolder folder;
    const auto wav = writeSine (folder.file ("tone.wav"), 48000);
    const auto patchFile = folder.file ("tone.teptools");
    // The global registries of unit and modulation descriptions are copied here and assigned back
    // at the end.
    const auto savedUnits = common::getUnitDescriptions();
    const auto savedSources = common::getModulationDescriptions();

    juce::PropertySet settings;
    {
        // The writer lives in its own scope and is destroyed before the reading processor is
        // built. It inserts one play module, sets its source and saves the patch.
        common::MainProcessor writer (settings, juce::AudioProcessorValueTreeState::ParameterLayout(), std::map<juce::Identifier, juce::var>(), nullptr);
        writer.getUnitChain().getDocument().getModules().insertModule (-1, "TEPPlay", {});
        auto& unit = dynamic_cast<common::UnitProcessorWrapper&> (*writer.getUnitChain().getModules().at (0));
        unit.getDocument().getValueById ("source").setValue (wav.getFullPathName());
        ASSERT_TRUE (writer.getFileManager().saveStateToFile (patchFile));
    }

    common::MainProcessor processor (settings, juce::AudioProcessorValueTreeState::ParameterLayout(), std::map<juce::Identifier, juce::var>(), nullptr);
    processor.setPlayConfigDetails (2, 2, 48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    processor.getFileManager().loadStateFromFile (patchFile);
    ASSERT_EQ (processor.getUnitChain().getModules().size(), 1u);
    auto& unit = dynamic_cast<common::UnitProcessorWrapper&> (*processor.getUnitChain().getModules().at (0));
    EXPECT_EQ (unit.getDocument().getValueById ("source").toString(), wav.getFullPathName());
    auto* play = dynamic_cast<Processor*> (unit.getProcessor());
    ASSERT_NE (play, nullptr);
    EXPECT_TRUE (play->isLoading());
    // The patch folder is the folder that holds the patch file.
    EXPECT_EQ (play->getPatchFolder(), folder.get());
    for (const auto* id : { "global_play", "mix" })
        unit.getDocument().getParameter (id)->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    // Blocks are rendered inside the message loop until a peak above 0.1 shows the file loaded and
    // playing, or until the limit is reached.
    ASSERT_TRUE (test::runMessageLoopUntil (
        [&] {
            buffer.clear();
            processor.processBlock (buffer, midi);
            peak = std::max (buffer.getMagnitude (0, 0, 64), buffer.getMagnitude (1, 0, 64));
            return peak > 0.1f;
        },
        20000));

    // The registries copied at the start are put back.
    common::getUnitDescriptions() = savedUnits;
    common::getModulationDescriptions() = savedSources;
}

} // namespace
} // namespace tep
