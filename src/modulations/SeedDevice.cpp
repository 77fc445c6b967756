#include "modulations/SeedDevice.h"

#include "model/RandomSeed.h"

#include <random>
#include <utility>

namespace tep
{

namespace
{
std::string& currentDevice()
{
    static std::string device ("/dev/urandom");
    return device;
}
} // namespace

std::string setSeedDevice (std::string path)
{
    return std::exchange (currentDevice(), std::move (path));
}

uint32_t drawSeed (const std::string& device)
{
    try
    {
        std::random_device random (device);
        return (uint32_t) random();
    }
    catch (...)
    {
        // Opening or reading the device failed: a source without its own entropy still works.
        return drawRandom();
    }
}

uint32_t drawSeed()
{
    return drawSeed (currentDevice());
}

} // namespace tep
