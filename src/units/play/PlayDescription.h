#pragma once

#include "engine/ModuleDescription.h"

#include <array>
#include <map>

namespace tep::play
{

inline constexpr int numPlayheads = 16;

// Parameter and data identifiers; the per-playhead ones are indexed by playhead, 0 to 15.
namespace ids
{
extern const juce::Identifier loop;
extern const juce::Identifier mix;
extern const juce::Identifier spread;
extern const juce::Identifier globalGain;
extern const juce::Identifier globalPlay;
extern const juce::Identifier record;
extern const juce::Identifier rate;
extern const juce::Identifier regionPosition;
extern const juce::Identifier regionDuration;
extern const juce::Identifier envelopeFade;
extern const juce::Identifier envelopeDeclick;
extern const juce::Identifier envelopeSlant;
extern const juce::Identifier envelopeEasing;
extern const std::array<juce::Identifier, numPlayheads> active;
extern const std::array<juce::Identifier, numPlayheads> start;
extern const std::array<juce::Identifier, numPlayheads> pitch;
extern const std::array<juce::Identifier, numPlayheads> gain;
extern const std::array<juce::Identifier, numPlayheads> play;

// The loaded file's full path (empty: none), and the zoom of the sample overview in seconds.
extern const juce::Identifier source;
extern const juce::Identifier regionHrange;
extern const juce::Identifier regionHoffset;
} // namespace ids

// The player's 93 parameters: twelve globals, five per playhead (play, active, start, pitch,
// gain), then "rate", which every playhead's pitch text combines with its own value.
juce::AudioProcessorValueTreeState::ParameterLayout makeParameters();
// "source" empty, the overview's zoom range and offset 0.
std::map<juce::Identifier, juce::var> makeData();

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The play unit type: an audio file (or the unit's own recording) read by sixteen playheads.
extern const ModuleDescription description;

} // namespace tep::play
