/*
 * Tests ServerRequest against a local HTTP server. The cases cover which replies become results
 * and which become errors, with which codes. They also cover where it will connect, that it
 * follows no redirect, that it runs one exchange at a time, that it posts JSON when asked, that it
 * can be destroyed mid-connection, and that it runs an injected request function at once. Exchange
 * wraps a request for "/update" with two parameters and records every callback. awaitDelivery
 * pumps the message loop until the wanted delivery exists. Each case builds its own server and
 * exchange, so the request counts belong to that case alone.
 */
#include "app/ServerRequest.h"

#include "app/WebServiceTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tep::common
{
namespace
{

using test::LocalHttpServer;
using test::TestKeyPair;
using test::bytesOf;
using test::makeReply;

// What one exchange delivered: the parsed reply, or the error code and its detail.
struct Delivery
{
    // True only for the success callback, which always records code 200.
    bool result = false;
    int code = 0;
    // The parsed reply on success, otherwise the error detail or parsed error reply.
    juce::var value;
};

// The update path of the service at the local server, with its deliveries recorded.
struct Exchange
{
    // std::map orders its keys, so the parameters iterate as product then version whatever order
    // the literal lists them in.
    explicit Exchange (const juce::String& baseAddress)
        : request (std::make_unique<ServerRequest> ("/update",
                                                   std::map<juce::String, juce::String> { { "version", "1" }, { "product", "quenda" } },
                                                   test::localService (baseAddress)))
    {
    }

    void start()
    {
        // Both callbacks capture this and append to this object's deliveries, in arrival order.
        request->start ([this] (const juce::var& reply) { deliveries.push_back ({ true, 200, reply }); },
                        [this] (int code, const juce::var& detail) { deliveries.push_back ({ false, code, detail }); });
    }

    // Waits for the next delivery; nothing when none came.
    std::optional<Delivery> awaitDelivery (size_t count = 1, int timeoutMs = 10000)
    {
        // count is one-based: awaitDelivery (2) waits for a second delivery and returns
        // deliveries[1].
        if (! test::runMessageLoopUntil ([&] { return deliveries.size() >= count; }, timeoutMs))
            return std::nullopt;
        return deliveries[count - 1];
    }

    std::vector<Delivery> deliveries;
    // Declared after deliveries, so it is destroyed first and its callbacks' target vector still
    // exists while it goes.
    std::unique_ptr<ServerRequest> request;
};

// Builds {"a":"…"} padded with 'a' to the exact size. For a size of 10 that is {"a":"aa"}: six
// bytes of prefix, two fill bytes, then the closing quote and brace. Any size below 8 would let
// the prefix and the closing bytes overlap.
juce::MemoryBlock bodyOfSize (size_t size)
{
    // A JSON object of the size (the framework reads only objects and arrays): the accepted one
    // must parse.
    juce::MemoryBlock body (size, false);
    auto* bytes = static_cast<char*> (body.getData());
    std::fill (bytes, bytes + size, 'a');
    const juce::String start ("{\"a\":\"");
    std::copy (start.toRawUTF8(), start.toRawUTF8() + start.length(), bytes);
    bytes[size - 2] = '"';
    bytes[size - 1] = '}';
    return body;
}

TEST (ServerRequest, DeliversOnlySignedRepliesAndNamesEveryFailure)
{
    auto& keys = TestKeyPair::get();
    const auto json = bytesOf (R"({"version":"1.1","link":"https://downloads.example/q"})");
    const auto notFound = bytesOf (R"({"message":"No such product"})");
    const auto html = bytesOf ("<html>oops</html>");
    // largest sits exactly at maxBodySize and must be accepted; tooLong is one byte over and must
    // fail with -3 even though its signature is right.
    const auto largest = bodyOfSize ((size_t) ServerRequest::maxBodySize);
    const auto tooLong = bodyOfSize ((size_t) ServerRequest::maxBodySize + 1);

    struct Case
    {
        const char* what;
        LocalHttpServer::Reply reply;
        int code;
        juce::String message; // of the error detail; empty for a result or a parsed error reply
    };
    // The codes seen here: -2 for no signature, -1 for a wrong one, -3 for a body over the limit,
    // and -4 for a signed body that does not parse. A signed non-200 reply that parses is
    // delivered as an error with its own status. The upper-case case shows the signature
    // comparison ignores letter case.
    const std::vector<Case> cases {
        { "signed 200", makeReply (200, json, keys.sign (json)), 200, {} },
        { "signature in upper case", makeReply (200, json, keys.sign (json).toUpperCase()), 200, {} },
        { "unsigned 200", makeReply (200, json, {}), -2, "Connection error (unsigned)" },
        { "unsigned 404", makeReply (404, notFound, {}), -2, "Connection error (unsigned)" },
        { "wrong signature", makeReply (200, json, keys.sign (notFound)), -1, "Server authenticity couldn't be verified" },
        { "signed body of the largest size", makeReply (200, largest, keys.sign (largest)), 200, {} },
        { "signed body one byte longer", makeReply (200, tooLong, keys.sign (tooLong)), -3,
          "Connection error (response too long)" },
        { "signed 500, not JSON", makeReply (500, html, keys.sign (html)), -4, "Unparsable error response (code: 500)" },
        { "signed 200, not JSON", makeReply (200, html, keys.sign (html)), -4, "Couldn't parse server response" },
        { "signed 404 with its explanation", makeReply (404, notFound, keys.sign (notFound)), 404, {} },
        { "signed empty 200", makeReply (200, {}, keys.sign (juce::MemoryBlock())), 200, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The handler captures the case by reference and returns its reply for every request.
        LocalHttpServer server ([&] (const LocalHttpServer::Request&) { return c.reply; });
        Exchange exchange (server.getBaseAddress());
        EXPECT_EQ (exchange.request->getThreadName(), "request /update");
        exchange.start();

        const auto delivery = exchange.awaitDelivery();
        ASSERT_TRUE (delivery.has_value());
        EXPECT_EQ (delivery->code, c.code);
        EXPECT_EQ (delivery->result, c.code == 200);
        if (c.message.isNotEmpty())
            EXPECT_EQ (delivery->value["message"].toString(), c.message);

        // The address, the parameters in key order, and a plain GET.
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "GET");
        // The target carries a prefix ahead of the path, and the query lists product before
        // version, in key order.
        EXPECT_EQ (requests[0].target, "/rest/V1/update?product=quenda&version=1");
        EXPECT_EQ (requests[0].body.getSize(), 0u);

        // The signature is kept only once it verified; one delivery per exchange.
        EXPECT_EQ (exchange.request->getSignature().isNotEmpty(), c.code == 200 || c.code == 404 || c.code == -4);
        // Draining the queue after the first delivery would expose a second delivery posted late.
        ASSERT_TRUE (test::deliverPendingMessages());
        EXPECT_EQ (exchange.deliveries.size(), 1u);
    }

    // What the parsed replies held.
    {
        // The loop compared only error messages; these two exchanges check what a parsed error
        // reply and a parsed result actually carry.
        LocalHttpServer server ([&] (const LocalHttpServer::Request&) { return makeReply (404, notFound, keys.sign (notFound)); });
        Exchange exchange (server.getBaseAddress());
        exchange.start();
        const auto delivery = exchange.awaitDelivery();
        ASSERT_TRUE (delivery.has_value());
        EXPECT_EQ (delivery->value["message"].toString(), "No such product");
    }
    {
        LocalHttpServer server ([&] (const LocalHttpServer::Request&) { return makeReply (200, json, keys.sign (json)); });
        Exchange exchange (server.getBaseAddress());
        exchange.start();
        const auto delivery = exchange.awaitDelivery();
        ASSERT_TRUE (delivery.has_value());
        EXPECT_EQ (delivery->value["version"].toString(), "1.1");
        EXPECT_EQ (delivery->value["link"].toString(), "https://downloads.example/q");
    }
}

TEST (ServerRequest, ConnectsOnlyWhereItMayAndFollowsNoRedirect)
{
    // Refused: a failed connection.
    {
        // Nothing listens on closedPort, so the refusal arrives as code 0 with the plain
        // connection-error message.
        Exchange exchange ("http://127.0.0.1:" + juce::String (LocalHttpServer::closedPort()));
        exchange.start();
        const auto delivery = exchange.awaitDelivery();
        ASSERT_TRUE (delivery.has_value());
        EXPECT_EQ (delivery->code, 0);
        EXPECT_EQ (delivery->value["message"].toString(), "Connection error");
    }

    // Plain http beyond this machine, an address with a query, a user part or no address at all:
    // nothing is sent, the exchange ends as a failed connection at once (with the messages
    // already posted, not after a connection's time-out).
    for (const auto* address : { "http://192.0.2.1", "", "ftp://127.0.0.1", "https://127.0.0.1/?x=1", "http://user@127.0.0.1" })
    {
        SCOPED_TRACE (address);
        Exchange exchange (address);
        exchange.start();
        // No waiting: the delivery must already be in the queue when start returns, so no time-out
        // is involved.
        ASSERT_TRUE (test::deliverPendingMessages());
        ASSERT_EQ (exchange.deliveries.size(), 1u);
        EXPECT_EQ (exchange.deliveries[0].code, 0);
    }

    // A redirect, signed or not, is the reply itself: its target is never asked.
    auto& keys = TestKeyPair::get();
    // The handler needs the server's own address for the Location header; the pointer is set
    // before any request is started.
    LocalHttpServer* serverPointer = nullptr;
    LocalHttpServer server ([&] (const LocalHttpServer::Request& request) {
        if (request.target.startsWith ("/elsewhere"))
        {
            const auto json = bytesOf ("{}");
            return makeReply (200, json, keys.sign (json));
        }
        // An unsigned 302; getting -2 back means the redirect was judged as the reply itself.
        auto reply = makeReply (302, {}, {});
        reply.headers.set ("Location", serverPointer->getBaseAddress() + "/elsewhere");
        return reply;
    });
    serverPointer = &server;
    Exchange exchange (server.getBaseAddress());
    exchange.start();
    const auto delivery = exchange.awaitDelivery();
    ASSERT_TRUE (delivery.has_value());
    EXPECT_EQ (delivery->code, -2);
    ASSERT_TRUE (test::deliverPendingMessages());
    // One request means the /elsewhere target was never fetched.
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST (ServerRequest, OneExchangeAtATimeEachWithItsOwnBody)
{
    auto& keys = TestKeyPair::get();
    const auto json = bytesOf (R"({"n":1})");
    const auto signature = keys.sign (json);
    juce::WaitableEvent release;
    std::atomic<int> served { 0 };

    LocalHttpServer server ([&] (const LocalHttpServer::Request&) {
        // Only the first request blocks, until release or 10 s. The counter is atomic because the
        // server's thread increments it while this thread reads it.
        if (served++ == 0)
            release.wait (10000);
        return makeReply (200, json, signature);
    });
    Exchange exchange (server.getBaseAddress());
    exchange.start();
    // Waiting until the server holds the first request guarantees the worker is busy when send is
    // called.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return served.load() == 1; }));

    // While the worker runs, a send starts nothing and delivers nothing more.
    exchange.request->send();
    // Released only after the extra send, so that send met a running worker.
    release.signal();
    ASSERT_TRUE (exchange.awaitDelivery().has_value());
    ASSERT_TRUE (test::deliverPendingMessages());
    // One delivery and one request: the send made while the worker ran was dropped, not queued.
    EXPECT_EQ (exchange.deliveries.size(), 1u);
    EXPECT_EQ (server.getRequests().size(), 1u);

    // A second exchange on the same object verifies its own body, not the first one's and its.
    exchange.request->send();
    const auto second = exchange.awaitDelivery (2);
    ASSERT_TRUE (second.has_value());
    EXPECT_TRUE (second->result);
    // Reading n back shows this body was parsed and verified alone.
    EXPECT_EQ ((int) second->value["n"], 1);
    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST (ServerRequest, PostsItsParametersAsAJsonBody)
{
    auto& keys = TestKeyPair::get();
    const auto json = bytesOf ("{}");
    LocalHttpServer server ([&] (const LocalHttpServer::Request&) { return makeReply (200, json, keys.sign (json)); });
    Exchange exchange (server.getBaseAddress());
    // Set before start, so the very first exchange posts its parameters.
    exchange.request->parameterHandling = juce::URL::ParameterHandling::inPostData;
    exchange.start();
    ASSERT_TRUE (exchange.awaitDelivery().has_value());

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].target, "/rest/V1/update");
    EXPECT_EQ (requests[0].headers["Content-Type"], "application/json");
    const auto sent = juce::JSON::parse (requests[0].body.toString());
    EXPECT_EQ (sent["product"].toString(), "quenda");
    EXPECT_EQ (sent["version"].toString(), "1");
}

// Promptly: before the service answers, which it does only once the destruction returned (or
// after half a minute).
TEST (ServerRequest, DestroyedDuringAStalledConnectionReturnsPromptlyAndCallsNothing)
{
    juce::WaitableEvent answer;
    std::atomic<bool> answered { false };
    LocalHttpServer server ([&] (const LocalHttpServer::Request&) {
        // The handler holds the connection open for up to 30 s, then marks itself answered and
        // returns a stalled reply.
        answer.wait (30000);
        answered = true;
        LocalHttpServer::Reply reply;
        reply.stall = true;
        return reply;
    });
    Exchange exchange (server.getBaseAddress());
    exchange.start();
    // Waiting for the request to arrive ensures the connection is open and unanswered at
    // destruction.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return server.getRequests().size() == 1; }));

    exchange.request.reset();
    EXPECT_FALSE (answered.load()) << "the destruction waited for the service";
    // Lets the server's handler return now instead of waiting out its 30 s.
    answer.signal();
    ASSERT_TRUE (test::deliverPendingMessages());
    // Even after pending messages run, neither callback fires for a destroyed request.
    EXPECT_TRUE (exchange.deliveries.empty());
}

TEST (ServerRequest, AnInjectedRequestIsHandledAtOnceWithoutSignature)
{
    struct Case
    {
        int status;
        juce::String text;
        int code;
    };
    // Status 0 gives code 0. Status -7 gives no delivery at all, marked by the code 1 in this
    // table.
    const std::vector<Case> cases {
        { 200, R"({"version":"2.0"})", 200 },
        { 200, "", 200 },
        { 200, "not json", -4 },
        { 404, R"({"message":"gone"})", 404 },
        { 0, "", 0 },
        { -7, "", 1 }, // no call at all
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        // An address that would fail if it were used.
        Exchange exchange ("https://192.0.2.1");
        std::vector<juce::String> calls;
        // The function stands in for the network. It asserts the default in-address handling and
        // records the path with the parameter names only.
        exchange.request->requestFunction = [&] (juce::URL::ParameterHandling handling, const juce::String& path,
                                                 const juce::StringPairArray& parameters) {
            EXPECT_EQ (handling, juce::URL::ParameterHandling::inAddress);
            calls.push_back (path + "?" + parameters.getAllKeys().joinIntoString ("&"));
            return std::tuple<int, juce::String> { c.status, c.text };
        };
        exchange.start();

        // Checked right after start with no message loop run: the injected function is called and
        // its delivery made synchronously.
        ASSERT_EQ (calls.size(), 1u);
        // The names arrive in key order, the same order the query string used.
        EXPECT_EQ (calls[0], "/update?product&version");
        if (c.code == 1)
        {
            EXPECT_TRUE (exchange.deliveries.empty());
            continue;
        }
        ASSERT_EQ (exchange.deliveries.size(), 1u);
        EXPECT_EQ (exchange.deliveries[0].code, c.code);
        EXPECT_EQ (exchange.deliveries[0].result, c.code == 200);
    }
}

} // namespace
} // namespace tep::common
