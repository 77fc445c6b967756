#pragma once

#include "engine/Buffers.h"
#include "model/Float.h"
#include "ui/ScopesProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tep::play
{

// An opened audio file as it is stored, not as the engine will play it.
struct FileInfo
{
    int32_t numChannels = 0;
    double sampleRate = 0.0;     // the file's own rate
    int64_t lengthInSamples = 0; // at the file's rate
};

// One load of one audio file into samples at the engine's rate. The message thread opens and
// checks the file (start); a thread of its own, "play::SampleLoader " and the file name, then reads
// it in chunks of 4096 frames, brings it to the engine's rate and fills the overview rings, and the
// message thread hands the result to the delegate. A loader serves one load: its owner deletes it
// when the load ends, fails or is replaced; deleting it stops the thread at its next chunk, and an
// unfinished load then reports nothing.
//
// An audio file is outside input: a broken, cut or huge file ends in loadFailed with a clear text,
// never in a crash, a hang or a source padded with invented silence.
class SampleLoader : public juce::Thread,
                     private juce::AsyncUpdater
{
public:
    // Called on the message thread.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // The checks passed and the thread is about to start. progress is the loader's shown
        // progress: -1 until the thread runs, then the fraction read (0 to below 1); it lives as
        // long as the loader.
        virtual void loadStarted (const juce::File& file, const FileInfo& info, double& progress) = 0;
        // Every frame was read. The delegate takes the samples over (moving them out) and the
        // overview; it may delete the loader.
        virtual void sourceLoaded (DynBuffer<Float>& samples, std::unique_ptr<ScopesProcessor> overview) = 0;
        // The checks or the thread failed; the delegate may delete the loader.
        virtual void loadFailed (const juce::String& message) = 0;
    };

    static constexpr int chunkFrames = 4096;

    // Message thread. Neither opens nor reads the file yet. The formats and the delegate must
    // outlive the loader.
    SampleLoader (const juce::File& file, juce::AudioFormatManager& formats, Delegate& delegate, float engineSampleRate);
    // Message thread: waits for the thread to leave its loop (at most one chunk).
    ~SampleLoader() override;

    // Message thread. Checks and opens the file, in this order: it names a regular file; it can be
    // read; a registered format reads it; its length, rate and declared size make sense; the
    // load fits into memory. Then tells the delegate loadStarted and starts the thread. Returns
    // true when the thread runs; otherwise the delegate was told loadFailed and the owner
    // deletes the loader.
    bool start();

    const juce::File& getFile() const noexcept { return file; }
    // The progress the message thread shows; see Delegate::loadStarted.
    double& getShownProgress() noexcept { return shownProgress; }

    // The failure texts; path is the file's full path.
    static juce::String notFoundText (const juce::String& path);
    static juce::String noPermissionText (const juce::String& path);
    static juce::String unknownFormatText();
    // What the reader could not read, or a header that claims more than the file holds.
    static juce::String corruptedText();
    static juce::String notEnoughMemoryText (const juce::String& path);
    // No channels or no frames.
    static juce::String noAudioText();
    // Fewer frames than a playhead needs: the file's count and the least that would do, both at
    // the file's own rate.
    static juce::String tooShortText (int64_t numFrames, int64_t minimumFrames);
    // More frames than a buffer can count, at that rate (the file's, or the engine's after
    // conversion), and the most there may be.
    static juce::String tooLongText (int64_t numFrames, double sampleRate, int64_t maximum);
    // A rate that is no number of Hz or that the converter cannot bring to the engine's rate.
    static juce::String sampleRateText (double fileRate, float engineRate);

    // The memory a load of that many channels and output frames takes: samples, overview rings
    // and the read buffers.
    static int64_t bytesNeeded (int64_t numChannels, int64_t numFrames) noexcept;
    // Loads needing more memory fail: by default half the machine's memory. Any thread.
    static int64_t getMemoryLimit() noexcept;
    // Replaces the limit; none puts back the default. For tests.
    static void setMemoryLimit (std::optional<int64_t> bytes) noexcept;

private:
    enum class Outcome
    {
        running,
        done,
        failed
    };

    enum class ReadResult
    {
        complete,
        stopped,
        corrupted
    };

    void run() override;
    ReadResult read();
    void handleAsyncUpdate() override;

    // Reports the failure now, from the message thread; returns false.
    bool fail (const juce::String& message);
    // The loader thread's end with a failure: reported by the next asynchronous update.
    void failLater (const juce::String& message);

    std::unique_ptr<juce::AudioFormatReader> openReader();
    bool declaresMoreThanTheFileHolds() const;

    const juce::File file;
    juce::AudioFormatManager& formats;
    Delegate& delegate;
    const float engineSampleRate;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormat* readerFormat = nullptr; // the format that made the reader
    int64_t outputLength = 0;
    DynBuffer<Float> samples;
    std::unique_ptr<ScopesProcessor> overview;

    std::atomic<Outcome> outcome { Outcome::running };
    juce::String failure; // written by the thread before outcome becomes failed
    std::atomic<double> progress { -1.0 };
    double shownProgress = -1.0;
    bool delivered = false;
};

} // namespace tep::play
