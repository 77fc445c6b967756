/*
 * Checks address text in stages. A character filter runs over the whole text first. The text is
 * then split into scheme, authority and rest, and any user part is rejected. The host is split
 * from the port, and each is validated. isUsableServiceAddress and isOpenableLink add their own
 * scheme and host rules on top of a successful parse.
 */
#include "app/WebAddress.h"

#include <algorithm>

namespace tep::common
{
namespace
{
bool isAsciiAlphanumeric (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// RFC 3986's unreserved and reserved characters and "%", without "$" and "'".
bool isAddressCharacter (juce::juce_wchar c)
{
    return isAsciiAlphanumeric (c) || juce::String ("-._~:/?#[]@!&()*+,;=%").containsChar (c);
}

bool hasOnlyAddressCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (! isAddressCharacter (c))
            return false;

        // A "%" needs two hex digits after it; a trailing "%" stops at p[1], the terminating zero,
        // before p[2] is read.
        if (c == '%' && ! (juce::CharacterFunctions::getHexDigitValue (p[1]) >= 0
                           && juce::CharacterFunctions::getHexDigitValue (p[2]) >= 0))
            return false;
    }
    return true;
}

bool isHostName (const juce::String& host)
{
    return host.isNotEmpty() && host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-.");
}

bool isIpv6Literal (const juce::String& host)
{
    return host.length() > 2 && host.startsWithChar ('[') && host.endsWithChar (']')
           && host.substring (1, host.length() - 1).containsOnly ("0123456789abcdef:.");
}
} // namespace

std::optional<WebAddress> WebAddress::parse (const juce::String& text)
{
    if (! hasOnlyAddressCharacters (text))
        return std::nullopt;

    WebAddress address;
    address.scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    // Without "://" upToFirstOccurrenceOf returns the whole text, so "https" alone would pass the
    // scheme test; the contains check rejects it.
    if ((address.scheme != "http" && address.scheme != "https") || ! text.contains ("://"))
        return std::nullopt;

    const auto afterScheme = text.fromFirstOccurrenceOf ("://", false, false);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    address.rest = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);

    // A user part lets "https://trusted.example@elsewhere.example/" name another host.
    if (authority.containsChar ('@'))
        return std::nullopt;

    // A bracketed literal runs through its "]"; without one, indexOfChar gives -1 and the +1 makes
    // 0. Otherwise the host ends at the first ":": "[::1]:80" gives host "[::1]" and port ":80".
    const auto hostEnd = authority.startsWithChar ('[') ? authority.indexOfChar (']') + 1 : authority.indexOfChar (':');
    if (hostEnd == 0) // "[" without its "]"
        return std::nullopt;

    address.host = (hostEnd < 0 ? authority : authority.substring (0, hostEnd)).toLowerCase();
    const auto port = hostEnd < 0 ? juce::String() : authority.substring (hostEnd);

    if (! (isHostName (address.host) || isIpv6Literal (address.host)))
        return std::nullopt;

    // A port is ":" and 1 to 5 digits; "host:" alone is rejected.
    if (port.isNotEmpty()
        && ! (port.startsWithChar (':') && port.length() >= 2 && port.length() <= 6
              && port.substring (1).containsOnly ("0123456789")))
        return std::nullopt;

    return address;
}

bool WebAddress::isLoopback() const
{
    if (host == "localhost" || host == "[::1]")
        return true;

    juce::StringArray parts;
    parts.addTokens (host, ".", {});
    return parts.size() == 4 && parts[0] == "127"
           && std::all_of (parts.begin(), parts.end(), [] (const juce::String& part) {
                  return part.isNotEmpty() && part.length() <= 3 && part.containsOnly ("0123456789");
              });
}

bool isUsableServiceAddress (const juce::String& baseAddress)
{
    const auto address = WebAddress::parse (baseAddress);
    // The rest may hold a path prefix but no "?" or "#", since the request's path is appended to
    // it.
    return address.has_value() && (address->scheme == "https" || address->isLoopback())
           && ! address->rest.containsAnyOf ("?#");
}

bool isOpenableLink (const juce::String& link, const juce::StringArray& hosts)
{
    const auto address = WebAddress::parse (link);
    return address.has_value() && address->scheme == "https" && hosts.contains (address->host, true);
}

} // namespace tep::common
