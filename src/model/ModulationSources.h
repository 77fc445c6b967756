#pragma once

namespace tep
{

class ModulationSource;

// Finds a modulation source by its number; the modulation chain implements it.
class ModulationSources
{
public:
    virtual ~ModulationSources() = default;
    // Null when no source has that id: a connection is never wired to a source it does not name.
    virtual ModulationSource* findSourceById (int id) = 0;
};

} // namespace tep
