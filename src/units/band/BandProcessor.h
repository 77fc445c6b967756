#pragma once

#include "engine/ModulatedValueReader.h"
#include "engine/ModuleProcessor.h"
#include "model/DynArray.h"
#include "model/Notifier.h"
#include "units/band/BandDescription.h"
#include "units/band/ExchangeBuffer.h"
#include "units/band/WeightedOverlapAddFft.h"

#include <array>
#include <optional>
#include <vector>

namespace tep
{
class ActiveParameter;
class Document;
} // namespace tep

namespace tep::band
{

// One active band as the filters use it.
struct BandValues
{
    float pitch = 0.0f;  // centre in semitones, pitch plus transposition
    float width = 0.0f;  // 0 … 1 band-pass, below 0 band-reject
    float gain = 0.0f;   // dB, the band's gain plus the global gain
    float slope = 0.0f;  // semitones
    float bump = 0.0f;   // ratio
    float spread = 0.0f; // 0 … 1
};

// The values of one parameter read: the active bands packed in band order.
struct ActualParameters
{
    float mix = 1.0f;
    std::array<BandValues, numBands> bands {};
    int32_t count = 0;

    ActualParameters() = default;
    ActualParameters (const ActualParameters&) = default;

    // Copies only the bands in use: the entries past count are never read.
    ActualParameters& operator= (const ActualParameters& other) noexcept
    {
        mix = other.mix;
        count = other.count;
        std::copy_n (other.bands.begin(), count, bands.begin());
        return *this;
    }
};

// One band's inputs. The global parameters are read through each band's own readers, so that
// every band has its own source instances.
struct BandReaders
{
    BandReaders (Document& document, int index);

    // Pitch, transpose, width, gain, global gain, slope, bump, spread.
    std::array<ModulatedValueReader, 8> readers;
    // Not modulatable: read directly. Null when the document has no such parameter.
    ActiveParameter* active;
    bool wasActive = false;
};

// The processor's readers, shared by its filters.
struct ParameterReaders
{
    explicit ParameterReaders (Document& document);

    ModulatedValueReader mix;
    std::vector<BandReaders> bands;
};

// One band's values, or nothing when it is off. Switches the band's readers with its state.
// Audio thread.
std::optional<BandValues> readBandParameters (BandReaders& band, float rate);

// The processing of one channel: a fade-in, then the short-time spectrum multiplied per bin by
// the gains of the active bands, with the dry/wet mix folded in.
class Filter
{
public:
    static constexpr int numBins = 1025;

    Filter (float sampleRate, int channel, int numChannels, ParameterReaders& readers);

    // One block in place. The filter of channel 0 reads the parameters into `values` once per
    // frame; the other channels use what it read. Audio thread.
    void process (Buffer<Float, 64>& block, ActualParameters& values);
    void reset() noexcept;

    // The gains of the latest frame, per bin.
    const DynArray<float>& getGains() const noexcept { return gains; }

private:
    void processFrame (WeightedOverlapAddFft<64>::Bins bins, ActualParameters& values);
    void readParameters (ActualParameters& values);
    void addBand (int position, const ActualParameters& values);

    const float sampleRate;
    const int channel;
    const float fadeStep;
    ParameterReaders* readers;
    WeightedOverlapAddFft<64> wola;
    DynArray<float> gains;
    DynArray<float> weights;
    float fadeGain = 0.0f;
    // Per bin: its pitch, and the pitch distance to two bins up (the narrowest transition).
    DynArray<float> binPitches;
    DynArray<float> minTransitions;
};

// The band unit: up to sixteen band-pass or band-reject bands applied to short-time spectra, one
// filter per channel. Every block it publishes the band values in use through `exchange`, and it
// raises its Notifier when the number of active bands changes.
class Processor : public ModuleProcessor,
                  public Notifier
{
public:
    Processor (ProcessorSettings settings, Document& document);
    ~Processor() override;

    void process (IOBuffers<Float, 64> buffers, juce::MidiBuffer& midi) override;
    void reset() override;
    // A fixed figure, not the 1984 samples the spectral path delays by.
    int32_t getLatencySamples() override { return 42; }

    // The editor takes the latest band values from here.
    ExchangeBuffer<ActualParameters>& getExchange() noexcept { return exchange; }

    int getNumFilters() const noexcept { return (int) filters.size(); }
    const Filter& getFilter (int channel) const { return *filters[(size_t) channel]; }

    Document& document;

private:
    void publishParameters() noexcept { exchange.publish(); }

    ParameterReaders readers;
    ExchangeBuffer<ActualParameters> exchange;
    std::vector<std::unique_ptr<Filter>> filters;
    int32_t previousCount = 0;
};

} // namespace tep::band
