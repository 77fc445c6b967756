#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// The public half of the RSA key that signs the web service's replies.
struct ResponseKey
{
    juce::BigInteger e; // the public exponent
    juce::BigInteger n; // the modulus
    int k = 0;          // the modulus length in bytes
};

// Reads a key written as the exponent in hexadecimal (5 digits), a comma and the modulus in
// hexadecimal (512 digits): 518 characters, white space around the whole allowed. Only the
// exponent 0x10001 and a modulus of exactly 2048 bits are taken (k = 256): a small exponent such
// as 1 would let anyone sign. Anything else gives the empty key (e = n = 0, k = 0), with which
// nothing verifies.
ResponseKey makeResponseKey (const juce::String& keyText);
// The key of the built-in web service (WebService::builtIn).
ResponseKey makeResponseKey();

// Whether the text is the hexadecimal RSASSA-PKCS1-v1_5 signature, with SHA-256, of all bytes of
// the body (RFC 8017): letter case and leading zeros aside, characters that are not hexadecimal
// digits are skipped and a leading "-" makes it negative (so it fails). The digest and the
// verification are OpenSSL's (libcrypto). Any thread.
bool verifySignedMessage (const ResponseKey& key, const juce::MemoryBlock& body, const juce::String& signature);

} // namespace tep::common
