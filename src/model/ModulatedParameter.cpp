/*
 * Keeps a parameter's modulation links in step with the "MODULATION" children of its node and with
 * its readers. Connections calls connectionAdded and connectionRemoved as children come and go;
 * each call creates or drops a ParameterLink, connects or disconnects every registered reader, and
 * then tells the drawing listeners. A loop met during that work arrives as RecursionDetected and
 * is caught into loopDetected. connectModulation reads that flag right after appending a node, so
 * that it can take the append back, and it checks the patch wiring for loops before any node is
 * added.
 */
#include "model/ModulatedParameter.h"

#include "engine/ModulatedValueReader.h"
#include "model/FastMath.h"
#include "model/RecursionSentinel.h"

#include <algorithm>
#include <bit>

namespace tep
{

ModulatedParameter::ModulatedParameter (const juce::Identifier& id, const juce::String& name,
                                        juce::String description, juce::NormalisableRange<float> range,
                                        float defaultValue, float smoothingSeconds, const ToText& toText,
                                        const FromText& fromText, std::optional<float> origin,
                                        std::initializer_list<float> snapValues)
    : FloatParameter (id, name, std::move (description), std::move (range), defaultValue, smoothingSeconds, toText,
                      fromText, origin, snapValues)
{
}

ModulatedParameter::~ModulatedParameter()
{
    // The readers belong to processors, which go before their documents' parameters.
    jassert (readers.empty());

    // Every source stops calling this parameter, and the connections stop reporting to it, before
    // any link is destroyed.
    for (auto& link : links)
        if (link->source != nullptr)
            link->source->removeListener (static_cast<ModulationSource::Listener*> (this));

    connections.removeListener (this);

    // Each link leaves the vector before it is destroyed, last first, so no link's destructor runs
    // while the vector still holds it.
    while (! links.empty())
    {
        auto last = std::move (links.back());
        links.pop_back();
    }
}

void ModulatedParameter::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ModulatedParameter::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ModulatedParameter::callListeners()
{
    // A listener that re-enters through a RecursionSentinel throws; the throw becomes
    // loopDetected, so the caller can take the connection back and the exception does not spread.
    try
    {
        listeners.call ([] (Listener& l) { l.modulationsChanged(); });
    }
    catch (const RecursionSentinel::RecursionDetected&)
    {
        loopDetected = true;
    }
}

void ModulatedParameter::connectAll()
{
    // forEach visits only wired children and counts indices among them, so each link lands at the
    // position of its child.
    connections.forEach ([this] (int index, ModulationSource& source, ModulatedDocument::Connection connection) {
        connectionAdded (source, std::move (connection), index);
    });
}

void ModulatedParameter::disconnect (ModulationSource::ParameterLink& link, bool withUndo)
{
    auto node = connections.getNode();
    if (! node.isValid())
        return;

    auto* undoManager = connections.getUndoManager();

    // The transaction is begun only when asked and an undo manager exists; otherwise the removal
    // joins the open transaction. The removal reaches Connections, whose connectionRemoved drops
    // the link.
    if (withUndo && undoManager != nullptr)
        undoManager->beginNewTransaction ("disconnect " + getName (100) + " from "
                                          + (link.source != nullptr ? link.source->getDisplayName() : juce::String()));

    // Not a child of this node: removeChild does nothing.
    node.removeChild (link.connection, undoManager);
}

void ModulatedParameter::disconnectAll()
{
    // Each connectionRemoved(0) erases the front link, so the loop ends on an empty vector without
    // touching any tree.
    while (! links.empty())
        connectionRemoved (0);
}

bool ModulatedParameter::connectReaders (ModulationSource::ParameterLink& link)
{
    // A reader may come or go while another one connects: walk a copy.
    const auto current = readers;

    try
    {
        for (auto* reader : current)
            if (std::find (readers.begin(), readers.end(), reader) != readers.end())
                reader->connect (link);
    }
    catch (const RecursionSentinel::RecursionDetected&)
    {
        // Readers after the one that met the loop stay unconnected, and the false result makes
        // connectionAdded skip its listener call.
        loopDetected = true;
        return false;
    }

    return true;
}

void ModulatedParameter::disconnectReaders (ModulationSource::ParameterLink& link)
{
    const auto current = readers;
    for (auto* reader : current)
        if (std::find (readers.begin(), readers.end(), reader) != readers.end())
            reader->disconnect (link);
}

void ModulatedParameter::connectionAdded (ModulationSource& source, ModulatedDocument::Connection connection, int index)
{
    source.addListener (static_cast<ModulationSource::Listener*> (this));

    auto link = std::make_unique<ModulationSource::ParameterLink> (connection.node, connection.undoManager, *this, source);
    auto& added = *link;
    // An index outside the links is clamped: with two links, index 5 appends at 2 and -1 inserts
    // at 0.
    links.insert (links.begin() + std::clamp (index, 0, (int) links.size()), std::move (link));

    // On a loop the link stays: the caller removes the connection, which takes the link away.
    if (! connectReaders (added))
        return;

    callListeners();
}

void ModulatedParameter::connectionRemoved (int index)
{
    if (index >= 0 && index < (int) links.size())
    {
        auto& link = *links[(size_t) index];

        if (auto* source = link.source)
        {
            // Listening stops only with the last link to that source: with two links to one
            // source, removing one keeps the listener for the other.
            const auto sameSource = std::count_if (links.begin(), links.end(),
                                                   [source] (const auto& l) { return l->source == source; });
            if (sameSource == 1)
                source->removeListener (static_cast<ModulationSource::Listener*> (this));
        }

        // Before the link goes, so that no instance outlives it.
        disconnectReaders (link);

        auto removed = std::move (links[(size_t) index]);
        links.erase (links.begin() + index);
    }

    callListeners();
}

void ModulatedParameter::sourceInstanceAdded (ModulationSource& source)
{
    // Every link that names the source hands its new instance to the readers; a loop here only
    // sets loopDetected.
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i]->source == &source)
            connectReaders (*links[i]);
}

void ModulatedParameter::sourceInstanceRemoved (ModulationSource& source)
{
    for (auto& link : links)
        if (link->source == &source)
            disconnectReaders (*link);
}

void ModulatedParameter::notifyListeners()
{
    callListeners();
}

//==============================================================================
bool closesModulationLoop (ModulationSource& source, const Document* targetDocument)
{
    if (targetDocument == nullptr)
        return false;

    // Upstream from the source: every source that modulates one of its parameters, and so on.
    std::vector<ModulationSource*> seen { &source };
    // seen is both the visited set and the queue of a breadth-first walk, and each source enters
    // it once, so the walk ends. Example: if A already modulates a parameter of B, connecting B to
    // a parameter of A's document starts with seen = {B}, adds A from B's links, finds A's
    // document is the target, and returns true.
    for (size_t next = 0; next < seen.size(); ++next)
    {
        auto& upstream = *seen[next];
        if (&upstream.getDocument() == targetDocument)
            return true;

        for (auto* parameter : upstream.getFloatParameters())
            if (auto* modulated = dynamic_cast<ModulatedParameter*> (parameter))
                for (const auto& link : modulated->getLinks())
                    if (link->source != nullptr && std::find (seen.begin(), seen.end(), link->source) == seen.end())
                        seen.push_back (link->source);
    }

    return false;
}

bool connectModulation (ModulatedDocument::Connections& connections, ModulationSource& source,
                        ModulatedParameter& parameter, bool withUndo, bool zeroScale)
{
    juce::ValueTree node (ids::MODULATION);
    node.setProperty (ids::source, source.getId(), nullptr);
    node.setProperty (ids::scale, zeroScale ? 0.0 : 1.0, nullptr);

    auto* undoManager = connections.getUndoManager();

    // No node, no transaction: a refused or pointless connection leaves no trace in the history.
    parameter.loopDetected = false;

    auto paramNode = connections.getNode();
    if (! paramNode.isValid())
        return true;

    // Refused from the wiring of the patch, whether or not any reader would ever meet the loop,
    // before anything is begun that would have to be taken back.
    if (closesModulationLoop (source, parameter.getDocument()))
    {
        parameter.loopDetected = true;
        return false;
    }

    if (withUndo && undoManager != nullptr)
        undoManager->beginNewTransaction ("connect " + source.getDisplayName() + " to " + parameter.getName (100));

    paramNode.appendChild (node, undoManager);

    // The append reaches Connections, whose connectionAdded can meet a loop through readers or
    // listeners and set loopDetected; without one the connection stands.
    if (! parameter.loopDetected)
        return true;

    if (withUndo && undoManager != nullptr)
        undoManager->undoCurrentTransactionOnly();
    else
        paramNode.removeChild (node, undoManager);

    // Whatever happened above, the refused node must not stay.
    if (node.getParent() == paramNode)
        paramNode.removeChild (node, nullptr);

    return false;
}

float ModulatedParameter::plainValueOf (float normalised) const noexcept
{
    // One word, so that a value never pairs with another's argument.
    const auto argument = std::bit_cast<uint32_t> (normalised);
    // The low half holds the argument's bits and the high half the result. A repeat call with the
    // same bits returns the stored value without convertFrom0to1; any other argument recomputes
    // and overwrites both halves. Bits are compared, so 0.0 and -0.0 are cached apart.
    const auto last = lastPlainValue.load (std::memory_order_relaxed);
    if ((uint32_t) last == argument)
        return std::bit_cast<float> ((uint32_t) (last >> 32));

    const auto value = convertFrom0to1 (normalised);
    lastPlainValue.store ((uint64_t) std::bit_cast<uint32_t> (value) << 32 | argument, std::memory_order_relaxed);
    return value;
}

} // namespace tep
