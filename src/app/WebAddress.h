#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tep::common
{

// An absolute "http://" or "https://" address as the program checks it before it talks to a host
// or hands a link to the desktop. Only the characters of RFC 3986 addresses are read, less "$"
// and "'" (which a shell reads, and `xdg-open` is a shell script); a space, a quote, a backquote,
// a backslash, a character beyond ASCII, a malformed "%" escape or a user part ("name@host")
// makes the text no address at all.
struct WebAddress
{
    juce::String scheme; // "http" or "https", lower case
    juce::String host;   // lower case; an IPv6 literal keeps its brackets
    juce::String rest;   // what follows the host and port: path, query, fragment

    static std::optional<WebAddress> parse (const juce::String& text);

    // "localhost", 127.x.x.x or [::1].
    bool isLoopback() const;
};

// Whether the program may send requests below this base address: https, or plain http to this
// machine (the tests' own server); no query or fragment, as the request's path is appended.
bool isUsableServiceAddress (const juce::String& baseAddress);

// Whether a link received from the service may be opened: https, on one of the hosts (letter
// case aside, exactly: no subdomains).
bool isOpenableLink (const juce::String& link, const juce::StringArray& hosts);

} // namespace tep::common
