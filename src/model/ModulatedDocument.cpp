#include "model/ModulatedDocument.h"

namespace tep
{

ModulatedDocument::ModulatedDocument (juce::AudioProcessor& processorToUse,
                                      ModulationSources& sourcesToUse,
                                      juce::UndoManager* undoManagerToUse,
                                      const juce::Identifier& stateType,
                                      juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                                      const std::map<juce::Identifier, juce::var>& dataDefaults)
    : MappedDocument (processorToUse, undoManagerToUse, stateType, std::move (parameters), dataDefaults),
      sources (sourcesToUse)
{
    rebuildConnections();
}

std::optional<juce::String> ModulatedDocument::replaceState (juce::ValueTree& newState)
{
    // Not MappedDocument's: the connections are rebuilt after the parameters are bound.
    if (auto refusal = Document::replaceState (newState))
        return refusal;

    bindParameters();
    rebuildConnections();
    return std::nullopt;
}

void ModulatedDocument::rebuildConnections()
{
    // Empty until parameters carry modulation connections: there is nothing to rebind yet.
}

} // namespace tep
