#include "units/viz/VizProcessor.h"

#include "model/Document.h"
#include "units/ProcessorFactory.h"
#include "units/viz/VizDescription.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>

namespace tep::viz
{

namespace
{
constexpr int blockSize = 64;
constexpr int64_t allChannels = -1;

// The mask of a double, when it names one.
int64_t maskFromDouble (double value) noexcept
{
    // 2^63: the first value outside the signed 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    if (! std::isfinite (value) || value >= limit || value < -limit)
        return allChannels;

    return (int64_t) value;
}

// A whole text that reads as an integer or a decimal number; anything else enables every channel.
int64_t maskFromText (const juce::String& text) noexcept
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return allChannels;

    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;

    errno = 0;
    const auto integer = std::strtoll (start, &end, 10);
    if (end != start && *end == 0)
        return errno == ERANGE ? allChannels : (int64_t) integer;

    const auto real = std::strtod (start, &end);
    if (end != start && *end == 0)
        return maskFromDouble (real);

    return allChannels;
}

// Ten seconds at the rate, at least one pair in the coarsest level.
int scopeCapacity (float sampleRate) noexcept
{
    const auto samples = (double) sampleRate * (double) Processor::scopeSeconds;
    const auto minimum = 1 << (Processor::numScopeLevels - 1);
    return samples >= (double) minimum ? (int) std::min (samples, (double) (1 << 30)) : minimum;
}
} // namespace

Processor::Processor (ProcessorSettings settings, Document& documentToUse)
    : document (documentToUse),
      channelMaskValue (documentToUse.getValueById (ids::channelEnabled.toString())),
      channelCount (std::max (settings.numInputs, 0)),
      displaySettings { settings.sampleRate, channelCount + 1, channelCount + 1 },
      displayBlock (channelCount + 1),
      trigger (documentToUse, settings),
      scopes (channelCount + 1, scopeCapacity (settings.sampleRate), numScopeLevels, (float) settings.sampleRate),
      levels (channelCount + 1, settings.sampleRate),
      spectrum (displaySettings, documentToUse),
      correlation (channelCount, settings.sampleRate)
{
    channelMaskValue.addListener (this);
    channelMask.store (channelMaskFromVar (channelMaskValue.getValue()));
}

Processor::~Processor()
{
    channelMaskValue.removeListener (this);
}

// No processor when memory runs short (the rings take about 16 bytes per sample of ten seconds per
// display channel): the unit then refuses the configuration.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File&)
{
    return createUnitProcessor<Processor> (settings, document);
}

int64_t Processor::channelMaskFromVar (const juce::var& value) noexcept
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (int64_t) static_cast<juce::int64> (value);

    if (value.isDouble())
        return maskFromDouble ((double) value);

    if (value.isString())
        return maskFromText (value.toString());

    return allChannels;
}

void Processor::valueChanged (juce::Value& value)
{
    channelMask.store (channelMaskFromVar (value.getValue()));
}

void Processor::pause() noexcept
{
    paused.store (true, std::memory_order_release);
}

void Processor::resume() noexcept
{
    if (! paused.load (std::memory_order_acquire))
        return;

    // Before the feed starts again.
    spectrum.waitForWholeFrame();
    paused.store (false, std::memory_order_release);
}

void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    const auto n = std::min ((int) buffers.inputs.numChannels, channelCount);

    for (int i = 0; i < n; ++i)
        if (((channelMask.load (std::memory_order_relaxed) >> (i & 63)) & 1) == 0)
            std::fill_n (buffers.inputs[i], blockSize, 0.0f);

    auto* sum = displayBlock[0].data();
    std::fill_n (sum, blockSize, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        juce::FloatVectorOperations::add (sum, buffers.inputs[i], blockSize);
        std::copy_n (buffers.inputs[i], blockSize, displayBlock[i + 1].data());
    }
    // Only when the caller hands fewer channels than the unit was made for.
    for (int i = n; i < channelCount; ++i)
        std::fill_n (displayBlock[i + 1].data(), blockSize, 0.0f);

    if (paused.load (std::memory_order_acquire))
        return;

    const auto numDisplayChannels = displayBlock.size();
    accumulatePeaks (numDisplayChannels, levels.data(), sum);

    for (int j = 0; j < numDisplayChannels; ++j)
        scopes.rings[j].pushBlock (displayBlock[j].data());
    // Without it the views never see the new samples.
    scopes.publish();

    // A stale index outside the display channels watches the sum rather than memory past them.
    auto triggerChannel = scopes.triggerChannel.load (std::memory_order_relaxed);
    if (triggerChannel < 0 || triggerChannel >= numDisplayChannels)
        triggerChannel = 0;
    trigger.process (displayBlock[triggerChannel].data(), scopes);

    // Writes nothing while no spectrum view is attached.
    spectrum.push (sum);

    // The unit channels follow the sum.
    correlation.process (sum + blockSize);
}

} // namespace tep::viz
