/*
 * Tests how a body is verified against a hex RSA signature over its SHA-256 digest, and how the
 * key text is parsed. encode builds the 256-byte encoded message the verifier accepts, with
 * switches that spoil it, so the test key pair can sign it raw and show which deviations are
 * refused. makeResponseKey must turn the exponent and modulus hex, separated by a comma, into a
 * key with k = 256 bytes, and give zeros for any other text; a default-constructed key must never
 * verify.
 */
#include "app/SignedMessage.h"

#include "app/WebServiceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <vector>

namespace tep::common
{
namespace
{

using test::TestKeyPair;

const std::vector<juce::uint8> sha256Prefix { 0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                              0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20 };

// An encoded message of 256 bytes: 00 01, the 0xFF run, 00, the prefix and the SHA-256 digest of
// the body, with a run one byte shorter and an extra byte before the prefix when told.
std::vector<juce::uint8> encode (const juce::MemoryBlock& body, int shortenRunBy = 0, juce::uint8 runByte = 0xff)
{
    // 32 digest bytes; together with the 19 prefix bytes, the 00 01 head and the 00 separator they
    // make the 54 subtracted below, so the default run is 202 bytes of 0xFF and the total is 256.
    const auto digest = juce::SHA256 (body).getRawData();
    std::vector<juce::uint8> em { 0x00, 0x01 };
    em.insert (em.end(), (size_t) (256 - 54 - shortenRunBy), 0xff);
    // Index 10 lies inside the run, which starts at index 2, so runByte replaces one of its bytes.
    em[10] = runByte;
    em.push_back (0x00);
    // Bytes taken from the run come back as zeros after the separator, which keeps the total at
    // 256.
    em.insert (em.end(), (size_t) shortenRunBy, 0x00);
    em.insert (em.end(), sha256Prefix.begin(), sha256Prefix.end());
    const auto* d = static_cast<const juce::uint8*> (digest.getData());
    em.insert (em.end(), d, d + digest.getSize());
    return em;
}

juce::String hexOf (const std::vector<juce::uint8>& bytes)
{
    // Hex digits with no separator between bytes.
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
}

TEST (SignedMessage, AcceptsOnlyTheSha256SignatureOfTheWholeBody)
{
    auto& keys = TestKeyPair::get();
    const auto key = makeResponseKey (keys.publicKeyText());
    // k is the modulus length in bytes: 256 for the test's 2048-bit key.
    ASSERT_EQ (key.k, 256);

    const auto body = test::bytesOf (R"({"version":"1.1","link":"https://downloads.example/"})");
    auto changed = body;
    // Flips the lowest bit of the fourth byte, so the body differs by a single bit.
    static_cast<char*> (changed.getData())[3] ^= 1;
    const auto signature = keys.sign (body);

    auto wrongSecondByte = encode (body);
    wrongSecondByte[1] = 0x02;

    struct Case
    {
        const char* what;
        juce::MemoryBlock body;
        juce::String signature;
        bool valid;
    };
    // The valid cases change only how the signature is written, or use an empty body; the others
    // spoil the value, the body, the hash or one byte of the encoding.
    const std::vector<Case> cases {
        { "openssl's signature", body, signature, true },
        { "upper case", body, signature.toUpperCase(), true },
        { "a leading zero", body, "0" + signature, true },
        { "our own encoding signed raw", body, keys.signEncoded (encode (body)), true },
        { "an empty body", juce::MemoryBlock(), keys.sign (juce::MemoryBlock()), true },
        { "s = 0", body, "0", false },
        { "s = n", body, keys.modulusText(), false },
        { "s negative", body, "-" + signature, false },
        { "no signature", body, {}, false },
        { "a changed body", changed, signature, false },
        { "a signature of another body", body, keys.sign (changed), false },
        { "a SHA-1 DigestInfo", body, keys.sign (body, "sha1"), false },
        { "a short 0xFF run", body, keys.signEncoded (encode (body, 1)), false },
        { "a foreign byte in the run", body, keys.signEncoded (encode (body, 0, 0xfe)), false },
        { "a second byte of 02", body, keys.signEncoded (wrongSecondByte), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (verifySignedMessage (key, c.body, c.signature), c.valid) << c.what;

    // Nothing verifies with the empty key, which an unusable key text gives.
    EXPECT_FALSE (verifySignedMessage (ResponseKey(), body, signature));
}

TEST (SignedMessage, TakesOnlyA2048BitKeyWithTheExponent65537)
{
    const auto modulus = TestKeyPair::get().modulusText();
    // 512 hex digits make 2048 bits.
    ASSERT_EQ (modulus.length(), 512);

    // Spaces, the newline and lower-case digits are accepted; the modulus comes back without
    // leading zeros.
    const auto good = makeResponseKey ("  10001," + modulus.toLowerCase() + "\n");
    EXPECT_EQ (good.e, juce::BigInteger (0x10001));
    EXPECT_EQ (good.k, 256);
    EXPECT_EQ (good.n.toString (16), modulus.toLowerCase().trimCharactersAtStart ("0"));

    struct Case
    {
        const char* what;
        juce::String text;
    };
    const std::vector<Case> unusable {
        { "exponent 1", "00001," + modulus },
        { "exponent 3", "00003," + modulus },
        { "a 1024-bit modulus", "10001," + modulus.substring (0, 256) },
        { "a modulus of 512 digits below 2^2047", "10001,7" + modulus.substring (1) },
        { "a longer modulus", "10001,1" + modulus },
        { "no comma", "10001" + modulus },
        { "a character beyond hexadecimal", "10001," + modulus.substring (0, 511) + "g" },
        { "nothing", {} },
    };
    for (const auto& c : unusable)
    {
        const auto key = makeResponseKey (c.text);
        EXPECT_EQ (key.k, 0) << c.what;
        EXPECT_TRUE (key.e.isZero() && key.n.isZero()) << c.what;
    }

    // Why exponent 1 is refused: with it the encoded message itself is a "signature" anyone makes.
    const auto body = test::bytesOf ("{}");
    const auto forgery = hexOf (encode (body));
    // Built directly, which skips makeResponseKey's checks: with e = 1, s^e mod n is s, so the
    // encoding itself passes as its own signature.
    ResponseKey exponentOne { juce::BigInteger (1), good.n, 256 };
    EXPECT_TRUE (verifySignedMessage (exponentOne, body, forgery));
    EXPECT_FALSE (verifySignedMessage (makeResponseKey ("00001," + modulus), body, forgery));

    // The program's own key: none is built in unless the build names one, and then it must be usable.
    const auto builtIn = makeResponseKey();
    EXPECT_TRUE (WebService::builtIn().publicKey.isEmpty() ? builtIn.k == 0 : builtIn.k == 256);
}

} // namespace
} // namespace tep::common
