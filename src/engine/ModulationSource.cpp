/*
 * Builds one modulation chain module on top of the wrapper and relays to its connected parameters
 * what they must react to. When the processor is replaced, each listener is told before the old
 * one goes and after the new one exists, and a change of index is passed on too. The source keeps
 * raw pointers to the links of its connections, and each link keeps a pointer back; whichever dies
 * first cuts the other side. A link copies its node's "scale" into an atomic, which the audio
 * thread reads.
 */
#include "engine/ModulationSource.h"

#include "model/FastMath.h"
#include "model/FloatParameter.h"

#include <algorithm>

namespace tep
{

namespace
{
// Every source keeps a user-given name among its data values, empty until the user names it.
ModuleDescription withNameEntry (const ModuleDescription& description)
{
    auto copy = description;
    // The original maker is captured by value, so the copy does not depend on the description it
    // was made from; an empty maker starts from an empty map.
    copy.makeData = [makeData = description.makeData] {
        auto data = makeData ? makeData() : std::map<juce::Identifier, juce::var>();
        // Set after the original data, so an empty name always replaces any "name" that maker
        // supplies.
        data[ids::name] = juce::String();
        return data;
    };
    return copy;
}
} // namespace

ModulationSource::ModulationSource (const ModuleDescription& descriptionToUse, Globals& globals,
                                    ModulationSources& sources, int idToUse)
    : ModuleProcessorWrapper (withNameEntry (descriptionToUse)),
      document (*this, sources, &globals.undoManager, description.id, description.makeParameters(),
                description.makeData()),
      id (idToUse),
      defaultName ("Modulation " + juce::String (idToUse + 1) + " (" + description.name + ")"),
      outputRange (description.outputRange),
      nameValue (document.getValueById (ids::name.toString()))
{
    document.setGlobals (globals);
    nameValue.addListener (this);

    // The cast gives null for a parameter of another type, so each entry keeps the same position
    // as in getParameters.
    for (auto* parameter : getParameters())
        parameters.push_back (dynamic_cast<FloatParameter*> (parameter));

    ModuleProcessorWrapper::addListener (this);
}

ModulationSource::~ModulationSource()
{
    // Unregistered first, so that no callback reaches this object while the rest of it is being
    // torn down.
    ModuleProcessorWrapper::removeListener (this);
    nameValue.removeListener (this);

    // Readers drop the instances while the processor that made them still exists.
    processorWillChange();

    // Links that outlive the source (their parameters go later) must not call back into it.
    for (auto* link : links)
        link->source = nullptr;
    links.clear();

    // The processor refers to the document, which goes before the wrapper base.
    processor.reset();
}

juce::String ModulationSource::getDisplayName() const
{
    const auto name = nameValue.toString();
    // For example, with id 2 and no name the display name is "Modulation 3 (<type name>)".
    return name.isNotEmpty() ? name : defaultName;
}

void ModulationSource::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ModulationSource::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

ModulationProcessor* ModulationSource::getModulationProcessor() const noexcept
{
    return dynamic_cast<ModulationProcessor*> (processor.get());
}

void ModulationSource::setIndex (int newIndex)
{
    // An unchanged position notifies nobody, so renumbering a whole chain only disturbs the
    // sources that actually moved.
    if (newIndex == index)
        return;

    index = newIndex;
    listeners.call ([] (Listener& l) { l.notifyListeners(); });
}

void ModulationSource::valueChanged (juce::Value&)
{
    document.setName (nameValue.toString());
}

void ModulationSource::processorWillChange()
{
    listeners.call ([this] (Listener& l) { l.sourceInstanceRemoved (*this); });
}

void ModulationSource::processorChanged (ModuleProcessor*)
{
    listeners.call ([this] (Listener& l) { l.sourceInstanceAdded (*this); });
}

void ModulationSource::addLink (ParameterLink* link)
{
    links.push_back (link);
    // Lets observers of the link list know that a connection was added.
    sendChangeMessage();
}

void ModulationSource::removeLink (ParameterLink* link)
{
    // Removes every copy of the pointer, so a link that was added twice does not linger.
    std::erase (links, link);
    sendChangeMessage();
}

//==============================================================================
ModulationSource::ParameterLink::ParameterLink (const juce::ValueTree& connectionToUse,
                                                juce::UndoManager* undoManagerToUse,
                                                ModulatedParameter& parameterToUse, ModulationSource& sourceToUse)
    : connection (connectionToUse),
      undoManager (undoManagerToUse),
      parameter (&parameterToUse),
      source (&sourceToUse),
      scaleValue (connection.getPropertyAsValue (ids::scale, undoManager, true))
{
    scaleValue.addListener (this);
    // Reads the current scale once, so the atomic holds it before the source lists this link.
    valueChanged (scaleValue);
    source->addLink (this);
}

ModulationSource::ParameterLink::~ParameterLink()
{
    // A null source means the source has already been destroyed and has dropped its list.
    if (source != nullptr)
        source->removeLink (this);

    scaleValue.removeListener (this);
}

void ModulationSource::ParameterLink::valueChanged (juce::Value& value)
{
    scale.store ((float) (double) value.getValue());
}

} // namespace tep
