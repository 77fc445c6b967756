/*
 * Returns the factory patch resource carried in the program as text, decoding its bytes as UTF-8.
 */
#include "files/FactoryPatch.h"

#include "ResourceData.h"

namespace tep::common
{

juce::String getFactoryPatchText()
{
    return juce::String::fromUTF8 (binary::factory_teptools, binary::factory_teptoolsSize);
}

} // namespace tep::common
