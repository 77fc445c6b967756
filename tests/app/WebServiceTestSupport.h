#pragma once

#include "app/WebService.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tep::test
{

// Runs a program with an argument list and waits for it; returns its output, or nothing with a
// test failure when it could not run or failed.
inline juce::String runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start (arguments))
    {
        ADD_FAILURE() << "could not start " << arguments[0] << " (tools/install-deps.sh installs it)";
        return {};
    }
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    if (process.getExitCode() != 0)
        ADD_FAILURE() << arguments.joinIntoString (" ") << " failed: " << output;
    return output;
}

// A throwaway RSA key pair of 2048 bits made by `openssl` for this test run, and signatures made
// with it by `openssl` too, so that the program's verification is checked against an
// implementation other than its own. The private half lives in a temporary folder for the run.
class TestKeyPair
{
public:
    static TestKeyPair& get()
    {
        static TestKeyPair keys;
        return keys;
    }

    ~TestKeyPair() { folder.deleteRecursively(); }

    // "10001," and the modulus in hexadecimal, as the service's key is written.
    const juce::String& publicKeyText() const noexcept { return publicKey; }
    // The modulus in hexadecimal.
    juce::String modulusText() const { return publicKey.fromFirstOccurrenceOf (",", false, false); }

    // The RSASSA-PKCS1-v1_5 signature of the bytes with the digest "sha256" or "sha1", in
    // lower-case hexadecimal.
    juce::String sign (const juce::MemoryBlock& body, const juce::String& digest = "sha256") const
    {
        const auto input = folder.getChildFile ("body.bin");
        writeFile (input, body.getData(), body.getSize());
        const auto output = folder.getChildFile ("signature.bin");
        runTool ({ "openssl", "dgst", "-" + digest, "-sign", key(), "-out", output.getFullPathName(), input.getFullPathName() });
        return hexOf (output);
    }

    juce::String sign (const juce::String& text) const { return sign (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); }

    // The raw RSA signature (no padding) of an encoded message of 256 bytes: any encoding, valid
    // or not, signed with the real key.
    juce::String signEncoded (const std::vector<juce::uint8>& encoded) const
    {
        const auto input = folder.getChildFile ("encoded.bin");
        writeFile (input, encoded.data(), encoded.size());
        const auto output = folder.getChildFile ("signature.bin");
        // The raw private-key operation, s = m^d mod n, is RSA decryption without padding.
        runTool ({ "openssl", "pkeyutl", "-decrypt", "-inkey", key(), "-pkeyopt", "rsa_padding_mode:none", "-in",
                   input.getFullPathName(), "-out", output.getFullPathName() });
        return hexOf (output);
    }

private:
    TestKeyPair()
    {
        folder.createDirectory();
        folder.setExecutePermission (true);
        runTool ({ "openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-pkeyopt",
                   "rsa_keygen_pubexp:65537", "-out", key() });
        const auto modulus = runTool ({ "openssl", "rsa", "-in", key(), "-noout", "-modulus" });
        publicKey = "10001," + modulus.fromFirstOccurrenceOf ("=", false, false).trim();
    }

    juce::String key() const { return folder.getChildFile ("key.pem").getFullPathName(); }

    // Also an empty file (replaceWithData deletes the file instead).
    static void writeFile (const juce::File& file, const void* data, size_t size)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        // The data of an empty block is null, which the stream does not take.
        if (size > 0)
            out.write (data, size);
    }

    static juce::String hexOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return juce::String::toHexString (data.getData(), (int) data.getSize(), 0);
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tep-test-keys", {}, false);
    juce::String publicKey;
};

// A small HTTP/1.1 server on 127.0.0.1 at a free port, one connection at a time, that records
// each request and answers it with what the handler returns. The handler runs on the server's
// thread and may block (a slow service). A reply marked `stall` is never sent: the connection
// stays open until the client gives up or the server goes.
class LocalHttpServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method;
        juce::String target; // the path and query as sent
        juce::StringPairArray headers;
        juce::MemoryBlock body;
    };

    struct Reply
    {
        int status = 200;
        juce::StringPairArray headers;
        juce::MemoryBlock body;
        bool stall = false;
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LocalHttpServer (Handler replyHandler) : juce::Thread ("local http server"), handler (std::move (replyHandler))
    {
        if (! listener.createListener (0, "127.0.0.1"))
            ADD_FAILURE() << "the local server could not listen";
        startThread();
    }

    ~LocalHttpServer() override
    {
        stopThread (10000);
        listener.close();
    }

    int getPort() const { return listener.getBoundPort(); }
    juce::String getBaseAddress() const { return "http://127.0.0.1:" + juce::String (getPort()); }

    std::vector<Request> getRequests() const
    {
        std::lock_guard lock (mutex);
        return requests;
    }

    // A port on which nothing listens (for a while at least): connections are refused.
    static int closedPort()
    {
        juce::StreamingSocket socket;
        socket.createListener (0, "127.0.0.1");
        const auto port = socket.getBoundPort();
        socket.close();
        return port;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr)
                serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        Request request;
        if (! readRequest (client, request))
            return;

        {
            std::lock_guard lock (mutex);
            requests.push_back (request);
        }

        const auto reply = handler (request);
        if (reply.stall)
        {
            // Until the client closes its end or the server goes.
            char byte = 0;
            while (! threadShouldExit())
                if (client.waitUntilReady (true, 20) == 1 && client.read (&byte, 1, false) <= 0)
                    break;
            return;
        }

        juce::String head;
        head << "HTTP/1.1 " << reply.status << " Status\r\n"
             << "Content-Length: " << (juce::int64) reply.body.getSize() << "\r\n"
             << "Connection: close\r\n";
        for (const auto& key : reply.headers.getAllKeys())
            head << key << ": " << reply.headers[key] << "\r\n";
        head << "\r\n";

        writeAll (client, head.toRawUTF8(), head.getNumBytesAsUTF8());
        writeAll (client, reply.body.getData(), reply.body.getSize());
    }

    bool readRequest (juce::StreamingSocket& client, Request& request)
    {
        juce::MemoryBlock received;
        char chunk[4096];
        int headerEnd = -1;

        while (headerEnd < 0)
        {
            if (threadShouldExit() || client.waitUntilReady (true, 5000) != 1)
                return false;
            const auto got = client.read (chunk, (int) sizeof (chunk), false);
            if (got <= 0)
                return false;
            received.append (chunk, (size_t) got);
            headerEnd = received.toString().indexOf ("\r\n\r\n");
        }

        const auto text = received.toString();
        juce::StringArray lines;
        lines.addLines (text.substring (0, headerEnd));
        request.method = lines[0].upToFirstOccurrenceOf (" ", false, false);
        request.target = lines[0].fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
        for (int i = 1; i < lines.size(); ++i)
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

        const auto bodyStart = (size_t) headerEnd + 4;
        const auto length = (size_t) request.headers["Content-Length"].getLargeIntValue();
        request.body.append (static_cast<const char*> (received.getData()) + bodyStart, received.getSize() - bodyStart);
        while (request.body.getSize() < length)
        {
            if (client.waitUntilReady (true, 5000) != 1)
                return false;
            const auto got = client.read (chunk, (int) sizeof (chunk), false);
            if (got <= 0)
                return false;
            request.body.append (chunk, (size_t) got);
        }
        return true;
    }

    static void writeAll (juce::StreamingSocket& client, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);
        while (size > 0)
        {
            // The accepted socket may not block: wait until it takes more.
            const auto written = client.write (bytes, (int) std::min (size, (size_t) 65536));
            if (written <= 0)
            {
                if (client.waitUntilReady (false, 5000) != 1)
                    return;
                continue;
            }
            bytes += written;
            size -= (size_t) written;
        }
    }

    Handler handler;
    juce::StreamingSocket listener;
    mutable std::mutex mutex;
    std::vector<Request> requests;
};

// A reply with its body and, when given, its "X-Signature".
inline LocalHttpServer::Reply makeReply (int status, const juce::MemoryBlock& body, const juce::String& signature)
{
    LocalHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    if (signature.isNotEmpty())
        reply.headers.set ("X-Signature", signature);
    return reply;
}

inline juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The service at the local server, with the test key and the given link hosts.
inline common::WebService localService (const juce::String& baseAddress, juce::StringArray linkHosts = {})
{
    common::WebService service;
    service.baseAddress = baseAddress;
    service.publicKey = TestKeyPair::get().publicKeyText();
    service.linkHosts = std::move (linkHosts);
    return service;
}

} // namespace tep::test
