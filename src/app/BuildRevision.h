#pragma once

#include <string>

namespace app
{

// The source revision the program was built from: exactly 7 lower-case hex digits (the start of
// the git revision, "0000000" for a build outside a checkout). Written by the build.
std::string getBuildRevision();

} // namespace app
