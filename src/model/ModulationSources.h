#pragma once

namespace tep
{

class Document;
class ModulationSource;

// Finds a modulation source by its number; the modulation chain implements it.
class ModulationSources
{
public:
    virtual ~ModulationSources() = default;
    // Null when no source has that id: a connection is never wired to a source it does not name.
    virtual ModulationSource* findSourceById (int id) = 0;
    // Whether a connection from the source to a parameter of the target document would close a
    // modulation loop (engine/ModulatedParameter: closesModulationLoop).
    virtual bool closesLoop (ModulationSource& source, const Document* targetDocument) = 0;
};

} // namespace tep
