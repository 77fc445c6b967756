#pragma once

namespace tep
{

// The sample type of the engine.
using Float = float;

} // namespace tep
