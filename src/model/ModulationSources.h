#pragma once

namespace tep
{

class ModulationSource;

// Finds a modulation source by its number; the modulation chain implements it.
class ModulationSources
{
public:
    virtual ~ModulationSources() = default;
    virtual ModulationSource* findSourceById (int id) = 0;
};

} // namespace tep
