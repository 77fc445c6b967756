#include "engine/XmlText.h"

#include <limits>

namespace tep::common
{

void writeXmlText (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.customEncoding = "UTF-8";
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;

    // The stream trims the block to the text's length when it goes.
    juce::MemoryOutputStream stream (destination, false);
    element.writeTo (stream, format);
}

std::unique_ptr<juce::XmlElement> readXmlText (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    const auto* text = static_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return nullptr;

    const auto string = juce::String::fromUTF8 (text, (int) numBytes);

    // JUCE 7's parser never returns from an element whose text follows a processing instruction.
    // The only one our text has is the declaration at the start: any other is refused.
    auto body = string.trimStart();
    if (body[0] == 0xfeff)
        body = body.substring (1).trimStart();
    if (body.startsWith ("<?"))
        body = body.fromFirstOccurrenceOf ("?>", false, false);
    if (body.contains ("<?"))
        return nullptr;

    return juce::parseXML (string);
}

} // namespace tep::common
