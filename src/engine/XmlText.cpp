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

    return juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
}

} // namespace tep::common
