#pragma once

#include "engine/DryWetMixer.h"
#include "engine/ModulatedValueReader.h"
#include "engine/ModuleProcessor.h"
#include "model/OrderedListenerList.h"
#include "units/play/GarbageCollector.h"
#include "units/play/Player.h"
#include "units/play/PlayerSource.h"
#include "units/play/Recorder.h"
#include "units/play/SampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace tep
{
class Document;
class FloatParameter;
} // namespace tep

namespace tep::play
{

// The play unit's processor: the player with its sixteen playheads, the load of the file that
// DATA "source" names, the recorder of the unit's input and the collector that frees released
// sources off the audio thread. Made for one sample rate and channel count and replaced when
// either changes; a new processor loads "source" again from the start.
//
// Threads: process runs on the audio thread and never waits longer than one try of the player's
// lock; everything else (the reaction to "source", the loader's and the recorder's callbacks,
// every listener call) runs on the message thread; each load reads its file on a thread of its
// own.
//
// A failed load, or "source" emptied while no recording exists, leaves the source the audio
// thread plays in place: it goes on sounding until another source replaces it, while the
// listeners are told there is none.
class Processor : public ModuleProcessor,
                  private juce::Value::Listener,
                  private SampleLoader::Delegate,
                  private Recorder::Listener,
                  private Recorder::Delegate
{
public:
    // What the editor hears of the processor. Message thread; every callback may be left out.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // A load passed its checks and its thread starts; the file is the one found for "source".
        // Also with an empty file and an all-zero info when "source" is emptied and when a
        // recording has stopped.
        virtual void loadStarted (const juce::File& file, const FileInfo& info) {}
        // A load is under way. progress is -1 until its thread reads, then the fraction read
        // (0 to below 1), refreshed on the message thread; valid until the next sourceChanged or
        // loadFailed.
        virtual void loadProgress (double& progress) {}
        // The playable source changed: null first whenever one is about to be replaced, removed
        // or lost. Holding the pointer keeps the source alive.
        virtual void sourceChanged (const std::shared_ptr<Player::Source>& source) {}
        // A load failed; the text says why (SampleLoader's failure texts).
        virtual void loadFailed (const juce::String& message) {}
        // "source" named no existing file and the file was found under another folder.
        virtual void fileRelocated (const juce::File& requested, const juce::File& resolved) {}
    };

    // The folder that relocation tries first (the patch's folder; empty: none) must outlive the
    // processor; it is read at every resolution, so a later change of it counts. Throws
    // std::invalid_argument for a document of another unit type and std::bad_alloc when the
    // recording's storage cannot be had. Message thread; starts loading a stored "source".
    Processor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
    // Message thread: waits for a running load's thread to stop.
    ~Processor() override;

    // Audio thread: the record switch's 20 ms crossfade between the player (under the "mix"
    // crossfade with the input) and the input passing through while it is recorded. Never
    // allocates, frees, locks or waits. MIDI is ignored.
    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;

    // Message thread. The user chose, dropped or saved a file: one undo step "load <name>" that
    // sets "source" to the file's full path, which starts its load. With resetRegion the
    // overview's span ("region_hrange") becomes the new source's duration once it is loaded.
    void loadFile (const juce::String& path, bool resetRegion);

    // Message thread. Adds the listener once and then brings it up to date (also when it was
    // already there), in this order: the load under way, the last failure, the last relocation,
    // the source (the pending one, else the playing one).
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Message thread: the relocation is announced; addListener no longer repeats it.
    void clearRelocation() { relocation.reset(); }

    // Message thread: the file "source" named at its last change (empty: none) and what its load
    // read of it (all zero until a load started, and for a recording).
    const juce::File& getRequestedFile() const noexcept { return requestedFile; }
    const FileInfo& getFileInfo() const noexcept { return fileInfo; }
    const std::optional<juce::String>& getLastError() const noexcept { return lastError; }
    bool isLoading() const noexcept { return loader != nullptr; }

    Player& getPlayer() noexcept { return player; }
    Recorder& getRecorder() noexcept { return recorder; }
    Document& getDocument() const noexcept { return document; }
    const ProcessorSettings& getSettings() const noexcept { return settings; }
    juce::AudioFormatManager& getFormats() noexcept { return formats; }
    const juce::File& getPatchFolder() const noexcept { return patchFolder; }

    // The record switch's crossfade, 0 (playing) to 1 (recording). Audio thread, and tests.
    float getRecordRamp() const noexcept { return recordRamp; }
    int32_t getRecordRampLength() const noexcept { return recordRampLength; }

    // Where a path that names no existing file may have gone: for k = 0, 1, ... its last
    // components from the k-th on, under each folder in turn (empty folders skipped); the first
    // existing file. Components that are empty, blank, "." or ".." are dropped. None when nothing
    // is found.
    static std::optional<juce::File> findMovedFile (const juce::String& path, const juce::Array<juce::File>& folders);

private:
    void valueChanged (juce::Value& value) override;

    void loadStarted (const juce::File& file, const FileInfo& info, double& progress) override;
    void sourceLoaded (DynBuffer<Float>& samples, std::unique_ptr<ScopesProcessor> overview) override;
    void loadFailed (const juce::String& message) override;

    void recordingFinished (const std::shared_ptr<Player::Source>& recording) noexcept override;
    void recordingStarted (ScopesProcessor& overview, std::atomic<int32_t>& fedLength) override;
    void recordingStopped (const std::shared_ptr<Player::Source>& recording) override;

    // Message thread: the source (or none) becomes the pending one; what it replaces is freed
    // here when nothing else holds it.
    void handOver (std::shared_ptr<Player::Source> source);
    void tellSourceChanged (const std::shared_ptr<Player::Source>& source);
    // The file "source" names, or where it went; reports a relocation.
    juce::File resolve (const juce::String& path);
    void renderPlayer (IOBuffers<Float, 64>& block) noexcept;

    Document& document;
    juce::AudioFormatManager formats;
    const ProcessorSettings settings;
    const juce::File& patchFolder;
    OrderedListenerList<Listener> listeners;
    juce::Value sourceValue;
    DryWetMixer mixer;
    FloatParameter& globalPlay;
    bool lastGlobalPlay = false;
    FloatParameter& recordParameter;
    ModulatedValueReader recordReader;
    Recorder recorder;
    const int32_t recordRampLength;
    bool lastRecord = false;
    float recordRamp = 0.0f;
    float recordRampStep = 0.0f;
    IOBuffers<Float, 64> scratch;
    Player::Collector collector;
    Player player;
    // A recording that ended while the player's lock was held or the collector full: handed
    // over in a later block.
    std::atomic<bool> recordingPending { false };
    DryWetMixer::WetProcess wet;

    std::optional<juce::String> lastError;
    std::optional<std::pair<juce::File, juce::File>> relocation;
    bool resetRegionOnLoad = false;
    // Set while this processor rewrites "source" itself (a relocation).
    bool rewritingSource = false;
    juce::File requestedFile;
    FileInfo fileInfo;
    std::unique_ptr<SampleLoader> loader;
};

} // namespace tep::play
