/*
 * Drives UpdateQuery with an injected requester and a fixed clock, so each test sees how many
 * requests it makes, what it stores in the settings and which results it hands to its callback.
 * Check builds one query per run over a PropertySet that outlives the query, so the last-check
 * time one run stores holds back the next run. The tables cover the spacing of checks, which
 * answers are recorded and offered, the skipped version and the refused links. The last test takes
 * the network path with no service address.
 */
#include "app/UpdateQuery.h"

#include "app/WebServiceTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tep::common
{
namespace
{

// A fixed instant makes the stored time and the distances to it exact, down to the millisecond
// used at the 24-hour edge.
const juce::Time now = juce::Time::fromISO8601 ("2024-05-06T12:00:00.000+00:00");
// The interval comes from the class itself, so the edge cases below follow it; the test names
// assume it is 24 hours.
constexpr juce::int64 day = UpdateQuery::checkIntervalMs;

// One check against an injected service that answers the given text, at a fixed time.
struct Check
{
    // Kept across runs of the same Check, so a second run reads what the first one stored.
    juce::PropertySet settings;
    int requests = 0;
    std::vector<UpdateQuery::Result> offers;

    // The case of a failed connection passes status 0 with an empty answer.
    void run (const juce::String& answer, int status = 200)
    {
        UpdateQuery::Options options;
        // Only this host may carry an offered link, so the table's links on other hosts,
        // subdomains or behind user parts are refused.
        options.service.linkHosts = { "downloads.example" };
        options.now = [] { return now; };
        UpdateQuery query (
            settings, [this] (const UpdateQuery::Result& result) { offers.push_back (result); },
            [this, answer, status] (juce::URL::ParameterHandling, const juce::String& path, const juce::StringPairArray& parameters) {
                // Every request must go to /update with exactly these two parameters in this
                // order; the requester then answers with the given status and text.
                ++requests;
                EXPECT_EQ (path, "/update");
                EXPECT_EQ (parameters.getAllKeys(), (juce::StringArray { "product", "version" }));
                EXPECT_EQ (parameters.getAllValues(), (juce::StringArray { "quenda", "1" }));
                return std::tuple<int, juce::String> { status, answer };
            },
            options);
    }

    // Empty when nothing was stored, which the tables use for an answer that was not recorded.
    juce::String lastCheck() const { return settings.getValue (UpdateQuery::lastCheckKey); }
};

// Builds an object with "version" and "link"; an empty link is still written as a property, which
// the case of a newer version without link relies on.
juce::String answer (const juce::String& version, const juce::String& link = "https://downloads.example/quenda")
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("version", version);
    object->setProperty ("link", link);
    return juce::JSON::toString (juce::var (object));
}

TEST (UpdateQuery, AsksAtMostOnceIn24Hours)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> lastCheck;
        bool asks;
    };
    // Only a readable time at most one interval old, or any time ahead of now, holds the check
    // back: at exactly 24 h the distance equals the interval and nothing is asked, while at 1 ms
    // more a request goes out.
    const std::vector<Case> cases {
        { "never checked", std::nullopt, true },
        { "empty", juce::String(), true },
        { "unreadable", juce::String ("yesterday"), true },
        { "exactly 24 h ago", (now - juce::RelativeTime::milliseconds (day)).toISO8601 (true), false },
        { "24 h and 1 ms ago", (now - juce::RelativeTime::milliseconds (day + 1)).toISO8601 (true), true },
        { "an hour ago", (now - juce::RelativeTime::hours (1)).toISO8601 (true), false },
        { "an hour ahead", (now + juce::RelativeTime::hours (1)).toISO8601 (true), false },
        { "25 h ahead", (now + juce::RelativeTime::hours (25)).toISO8601 (true), false },
    };

    for (const auto& c : cases)
    {
        Check check;
        if (c.lastCheck.has_value())
            check.settings.setValue (UpdateQuery::lastCheckKey, *c.lastCheck);
        check.run (answer ("1.0.1"));
        EXPECT_EQ (check.requests, c.asks ? 1 : 0) << c.what;
    }
}

TEST (UpdateQuery, OffersANewerVersionNotSkippedAndRecordsEveryValidAnswer)
{
    struct Case
    {
        const char* what;
        juce::String answer;
        juce::String skipped;
        bool recorded;
        std::optional<juce::String> offered;
        int status = 200;
    };
    // The running version is 1.0.1, as the first two cases show; a version with two numbers is
    // offered in three-number form, 1.1 as 1.1.0.
    const std::vector<Case> cases {
        { "the running version", answer ("1.0.1"), {}, true, std::nullopt },
        { "an older one", answer ("0.9"), {}, true, std::nullopt },
        { "a newer patch", answer ("1.0.2"), {}, true, juce::String ("1.0.2") },
        { "two numbers", answer ("1.1"), {}, true, juce::String ("1.1.0") },
        { "a newer one without link", answer ("1.0.2", ""), {}, false, std::nullopt },
        { "a suffix", answer ("2.0.0-beta"), {}, false, std::nullopt },
        { "0.0.0", answer ("0.0.0"), {}, false, std::nullopt },
        { "no version", R"({"link":"https://downloads.example/"})", {}, false, std::nullopt },
        { "no link", R"({"version":"2.0"})", {}, false, std::nullopt },
        { "not an object", "[1, 2]", {}, false, std::nullopt },
        { "the skipped one", answer ("2.0.0"), "2.0.0", true, std::nullopt },
        { "one after the skipped one", answer ("2.0.1"), "2.0.0", true, juce::String ("2.0.1") },
        { "an error reply", answer ("2.0.0"), {}, false, std::nullopt, 404 },
        { "a failed connection", {}, {}, false, std::nullopt, 0 },
        // Links the desktop must never be handed.
        { "an http link", answer ("2.0.0", "http://downloads.example/q"), {}, false, std::nullopt },
        { "a foreign host", answer ("2.0.0", "https://elsewhere.example/q"), {}, false, std::nullopt },
        { "a host's subdomain", answer ("2.0.0", "https://evil.downloads.example/q"), {}, false, std::nullopt },
        { "a user part", answer ("2.0.0", "https://downloads.example@elsewhere.example/"), {}, false, std::nullopt },
        { "a command", answer ("2.0.0", "https://downloads.example/$(touch x)"), {}, false, std::nullopt },
        { "a backquote", answer ("2.0.0", "https://downloads.example/`id`"), {}, false, std::nullopt },
        { "a quote", answer ("2.0.0", "https://downloads.example/\"x"), {}, false, std::nullopt },
        { "an option", answer ("2.0.0", "--help"), {}, false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Check check;
        if (c.skipped.isNotEmpty())
            check.settings.setValue (UpdateQuery::skipVersionKey, c.skipped);
        check.run (c.answer, c.status);

        // No last check is stored beforehand, so every case makes exactly one request.
        ASSERT_EQ (check.requests, 1);
        // The time is stored only for an answer with a readable version and an acceptable link;
        // error replies, failed connections and refused links leave it unset, so a later check
        // still asks.
        EXPECT_EQ (check.lastCheck(), c.recorded ? now.toISO8601 (true) : juce::String());
        ASSERT_EQ (check.offers.size(), c.offered.has_value() ? 1u : 0u);
        if (c.offered.has_value())
        {
            EXPECT_EQ (check.offers[0].version.toString(), *c.offered);
            EXPECT_EQ (check.offers[0].link.toString (true), "https://downloads.example/quenda");
        }
        // In none of the cases does the query change the skipped version.
        EXPECT_EQ (check.settings.getValue (UpdateQuery::skipVersionKey), c.skipped);
    }
}

TEST (UpdateQuery, ARecordedCheckHoldsTheNextOneBackForADay)
{
    Check check;
    check.run (answer ("1.0.1"));
    // The first run stores now, so the second finds its last check 0 ms old and sends nothing.
    check.run (answer ("1.0.1"));
    EXPECT_EQ (check.requests, 1);
    EXPECT_EQ (juce::Time::fromISO8601 (check.lastCheck()), now);
}

TEST (UpdateQuery, WithoutAServiceAddressAsksNothingAndStoresNothing)
{
    // The network path with the service this build knows, which names no address in tests.
    juce::PropertySet settings;
    int offers = 0;
    UpdateQuery::Options options;
    // No requester is passed below, so the query takes its own network path, which has no address
    // to ask here.
    options.service.baseAddress = {};
    {
        UpdateQuery query (settings, [&] (const UpdateQuery::Result&) { ++offers; }, {}, options);
        // Delivers what the query posted while it was alive, so any later step would have run
        // before the checks.
        ASSERT_TRUE (test::deliverPendingMessages());
    }
    EXPECT_EQ (offers, 0);
    // Not even the last-check time is written.
    EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());
}

} // namespace
} // namespace tep::common
