/*
 * Seeds the shared generator once per process from the system's random device.
 */
#include "model/RandomSeed.h"

#include <mutex>
#include <random>

namespace tep
{

std::atomic<uint32_t> randomSeed { 0 };

void initialiseRandomSeed()
{
    static std::once_flag once;
    // call_once makes concurrent first calls wait for a single draw.
    std::call_once (once, [] {
        std::random_device device ("/dev/urandom");
        randomSeed.store ((uint32_t) device(), std::memory_order_relaxed);
    });
}

} // namespace tep
