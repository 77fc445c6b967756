#include "files/FactoryPatch.h"

namespace tep::common
{

namespace
{
// The factory snapshots of every unit type, in the patch format. Only the pitch and gain units'
// are filled in so far; a unit type without an element here gets eight empty factory snapshots.
const char* const factoryPatchText = R"patch(<?xml version="1.0" encoding="UTF-8"?>

<TEPTools version="3.99.5" minVersion="3.99.4">
  <units>
    <TEPPitch locked="0">
      <presets>
        <preset_0>
          <PARAM id="global_gain" value="-3.0"/>
          <PARAM id="window" value="0.05"/>
          <PARAM id="mix" value="0.5"/>
          <PARAM id="feedback" value="0.0"/>
          <PARAM id="spread" value="0.5"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="0.0"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="12.0"/>
          <PARAM id="delay_0" value="0.0"/>
          <PARAM id="gain_0" value="-3.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="-12.0"/>
          <PARAM id="delay_1" value="0.0"/>
          <PARAM id="gain_1" value="-3.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="0.0"/>
          <PARAM id="pitch_2" value="0.0"/>
          <PARAM id="delay_2" value="0.0"/>
          <PARAM id="gain_2" value="0.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="0.0"/>
          <PARAM id="pitch_3" value="0.0"/>
          <PARAM id="delay_3" value="0.0"/>
          <PARAM id="gain_3" value="0.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_0>
        <preset_1>
          <PARAM id="global_gain" value="-2.0"/>
          <PARAM id="window" value="0.06"/>
          <PARAM id="mix" value="0.4"/>
          <PARAM id="feedback" value="0.0"/>
          <PARAM id="spread" value="0.5"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="0.0"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="7.0"/>
          <PARAM id="delay_0" value="0.02"/>
          <PARAM id="gain_0" value="-4.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="12.0"/>
          <PARAM id="delay_1" value="0.04"/>
          <PARAM id="gain_1" value="-8.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="0.0"/>
          <PARAM id="pitch_2" value="0.0"/>
          <PARAM id="delay_2" value="0.0"/>
          <PARAM id="gain_2" value="0.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="0.0"/>
          <PARAM id="pitch_3" value="0.0"/>
          <PARAM id="delay_3" value="0.0"/>
          <PARAM id="gain_3" value="0.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_1>
        <preset_2>
          <PARAM id="global_gain" value="-6.0"/>
          <PARAM id="window" value="0.08"/>
          <PARAM id="mix" value="0.5"/>
          <PARAM id="feedback" value="0.0"/>
          <PARAM id="spread" value="1.0"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="0.0"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="0.15"/>
          <PARAM id="delay_0" value="0.012"/>
          <PARAM id="gain_0" value="0.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="-0.15"/>
          <PARAM id="delay_1" value="0.019"/>
          <PARAM id="gain_1" value="0.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="1.0"/>
          <PARAM id="pitch_2" value="0.3"/>
          <PARAM id="delay_2" value="0.027"/>
          <PARAM id="gain_2" value="-3.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="1.0"/>
          <PARAM id="pitch_3" value="-0.3"/>
          <PARAM id="delay_3" value="0.034"/>
          <PARAM id="gain_3" value="-3.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_2>
        <preset_3>
          <PARAM id="global_gain" value="-6.0"/>
          <PARAM id="window" value="0.1"/>
          <PARAM id="mix" value="0.4"/>
          <PARAM id="feedback" value="0.6"/>
          <PARAM id="spread" value="0.5"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="0.5"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="12.0"/>
          <PARAM id="delay_0" value="0.25"/>
          <PARAM id="gain_0" value="-3.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="19.0"/>
          <PARAM id="delay_1" value="0.5"/>
          <PARAM id="gain_1" value="-9.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="0.0"/>
          <PARAM id="pitch_2" value="0.0"/>
          <PARAM id="delay_2" value="0.0"/>
          <PARAM id="gain_2" value="0.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="0.0"/>
          <PARAM id="pitch_3" value="0.0"/>
          <PARAM id="delay_3" value="0.0"/>
          <PARAM id="gain_3" value="0.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_3>
        <preset_4>
          <PARAM id="global_gain" value="0.0"/>
          <PARAM id="window" value="0.05"/>
          <PARAM id="mix" value="0.35"/>
          <PARAM id="feedback" value="0.55"/>
          <PARAM id="spread" value="0.0"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="1.0"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="0.0"/>
          <PARAM id="delay_0" value="0.375"/>
          <PARAM id="gain_0" value="-2.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="0.0"/>
          <PARAM id="delay_1" value="0.25"/>
          <PARAM id="gain_1" value="-4.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="0.0"/>
          <PARAM id="pitch_2" value="0.0"/>
          <PARAM id="delay_2" value="0.0"/>
          <PARAM id="gain_2" value="0.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="0.0"/>
          <PARAM id="pitch_3" value="0.0"/>
          <PARAM id="delay_3" value="0.0"/>
          <PARAM id="gain_3" value="0.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_4>
        <preset_5>
          <PARAM id="global_gain" value="-3.0"/>
          <PARAM id="window" value="0.4"/>
          <PARAM id="mix" value="0.5"/>
          <PARAM id="feedback" value="0.3"/>
          <PARAM id="spread" value="0.5"/>
          <PARAM id="detection" value="0.5"/>
          <PARAM id="rotate" value="0.25"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="0.0"/>
          <PARAM id="delay_0" value="0.3"/>
          <PARAM id="gain_0" value="0.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="12.0"/>
          <PARAM id="delay_1" value="0.6"/>
          <PARAM id="gain_1" value="-6.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="0.0"/>
          <PARAM id="pitch_2" value="0.0"/>
          <PARAM id="delay_2" value="0.0"/>
          <PARAM id="gain_2" value="0.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="0.0"/>
          <PARAM id="pitch_3" value="0.0"/>
          <PARAM id="delay_3" value="0.0"/>
          <PARAM id="gain_3" value="0.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="-1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_5>
        <preset_6>
          <PARAM id="global_gain" value="-6.0"/>
          <PARAM id="window" value="0.3"/>
          <PARAM id="mix" value="0.6"/>
          <PARAM id="feedback" value="0.0"/>
          <PARAM id="spread" value="0.7"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="0.0"/>
          <PARAM id="global_freeze" value="1.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="0.0"/>
          <PARAM id="delay_0" value="0.2"/>
          <PARAM id="gain_0" value="0.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="4.0"/>
          <PARAM id="delay_1" value="0.45"/>
          <PARAM id="gain_1" value="-3.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="1.0"/>
          <PARAM id="pitch_2" value="7.0"/>
          <PARAM id="delay_2" value="0.7"/>
          <PARAM id="gain_2" value="-3.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="1.0"/>
          <PARAM id="pitch_3" value="12.0"/>
          <PARAM id="delay_3" value="1.0"/>
          <PARAM id="gain_3" value="-6.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="0.0"/>
          <PARAM id="pitch_4" value="0.0"/>
          <PARAM id="delay_4" value="0.0"/>
          <PARAM id="gain_4" value="0.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="0.0"/>
          <PARAM id="pitch_5" value="0.0"/>
          <PARAM id="delay_5" value="0.0"/>
          <PARAM id="gain_5" value="0.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="0.0"/>
          <PARAM id="pitch_6" value="0.0"/>
          <PARAM id="delay_6" value="0.0"/>
          <PARAM id="gain_6" value="0.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="0.0"/>
          <PARAM id="pitch_7" value="0.0"/>
          <PARAM id="delay_7" value="0.0"/>
          <PARAM id="gain_7" value="0.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_6>
        <preset_7>
          <PARAM id="global_gain" value="-9.0"/>
          <PARAM id="window" value="0.15"/>
          <PARAM id="mix" value="0.5"/>
          <PARAM id="feedback" value="0.25"/>
          <PARAM id="spread" value="0.3"/>
          <PARAM id="detection" value="1.0"/>
          <PARAM id="rotate" value="0.5"/>
          <PARAM id="global_freeze" value="0.0"/>
          <PARAM id="freeze_0" value="0.0"/>
          <PARAM id="active_0" value="1.0"/>
          <PARAM id="pitch_0" value="-12.0"/>
          <PARAM id="delay_0" value="0.1"/>
          <PARAM id="gain_0" value="0.0"/>
          <PARAM id="freeze_1" value="0.0"/>
          <PARAM id="active_1" value="1.0"/>
          <PARAM id="pitch_1" value="-5.0"/>
          <PARAM id="delay_1" value="0.35"/>
          <PARAM id="gain_1" value="-2.0"/>
          <PARAM id="freeze_2" value="0.0"/>
          <PARAM id="active_2" value="1.0"/>
          <PARAM id="pitch_2" value="0.0"/>
          <PARAM id="delay_2" value="0.6"/>
          <PARAM id="gain_2" value="0.0"/>
          <PARAM id="freeze_3" value="0.0"/>
          <PARAM id="active_3" value="1.0"/>
          <PARAM id="pitch_3" value="3.0"/>
          <PARAM id="delay_3" value="0.85"/>
          <PARAM id="gain_3" value="-3.0"/>
          <PARAM id="freeze_4" value="0.0"/>
          <PARAM id="active_4" value="1.0"/>
          <PARAM id="pitch_4" value="7.0"/>
          <PARAM id="delay_4" value="1.1"/>
          <PARAM id="gain_4" value="-3.0"/>
          <PARAM id="freeze_5" value="0.0"/>
          <PARAM id="active_5" value="1.0"/>
          <PARAM id="pitch_5" value="12.0"/>
          <PARAM id="delay_5" value="1.35"/>
          <PARAM id="gain_5" value="-4.0"/>
          <PARAM id="freeze_6" value="0.0"/>
          <PARAM id="active_6" value="1.0"/>
          <PARAM id="pitch_6" value="-7.0"/>
          <PARAM id="delay_6" value="1.6"/>
          <PARAM id="gain_6" value="-5.0"/>
          <PARAM id="freeze_7" value="0.0"/>
          <PARAM id="active_7" value="1.0"/>
          <PARAM id="pitch_7" value="5.0"/>
          <PARAM id="delay_7" value="1.85"/>
          <PARAM id="gain_7" value="-6.0"/>
          <PARAM id="rate" value="1.0"/>
          <PARAM id="delay_ratio" value="1.0"/>
        </preset_7>
      </presets>
    </TEPPitch>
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
  </units>
</TEPTools>
)patch";
} // namespace

juce::String getFactoryPatchText()
{
    return juce::String::fromUTF8 (factoryPatchText);
}

} // namespace tep::common
