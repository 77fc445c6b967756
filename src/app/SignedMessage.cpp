#include "app/SignedMessage.h"

#include "app/WebService.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tep::common
{
namespace
{
constexpr int modulusBits = 2048;

// The DER encoding of a SHA-256 DigestInfo up to the digest itself.
constexpr std::array<juce::uint8, 19> sha256DigestInfoPrefix { 0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60,
                                                              0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02,
                                                              0x01, 0x05, 0x00, 0x04, 0x20 };
constexpr size_t digestSize = 32;
} // namespace

ResponseKey makeResponseKey (const juce::String& keyText)
{
    const auto text = keyText.trim();
    const auto exponentText = text.upToFirstOccurrenceOf (",", false, false);
    const auto modulusText = text.fromFirstOccurrenceOf (",", false, false);
    constexpr const char* hexDigits = "0123456789abcdefABCDEF";

    if (! text.containsChar (',') || exponentText.length() != 5 || modulusText.length() != modulusBits / 4
        || ! exponentText.containsOnly (hexDigits) || ! modulusText.containsOnly (hexDigits))
        return {};

    ResponseKey key;
    key.e.parseString (exponentText, 16);
    key.n.parseString (modulusText, 16);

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
    if (key.e.isZero() && key.n.isZero())
        return false;

    juce::BigInteger s;
    s.parseString (signature, 16);
    if (s.isNegative() || s.isZero() || s.compare (key.n) >= 0)
        return false;

    auto m = s;
    m.exponentModulo (key.e, key.n);

    const auto k = key.k;
    if (k < 2 || m.getHighestBit() >= 8 * k)
        return false;

    // The encoded message, big-endian in exactly k bytes.
    std::vector<juce::uint8> em ((size_t) k);
    for (int i = 0; i < k; ++i)
        em[(size_t) (k - 1 - i)] = (juce::uint8) m.getBitRangeAsInt (8 * i, 8);

    if (em[0] != 0x00 || em[1] != 0x01)
        return false;

    size_t pos = 2;
    while (pos < em.size() && em[pos] == 0xff)
        ++pos;

    if (pos == em.size() || em[pos] != 0x00)
        return false;

    ++pos;
    if (em.size() - pos != sha256DigestInfoPrefix.size() + digestSize)
        return false;

    if (! std::equal (sha256DigestInfoPrefix.begin(), sha256DigestInfoPrefix.end(), em.begin() + (std::ptrdiff_t) pos))
        return false;

    pos += sha256DigestInfoPrefix.size();
    const auto digest = juce::SHA256 (body).getRawData();
    return digest.getSize() == digestSize && std::equal (em.begin() + (std::ptrdiff_t) pos, em.end(),
                                                         static_cast<const juce::uint8*> (digest.getData()));
}

} // namespace tep::common
