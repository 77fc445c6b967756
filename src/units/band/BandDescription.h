#pragma once

#include "engine/ModuleDescription.h"

#include <array>
#include <map>

namespace tep::band
{

constexpr int numBands = 16;

// Identifiers of the band unit's parameters and data values.
namespace ids
{
extern const std::array<juce::Identifier, numBands> active;
extern const std::array<juce::Identifier, numBands> pitch;
extern const std::array<juce::Identifier, numBands> width;
extern const std::array<juce::Identifier, numBands> gain;
extern const juce::Identifier slope;
extern const juce::Identifier bump;
extern const juce::Identifier mix;
extern const juce::Identifier spread;
extern const juce::Identifier globalGain; // "gain"
extern const juce::Identifier transpose;
extern const juce::Identifier yAxis;
} // namespace ids

// A width (-1 … 1) shown as the signed half-width of the band in semitones: positive for a pass
// band, negative for a reject band. Width 0 is the widest pass band (120 st), 1 and -1 the
// narrowest and the widest reject band.
juce::String widthText (float width);
// The reverse. A typed half-width is limited to 0 … 120 st of its own sign, so that too wide a
// pass band becomes the widest one rather than a reject band.
float widthValue (const juce::String& text);

// The parameter layout: slope, bump, spread, mix and gain, then each band's active, pitch, width
// and gain, then transpose. Every call makes new parameters.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();
std::map<juce::Identifier, juce::var> makeData();

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The band unit's module type, "TEPBand".
extern const ModuleDescription description;

} // namespace tep::band
