#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// Writes the element as an XML document into the block, replacing what it held: a declaration
// naming UTF-8, "\r\n" line ends and attribute lists wrapped at 60 columns. Patch files and the
// processors' byte form share this layout.
void writeXmlText (const juce::XmlElement& element, juce::MemoryBlock& destination);

} // namespace tep::common
