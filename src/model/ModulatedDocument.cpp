/*
 * Binds the MODULATION children of each PARAM node to the modulation sources they name, for
 * parameters that can take connections. The document repairs non-finite depths in incoming states.
 * After a state is replaced, it rebinds the parameters and gives each connected parameter a new
 * Connections object. Each Connections follows its own PARAM node and resolves every child to a
 * source, reporting unknown ids and loops. It also keeps a wired flag per child, so that listeners
 * hear of added and removed links by their index among wired children only.
 */
#include "model/ModulatedDocument.h"

#include "model/FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // Built here as well as after every replaced state, so connected parameters hold connections
    // from the start.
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

std::optional<juce::String> ModulatedDocument::validateState (juce::ValueTree& newState)
{
    if (auto refusal = MappedDocument::validateState (newState))
        return refusal;

    // Only direct PARAM children are checked. Each one is matched by id to the current state's
    // node, from which a finite depth may be borrowed.
    for (const auto& param : newState)
    {
        if (! param.hasType (ids::PARAM))
            continue;

        const auto id = param.getProperty (idProperty).toString();
        const auto current = findChildWithId (state, id);

        for (auto connection : param)
        {
            if (! connection.hasType (ids::MODULATION) || ! connection.hasProperty (ids::scale)
                || std::isfinite ((double) connection.getProperty (ids::scale)))
                continue;

            // A non-finite depth times a source value of 0 is NaN: the parameter would be lost.
            const auto source = readSourceId (connection.getProperty (ids::source));
            // The fallback when nothing can be borrowed. For example, a new link from source 3
            // with depth inf, and no link from 3 in the current state, gets depth 1.
            juce::var scale (1.0);
            // Borrowed only from a link whose source reads to the same number, so "3" and 3 match.
            // A link with no readable source borrows nothing.
            for (const auto& existing : current)
                if (existing.hasType (ids::MODULATION) && source.has_value()
                    && readSourceId (existing.getProperty (ids::source)) == source
                    && std::isfinite ((double) existing.getProperty (ids::scale)))
                {
                    scale = existing.getProperty (ids::scale);
                    break;
                }

            reportRefusedEntry ("The depth " + connection.getProperty (ids::scale).toString() + " of the modulation of "
                                + nameOfEntry (id) + " by source " + connection.getProperty (ids::source).toString()
                                + " was not taken: it is not a finite number.");
            // Written into the incoming tree without undo.
            connection.setProperty (ids::scale, scale, nullptr);
        }
    }

    return std::nullopt;
}

// Accepts a non-negative whole number up to the int maximum, given as a number or as decimal
// digits. 7, 7.0, "7" and "007" give 7; -1, 2.5, "+7", " 7" and "2147483648" give none.
std::optional<int> ModulatedDocument::readSourceId (const juce::var& source)
{
    constexpr auto largest = (double) std::numeric_limits<int>::max();

    if (source.isInt() || source.isInt64() || source.isDouble())
    {
        const auto number = (double) source;
        if (number >= 0.0 && number <= largest && std::floor (number) == number)
            return (int) number;
        return std::nullopt;
    }

    if (source.isString())
    {
        const auto text = source.toString();
        // Ten digits at most keeps getLargeIntValue within int64 before the comparison below.
        if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
            return std::nullopt;

        const auto number = text.getLargeIntValue();
        if (number <= (juce::int64) largest)
            return (int) number;
    }

    return std::nullopt;
}

void ModulatedDocument::rebuildConnections()
{
    // Drop reports from the previous state are forgotten here.
    droppedConnections.clear();

    for (auto child : state)
    {
        if (! child.hasType (ids::PARAM))
            continue;

        // A PARAM node whose parameter is not a ConnectedParameter is skipped.
        auto* parameter = dynamic_cast<ConnectedParameter*> (getParameter (child.getProperty (idProperty).toString()));
        if (parameter == nullptr)
            continue;

        // Each parameter gets a new Connections that listens to its own node.
        parameter->replaceConnections (Connections (child, undoManager, &sources, this));
    }
}

//==============================================================================
ModulatedDocument::Connections::Connections (const juce::ValueTree& paramNode, juce::UndoManager* undoManagerToUse,
                                             ModulationSources* sourcesToUse, ModulatedDocument* reportTo)
    : node (paramNode), undoManager (undoManagerToUse), sources (sourcesToUse), document (reportTo)
{
    // The first wired flags are taken without reporting, so nothing is reported until forEach runs
    // or a child is added.
    for (const auto& child : node)
        wired.push_back (resolve (child, false) != nullptr);

    node.addListener (this);
}

ModulatedDocument::Connections::~Connections()
{
    node.removeListener (this);
}

// Both objects stop listening before any field moves, so no callback reaches a half-moved object.
// Afterwards only this object listens, to the moved node, and other is left with an invalid node
// and no flags.
ModulatedDocument::Connections& ModulatedDocument::Connections::operator= (Connections&& other) noexcept
{
    if (this != &other)
    {
        node.removeListener (this);
        other.node.removeListener (&other);

        node = std::exchange (other.node, juce::ValueTree());
        undoManager = std::exchange (other.undoManager, nullptr);
        sources = std::exchange (other.sources, nullptr);
        document = std::exchange (other.document, nullptr);
        listeners = std::move (other.listeners);
        wired = std::move (other.wired);
        other.wired.clear();

        node.addListener (this);
    }

    return *this;
}

void ModulatedDocument::Connections::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    // The list is made only for the first listener, so the child handlers below can skip notifying
    // while it is null.
    if (listeners == nullptr)
        listeners = std::make_unique<OrderedListenerList<Listener>>();

    listeners->add (listener);
}

void ModulatedDocument::Connections::removeListener (Listener* listener)
{
    if (listeners != nullptr)
        listeners->remove (listener);
}

ModulationSource* ModulatedDocument::Connections::resolve (const juce::ValueTree& child, bool report) const
{
    if (! child.hasType (ids::MODULATION))
        return nullptr;

    // A missing id, or one that is no source number, names no source; it must not fall back on
    // any other one.
    const auto idText = child.getProperty (ids::source).toString();
    const auto id = readSourceId (child.getProperty (ids::source));

    ModulationSource* source = nullptr;
    if (id.has_value() && sources != nullptr)
        source = sources->findSourceById (*id);

    // A loop (from a patch file, say) would end every preparation of the processors that read it.
    juce::String reason = "there is no such modulation source";
    // A source that exists is still refused if linking it to this document would close a loop. The
    // report then gives that reason instead of an unknown source.
    if (source != nullptr && sources->closesLoop (*source, document))
    {
        source = nullptr;
        reason = "it would close a modulation loop";
    }

    if (source == nullptr && report && document != nullptr)
    {
        const auto parameterId = node.getProperty (Document::idProperty).toString();

        document->reportDroppedConnection (
            "The modulation of " + document->nameOfEntry (parameterId) + " by "
            + (idText.isNotEmpty() ? "source " + idText : juce::String ("no source"))
            + " was dropped: " + reason + ".");
    }

    return source;
}

// Counts the wired children before childIndex, clamped to the flags present. For example, with
// flags {true, false, true}, child 2 is link 1.
int ModulatedDocument::Connections::wiredIndex (int childIndex) const
{
    const auto end = wired.begin() + std::clamp (childIndex, 0, (int) wired.size());
    return (int) std::count (wired.begin(), end, true);
}

void ModulatedDocument::Connections::forEach (const std::function<void (int, ModulationSource&, Connection)>& function)
{
    // Every child is resolved again, with reporting, and the flags are rebuilt before any call.
    // The index passed counts only resolved children, in node order, over a list fixed before the
    // function runs.
    std::vector<juce::ValueTree> children;
    std::vector<ModulationSource*> found;
    wired.clear();

    for (const auto& child : node)
    {
        auto* source = resolve (child, true);
        children.push_back (child);
        found.push_back (source);
        wired.push_back (source != nullptr);
    }

    int index = 0;
    for (size_t k = 0; k < children.size(); ++k)
        if (found[k] != nullptr)
            function (index++, *found[k], Connection { children[k], undoManager });
}

void ModulatedDocument::Connections::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != node)
        return;

    // indexOf gives -1 when the child is no longer in the node; it is then not tracked.
    const auto childIndex = node.indexOf (child);
    if (childIndex < 0)
        return;

    auto* source = resolve (child, true);

    // If the flags have fallen behind the node, the gap is padded as unwired so that the insert
    // lands at childIndex.
    if ((int) wired.size() < childIndex)
        wired.resize ((size_t) childIndex, false);

    wired.insert (wired.begin() + childIndex, source != nullptr);

    if (source == nullptr || listeners == nullptr)
        return;

    // The new link's index counts only the wired children before it. For example, flags {true,
    // false} before the new child give index 1.
    const auto index = wiredIndex (childIndex);
    const Connection connection { child, undoManager };
    listeners->call ([&] (Listener& l) { l.connectionAdded (*source, connection, index); });
}

void ModulatedDocument::Connections::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int formerIndex)
{
    if (parent != node || formerIndex < 0 || formerIndex >= (int) wired.size())
        return;

    const auto wasWired = wired[(size_t) formerIndex];
    // Taken before the erase, so the index counts the wired children before the removed one. Only
    // the removal of a wired child is told to listeners.
    const auto index = wiredIndex (formerIndex);
    wired.erase (wired.begin() + formerIndex);

    if (wasWired && listeners != nullptr)
        listeners->call ([index] (Listener& l) { l.connectionRemoved (index); });
}

void ModulatedDocument::Connections::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    // The links keep their order; only the bookkeeping of which children are wired follows.
    if (parent != node || oldIndex < 0 || newIndex < 0 || oldIndex >= (int) wired.size()
        || newIndex >= (int) wired.size())
        return;

    // The flag moves with its child, so later indices stay aligned; no listener is called.
    const bool flag = wired[(size_t) oldIndex];
    wired.erase (wired.begin() + oldIndex);
    wired.insert (wired.begin() + newIndex, flag);
}

} // namespace tep
