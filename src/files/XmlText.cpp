#include "files/XmlText.h"

#include <algorithm>
#include <cstring>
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

namespace
{
// Whether elements nest deeper than the limit, or a tag, comment or section is left open. The
// parser, the tree conversion and the copies recurse once per level: a deep enough file would
// overflow the stack.
bool nestsTooDeep (const juce::String& text, int limit)
{
    const auto* start = text.toRawUTF8();
    const auto* end = start + text.getNumBytesAsUTF8();
    int depth = 0;

    const auto skipPast = [end] (const char* from, const char* marker) -> const char* {
        const auto length = std::strlen (marker);
        for (auto* p = from; p + length <= end; ++p)
            if (std::memcmp (p, marker, length) == 0)
                return p + length;
        return nullptr;
    };

    for (auto* p = start; p < end;)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        const auto startsWith = [p, end] (const char* marker) {
            const auto length = std::strlen (marker);
            return p + length <= end && std::memcmp (p, marker, length) == 0;
        };

        if (startsWith ("<!--"))
            p = skipPast (p + 4, "-->");
        else if (startsWith ("<![CDATA["))
            p = skipPast (p + 9, "]]>");
        else if (startsWith ("<?"))
            p = skipPast (p + 2, "?>");
        else if (startsWith ("<!"))
            p = skipPast (p + 2, ">");
        else if (startsWith ("</"))
        {
            p = skipPast (p + 2, ">");
            depth = std::max (0, depth - 1);
        }
        else
        {
            // An opening tag: to its end, past quoted attribute values.
            auto* q = p + 1;
            for (char quote = 0; q < end; ++q)
            {
                if (quote != 0)
                    quote = *q == quote ? 0 : quote;
                else if (*q == '"' || *q == '\'')
                    quote = *q;
                else if (*q == '>')
                    break;
            }

            if (q >= end)
                return true;

            if (q[-1] != '/' && ++depth > limit)
                return true;

            p = q + 1;
        }

        if (p == nullptr)
            return true;
    }

    return false;
}
} // namespace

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

    // The parser expands entities without limit (a few hundred bytes can make gigabytes) and reads
    // files an entity names. Our text never declares a document type.
    if (body.containsIgnoreCase ("<!DOCTYPE") || body.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    if (nestsTooDeep (body, maxXmlDepth))
        return nullptr;

    return juce::parseXML (string);
}

} // namespace tep::common
