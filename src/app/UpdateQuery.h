#pragma once

#include "app/ServerRequest.h"
#include "files/Version.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tep::common
{

// The daily update check: asks the web service, at most once in 24 hours after the time stored
// under "lastUpdateCheck", which version is the newest, and offers it through `onUpdate` when it
// is newer than the running one and not the one stored under "skipUpdateVersion". A valid answer
// records the time of the check; a failed check is silent, stores nothing and is asked again at
// the next start. The whole check is the constructor; destroying the query cancels a request in
// flight without any callback. Message thread.
class UpdateQuery
{
public:
    // What an offer carries: the newest version and the https page to download it from, on one
    // of the service's link hosts.
    struct Result
    {
        Version version;
        juce::URL link;
    };

    // What only code gives (the tests): the service, and the clock the check compares with.
    struct Options
    {
        WebService service = WebService::builtIn();
        std::function<juce::Time()> now = [] { return juce::Time::getCurrentTime(); };
    };

    static constexpr juce::int64 checkIntervalMs = 86'400'000;
    static constexpr const char* lastCheckKey = "lastUpdateCheck";
    static constexpr const char* skipVersionKey = "skipUpdateVersion";

    // The settings outlive the query. `onUpdate` must be set. An empty request function means the
    // network is used (ServerRequest::RequestFunction).
    UpdateQuery (juce::PropertySet& settings, std::function<void (const Result&)> onUpdate,
                 ServerRequest::RequestFunction requestFunction);
    UpdateQuery (juce::PropertySet& settings, std::function<void (const Result&)> onUpdate,
                 ServerRequest::RequestFunction requestFunction, Options options);

private:
    void handleReply (const juce::var& reply);

    const juce::String currentVersion;
    juce::PropertySet& settings;
    std::function<void (const Result&)> onUpdate;
    const Options options;
    ServerRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateQuery)
};

} // namespace tep::common
