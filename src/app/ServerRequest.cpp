#include "app/ServerRequest.h"

#include "app/SignedMessage.h"
#include "app/WebAddress.h"

#include <algorithm>

namespace tep::common
{
namespace
{
// The body as JSON, when it is well-formed UTF-8 that the framework's reader takes.
bool parseBody (const juce::MemoryBlock& body, juce::var& result)
{
    const auto* data = static_cast<const char*> (body.getData());
    const auto size = (int) body.getSize();
    if (size > 0 && ! juce::CharPointer_UTF8::isValidString (data, size))
        return false;

    return juce::JSON::parse (juce::String::fromUTF8 (data, size), result).wasOk();
}
} // namespace

ServerRequest::ServerRequest (const juce::String& requestPath, const std::map<juce::String, juce::String>& requestParameters,
                              const WebService& webService)
    : juce::Thread ("request " + requestPath), service (webService), path (requestPath)
{
    for (const auto& [key, value] : requestParameters)
        parameters.set (key, value);
}

ServerRequest::~ServerRequest()
{
    signalThreadShouldExit();
    if (stream != nullptr)
        stream->cancel();

    stopThread (-1);
    cancelPendingUpdate();
}

void ServerRequest::start (ResultCallback onResult, ErrorCallback onError)
{
    resultCallback = std::move (onResult);
    errorCallback = std::move (onError);
    send();
}

void ServerRequest::send()
{
    // One exchange at a time: its fields are the worker's until its delivery has run.
    if (isThreadRunning() || isUpdatePending())
        return;

    // Each exchange reads its own body, never after the last one's.
    body.reset();

    if (requestFunction)
    {
        const auto [status, text] = requestFunction (parameterHandling, path, parameters);
        statusCode = status;
        body.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1); // with its terminating zero
        handleAsyncUpdate();
        return;
    }

    stream.reset();

    if (! isUsableServiceAddress (service.baseAddress))
    {
        // Nothing to talk to: the exchange ends as a failed connection, with no request sent.
        statusCode = 0;
        triggerAsyncUpdate();
        return;
    }

    juce::URL address (service.baseAddress.trimCharactersAtEnd ("/") + "/rest/V1" + path);

    if (parameterHandling == juce::URL::ParameterHandling::inPostData)
    {
        auto* object = new juce::DynamicObject();
        for (const auto& key : parameters.getAllKeys())
            object->setProperty (key, parameters[key]);

        stream = std::make_unique<juce::WebInputStream> (address.withPOSTData (juce::JSON::toString (juce::var (object))), true);
        stream->withCustomRequestCommand ("POST").withExtraHeaders ("Content-Type: application/json");
    }
    else
    {
        stream = std::make_unique<juce::WebInputStream> (address.withParameters (parameters), false);
    }

    // A redirect could lead anywhere, over any transport: it ends the exchange as it is.
    stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);
    startThread (juce::Thread::Priority::normal);
}

void ServerRequest::run()
{
    statusCode = 0;

    if (stream->connect (nullptr) && ! threadShouldExit() && stream->getStatusCode() > 0)
    {
        statusCode = stream->getStatusCode();

        // Error replies must be signed as much as successful ones.
        const auto headers = stream->getResponseHeaders();
        const auto signatureText = headers["X-Signature"];

        if (! headers.containsKey ("X-Signature"))
        {
            statusCode = -2;
        }
        else
        {
            juce::HeapBlock<char> chunk (65536);
            while ((int) body.getSize() < maxBodySize && ! threadShouldExit())
            {
                const auto wanted = std::min (65536, maxBodySize - (int) body.getSize());
                const auto got = stream->read (chunk, wanted);
                if (got <= 0)
                    break;

                body.append (chunk, (size_t) got);
            }

            char extra = 0;
            if ((int) body.getSize() >= maxBodySize && stream->read (&extra, 1) > 0)
                statusCode = -3;
            else if (verifySignedMessage (makeResponseKey (service.publicKey), body, signatureText))
                signature = signatureText;
            else
                statusCode = -1;
        }
    }

    // Every exchange ends in exactly one delivery.
    triggerAsyncUpdate();
}

void ServerRequest::handleAsyncUpdate()
{
    // The worker has finished its work; joining it makes its fields ours.
    stopThread (-1);

    if (statusCode == 200)
    {
        juce::var reply;
        if (parseBody (body, reply))
        {
            if (resultCallback)
                resultCallback (reply);
        }
        else
        {
            deliverError (-4, "Couldn't parse server response");
        }
        return;
    }

    if (! errorCallback)
        return;

    switch (statusCode)
    {
        case 0: deliverError (0, "Connection error"); return;
        case -1: deliverError (-1, "Server authenticity couldn't be verified"); return;
        case -2: deliverError (-2, "Connection error (unsigned)"); return;
        case -3: deliverError (-3, "Connection error (response too long)"); return;
        default: break;
    }

    if (statusCode < 1)
        return;

    juce::var reply;
    if (parseBody (body, reply))
        errorCallback (statusCode, reply);
    else
        deliverError (-4, juce::String ("Unparsable error response (code: %1)").replace ("%1", juce::String (statusCode)));
}

void ServerRequest::deliverError (int code, const juce::String& message) const
{
    if (! errorCallback)
        return;

    auto* detail = new juce::DynamicObject();
    detail->setProperty ("message", message);
    errorCallback (code, juce::var (detail));
}

} // namespace tep::common
