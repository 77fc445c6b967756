#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tep::common
{

// Writes the element as an XML document into the block, replacing what it held: a declaration
// naming UTF-8, "\r\n" line ends and attribute lists wrapped at 60 columns. Patch files and the
// processors' byte form share this layout.
void writeXmlText (const juce::XmlElement& element, juce::MemoryBlock& destination);

// How deep elements may nest in text that readXmlText accepts; patches need six levels.
inline constexpr int maxXmlDepth = 256;

// Parses bytes written that way (or any XML text in UTF-8). Null when they are not XML, and also
// when they are not well-formed UTF-8, hold a processing instruction after the declaration,
// declare a document type or an entity, or nest elements deeper than maxXmlDepth: JUCE's parser
// would step past the end of the first, can loop forever on the second, expands entities without
// limit and recurses once per level.
std::unique_ptr<juce::XmlElement> readXmlText (const void* data, size_t numBytes);

} // namespace tep::common
