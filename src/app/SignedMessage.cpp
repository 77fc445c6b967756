/*
 * Checks that a web-service reply carries a valid RSA signature. makeResponseKey turns the key
 * text into a ResponseKey, refusing all but one exponent and one modulus size. verifySignedMessage
 * turns the hexadecimal signature into exactly k big-endian bytes, builds an OpenSSL public key
 * from n and e through makePublicKey, and verifies a SHA-256 digest of the body. Every OpenSSL
 * object is held by a unique_ptr whose deleter calls the matching free function.
 */
#include "app/SignedMessage.h"

#include "app/WebService.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <vector>

namespace tep::common
{
namespace
{
constexpr int modulusBits = 2048;

// A stateless deleter that calls the library's free function, so each handle below releases its
// object on every return path.
template <typename T, void (*release) (T*)>
struct Releaser
{
    void operator() (T* p) const noexcept { release (p); }
};

using BigNumber = std::unique_ptr<BIGNUM, Releaser<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Releaser<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Releaser<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Releaser<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Releaser<EVP_PKEY, EVP_PKEY_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Releaser<EVP_MD_CTX, EVP_MD_CTX_free>>;

BigNumber toBigNumber (const juce::BigInteger& value)
{
    // The framework's bytes are little-endian.
    const auto bytes = value.toMemoryBlock();
    // BN_lebin2bn allocates a new number here; a null result makes makePublicKey give no key.
    return BigNumber (BN_lebin2bn (static_cast<const unsigned char*> (bytes.getData()), (int) bytes.getSize(), nullptr));
}

// The RSA public key (n, e) as the library's key object; none when it refuses it.
Key makePublicKey (const ResponseKey& key)
{
    const auto n = toBigNumber (key.n);
    const auto e = toBigNumber (key.e);
    const ParamBuilder builder (OSSL_PARAM_BLD_new());
    if (n == nullptr || e == nullptr || builder == nullptr
        || OSSL_PARAM_BLD_push_BN (builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1
        || OSSL_PARAM_BLD_push_BN (builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        return {};

    const Params params (OSSL_PARAM_BLD_to_param (builder.get()));
    const KeyContext context (EVP_PKEY_CTX_new_from_name (nullptr, "RSA", nullptr));
    if (params == nullptr || context == nullptr || EVP_PKEY_fromdata_init (context.get()) != 1)
        return {};

    EVP_PKEY* made = nullptr;
    // The params carry only n and e, so what is built is a public key alone.
    if (EVP_PKEY_fromdata (context.get(), &made, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
    {
        ERR_clear_error();
        return {};
    }
    return Key (made);
}
} // namespace

ResponseKey makeResponseKey (const juce::String& keyText)
{
    const auto text = keyText.trim();
    const auto exponentText = text.upToFirstOccurrenceOf (",", false, false);
    const auto modulusText = text.fromFirstOccurrenceOf (",", false, false);
    constexpr const char* hexDigits = "0123456789abcdefABCDEF";

    // The comma test is needed because upToFirstOccurrenceOf returns the whole text when there is
    // no comma; a second comma fails the digit check on the modulus.
    if (! text.containsChar (',') || exponentText.length() != 5 || modulusText.length() != modulusBits / 4
        || ! exponentText.containsOnly (hexDigits) || ! modulusText.containsOnly (hexDigits))
        return {};

    ResponseKey key;
    key.e.parseString (exponentText, 16);
    key.n.parseString (modulusText, 16);

    // The top bit must be bit 2047: a modulus of 512 digits that starts with 7f has its highest
    // bit at 2046 or lower and is refused.
    if (key.e != juce::BigInteger (0x10001) || key.n.getHighestBit() != modulusBits - 1)
        return {};

    key.k = modulusBits / 8;
    return key;
}

ResponseKey makeResponseKey()
{
    return makeResponseKey (WebService::builtIn().publicKey);
}

bool verifySignedMessage (const ResponseKey& key, const juce::MemoryBlock& body, const juce::String& signature)
{
    // The empty key that a refused text gives has k = 0 and stops here, before any library call.
    if (key.k < 2 || (key.e.isZero() && key.n.isZero()))
        return false;

    // The text as the number it writes: what the library checks is exactly k big-endian bytes.
    juce::BigInteger s;
    s.parseString (signature, 16);
    // Only 0 < s < n passes, and s must fit in k bytes, so the conversion below loses no bits.
    if (s.isNegative() || s.isZero() || s.compare (key.n) >= 0 || s.getHighestBit() >= 8 * key.k)
        return false;

    std::vector<unsigned char> bytes ((size_t) key.k);
    // Filled from the last byte back: bits 0 to 7 go to bytes[k-1], bits 8 to 15 to bytes[k-2],
    // and so on; a short number leaves leading zero bytes, so a signature written without its
    // leading zeros still gives k bytes.
    for (int i = 0; i < key.k; ++i)
        bytes[(size_t) (key.k - 1 - i)] = (unsigned char) s.getBitRangeAsInt (8 * i, 8);

    const auto publicKey = makePublicKey (key);
    const DigestContext context (EVP_MD_CTX_new());
    if (publicKey == nullptr || context == nullptr)
        return false;

    // RSASSA-PKCS1-v1_5 is the library's default padding for an RSA key.
    const auto verified = EVP_DigestVerifyInit (context.get(), nullptr, EVP_sha256(), nullptr, publicKey.get()) == 1
                          && EVP_DigestVerify (context.get(), bytes.data(), bytes.size(),
                                               static_cast<const unsigned char*> (body.getData()), body.getSize())
                                 == 1;

    // A refusal leaves its reasons in this thread's error queue, which nothing else reads.
    ERR_clear_error();
    return verified;
}

} // namespace tep::common
