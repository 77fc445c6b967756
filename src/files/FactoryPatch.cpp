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
  </units>
</TEPTools>
)patch";
} // namespace

juce::String getFactoryPatchText()
{
    return juce::String::fromUTF8 (factoryPatchText);
}

} // namespace tep::common
