#pragma once

#include "engine/ModuleDescription.h"

#include <map>

namespace tep::viz
{

// Identifiers of the viz unit's parameters and data values.
namespace ids
{
extern const juce::Identifier scopeVerticalRange; // "scope_vrange"
extern const juce::Identifier scopeHorizontalRange; // "scope_hrange"
extern const juce::Identifier scopeHorizontalOffset; // "scope_hoffset"
extern const juce::Identifier triggerSource; // "trigger_source"
extern const juce::Identifier triggerFrequency; // "trigger_freq"
extern const juce::Identifier triggerThreshold; // "trigger_threshold"
extern const juce::Identifier fftSize; // "fft_size"
extern const juce::Identifier spectrogramToggle; // "spectrogram_toggle"
extern const juce::Identifier spectrumMinimum; // "spectrum_min"
extern const juce::Identifier spectrumMaximum; // "spectrum_max"
extern const juce::Identifier spectrumFrequencyRange; // "spectrum_frange"
extern const juce::Identifier spectrumFrequencyOffset; // "spectrum_foffset"
extern const juce::Identifier spectrumSmoothness; // "spectrum_smoothness"
extern const juce::Identifier spectrumRelease; // "spectrum_release"
extern const juce::Identifier channelEnabled; // "channel_enabled_id"
extern const juce::Identifier fftEnabled; // "fft_enabled_id"
extern const juce::Identifier scopeEnabled; // "scope_enabled_id"
extern const juce::Identifier scopeTriggerChannel; // "scope_trigger_channel_id"
extern const juce::Identifier vectorScopeZoom; // "vector_scope_zoom_id", a parameter
extern const juce::Identifier mainSeparatorPosition; // "main_separator_position"
extern const juce::Identifier spectrumSeparatorPosition; // "spectrum_separator_position"
extern const juce::Identifier scopeSeparatorPosition; // "scope_separator_position"
} // namespace ids

// The trigger modes, as the values of "trigger_source".
enum TriggerMode
{
    autocorrelationTrigger = 0,
    frequencyTrigger = 1,
    risingEdgeTrigger = 2
};

// The fifteen display settings, none modulatable, none smoothed. Every call makes new parameters.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The seven data values: the channel masks (unit channels; display channels with the sum as
// bit 0), the trigger channel and the editor's three separator positions (empty: its default).
std::map<juce::Identifier, juce::var> createDefaultData();

// The unit's factories, which the record names, defined with the processor and with the editor so
// that the record needs neither's header. makeEditor throws std::bad_cast when handed another
// type's processor.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder);
std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos);

// The viz unit's module type, "TEPViz": a pass-through unit that meters and analyses its channels.
extern const ModuleDescription description;

} // namespace tep::viz
