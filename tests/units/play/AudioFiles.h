#pragma once

#include <gtest/gtest.h>

#include "engine/Buffers.h"
#include "files/FileTestSupport.h"
#include "support/MessageLoop.h"
#include "ui/ScopesProcessor.h"
#include "units/play/SampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tep::test
{

// Samples of a test file: samples[channel][frame].
using Channels = std::vector<std::vector<float>>;

inline Channels makeChannels (int numChannels, int numFrames, const std::function<float (int, int)>& sample)
{
    Channels channels ((size_t) numChannels, std::vector<float> ((size_t) numFrames));
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            channels[(size_t) c][(size_t) i] = sample (c, i);
    return channels;
}

// A sine of the frequency at the rate, amplitude 0.5, its phase moved by the channel.
inline Channels makeSine (int numChannels, int numFrames, double frequency, double sampleRate)
{
    return makeChannels (numChannels, numFrames, [=] (int c, int i) {
        return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate + c));
    });
}

// Rounds every sample to the grid of the bit depth, so that an integer file holds it exactly.
inline Channels quantised (Channels channels, int bits)
{
    const auto scale = std::ldexp (1.0, bits - 1);
    for (auto& channel : channels)
        for (auto& x : channel)
            x = (float) (std::round (x * scale) / scale);
    return channels;
}

// Writes the samples through JUCE's writer of the format. Integer formats get the samples as
// left-justified 32-bit integers, so that a sample on the bit depth's grid is stored exactly.
inline juce::File writeAudioFile (const juce::File& file, juce::AudioFormat& format, const Channels& channels,
                                  double sampleRate, int bits, int quality = 0)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    EXPECT_TRUE (stream->openedOk()) << file.getFullPathName();

    const auto numChannels = (int) channels.size();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, quality));
    if (writer == nullptr)
    {
        ADD_FAILURE() << "no writer for " << file.getFullPathName();
        return file;
    }
    stream.release();

    const auto numFrames = channels.empty() ? 0 : (int) channels[0].size();
    std::vector<std::vector<int>> ints ((size_t) numChannels, std::vector<int> ((size_t) numFrames));
    std::vector<const int*> pointers;
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const auto x = channels[(size_t) c][(size_t) i];
            ints[(size_t) c][(size_t) i] = writer->isFloatingPoint()
                                               ? std::bit_cast<int> (x)
                                               : (int) juce::jlimit (-2147483648.0, 2147483647.0, std::round ((double) x * 2147483648.0));
        }
        pointers.push_back (ints[(size_t) c].data());
    }
    pointers.push_back (nullptr);

    // An empty file is the header alone. JUCE's WAV writer offsets each channel into its empty
    // conversion block when asked to write no frames: undefined behaviour on a null pointer.
    if (numFrames > 0)
    {
        EXPECT_TRUE (writer->write (pointers.data(), numFrames));
    }
    return file;
}

// The WAV writer of JUCE at the given bit depth (32: float).
inline juce::File writeWav (const juce::File& file, const Channels& channels, double sampleRate, int bits = 16)
{
    juce::WavAudioFormat format;
    return writeAudioFile (file, format, channels, sampleRate, bits);
}

// Encodes a WAV file as MP3 with Debian's lame. Fails the test when lame is missing.
inline juce::File encodeMp3 (const juce::File& wav, const juce::File& mp3)
{
    juce::ChildProcess lame;
    const juce::StringArray arguments { "lame", "--quiet", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() };
    if (! lame.start (arguments, 0))
    {
        ADD_FAILURE() << "lame is needed to make MP3 files: tools/install-deps.sh installs it";
        return mp3;
    }
    lame.waitForProcessToFinish (30000);
    EXPECT_EQ (lame.getExitCode(), 0u);
    EXPECT_TRUE (mp3.existsAsFile());
    return mp3;
}

// Seeded random bytes.
inline juce::File writeRandomBytes (const juce::File& file, int numBytes, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes ((size_t) numBytes);
    for (int i = 0; i < numBytes; ++i)
        bytes[(size_t) i] = (char) random.nextInt (256);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Keeps the first numBytes of the file.
inline void cutFile (const juce::File& file, juce::int64 numBytes)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_LT ((size_t) numBytes, bytes.getSize());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), (size_t) numBytes));
}

// A loader's owner as the processor is one: it keeps the running loader and deletes it when the
// load ends, fails or is replaced, and notes what it was told.
class LoadHarness : public play::SampleLoader::Delegate
{
public:
    explicit LoadHarness (float engineRate = 48000.0f) : engineSampleRate (engineRate) { formats.registerBasicFormats(); }

    // Starts a load; the previous one, if any, is deleted first. Returns whether its thread runs.
    bool load (const juce::File& file)
    {
        loader.reset();
        reset();
        auto made = std::make_unique<play::SampleLoader> (file, formats, *this, engineSampleRate);
        if (! made->start())
            return false;
        loader = std::move (made);
        return true;
    }

    // Runs the message loop until the load ended; false on a time-out.
    bool wait (int timeoutMs = 20000)
    {
        return runMessageLoopUntil ([this] { return ended(); }, timeoutMs);
    }

    bool ended() const noexcept { return loaded || failure.has_value(); }

    // A load from start to end: the failure text, or none when it loaded.
    std::optional<juce::String> loadAndWait (const juce::File& file)
    {
        if (load (file))
        {
            EXPECT_TRUE (wait()) << "load of " << file.getFullPathName() << " did not end";
        }
        return failure;
    }

    void loadStarted (const juce::File& file, const play::FileInfo& fileInfo, double& progress) override
    {
        ++starts;
        startedFile = file;
        info = fileInfo;
        shownProgress = &progress;
        progressAtStart = progress;
    }

    void sourceLoaded (DynBuffer<Float>& loadedSamples, std::unique_ptr<ScopesProcessor> loadedOverview) override
    {
        ++ends;
        loaded = true;
        samples = std::move (loadedSamples);
        overview = std::move (loadedOverview);
        progressAtEnd = *shownProgress;
        loader.reset();
    }

    void loadFailed (const juce::String& message) override
    {
        ++ends;
        failure = message;
        loader.reset();
    }

    void reset()
    {
        failure.reset();
        loaded = false;
        samples = {};
        overview.reset();
        shownProgress = nullptr;
        starts = ends = 0;
    }

    float engineSampleRate;
    juce::AudioFormatManager formats;
    std::unique_ptr<play::SampleLoader> loader;

    int starts = 0, ends = 0;
    juce::File startedFile;
    play::FileInfo info;
    double* shownProgress = nullptr;
    double progressAtStart = 0.0, progressAtEnd = 0.0;
    bool loaded = false;
    std::optional<juce::String> failure;
    DynBuffer<Float> samples;
    std::unique_ptr<ScopesProcessor> overview;
};

// Lowers the loader's memory limit for the lifetime of the object.
class ScopedMemoryLimit
{
public:
    explicit ScopedMemoryLimit (int64_t bytes) { play::SampleLoader::setMemoryLimit (bytes); }
    ~ScopedMemoryLimit() { play::SampleLoader::setMemoryLimit (std::nullopt); }
};

} // namespace tep::test
