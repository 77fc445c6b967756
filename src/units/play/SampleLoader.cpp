/*
 * Loads an audio file on a thread of its own into one buffer at the engine's rate, building the
 * file's overview as the frames arrive. start runs on the caller's thread. It checks the file,
 * opens a reader, and rejects a file that is empty, cut short, has an unusable rate, or is too
 * long, too short or too large for memory, each through fail. It then tells the delegate
 * loadStarted and starts the thread. run reads the file in chunks of chunkFrames, scales or
 * sanitises each chunk, converts its rate per channel with libsamplerate when the rates differ,
 * and pushes the result into the overview. The thread reports only through atomics and
 * triggerAsyncUpdate. handleAsyncUpdate then updates shownProgress and hands the delegate either
 * the samples and overview or the failure, once.
 */
#include "units/play/SampleLoader.h"

#include "model/FiniteGuard.h"

#include <samplerate.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace tep::play
{
namespace
{

// The buffer counts frames as int, so no load may reach this count.
constexpr int64_t maximumFrames = std::numeric_limits<int32_t>::max();
// Shorter sources leave no room for the 4-point interpolation of the playheads.
constexpr int64_t minimumFrames = 4;

// A negative value means no override, and getMemoryLimit falls back to half of physical memory.
std::atomic<int64_t> memoryLimitOverride { -1 };

// A rate in Hz as people write it: 48000, 187.5, 44100.4 (no exponent).
juce::String hertz (double rate)
{
    // Three decimals, then trailing zeros and a bare point are trimmed. For example, 187.500
    // becomes "187.5", 44100.400 becomes "44100.4" and 48000.000 becomes "48000".
    auto text = juce::String (rate, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

// stat, not open: opening a FIFO or a device would block or read what is no file.
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes this check.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

int overviewLevels (int64_t frames) noexcept
{
    // floor(log2 frames) + 1, held to 1..31. For example, 48000 frames give log2 ≈ 15.55, which
    // yields 16 levels.
    return std::clamp ((int) (std::log2 ((double) frames) + 1.0), 1, 31);
}

// Lets the unique_ptr release a converter through src_delete.
struct ConverterDeleter
{
    void operator() (SRC_STATE* state) const noexcept { src_delete (state); }
};

using Converter = std::unique_ptr<SRC_STATE, ConverterDeleter>;

// libsamplerate's error number for a failed allocation (its public header names none).
constexpr int converterOutOfMemory = 1;

} // namespace

juce::String SampleLoader::notFoundText (const juce::String& path)
{
    return "Could not find file '" + path + "'";
}

juce::String SampleLoader::noPermissionText (const juce::String& path)
{
    return "Insufficient permissions to read file '" + path + "'";
}

juce::String SampleLoader::unknownFormatText()
{
    return "File format unknown";
}

juce::String SampleLoader::corruptedText()
{
    return "File is corrupted";
}

juce::String SampleLoader::notEnoughMemoryText (const juce::String& path)
{
    return "Not enough memory to load file '" + path + "'";
}

juce::String SampleLoader::noAudioText()
{
    return "File holds no audio";
}

juce::String SampleLoader::tooShortText (int64_t numFrames, int64_t minimum)
{
    // A count of exactly 1 takes the singular "sample".
    return "File is too short: " + juce::String (numFrames) + (numFrames == 1 ? " sample" : " samples") + ", at least "
           + juce::String (minimum) + " needed";
}

juce::String SampleLoader::tooLongText (int64_t numFrames, double sampleRate, int64_t maximum)
{
    return "File is too long: " + juce::String (numFrames) + " samples at " + hertz (sampleRate) + " Hz, at most "
           + juce::String (maximum);
}

juce::String SampleLoader::sampleRateText (double fileRate, float engineRate)
{
    // libsamplerate converts by ratios from 1/256 to 256.
    const auto engine = (double) engineRate;
    // For example, at 48000 Hz the accepted file rates run from 187.5 to 12288000 Hz.
    return "Sample rate out of range: " + hertz (fileRate) + " Hz (" + hertz (engine / 256.0) + " to "
           + hertz (engine * 256.0) + " Hz at " + hertz (engine) + " Hz)";
}

int64_t SampleLoader::bytesNeeded (int64_t numChannels, int64_t numFrames) noexcept
{
    // Level i of an overview ring holds frames >> i (min, max) pairs.
    int64_t pairs = 0;
    // For example, 8 frames give 4 levels, which hold 8 + 4 + 2 + 1 = 15 pairs.
    for (int i = 0; i < overviewLevels (numFrames); ++i)
        pairs += numFrames >> i;

    // Per channel, the estimate covers the samples, the overview's pairs, and one chunk each of
    // the int read storage and the float chunk storage that read allocates.
    const auto perChannel = numFrames * (int64_t) sizeof (Float) + pairs * (int64_t) sizeof (MinMaxRing::Pair)
                            + (int64_t) chunkFrames * (int64_t) (sizeof (int) + sizeof (float));
    return numChannels * perChannel;
}

int64_t SampleLoader::getMemoryLimit() noexcept
{
    const auto limit = memoryLimitOverride.load();
    if (limit >= 0)
        return limit;

    // For example, 16384 MB of memory gives a limit of 8 GiB.
    return (int64_t) juce::SystemStats::getMemorySizeInMegabytes() * 1024 * 1024 / 2;
}

void SampleLoader::setMemoryLimit (std::optional<int64_t> bytes) noexcept
{
    // A negative limit counts as 0, which rejects every file. No value restores the default.
    memoryLimitOverride = bytes.has_value() ? std::max<int64_t> (*bytes, 0) : -1;
}

//==============================================================================
SampleLoader::SampleLoader (const juce::File& fileToLoad, juce::AudioFormatManager& formatsToUse, Delegate& delegateToUse,
                            float engineSampleRateToUse)
    : juce::Thread ("play::SampleLoader " + fileToLoad.getFileName()),
      file (fileToLoad),
      formats (formatsToUse),
      delegate (delegateToUse),
      engineSampleRate (engineSampleRateToUse)
{
}

SampleLoader::~SampleLoader()
{
    // A timeout of -1 waits for run to return, however long the chunk in progress takes. A pending
    // callback is then dropped, so the delegate hears nothing from a loader being destroyed.
    stopThread (-1);
    cancelPendingUpdate();
}

std::unique_ptr<juce::AudioFormatReader> SampleLoader::openReader()
{
    // In registration order; the first format that reads the file wins.
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);
        // A stream that fails to open only skips this format. If every format is skipped, start
        // reports an unknown format.
        if (! stream->openedOk())
            continue;

        // The format deletes the stream when it cannot read it.
        if (std::unique_ptr<juce::AudioFormatReader> r { format->createReaderFor (stream.release(), true) })
        {
            // Remembered so that declaresMoreThanTheFileHolds can tell WAV and AIFF readers apart.
            readerFormat = format;
            return r;
        }
    }

    return nullptr;
}

bool SampleLoader::declaresMoreThanTheFileHolds() const
{
    // JUCE's WAV and AIFF readers fill what lies beyond the end of the file with silence: a cut
    // file, or a header claiming far more frames than follow it, would load as padded silence.
    if (dynamic_cast<const juce::WavAudioFormat*> (readerFormat) == nullptr
        && dynamic_cast<const juce::AiffAudioFormat*> (readerFormat) == nullptr)
        return false;

    // Bits are rounded up to whole bytes: 24 bits give 3. In doubles, the product cannot overflow.
    // For example, 1,000,000 stereo 16-bit frames declare 4,000,000 bytes, so a 1 MB file fails.
    const auto bytesPerSample = (int64_t) (reader->bitsPerSample + 7) / 8;
    const auto declared = (double) reader->lengthInSamples * (double) reader->numChannels * (double) bytesPerSample;
    return declared > (double) file.getSize();
}

bool SampleLoader::fail (const juce::String& message)
{
    // The reader is dropped and the delegate told before start returns false through this call.
    reader.reset();
    delegate.loadFailed (message);
    return false;
}

bool SampleLoader::start()
{
    const auto path = file.getFullPathName();
    // An empty path, a missing file and something that is no regular file all read as not found.
    if (path.isEmpty() || ! file.existsAsFile() || ! isRegularFile (file))
        return fail (notFoundText (path));

    if (! file.hasReadAccess())
        return fail (noPermissionText (path));

    reader = openReader();
    if (reader == nullptr)
        return fail (unknownFormatText());

    const auto numChannels = (int64_t) reader->numChannels;
    const auto length = reader->lengthInSamples;
    const auto fileRate = reader->sampleRate;
    // For example, a 44100 Hz file at 48000 Hz gives a ratio of about 1.088.
    const auto ratio = (double) engineSampleRate / fileRate;

    if (length <= 0 || numChannels <= 0)
        return fail (noAudioText());

    if (declaresMoreThanTheFileHolds())
        return fail (corruptedText());

    // The rate is checked before any length is derived from it; a zero rate makes the ratio
    // infinite and fails here.
    if (! std::isfinite (fileRate) || fileRate <= 0.0 || ! std::isfinite (ratio) || src_is_valid_ratio (ratio) == 0)
        return fail (sampleRateText (fileRate, engineSampleRate));

    // The message names maximumFrames - 1 because this check rejects the maximum itself.
    if (length >= maximumFrames)
        return fail (tooLongText (length, fileRate, maximumFrames - 1));

    // In 64 bits: the product may exceed what a buffer can count.
    outputLength = (int64_t) (ratio * (double) length);
    if (outputLength > maximumFrames)
        return fail (tooLongText (outputLength, engineSampleRate, maximumFrames));

    // Finds the shortest file length whose converted length reaches minimumFrames. The ceiling is
    // stepped up wherever truncating ratio × needed still falls short. For example, a ratio of 0.5
    // gives 8 frames.
    if (outputLength < minimumFrames)
    {
        auto needed = (int64_t) std::ceil ((double) minimumFrames / ratio);
        while ((int64_t) (ratio * (double) needed) < minimumFrames)
            ++needed;
        return fail (tooShortText (length, needed));
    }

    // Rejected before the thread allocates anything.
    if (bytesNeeded (numChannels, outputLength) > getMemoryLimit())
        return fail (notEnoughMemoryText (path));

    // shownProgress, passed here, is updated by handleAsyncUpdate as the load goes on.
    delegate.loadStarted (file, { (int32_t) numChannels, fileRate, length }, shownProgress);

    // A thread that cannot start is reported as a lack of memory.
    if (! startThread())
        return fail (notEnoughMemoryText (path));

    return true;
}

//==============================================================================
void SampleLoader::failLater (const juce::String& message)
{
    // The message is written before the release store, so handleAsyncUpdate, after its acquire
    // load, reads it whole.
    failure = message;
    outcome.store (Outcome::failed, std::memory_order_release);
    triggerAsyncUpdate();
}

void SampleLoader::run()
{
    try
    {
        switch (read())
        {
            case ReadResult::complete:
                outcome.store (Outcome::done, std::memory_order_release);
                triggerAsyncUpdate();
                break;

            case ReadResult::stopped:
                // A stopped read reports nothing: the outcome stays running and no update is
                // posted.
                break;

            case ReadResult::corrupted:
                failLater (corruptedText());
                break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Any allocation in read, including a converter, ends here. Other standard exceptions
        // count as a corrupted file.
        failLater (notEnoughMemoryText (file.getFullPathName()));
    }
    catch (const std::exception&)
    {
        failLater (corruptedText());
    }
}

SampleLoader::ReadResult SampleLoader::read()
{
    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    const auto fileRate = reader->sampleRate;
    const auto ratio = (double) engineSampleRate / fileRate;
    // Rates are compared exactly; when they are equal the ratio is 1 and outputLength equals the
    // file's length.
    const auto convert = fileRate != (double) engineSampleRate;
    const auto isFloat = reader->usesFloatingPointData;

    // Not cleared: clearing touches every page of a buffer that may hold gigabytes, which takes
    // seconds before the first chunk, where a cancelled load cannot stop. The chunks write every
    // frame; the few at the end the converter does not produce are cleared after them.
    samples = DynBuffer<Float> (numChannels, (int) outputLength, false);
    progress = 0.0;
    // Posts the reset progress so the view shows the load from its start.
    triggerAsyncUpdate();

    // Planar storage, one chunk per channel, for the reader's output and the converter's input.
    std::vector<int> readStorage ((size_t) numChannels * chunkFrames);
    std::vector<float> chunkStorage ((size_t) numChannels * chunkFrames);
    std::vector<int*> readChannels ((size_t) numChannels);
    std::vector<Float*> outputChannels ((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
        readChannels[(size_t) c] = readStorage.data() + (size_t) c * chunkFrames;

    std::vector<Converter> converters;
    if (convert)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            int error = 0;
            converters.emplace_back (src_new (SRC_SINC_MEDIUM_QUALITY, 1, &error));
            if (converters.back() == nullptr)
            {
                // A failed allocation is thrown so that run reports a lack of memory; any other
                // creation error counts as a corrupted file.
                if (error == converterOutOfMemory)
                    throw std::bad_alloc();
                return ReadResult::corrupted;
            }
        }
    }

    // The overview is sized for the converted length at the engine's rate, with the same number of
    // levels bytesNeeded counted.
    overview = std::make_unique<ScopesProcessor> (numChannels, (int) outputLength, overviewLevels (outputLength),
                                                  (float) engineSampleRate);

    int64_t writePosition = 0;
    for (int64_t position = 0; position < length; position += chunkFrames)
    {
        // Checked once per chunk, so a stop waits for at most one chunk's read and conversion.
        if (threadShouldExit())
            return ReadResult::stopped;

        const auto n = (int) std::min<int64_t> (length - position, chunkFrames);
        if (! reader->read (readChannels.data(), numChannels, position, n, false))
            return ReadResult::corrupted;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = readChannels[(size_t) c];
            auto* out = chunkStorage.data() + (size_t) c * chunkFrames;
            // A float file may hold any value: NaN and infinities load as silence, and huge
            // finite values are held at the engine's bound, as the device's input is.
            if (isFloat)
                copySane (reinterpret_cast<const float*> (in), out, n);
            else
                for (int i = 0; i < n; ++i)
                    out[i] = (float) in[i] * (1.0f / 2147483648.0f);
        }

        // Frames still free in the buffer; neither the copy nor the converter writes beyond
        // outputLength.
        const auto room = outputLength - writePosition;
        int64_t produced = 0;

        if (! convert)
        {
            produced = std::min<int64_t> (n, room);
            for (int c = 0; c < numChannels; ++c)
                std::copy_n (chunkStorage.data() + (size_t) c * chunkFrames, produced, samples[c] + writePosition);
        }
        else
        {
            for (int c = 0; c < numChannels; ++c)
            {
                SRC_DATA data {};
                data.data_in = chunkStorage.data() + (size_t) c * chunkFrames;
                data.input_frames = n;
                data.data_out = samples[c] + writePosition;
                data.output_frames = (long) room;
                // The last chunk sets end of input, so the converter flushes the frames its filter
                // still holds.
                data.end_of_input = position + n >= length ? 1 : 0;
                data.src_ratio = ratio;

                if (src_process (converters[(size_t) c].get(), &data) != 0)
                    return ReadResult::corrupted;

                // The converter may produce fewer frames than n × ratio in a chunk, because its
                // filter delays output.
                produced = data.output_frames_gen;
            }
        }

        for (int c = 0; c < numChannels; ++c)
            outputChannels[(size_t) c] = samples[c] + writePosition;
        // The overview receives only this chunk's new frames, as a view into the buffer.
        overview->push (DynBuffer<Float> (outputChannels.data(), numChannels, (int) produced));

        writePosition += produced;
        // The fraction of input read before this chunk, so progress never shows 1 while reading.
        progress = (double) position / (double) length;
        triggerAsyncUpdate();
    }

    for (int c = 0; c < numChannels; ++c)
        std::fill (samples[c] + writePosition, samples[c] + outputLength, Float {});

    return ReadResult::complete;
}

void SampleLoader::handleAsyncUpdate()
{
    // Copied on every update, also after delivery.
    shownProgress = progress.load();

    // Delivery happens once; later updates refresh only the progress.
    if (delivered)
        return;

    switch (outcome.load (std::memory_order_acquire))
    {
        case Outcome::running:
            break;

        case Outcome::done:
            delivered = true;
            // The delegate may delete this loader: nothing touches it afterwards.
            delegate.sourceLoaded (samples, std::move (overview));
            break;

        case Outcome::failed:
        {
            delivered = true;
            // The message is copied first because the delegate may delete this loader, and its
            // failure with it.
            const auto message = failure;
            delegate.loadFailed (message);
            break;
        }
    }
}

} // namespace tep::play
