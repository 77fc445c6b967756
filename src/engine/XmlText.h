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

// How many attributes one element may have in text that readXmlText accepts; patch elements have
// at most five. The framework's element and tree look a name up in a list for every attribute
// added, so one element with many thousands would take minutes to build and to write.
inline constexpr int maxXmlAttributes = 256;

// Parses bytes written that way (or any XML text in UTF-8) with expat into the element tree the
// framework's own parser would make. Null when they are not well-formed XML in UTF-8 (whatever
// encoding they declare), and also when they hold a processing instruction other than the
// declaration, declare a document type or an entity, nest elements deeper than maxXmlDepth or
// give an element more than maxXmlAttributes attributes. An attribute value that starts as a
// number with an exponent of ten digits or more comes with the exponent 999, which reads as any
// exponent past a double's range does (the framework's number reader overflows on longer ones). Throws std::bad_alloc when memory runs
// out. Any thread.
std::unique_ptr<juce::XmlElement> readXmlText (const void* data, size_t numBytes);

} // namespace tep::common
