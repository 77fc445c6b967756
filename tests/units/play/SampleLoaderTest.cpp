/*
 * Tests the sample loader end to end: reading files of several formats into buffers at the engine
 * rate, converting other rates, refusing broken files with fixed texts, turning non-finite and
 * huge samples into bounded ones, reporting progress, and stopping when replaced or deleted. It
 * also tests that a player source takes over what a load produced. Each test writes files into a
 * temporary folder, can register FakeFormat to invent headers and read faults, then drives a
 * LoadHarness through load and wait (or loadAndWait) and reads the harness fields. The helpers
 * compare samples, measure error in dB, and measure a sine's frequency.
 */
#include <gtest/gtest.h>

#include "model/FiniteGuard.h"
#include "support/AllocationGuard.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayerSource.h"
#include "units/play/SampleLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tep
{
namespace
{

using test::Channels;
using test::LoadHarness;
using test::TemporaryFolder;

// Every sample of the channels, as loaded, against the expected ones.
void expectSamples (const DynBuffer<Float>& loaded, const Channels& expected, float tolerance, const juce::String& what)
{
    // ASSERT returns from this void helper, so a shape mismatch skips the loops below, which index
    // expected by the loaded sizes.
    ASSERT_EQ (loaded.numChannels, (int) expected.size()) << what;
    ASSERT_EQ (loaded.numFrames, (int) expected[0].size()) << what;

    for (int c = 0; c < loaded.numChannels; ++c)
    {
        // Only the first three mismatches of a channel are reported one by one. The count is
        // checked once after the loop, so a wholly wrong channel gives four failures rather than
        // thousands.
        int mismatches = 0;
        for (int i = 0; i < loaded.numFrames; ++i)
        {
            const auto x = loaded[c][i], e = expected[(size_t) c][(size_t) i];
            // A zero tolerance asks for exact equality, as the integer and float rows need. The
            // lossy Ogg row passes a positive bound.
            const auto same = tolerance == 0.0f ? x == e : std::abs (x - e) <= tolerance;
            if (! same && ++mismatches <= 3)
                ADD_FAILURE() << what << ": channel " << c << ", frame " << i << ": " << x << " instead of " << e;
        }
        EXPECT_EQ (mismatches, 0) << what << ", channel " << c;
    }
}

// The error of the loaded channel against the ideal, in dB below the ideal's level, over
// [from, to).
double errorBelowSignal (const Float* loaded, const std::function<double (int)>& ideal, int from, int to)
{
    // Both sums are energies, so the result is 10·log10(signal/error). An error of a millionth of
    // the signal gives 60 dB.
    double error = 0.0, signal = 0.0;
    for (int i = from; i < to; ++i)
    {
        const auto e = ideal (i);
        error += (loaded[i] - e) * (loaded[i] - e);
        signal += e * e;
    }
    // The 1e-30 floor keeps an exact match from dividing by zero.
    return 10.0 * std::log10 (signal / std::max (error, 1.0e-30));
}

// The frequency of a sine from its rising zero crossings over [from, to).
double measuredFrequency (const Float* x, int from, int to, double sampleRate)
{
    // For from ≥ 0 a crossing time is never negative, so -1 marks that no crossing has been seen
    // yet.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from; i + 1 < to; ++i)
    {
        if (x[i] < 0.0f && x[i + 1] >= 0.0f)
        {
            // Linear interpolation between the two samples. With x[i] = -0.25 and x[i+1] = 0.75
            // the crossing lies at i + 0.25. The denominator is positive because x[i] < 0 ≤
            // x[i+1].
            const auto t = i + (double) -x[i] / (double) (x[i + 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // N crossings span N - 1 periods. A 1 kHz sine at 48 kHz has a 48-frame period, so 751
    // crossings over 36000 frames give 750 · 48000 / 36000 = 1000 Hz. Fewer than two crossings
    // give 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

//==============================================================================
// A format made for the checks: a ".fake" file holds "rate length channels behaviour" as text, and
// its reader delivers a ramp, fails its reads ("fails") or runs out of memory in them ("throws").
class FakeFormat : public juce::AudioFormat
{
public:
    // The extension list is what makes files ending in .fake open through this format.
    FakeFormat() : juce::AudioFormat ("Fake file", juce::StringArray { ".fake" }) {}

    // No rates or depths are listed, because only reading is offered.
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    // The whole stream is read as text and split on whitespace into rate, length, channels and
    // behaviour. Any other token count refuses the file, deleting the stream only when asked to.
    // The reader then keeps the consumed stream, but readSamples never reads from it.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        const auto tokens = juce::StringArray::fromTokens (stream->readEntireStreamAsString(), true);
        if (tokens.size() != 4)
        {
            if (deleteStreamIfOpeningFails)
                delete stream;
            return nullptr;
        }

        auto* reader = new Reader (stream, tokens[3]);
        // The literal token nan becomes a quiet NaN, so the loader's rate check meets a non-finite
        // rate.
        reader->sampleRate = tokens[0] == "nan" ? std::numeric_limits<double>::quiet_NaN() : tokens[0].getDoubleValue();
        reader->lengthInSamples = tokens[1].getLargeIntValue();
        // A "0" token gives a reader with no channels, which the no-channels row uses. The 32 bits
        // make the ramp values full-width integer samples.
        reader->numChannels = (unsigned int) tokens[2].getIntValue();
        reader->bitsPerSample = 32;
        return reader;
    }

    // Writing is not supported; no writer is ever made.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&,
                                              int) override
    {
        return nullptr;
    }

private:
    class Reader : public juce::AudioFormatReader
    {
    public:
        Reader (juce::InputStream* stream, juce::String behaviourToUse)
            : juce::AudioFormatReader (stream, "Fake file"), behaviour (behaviourToUse)
        {
        }

        // Both faults fire only for reads that start after frame 0, so the first chunk succeeds
        // and a later chunk fails or throws.
        bool readSamples (int* const* destinations, int numDestinations, int offset, juce::int64 start, int count) override
        {
            if (behaviour == "fails" && start > 0)
                return false;
            if (behaviour == "throws" && start > 0)
                throw std::bad_alloc();

            // Null destinations are left alone. Every other channel gets a ramp that repeats every
            // 1000 frames; frame 1500, for example, gets 500 << 16.
            for (int c = 0; c < numDestinations; ++c)
                if (destinations[c] != nullptr)
                    for (int i = 0; i < count; ++i)
                        destinations[c][offset + i] = (int) ((start + i) % 1000) << 16;
            return true;
        }

    private:
        // Set from the fourth token: "fails" and "throws" select the faults, and any other word,
        // such as "ok", gives the plain ramp.
        juce::String behaviour;
    };
};

//==============================================================================
TEST (SampleLoader, EveryFormatLoadsMonoAndStereo)
{
    TemporaryFolder folder;
    // With 4096-frame chunks, as the progress test implies, this makes reads at 0, 4096 and 8192.
    constexpr int numFrames = 10000; // three chunks
    constexpr double rate = 48000.0;

    struct Row
    {
        const char* name;
        std::function<juce::AudioFormat*()> format;
        int bits;
        // 0: exactly what was written; otherwise a lossy format.
        float tolerance;
    };

    // The names mix letter case (".WAV", ".AIF", ".Flac") and include ".bwf", so the loader must
    // pick formats by extension without regard to case. Only the Ogg row is lossy.
    const Row rows[] = {
        { "a.wav", [] { return new juce::WavAudioFormat(); }, 16, 0 },
        { "b.WAV", [] { return new juce::WavAudioFormat(); }, 24, 0 },
        { "c.wav", [] { return new juce::WavAudioFormat(); }, 32, 0 },
        { "d.bwf", [] { return new juce::WavAudioFormat(); }, 16, 0 },
        { "e.aiff", [] { return new juce::AiffAudioFormat(); }, 16, 0 },
        { "f.AIF", [] { return new juce::AiffAudioFormat(); }, 24, 0 },
        { "g.flac", [] { return new juce::FlacAudioFormat(); }, 16, 0 },
        { "h.Flac", [] { return new juce::FlacAudioFormat(); }, 24, 0 },
        { "i.ogg", [] { return new juce::OggVorbisAudioFormat(); }, 16, 0.05f },
    };

    for (const auto& row : rows)
    {
        // Each row is written once mono and once stereo. The file name is prefixed with the
        // channel count, giving "1a.wav", for example, which the link at the end points to.
        for (const auto numChannels : { 1, 2 })
        {
            const auto what = juce::String (row.name) + ", " + juce::String (numChannels) + " channels";
            std::unique_ptr<juce::AudioFormat> format (row.format());
            // Integer files hold their grid exactly; the float file takes any float.
            auto written = test::makeSine (numChannels, numFrames, 441.0, rate);
            // 1e-30 is still a normal float, so the exact comparison checks that the float path
            // does not round it away.
            if (row.bits < 32)
                written = test::quantised (written, row.bits);
            else
                written[0][7] = 1.0e-30f; // below the 24-bit grid

            const auto file = test::writeAudioFile (folder.file (juce::String (numChannels) + row.name), *format, written,
                                                    rate, row.bits, row.tolerance > 0 ? 8 : 0);

            LoadHarness harness;
            // A nullopt result means the load reported no failure text. The checks below expect
            // the harness to hold no loader once the load has ended.
            ASSERT_EQ (harness.loadAndWait (file), std::nullopt) << what;
            EXPECT_EQ (harness.startedFile, file) << what;
            EXPECT_EQ (harness.info.numChannels, numChannels) << what;
            EXPECT_EQ (harness.info.sampleRate, rate) << what;
            EXPECT_EQ (harness.info.lengthInSamples, numFrames) << what;
            EXPECT_EQ (harness.loader, nullptr) << what;
            expectSamples (harness.samples, written, row.tolerance, what);

            // One overview ring per channel with trunc(log2(frames) + 1) levels, holding every frame.
            ASSERT_NE (harness.overview, nullptr) << what;
            ASSERT_EQ (harness.overview->numChannels(), numChannels) << what;
            for (int c = 0; c < numChannels; ++c)
            {
                const auto& level = harness.overview->rings[c].levels[0];
                // trunc(log2(10000) + 1) = trunc(14.29) = 14 levels.
                EXPECT_EQ (harness.overview->rings[c].numLevels(), 14) << what;
                // Level 0 holds one pair per frame, so the last pair's max must be the last sample
                // itself.
                EXPECT_EQ (level.pairs.size(), numFrames) << what;
                EXPECT_EQ (level.writePosition, 2 * numFrames - 1) << what;
                EXPECT_EQ (level.pairs[numFrames - 1].max, harness.samples[c][numFrames - 1]) << what;
            }
        }
    }

    // A link to a file is followed.
    const auto link = folder.file ("link.wav");
    // The second argument lets an existing link be overwritten. The target is the mono 16-bit file
    // from the first row.
    ASSERT_TRUE (folder.file ("1a.wav").createSymbolicLink (link, true));
    LoadHarness harness;
    EXPECT_EQ (harness.loadAndWait (link), std::nullopt);
    // The link resolves to the 10000-frame file.
    EXPECT_EQ (harness.samples.numFrames, numFrames);
}

TEST (SampleLoader, FilesAtAnotherRateComeToTheEngineRate)
{
    TemporaryFolder folder;

    struct Row
    {
        double fileRate;
        float engineRate;
        int numFrames, numChannels;
    };

    // A 1 kHz sine at any rate stays one within -60 dB of the ideal one, away from the ends.
    const Row rows[] = {
        { 44100.0, 48000.0f, 44100, 2 },
        { 44100.0, 48000.0f, 44101, 1 },
        { 96000.0, 48000.0f, 30001, 2 },
        { 22050.0, 44100.0f, 12345, 1 },
        { 48000.0, 44100.0f, 4096, 1 },
    };

    for (const auto& row : rows)
    {
        const auto what = juce::String (row.fileRate) + " Hz at " + juce::String (row.engineRate) + " Hz, "
                          + juce::String (row.numFrames) + " frames";
        const auto file = test::writeWav (folder.file ("sine.wav"), test::makeSine (row.numChannels, row.numFrames, 1000.0, row.fileRate),
                                          row.fileRate, 32);

        LoadHarness harness (row.engineRate);
        ASSERT_EQ (harness.loadAndWait (file), std::nullopt) << what;
        EXPECT_EQ (harness.info.sampleRate, row.fileRate) << what;
        EXPECT_EQ (harness.info.lengthInSamples, row.numFrames) << what;

        // The output length is the scaled length rounded down. 44101 frames from 44.1 kHz to 48
        // kHz give 48001.09, which becomes 48001. 30001 frames from 96 kHz give 15000.5, which
        // becomes 15000.
        const auto expectedFrames = (int) ((double) row.engineRate / row.fileRate * row.numFrames);
        ASSERT_EQ (harness.samples.numFrames, expectedFrames) << what;
        ASSERT_EQ (harness.samples.numChannels, row.numChannels) << what;

        for (int c = 0; c < row.numChannels; ++c)
        {
            // The same 1 kHz sine sampled at the engine rate, with amplitude 0.5 and channel c
            // shifted by c radians.
            const auto ideal = [&] (int i) {
                return 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / row.engineRate + c);
            };
            // 500 frames at each end are left out, where the converter's edges differ from the
            // ideal.
            EXPECT_GT (errorBelowSignal (harness.samples[c], ideal, 500, expectedFrames - 500), 60.0) << what << ", channel " << c;
        }
    }
}

TEST (SampleLoader, Mp3KeepsItsDurationAndFrequency)
{
    TemporaryFolder folder;

    for (const auto numChannels : { 1, 2 })
    {
        const auto what = juce::String (numChannels) + " channels";
        // One second at 44.1 kHz, which is loaded at 48 kHz.
        const auto wav = test::writeWav (folder.file ("sine.wav"), test::makeSine (numChannels, 44100, 1000.0, 44100.0), 44100.0);
        const auto mp3 = test::encodeMp3 (wav, folder.file ("Sine " + juce::String (numChannels) + ".MP3"));

        LoadHarness harness (48000.0f);
        ASSERT_EQ (harness.loadAndWait (mp3), std::nullopt) << what;
        ASSERT_EQ (harness.samples.numChannels, numChannels) << what;

        // The encoder adds its delay and padding.
        EXPECT_NEAR (harness.samples.numFrames / 48000.0, 1.0, 0.06) << what;
        for (int c = 0; c < numChannels; ++c)
            EXPECT_NEAR (measuredFrequency (harness.samples[c], 6000, 42000, 48000.0), 1000.0, 2.0) << what << ", channel " << c;
    }
}

TEST (SampleLoader, BrokenFilesFailWithAClearText)
{
    TemporaryFolder folder;
    const auto sine = [] (int numChannels, int numFrames) { return test::makeSine (numChannels, numFrames, 441.0, 48000.0); };

    // A WAV header claiming 2^30 16-bit frames, followed by 1000 bytes.
    const auto claiming = [&] {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The RIFF size covers only the 1000 bytes actually written, while the data chunk claims
        // far more.
        out.writeInt (36 + 1000);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);     // PCM
        out.writeShort (1);     // mono
        out.writeInt (48000);   // rate
        out.writeInt (96000);   // bytes per second
        out.writeShort (2);     // bytes per frame
        out.writeShort (16);    // bits
        out.write ("data", 4);
        out.writeInt (1 << 31); // 2^30 frames of 2 bytes
        for (int i = 0; i < 1000; ++i)
            out.writeByte ((char) i);
        auto file = folder.file ("claiming.wav");
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    };

    // Writes a one-second stereo 16-bit file, then cuts it to half its size, so the header
    // promises frames that are not there.
    const auto cutInHalf = [&] (const juce::String& name, juce::AudioFormat&& format) {
        auto file = test::writeAudioFile (folder.file (name), format, sine (2, 48000), 48000.0, 16);
        test::cutFile (file, file.getSize() / 2);
        return file;
    };

    const auto fake = [&] (const juce::String& name, const juce::String& content) {
        return folder.write (name + ".fake", content);
    };

    // Texts that name the path come from the loader's own functions; fixed wraps a constant text
    // and ignores the file.
    const auto notFound = [] (const juce::File& f) { return play::SampleLoader::notFoundText (f.getFullPathName()); };
    const auto memory = [] (const juce::File& f) { return play::SampleLoader::notEnoughMemoryText (f.getFullPathName()); };
    const auto fixed = [] (juce::String text) { return [text] (const juce::File&) { return text; }; };
    const auto unknown = fixed ("File format unknown");
    const auto corrupted = fixed ("File is corrupted");
    const auto noAudio = fixed ("File holds no audio");
    // The bounds are 48000/256 and 48000·256. The engine rate over the file rate must therefore
    // lie within [1/256, 256]: 100 Hz gives 480 and 14.4 MHz gives 1/300, so both are refused.
    const auto rate = [&] (const char* fileRate) {
        return fixed (juce::String ("Sample rate out of range: ") + fileRate + " Hz (187.5 to 12288000 Hz at 48000 Hz)");
    };

    struct Row
    {
        const char* what;
        std::function<juce::File()> make;
        std::function<juce::String (const juce::File&)> text;
        // A negative value means no limit. Any other value wraps the load in a ScopedMemoryLimit
        // of that value.
        int64_t memoryLimit = -1;
        // Root reads every file.
        bool skippedAsRoot = false;
    };

    // A minimum length scales with the rate ratio: 4 frames at 48 kHz, but 8 for a 96 kHz file.
    // Output length is checked after scaling: 2e9 frames at 24 kHz become 4e9 at 48 kHz. A file at
    // the engine rate may have at most 2147483646 frames. Read faults from FakeFormat map to
    // "corrupted" for a failed read and to the memory text for bad_alloc.
    const Row rows[] = {
        { "missing file", [&] { return folder.file ("missing.wav"); }, notFound },
        { "empty path", [&] { return juce::File(); }, fixed ("Could not find file ''") },
        { "folder", [&] { auto f = folder.file ("folder.wav"); f.createDirectory(); return f; }, notFound },
        // Opening a FIFO would block until something writes into it.
        { "FIFO", [&] { auto f = folder.file ("fifo.wav"); EXPECT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); return f; },
          notFound },
        { "unreadable",
          [&] {
              auto f = test::writeWav (folder.file ("secret.wav"), sine (1, 100), 48000.0);
              EXPECT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0200), 0);
              return f;
          },
          [] (const juce::File& f) { return play::SampleLoader::noPermissionText (f.getFullPathName()); }, -1, true },
        { "text file", [&] { return folder.write ("notes.txt", "not audio"); }, unknown },
        { "m4a", [&] { return test::writeRandomBytes (folder.file ("a.m4a"), 5000, 1); }, unknown },
        { "no extension", [&] { return test::writeWav (folder.file ("wav"), sine (1, 100), 48000.0); }, unknown },
        { "random bytes named .wav", [&] { return test::writeRandomBytes (folder.file ("random.wav"), 20000, 2); }, unknown },
        { "random bytes named .mp3", [&] { return test::writeRandomBytes (folder.file ("random.mp3"), 20000, 3); }, corrupted },
        { "no frames", [&] { return test::writeWav (folder.file ("empty.wav"), sine (1, 0), 48000.0); }, noAudio },
        { "one frame", [&] { return test::writeWav (folder.file ("one.wav"), sine (1, 1), 48000.0); },
          fixed ("File is too short: 1 sample, at least 4 needed") },
        { "two frames", [&] { return test::writeWav (folder.file ("two.wav"), sine (2, 2), 48000.0); },
          fixed ("File is too short: 2 samples, at least 4 needed") },
        { "WAV at 1 Hz", [&] { return test::writeWav (folder.file ("slow.wav"), sine (1, 1000), 1.0); }, rate ("1") },
        { "header claiming 2^30 frames", claiming, corrupted },
        { "half a WAV", [&] { return cutInHalf ("half.wav", juce::WavAudioFormat()); }, corrupted },
        { "half an AIFF", [&] { return cutInHalf ("half.aiff", juce::AiffAudioFormat()); }, corrupted },
        { "rate 0", [&] { return fake ("rate0", "0 1000 1 ok"); }, rate ("0") },
        { "rate not a number", [&] { return fake ("nan", "nan 1000 1 ok"); }, rate ("nan") },
        { "negative rate", [&] { return fake ("negative", "-44100 1000 1 ok"); }, rate ("-44100") },
        { "ratio above 256", [&] { return fake ("slow", "100 1000 1 ok"); }, rate ("100") },
        { "ratio below 1/256", [&] { return fake ("fast", "14400000 100000 1 ok"); }, rate ("14400000") },
        { "no channels", [&] { return fake ("silent", "48000 1000 0 ok"); }, noAudio },
        { "2^31 - 1 frames", [&] { return fake ("long", "48000 2147483647 1 ok"); },
          fixed ("File is too long: 2147483647 samples at 48000 Hz, at most 2147483646") },
        { "output over 2^31 - 1 frames", [&] { return fake ("longer", "24000 2000000000 1 ok"); },
          fixed ("File is too long: 4000000000 samples at 48000 Hz, at most 2147483647") },
        { "output under 4 frames", [&] { return fake ("short", "96000 7 1 ok"); },
          fixed ("File is too short: 7 samples, at least 8 needed") },
        { "read fails", [&] { return fake ("fails", "48000 10000 2 fails"); }, corrupted },
        { "decoder out of memory", [&] { return fake ("throws", "48000 10000 2 throws"); }, memory },
        { "above the memory limit", [&] { return test::writeWav (folder.file ("big.wav"), sine (2, 10000), 48000.0); }, memory,
          100000 },
        { "2^30 frames above the limit", [&] { return fake ("huge", "48000 1073741824 1 ok"); }, memory, 1 << 30 },
    };

    for (const auto& row : rows)
    {
        // The chmod to 0200 removes read permission, but root reads the file anyway, so that row
        // would load.
        if (row.skippedAsRoot && ::geteuid() == 0)
            continue;

        const auto file = row.make();
        // The limit is set after the file is made, so only the load runs under it. It ends with
        // the iteration.
        std::optional<test::ScopedMemoryLimit> limit;
        if (row.memoryLimit >= 0)
            limit.emplace (row.memoryLimit);

        LoadHarness harness;
        // The harness's format manager takes the new FakeFormat, so .fake files open through it.
        harness.formats.registerFormat (new FakeFormat(), false);
        const auto failure = harness.loadAndWait (file);
        ASSERT_TRUE (failure.has_value()) << row.what << " loaded";
        EXPECT_EQ (*failure, row.text (file)) << row.what;
        // A failure is reported exactly once, and it leaves no loader behind.
        EXPECT_EQ (harness.ends, 1) << row.what;
        EXPECT_EQ (harness.loader, nullptr) << row.what << " left a loader";
    }
}

TEST (SampleLoader, NonFiniteSamplesLoadAsSilence)
{
    TemporaryFolder folder;
    auto written = test::makeSine (2, 5000, 441.0, 48000.0);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() };
    // NaN goes to channel 0 at frame 100, +inf to channel 1 at frame 1100, and -inf to channel 0
    // at frame 2100.
    for (int k = 0; k < 3; ++k)
        written[(size_t) (k % 2)][(size_t) (100 + 1000 * k)] = specials[k];

    // At 48 kHz the samples pass unconverted, so the exact frames can be checked for zeros. At
    // 44.1 kHz they are converted, so only finiteness is checked.
    for (const auto rate : { 48000.0, 44100.0 })
    {
        const auto file = test::writeWav (folder.file ("nan.wav"), written, rate, 32);
        LoadHarness harness;
        ASSERT_EQ (harness.loadAndWait (file), std::nullopt) << rate;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < harness.samples.numFrames; ++i)
                ASSERT_TRUE (std::isfinite (harness.samples[c][i])) << rate << ": channel " << c << ", frame " << i;

        if (rate == 48000.0)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ (harness.samples[k % 2][100 + 1000 * k], 0.0f) << k;
        }
    }
}

TEST (SampleLoader, HugeSamplesLoadHeldAtTheEngineBound)
{
    // A float file may hold any finite value: a sine as loud as a float can be.
    TemporaryFolder folder;
    const auto written = test::makeChannels (2, 6000, [] (int c, int i) {
        // Every sample is ±FLT_MAX times a sine stepping 0.0576 radians per frame.
        return std::numeric_limits<float>::max() * (float) std::sin (0.0576 * i + c);
    });

    for (const auto rate : { 48000.0, 44100.0 })
    {
        const auto file = test::writeWav (folder.file ("huge.wav"), written, rate, 32);
        LoadHarness harness;
        ASSERT_EQ (harness.loadAndWait (file), std::nullopt) << rate;

        // The converter rings over the clipped edges; nothing overflows.
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < harness.samples.numFrames; ++i)
            {
                ASSERT_TRUE (std::isfinite (harness.samples[c][i])) << rate << ": channel " << c << ", frame " << i;
                largest = std::max (largest, std::abs (harness.samples[c][i]));
            }
        // Without conversion the bound holds exactly. Converted output may ring up to twice the
        // bound.
        EXPECT_LE (largest, rate == 48000.0 ? sampleLimit : 2.0f * sampleLimit) << rate;
        // The lower bound shows the loud signal was held at the bound rather than silenced.
        EXPECT_GE (largest, 0.9f * sampleLimit) << rate;

        if (rate == 48000.0)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (harness.samples[0][i], std::clamp (written[0][(size_t) i], -sampleLimit, sampleLimit)) << i;
    }
}

TEST (SampleLoader, ProgressRunsFromMinusOneToTheLastChunkStart)
{
    TemporaryFolder folder;

    struct Row
    {
        int numFrames;
        double fileRate;
        double lastProgress;
    };

    // The last progress is the start of the last chunk over the file's frames. 10000 frames read
    // at 0, 4096 and 8192, giving 0.8192 at either file rate.
    const Row rows[] = {
        { 1000, 48000.0, 0.0 }, // one chunk: 0 is the last progress
        { 4096, 48000.0, 0.0 },
        { 4097, 48000.0, 4096.0 / 4097.0 },
        { 10000, 48000.0, 8192.0 / 10000.0 },
        { 10000, 44100.0, 8192.0 / 10000.0 },
    };

    for (const auto& row : rows)
    {
        const auto what = juce::String (row.numFrames) + " frames at " + juce::String (row.fileRate);
        const auto file = test::writeWav (folder.file ("p.wav"), test::makeSine (1, row.numFrames, 441.0, row.fileRate), row.fileRate);
        LoadHarness harness;
        // load returns once the load has started. The progress is then -1, before any chunk.
        ASSERT_TRUE (harness.load (file)) << what;
        EXPECT_EQ (harness.progressAtStart, -1.0) << what;
        // The harness watches the loader's own progress value, not a copy of it.
        EXPECT_EQ (&harness.loader->getShownProgress(), harness.shownProgress) << what;
        ASSERT_TRUE (harness.wait()) << what;
        EXPECT_TRUE (harness.loaded) << what;
        EXPECT_EQ (harness.progressAtEnd, row.lastProgress) << what;
    }
}

TEST (SampleLoader, ReplacingALongLoadStopsItAtItsNextChunkSilently)
{
    TemporaryFolder folder;
    // About a second of reading and converting.
    const auto longFile = test::writeWav (folder.file ("long.wav"), test::makeSine (1, 44100 * 120, 441.0, 44100.0), 44100.0);
    const auto shortFile = test::writeWav (folder.file ("short.wav"), test::makeSine (1, 1000, 441.0, 48000.0), 48000.0);

    LoadHarness harness;
    ASSERT_TRUE (harness.load (longFile));
    // The thread is named after the class and the file's name.
    EXPECT_EQ (harness.loader->getThreadName(), "play::SampleLoader long.wav");
    // A positive progress means the first chunk is done and the load is under way.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return *harness.shownProgress > 0.0; }, 20000));
    ASSERT_TRUE (harness.loader->isThreadRunning()) << "the load ended before it could be replaced";

    // The owner deletes the running loader before it starts the next one: the thread stops at
    // its next chunk, long before the end of the file.
    ASSERT_TRUE (harness.load (shortFile));

    ASSERT_TRUE (harness.wait());
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_TRUE (harness.loaded);
    // Only the short load reported; the replaced one ended without a report.
    EXPECT_EQ (harness.ends, 1) << "the replaced load reported";
    EXPECT_EQ (harness.samples.numFrames, 1000);
}

TEST (SampleLoader, ACancelledLoadStopsBeforeTouchingTheWholeBuffer)
{
    // The page count below would include the sanitizers' shadow pages.
    if (TEP_TEST_SANITIZED)
        GTEST_SKIP() << "the sanitizers touch shadow memory for every page they hand out";

    // 2^27 frames: half a gigabyte of samples, 131072 pages. The rate is the engine's, so that the
    // read chunks are the only writes.
    TemporaryFolder folder;
    const auto file = folder.write ("long.fake", "48000 134217728 1 ok");
    // 2^27 frames of Float over 4096-byte pages.
    constexpr int64_t bufferPages = ((int64_t) 1 << 27) * (int64_t) sizeof (Float) / 4096;
    // The limit is raised so the half-gigabyte buffer is not refused.
    test::ScopedMemoryLimit limit (std::numeric_limits<int64_t>::max());

    // Pages the process touched for the first time: a count of work done, whatever the speed.
    const auto pagesTouched = [] {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        // Minor and major faults together count first touches of pages.
        return (int64_t) usage.ru_minflt + (int64_t) usage.ru_majflt;
    };

    LoadHarness harness;
    harness.formats.registerFormat (new FakeFormat(), false);
    const auto pagesBefore = pagesTouched();
    const auto before = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (harness.load (file));

    // Deleted at once: the thread stops at its first chunk, having touched a few pages of the
    // buffer (and of the overview) rather than every one.
    harness.loader.reset();
    const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - before;
    const auto pages = pagesTouched() - pagesBefore;
    // Fewer than 8192 pages, a sixteenth of the buffer, may be touched.
    EXPECT_LT (pages, bufferPages / 16) << milliseconds << " ms";

    ASSERT_TRUE (test::deliverPendingMessages());
    // Deleting the loader ends it without any report, even after pending messages are delivered.
    EXPECT_EQ (harness.ends, 0) << "a cancelled load reported";
}

TEST (PlayerSource, TakesOverTheLoadedSamplesAndOverview)
{
    TemporaryFolder folder;
    const auto written = test::quantised (test::makeSine (1, 3000, 441.0, 48000.0), 16);
    LoadHarness harness;
    ASSERT_EQ (harness.loadAndWait (test::writeWav (folder.file ("mono.wav"), written, 48000.0)), std::nullopt);

    auto* overview = harness.overview.get();
    // The samples and the overview are moved in. The settings' numOutputs of 2 is read back below.
    play::Player::Source source ({ 48000.0f, 2, 2 }, std::move (harness.samples), std::move (harness.overview));
    // The moved-from buffer is left empty with no storage.
    EXPECT_EQ (harness.samples.numChannels, 0);
    EXPECT_EQ (harness.samples.storage, nullptr);

    // A mono file in a stereo unit stays one channel: the player maps it to every output.
    EXPECT_EQ (source.getNumChannels(), 1);
    EXPECT_EQ (source.getNumFrames(), 3000);
    EXPECT_EQ (source.getSampleRate(), 48000.0f);
    EXPECT_EQ (source.getSettings().numOutputs, 2);
    EXPECT_EQ (source.getChannelInfos().getNumChannels(), 1);
    // The source keeps the very overview the load built.
    EXPECT_EQ (source.getOverview(), overview);
    EXPECT_EQ (source.getChannel (0)[1234], written[0][1234]);
    // The scratch starts zeroed.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (source.getScratch (0)[i], 0.0f);

    // A published length never exceeds the samples.
    source.setNumFrames (100);
    EXPECT_EQ (source.getNumFrames(), 100);
    // A length above the 3000 loaded frames is held at 3000.
    source.setNumFrames (5000);
    EXPECT_EQ (source.getNumFrames(), 3000);
}

} // namespace
} // namespace tep
