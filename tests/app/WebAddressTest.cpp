/*
 * Tests the reader of web addresses and the two checks built on its results through tables of
 * texts. WebAddress::parse yields scheme, host and rest for absolute http or https addresses,
 * lower-casing scheme and host and dropping the port. It yields nothing for other schemes, user
 * parts, bad ports, unbalanced brackets, spaces, dollar signs, backquotes, quotes, backslashes,
 * broken percent escapes, non-ASCII or control characters. isUsableServiceAddress takes https
 * anywhere but http only to this machine, and refuses queries and fragments; isOpenableLink takes
 * only https on one of the given hosts.
 */
#include "app/WebAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace tep::common
{
namespace
{

TEST (WebAddress, ReadsOnlyPlainAbsoluteWebAddresses)
{
    struct Case
    {
        const char* text;
        const char* scheme; // nullptr: no address
        const char* host = "";
        const char* rest = "";
    };
    // The port never reaches host or rest, as 8443 in the second case shows, while brackets stay
    // on an IPv6 host and a valid percent escape stays in the rest.
    const std::vector<Case> cases {
        { "https://downloads.example/quenda?from=1.0.1#notes", "https", "downloads.example", "/quenda?from=1.0.1#notes" },
        { "HTTPS://Downloads.Example:8443", "https", "downloads.example", "" },
        { "http://127.0.0.1:8080/base", "http", "127.0.0.1", "/base" },
        { "http://[::1]:80/", "http", "[::1]", "/" },
        { "https://downloads.example/a%20b", "https", "downloads.example", "/a%20b" },
        { "ftp://downloads.example/", nullptr },
        { "file:///etc/passwd", nullptr },
        { "downloads.example/quenda", nullptr },
        { "https:/downloads.example", nullptr },
        { "https://", nullptr },
        { "https://downloads.example@elsewhere.example/", nullptr },
        { "https://downloads.example:port/", nullptr },
        { "https://downloads.example:1234567/", nullptr },
        { "https://[::1/", nullptr },
        { "https://downloads.example/a b", nullptr },
        { "https://downloads.example/$(id)", nullptr },
        { "https://downloads.example/`id`", nullptr },
        { "https://downloads.example/\"x", nullptr },
        { "https://downloads.example/'x'", nullptr },
        { "https://downloads.example/a\\b", nullptr },
        { "https://downloads.example/a%2", nullptr },
        { "https://downloads.example/a%zz", nullptr },
        { "https://downloads.example/\xc3\xa9", nullptr },
        { "https://downloads.example/a\nb", nullptr },
        { "https://down_loads.example/", nullptr },
    };

    // Reads the text as UTF-8 so the escaped bytes form one non-ASCII character, which must be
    // refused.
    for (const auto& c : cases)
    {
        const auto address = WebAddress::parse (juce::String::fromUTF8 (c.text));
        // A mismatch stops this case before its fields are read.
        ASSERT_EQ (address.has_value(), c.scheme != nullptr) << c.text;
        if (! address.has_value())
            continue;
        EXPECT_EQ (address->scheme, c.scheme) << c.text;
        EXPECT_EQ (address->host, c.host) << c.text;
        EXPECT_EQ (address->rest, c.rest) << c.text;
    }
}

TEST (WebAddress, ServiceAddressesAreHttpsOrThisMachine)
{
    struct Case
    {
        const char* address;
        bool usable;
    };
    const std::vector<Case> cases {
        { "https://service.example", true },
        { "https://service.example/api/", true },
        { "http://127.0.0.1:5000", true },
        { "http://127.1.2.3", true },
        { "http://localhost:8080", true },
        { "http://[::1]:8080", true },
        { "http://service.example", false },
        { "http://127.0.0.1.service.example", false },
        { "http://1270.0.0.1", false },
        { "http://[::2]", false },
        { "https://service.example/?key=1", false },
        { "https://service.example/#x", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isUsableServiceAddress (c.address), c.usable) << c.address;
}

TEST (WebAddress, OpenableLinksAreHttpsOnTheServiceHostsOnly)
{
    const juce::StringArray hosts { "downloads.example", "mirror.example" };
    struct Case
    {
        const char* link;
        bool openable;
    };
    // The host must equal one in the list, ignoring case and port 443, and may not merely start or
    // end with it; parentheses and & in a query pass, while $( and ${ do not.
    const std::vector<Case> cases {
        { "https://downloads.example/quenda", true },
        { "https://MIRROR.example:443/q?x=1&y=(2)", true },
        { "http://downloads.example/quenda", false },
        { "https://elsewhere.example/quenda", false },
        { "https://evil.downloads.example/", false },
        { "https://downloads.example.evil.example/", false },
        { "https://downloads.example@elsewhere.example/", false },
        { "https://downloads.example/$(touch x)", false },
        { "https://downloads.example/${HOME}", false },
        { "https://downloads.example/`id`", false },
        { "https://downloads.example/\"x", false },
        { "--help", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isOpenableLink (c.link, hosts), c.openable) << c.link;

    // An empty host list leaves nothing openable.
    EXPECT_FALSE (isOpenableLink ("https://downloads.example/quenda", {}));
}

} // namespace
} // namespace tep::common
