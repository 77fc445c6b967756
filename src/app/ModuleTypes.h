#pragma once

namespace tep::common
{

// Empties both registries (engine/ModuleRegistry) and fills them in their fixed orders: units
// play, gen, comb, band, pitch, time, gain, viz; sources agitation, peak, control. Called once at
// start-up, before the main processor is built (the program, the tests, the benchmarks and the
// gallery alike). Message thread.
void registerModuleTypes();

} // namespace tep::common
