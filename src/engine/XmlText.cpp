#include "engine/XmlText.h"

#include <expat.h>

#include <exception>
#include <limits>
#include <new>
#include <vector>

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
// An attribute's text. The framework reads the exponent of a number into an int without a bound
// (undefined behaviour past its range, and a wrong value where it wraps), and turns any attribute
// it is asked for into a number that way. A value that starts as a number whose exponent has ten
// digits or more gets the exponent 999 instead, which reads as any exponent past the range of a
// double does: infinity, or zero when it is negative.
juce::String attributeText (const char* utf8)
{
    auto text = juce::String::fromUTF8 (utf8);

    // As the framework's reader goes: white space, a sign, digits with at most one point, then "e".
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;

    auto digits = false;
    for (auto point = false; p.isDigit() || (*p == '.' && ! point); ++p)
    {
        point = point || *p == '.';
        digits = digits || p.isDigit();
    }

    if (! digits || (*p != 'e' && *p != 'E'))
        return text;

    ++p;
    if (*p == '-' || *p == '+')
        ++p;

    const auto exponentStart = p;
    while (*p == '0')
        ++p;

    const auto significant = p;
    while (p.isDigit())
        ++p;

    if (significant.lengthUpTo (p) < 10)
        return text;

    return juce::String (text.getCharPointer(), exponentStart) + "999" + juce::String (p);
}

// Builds the element tree from expat's events, as the framework's own parser would have: an
// element per tag, an attribute per attribute in document order, a text element per run of text
// that is not all white space and per CDATA section; comments dropped.
class TreeBuilder
{
public:
    TreeBuilder()
    {
        // The encoding given here overrides any the text declares: patches are UTF-8.
        parser = XML_ParserCreate ("UTF-8");
        if (parser == nullptr)
            throw std::bad_alloc();

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::characterData);
        XML_SetCdataSectionHandler (parser, &TreeBuilder::startCdata, &TreeBuilder::endCdata);
        XML_SetProcessingInstructionHandler (parser, &TreeBuilder::processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::startDoctype);
        XML_SetEntityDeclHandler (parser, &TreeBuilder::entityDeclaration);
    }

    ~TreeBuilder() { XML_ParserFree (parser); }

    TreeBuilder (const TreeBuilder&) = delete;
    TreeBuilder& operator= (const TreeBuilder&) = delete;

    std::unique_ptr<juce::XmlElement> parse (const char* text, int numBytes)
    {
        const auto status = XML_Parse (parser, text, numBytes, XML_TRUE);

        if (failure != nullptr)
            std::rethrow_exception (failure);

        if (XML_GetErrorCode (parser) == XML_ERROR_NO_MEMORY)
            throw std::bad_alloc();

        if (status != XML_STATUS_OK || refused || root == nullptr)
            return nullptr;

        return std::move (root);
    }

private:
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& from (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    // Expat is C: nothing may unwind through it. A failure stops the parse and is thrown after it.
    template <typename Function>
    void guarded (Function&& function)
    {
        if (refused || failure != nullptr)
            return;

        try
        {
            function();
        }
        catch (...)
        {
            failure = std::current_exception();
            XML_StopParser (parser, XML_FALSE);
        }
    }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = from (userData);
        self.guarded ([&] {
            int numAttributes = 0;
            while (attributes[2 * numAttributes] != nullptr)
                ++numAttributes;

            if ((int) self.open.size() >= maxXmlDepth || numAttributes > maxXmlAttributes)
            {
                self.refuse();
                return;
            }

            self.flushText();

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
            for (int i = 0; i < numAttributes; ++i)
                element->setAttribute (juce::String::fromUTF8 (attributes[2 * i]), attributeText (attributes[2 * i + 1]));

            self.open.push_back ({ std::move (element), {} });
        });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = from (userData);
        self.guarded ([&] {
            self.flushText();

            auto closed = std::move (self.open.back());
            self.open.pop_back();

            // Prepending, the last child first: appending walks the whole list every time.
            for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                closed.element->prependChildElement (child->release());

            if (self.open.empty())
                self.root = std::move (closed.element);
            else
                self.open.back().children.push_back (std::move (closed.element));
        });
    }

    static void XMLCALL characterData (void* userData, const XML_Char* data, int length)
    {
        auto& self = from (userData);
        self.guarded ([&] { self.text.insert (self.text.end(), data, data + length); });
    }

    static void XMLCALL startCdata (void* userData)
    {
        auto& self = from (userData);
        self.guarded ([&] { self.flushText(); });
    }

    static void XMLCALL endCdata (void* userData)
    {
        auto& self = from (userData);
        self.guarded ([&] { self.addText (true); });
    }

    // The framework's parser loops forever on text after one; our text has none.
    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        from (userData).refuse();
    }

    // A document type brings entities: expanded without limit by some readers, files named by
    // others. Our text never has one.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        from (userData).refuse();
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        from (userData).refuse();
    }

    // The run of text so far, as a text element when it holds more than white space.
    void flushText() { addText (false); }

    void addText (bool evenWhenBlank)
    {
        if (text.empty() && ! evenWhenBlank)
            return;

        const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();

        if (! open.empty() && (evenWhenBlank || content.containsNonWhitespaceChars()))
            open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
    }

    XML_Parser parser = nullptr;
    std::vector<Open> open;
    std::vector<char> text;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
    std::exception_ptr failure;
};
} // namespace

std::unique_ptr<juce::XmlElement> readXmlText (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    const auto* text = static_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return nullptr;

    TreeBuilder builder;
    return builder.parse (text, (int) numBytes);
}

} // namespace tep::common
