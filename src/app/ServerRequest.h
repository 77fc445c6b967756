#pragma once

#include "app/WebService.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace tep::common
{

// The program's client of one REST path of the maker's web service. Each exchange runs on a
// worker thread of its own (named "request " and the path); a reply counts only when its
// "X-Signature" header verifies against the service's key (verifySignedMessage), and its body is
// then read as JSON and handed over on the message thread. Without a usable service address
// (isUsableServiceAddress) nothing is sent and the exchange ends as a failed connection.
//
// Outcome codes, passed to the error callback with an object whose "message" explains them:
//   1 and above  the HTTP status of a signed reply (200 is success; any other is an error reply,
//                whose parsed body is passed as it is)
//   0            "Connection error": no connection, or no usable address
//  -1            "Server authenticity couldn't be verified"
//  -2            "Connection error (unsigned)": no "X-Signature"
//  -3            "Connection error (response too long)": a body over maxBodySize bytes
//  -4            "Couldn't parse server response" (status 200) or
//                "Unparsable error response (code: <status>)" (other statuses)
// Replies are never redirected, and nothing but the status, the signature and the body is read.
class ServerRequest : private juce::Thread,
                      private juce::AsyncUpdater
{
public:
    // Replaces the network exchange when set: called on the caller's thread with the parameter
    // handling, the path and the parameters, it returns the status and the reply text, which are
    // then handled at once, without thread and without signature. Code only (tests).
    using RequestFunction = std::function<std::tuple<int, juce::String> (juce::URL::ParameterHandling,
                                                                         const juce::String& path,
                                                                         const juce::StringPairArray& parameters)>;
    using ResultCallback = std::function<void (const juce::var& reply)>;
    using ErrorCallback = std::function<void (int code, const juce::var& detail)>;

    static constexpr int maxBodySize = 4 * 1024 * 1024;
    static constexpr int connectionTimeoutMs = 5000;

    // The path lies below the service's "/rest/V1" and begins with "/". The parameters go into the
    // address (GET) in the map's key order, or into a JSON body (POST). The service is copied;
    // tests give their own.
    ServerRequest (const juce::String& path, const std::map<juce::String, juce::String>& parameters,
                   const WebService& service = WebService::builtIn());
    // Aborts an open connection and waits for the worker; no callback runs from here on.
    ~ServerRequest() override;

    // Keeps the callbacks and sends. The result callback receives the parsed body of a signed 200
    // reply (it must be set whenever one can arrive); the error callback, which may be empty,
    // every failure. Message thread; with a request function the callbacks have run on return.
    void start (ResultCallback onResult, ErrorCallback onError);
    // Starts an exchange with the callbacks set earlier. Ignored while one is still under way
    // (the worker runs or its delivery is pending). Message thread.
    void send();

    RequestFunction requestFunction;
    juce::URL::ParameterHandling parameterHandling = juce::URL::ParameterHandling::inAddress;

    // The worker's name, "request " and the path.
    juce::String getThreadName() const { return juce::Thread::getThreadName(); }
    // The "X-Signature" text of the last reply that verified.
    const juce::String& getSignature() const noexcept { return signature; }

private:
    void run() override;
    void handleAsyncUpdate() override;
    void deliverError (int code, const juce::String& message) const;

    const WebService service;
    const juce::String path;
    juce::StringPairArray parameters;
    ResultCallback resultCallback;
    ErrorCallback errorCallback;
    std::unique_ptr<juce::WebInputStream> stream;
    // Written by the worker, read on the message thread only after it has been joined.
    juce::MemoryBlock body;
    juce::String signature;
    int statusCode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerRequest)
};

} // namespace tep::common
