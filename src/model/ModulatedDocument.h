#pragma once

#include "model/MappedDocument.h"
#include "model/ModulationSources.h"

namespace tep
{

// A mapped document whose parameters can be modulated: it knows where to find modulation
// sources by number and rebuilds the connections of its parameters when it is built and after
// every accepted state replacement.
class ModulatedDocument : public MappedDocument
{
public:
    ModulatedDocument (juce::AudioProcessor& processor,
                       ModulationSources& sources,
                       juce::UndoManager* undoManager,
                       const juce::Identifier& stateType,
                       juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                       const std::map<juce::Identifier, juce::var>& dataDefaults);

    std::optional<juce::String> replaceState (juce::ValueTree& newState) override;

    // Rebinds every modulated parameter to its node in the current state and re-creates its links.
    void rebuildConnections();

    ModulationSources& getSources() const noexcept { return sources; }

private:
    ModulationSources& sources;
};

} // namespace tep
