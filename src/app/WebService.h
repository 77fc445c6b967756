#pragma once

#include <juce_core/juce_core.h>

namespace tep::common
{

// The maker's web service as a build of the program knows it. No such service exists for this
// program yet: the built-in one is empty unless the build was configured with its address, its
// public key and the hosts its links may lead to (the CMake cache variables
// TEP_WEB_SERVICE_ADDRESS, TEP_WEB_SERVICE_PUBLIC_KEY, TEP_WEB_SERVICE_LINK_HOSTS). Without an
// address no request is ever sent. Only code sets these (the tests run their own): never the
// settings, the command line or the environment.
struct WebService
{
    // The https origin (with an optional path prefix) below which "/rest/V1" lies.
    juce::String baseAddress;
    // The exponent and the modulus of the RSA key that signs the replies, in hexadecimal, joined by
    // a comma (makeResponseKey).
    juce::String publicKey;
    // The hosts a link in a reply may point at (isOpenableLink).
    juce::StringArray linkHosts;

    static const WebService& builtIn();
};

} // namespace tep::common
