#include "files/FactoryPatch.h"

namespace tep::common
{

namespace
{
// The factory snapshots of every unit type, in the patch format. Only the gain unit's are
// filled in so far; a unit type without an element here gets eight empty factory snapshots.
const char* const factoryPatchText = R"patch(<?xml version="1.0" encoding="UTF-8"?>

<TEPTools version="3.99.5" minVersion="3.99.4">
  <units>
    <TEPGain locked="0">
      <presets>
        <preset_0>
          <PARAM id="echo" value="0.0"/>
          <PARAM id="gain" value="-6.000001430511475"/>
          <PARAM id="muffle" value="0.5"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_0>
        <preset_1>
          <PARAM id="echo" value="0.0"/>
          <PARAM id="gain" value="-12.00000286102295"/>
          <PARAM id="muffle" value="0.5"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_1>
        <preset_2>
          <PARAM id="echo" value="0.0"/>
          <PARAM id="gain" value="-23.99999809265137"/>
          <PARAM id="muffle" value="0.5"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_2>
        <preset_3>
          <PARAM id="echo" value="1.0"/>
          <PARAM id="gain" value="-23.99999809265137"/>
          <PARAM id="muffle" value="0.0"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_3>
        <preset_4>
          <PARAM id="echo" value="1.0"/>
          <PARAM id="gain" value="-12.00000286102295"/>
          <PARAM id="muffle" value="0.0"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_4>
        <preset_5>
          <PARAM id="echo" value="1.0"/>
          <PARAM id="gain" value="-6.000001430511475"/>
          <PARAM id="muffle" value="0.0"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_5>
        <preset_6>
          <PARAM id="echo" value="1.0"/>
          <PARAM id="gain" value="-2.999997138977051"/>
          <PARAM id="muffle" value="0.0"/>
          <PARAM id="trim" value="1.430511474609375e-6"/>
        </preset_6>
        <preset_7>
          <PARAM id="echo" value="1.0"/>
          <PARAM id="gain" value="-23.99999809265137"/>
          <PARAM id="muffle" value="1.0"/>
          <PARAM id="trim" value="19.99999809265137"/>
        </preset_7>
      </presets>
    </TEPGain>
    <TEPViz locked="0">
      <presets>
        <preset_0>
          <PARAM id="fft_size" value="4.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.025"/>
          <PARAM id="scope_vrange" value="0.75"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="0.0"/>
          <PARAM id="spectrum_min" value="-96.0"/>
          <PARAM id="spectrum_release" value="0.167"/>
          <PARAM id="spectrum_smoothness" value="0.3"/>
          <PARAM id="trigger_freq" value="440.0"/>
          <PARAM id="trigger_source" value="1.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="0.5"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-2"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-2"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_0>
        <preset_1>
          <PARAM id="fft_size" value="6.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="1.0"/>
          <PARAM id="scope_vrange" value="0.75"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="0.0"/>
          <PARAM id="spectrum_min" value="-96.0"/>
          <PARAM id="spectrum_release" value="1.0"/>
          <PARAM id="spectrum_smoothness" value="0.5"/>
          <PARAM id="trigger_freq" value="440.0"/>
          <PARAM id="trigger_source" value="0.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="0.3"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-2"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-2"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_1>
        <preset_2>
          <PARAM id="fft_size" value="2.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.005"/>
          <PARAM id="scope_vrange" value="2.0"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="0.0"/>
          <PARAM id="spectrum_min" value="-96.0"/>
          <PARAM id="spectrum_release" value="0.05"/>
          <PARAM id="spectrum_smoothness" value="0.1"/>
          <PARAM id="trigger_freq" value="440.0"/>
          <PARAM id="trigger_source" value="2.0"/>
          <PARAM id="trigger_threshold" value="0.1"/>
          <PARAM id="vector_scope_zoom_id" value="0.5"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-2"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-2"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_2>
        <preset_3>
          <PARAM id="fft_size" value="7.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.1"/>
          <PARAM id="scope_vrange" value="0.75"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="12.0"/>
          <PARAM id="spectrum_frange" value="60.0"/>
          <PARAM id="spectrum_max" value="-12.0"/>
          <PARAM id="spectrum_min" value="-120.0"/>
          <PARAM id="spectrum_release" value="0.167"/>
          <PARAM id="spectrum_smoothness" value="0.1"/>
          <PARAM id="trigger_freq" value="50.0"/>
          <PARAM id="trigger_source" value="1.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="0.5"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-2"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-2"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_3>
        <preset_4>
          <PARAM id="fft_size" value="5.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.05"/>
          <PARAM id="scope_vrange" value="0.75"/>
          <PARAM id="spectrogram_toggle" value="1.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="-20.0"/>
          <PARAM id="spectrum_min" value="-90.0"/>
          <PARAM id="spectrum_release" value="0.0"/>
          <PARAM id="spectrum_smoothness" value="0.3"/>
          <PARAM id="trigger_freq" value="100.0"/>
          <PARAM id="trigger_source" value="1.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="0.5"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-2"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-2"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_4>
        <preset_5>
          <PARAM id="fft_size" value="3.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.05"/>
          <PARAM id="scope_vrange" value="4.0"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="-24.0"/>
          <PARAM id="spectrum_min" value="-120.0"/>
          <PARAM id="spectrum_release" value="0.167"/>
          <PARAM id="spectrum_smoothness" value="0.3"/>
          <PARAM id="trigger_freq" value="440.0"/>
          <PARAM id="trigger_source" value="0.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="1.0"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-2"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-2"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_5>
        <preset_6>
          <PARAM id="fft_size" value="4.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.025"/>
          <PARAM id="scope_vrange" value="0.75"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="0.0"/>
          <PARAM id="spectrum_min" value="-96.0"/>
          <PARAM id="spectrum_release" value="0.167"/>
          <PARAM id="spectrum_smoothness" value="0.3"/>
          <PARAM id="trigger_freq" value="440.0"/>
          <PARAM id="trigger_source" value="1.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="0.5"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="1"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="1"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="0"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_6>
        <preset_7>
          <PARAM id="fft_size" value="4.0"/>
          <PARAM id="scope_hoffset" value="0.0"/>
          <PARAM id="scope_hrange" value="0.025"/>
          <PARAM id="scope_vrange" value="0.75"/>
          <PARAM id="spectrogram_toggle" value="0.0"/>
          <PARAM id="spectrum_foffset" value="16.0"/>
          <PARAM id="spectrum_frange" value="120.0"/>
          <PARAM id="spectrum_max" value="0.0"/>
          <PARAM id="spectrum_min" value="-96.0"/>
          <PARAM id="spectrum_release" value="0.167"/>
          <PARAM id="spectrum_smoothness" value="0.3"/>
          <PARAM id="trigger_freq" value="440.0"/>
          <PARAM id="trigger_source" value="1.0"/>
          <PARAM id="trigger_threshold" value="0.0"/>
          <PARAM id="vector_scope_zoom_id" value="0.5"/>
          <DATA id="channel_enabled_id" value="-1"/>
          <DATA id="fft_enabled_id" value="-1"/>
          <DATA id="main_separator_position" value=""/>
          <DATA id="scope_enabled_id" value="-1"/>
          <DATA id="scope_separator_position" value=""/>
          <DATA id="scope_trigger_channel_id" value="1"/>
          <DATA id="spectrum_separator_position" value=""/>
        </preset_7>
      </presets>
    </TEPViz>
  </units>
</TEPTools>
)patch";
} // namespace

juce::String getFactoryPatchText()
{
    return juce::String::fromUTF8 (factoryPatchText);
}

} // namespace tep::common
