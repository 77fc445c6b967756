#include "engine/XmlText.h"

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

} // namespace tep::common
