/*
 * Keeps a unit's snapshots. Each of the numPresets slots holds either a user record, read from a
 * "preset_N" element under the state's "presets" child, or the factory preset for that slot.
 * PresetsListener follows changes to that tree and calls refreshPreset, which builds a new Preset
 * and swaps it into an atomic slot. The old record is retired rather than deleted while any
 * RecallScope is counted. A RecallScope reads records and marks one as pending. notifierCallback
 * then writes that record's data entries into the tree and frees retired records. validateState
 * cleans up the snapshot elements of a state before it is adopted.
 */
#include "files/UnitDocument.h"

#include "files/FactoryPresets.h"
#include "model/FastMath.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tep::common
{

namespace
{
const juce::Identifier presetsType { "presets" };
const juce::String presetPrefix { "preset_" };

// Valid slots run from 0 to numPresets - 1.
bool isValidNumber (int n) noexcept
{
    return n >= 0 && n < UnitDocument::numPresets;
}
} // namespace

UnitDocument::UnitDocument (juce::AudioProcessor& processorToUse,
                            ModulationSources& sourcesToUse,
                            juce::UndoManager* undoManagerToUse,
                            const juce::Identifier& stateType,
                            juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                            const std::map<juce::Identifier, juce::var>& dataDefaults,
                            const std::vector<juce::Identifier>& excludedIdsToUse)
    : ModuleDocument (processorToUse, sourcesToUse, undoManagerToUse, stateType, std::move (parameters), dataDefaults),
      Notifier::PooledTimerListener<30> ({ static_cast<Notifier*> (this) }),
      excludedIds (&excludedIdsToUse)
{
    // One factory preset per slot, built once from the name of the state type. It is the fallback
    // whenever a slot has no user record.
    for (int n = 0; n < numPresets; ++n)
        factoryPresets[(size_t) n] = getFactoryUnitPreset (*this, stateType.toString(), n);

    // The immediate stateReplaced creates "presets" when missing and reads the user records.
    Document::addListener (&presetsListener);
    startPolling();
}

UnitDocument::~UnitDocument()
{
    // Polling stops and the listener is removed first, so no callback or tree change can touch the
    // records while they are deleted.
    stopPolling();
    Document::removeListener (&presetsListener);

    // No recall runs any more: everything can go.
    for (auto& preset : presets)
        delete preset.exchange (nullptr);

    for (const auto* preset : retiredPresets)
        delete preset;
}

juce::Identifier UnitDocument::presetElementName (int n)
{
    // For example, slot 3 is "preset_3".
    return presetPrefix + juce::String (n);
}

// The inverse of presetElementName. Only "preset_" followed by exactly one digit that is a valid
// slot gives a number. "preset_03", "preset_10" and "preset_x" all give -1.
int UnitDocument::presetNumber (const juce::Identifier& elementName)
{
    const auto name = elementName.toString();
    if (! name.startsWith (presetPrefix))
        return -1;

    const auto digits = name.substring (presetPrefix.length());
    if (digits.length() != 1 || ! digits.containsOnly ("0123456789"))
        return -1;

    const auto n = digits.getIntValue();
    return isValidNumber (n) ? n : -1;
}

std::optional<juce::String> UnitDocument::validateState (juce::ValueTree& newState)
{
    // The base class validates first, and its refusal is returned unchanged.
    if (auto refusal = ModuleDocument::validateState (newState))
        return refusal;

    auto element = newState.getChildWithName (presetsType);
    std::array<bool, numPresets> seen {};
    // Elements to drop are collected during the loop and removed after it, so the iteration never
    // sees the children shift.
    juce::Array<juce::ValueTree> dropped;

    for (auto snapshot : element)
    {
        const auto n = presetNumber (snapshot.getType());
        // Elements that are not named "preset_N" are dropped without a report.
        if (n < 0)
        {
            dropped.add (snapshot);
            continue;
        }

        // Recalls and clears take the first; the others would only be saved back.
        if (seen[(size_t) n])
        {
            reportRefusedEntry ("Snapshot " + juce::String (n + 1) + " appears more than once: only the first was kept.");
            dropped.add (snapshot);
            continue;
        }

        seen[(size_t) n] = true;
        // One refused snapshot refuses the whole state. The return happens before the collected
        // elements are removed.
        if (auto refusal = validatePresetElement (snapshot, n))
            return refusal;
    }

    removeChildrenInOrder (element, dropped);
    return std::nullopt;
}

std::optional<juce::String> UnitDocument::validatePresetElement (juce::ValueTree& element, int n)
{
    const auto& excluded = getExcludedIds();
    const auto where = " in snapshot " + juce::String (n + 1);
    std::set<juce::String> seen;
    juce::Array<juce::ValueTree> dropped;

    for (auto entry : element)
    {
        const auto id = entry.getProperty (idProperty).toString();
        // The entry's counterpart in the unit's live state. An empty id gives an invalid tree, so
        // that entry is dropped.
        const auto own = id.isNotEmpty() ? findChildWithId (state, id) : juce::ValueTree();
        const auto isExcluded = std::any_of (excluded.begin(), excluded.end(), [&id] (const auto& e) { return e.toString() == id; });

        // Dropped without a report: children that are neither PARAM nor DATA, ids the unit does
        // not hold as PARAM or DATA, and excluded ids.
        if (! (entry.hasType (ids::PARAM) || entry.hasType (ids::DATA)) || ! (own.hasType (ids::PARAM) || own.hasType (ids::DATA))
            || isExcluded)
        {
            dropped.add (entry);
            continue;
        }

        // A DATA entry named like a parameter would set the parameter's value, unchecked, on recall.
        if (entry.getType() != own.getType())
            return "identifier " + id + " should be a " + own.getType().toString() + " but is a " + entry.getType().toString() + where;

        // For a repeated id the first entry is kept and each later one is reported and dropped.
        if (! seen.insert (id).second)
        {
            reportRefusedEntry ((entry.hasType (ids::PARAM) ? "The parameter " : "The entry ") + nameOfEntry (id)
                                + " appears more than once" + where + ": only the first was kept.");
            dropped.add (entry);
            continue;
        }

        // A PARAM value such as NaN or infinity is reported and dropped. DATA values are not
        // checked here.
        if (entry.hasType (ids::PARAM) && ! std::isfinite ((double) entry.getProperty (valueProperty)))
        {
            reportRefusedEntry ("The value " + entry.getProperty (valueProperty).toString() + " of " + nameOfEntry (id) + where
                                + " was not taken: it is not a finite number.");
            dropped.add (entry);
        }
    }

    removeChildrenInOrder (element, dropped);
    return std::nullopt;
}

// Builds a record from a tree, either the live state or a snapshot element. PARAM children become
// float parameter values and DATA children become var data. Other child types, empty ids, excluded
// ids, locked parameters and parameters unknown to the processor are skipped.
UnitDocument::Preset UnitDocument::readPreset (const UnitDocument& document, const juce::ValueTree& tree)
{
    Preset preset;
    const auto& excluded = document.getExcludedIds();

    for (const auto& child : tree)
    {
        const auto isParam = child.hasType (ids::PARAM);
        if (! isParam && ! child.hasType (ids::DATA))
            continue;

        const auto idText = child.getProperty (idProperty).toString();
        if (idText.isEmpty())
            continue;

        const juce::Identifier id (idText);
        if (std::find (excluded.begin(), excluded.end(), id) != excluded.end())
            continue;

        if (isParam)
        {
            // A locked parameter is left out of the record, so a recall built from it leaves that
            // parameter as it is. Because writePreset also reads through here, a locked parameter
            // is never written into a snapshot either.
            if ((bool) child.getProperty (ids::locked) || document.getParameter (idText) == nullptr)
                continue;

            preset.parameters.emplace_back (id, (float) (double) child.getProperty (valueProperty));
        }
        else
        {
            preset.data.emplace_back (id, child.getProperty (valueProperty));
        }
    }

    // A voice switch prepares the ramps of its linked parameters, so it must be applied first.
    std::stable_partition (preset.parameters.begin(), preset.parameters.end(), [&document] (const auto& entry) {
        return document.getParameter (entry.first.toString())->isMetaParameter();
    });

    return preset;
}

bool UnitDocument::hasPreset (int n) const noexcept
{
    return getUserPreset (n) != nullptr;
}

const UnitDocument::Preset* UnitDocument::getUserPreset (int n) const noexcept
{
    // Null for an invalid number or an empty slot. Factory presets never count here.
    return isValidNumber (n) ? presets[(size_t) n].load() : nullptr;
}

void UnitDocument::writePreset (int n)
{
    if (! isValidNumber (n))
        return;

    // Parameter values reach the tree on a timer: bring them in first, outside the transaction.
    flushParameterValues();

    // The transaction is named with the number starting at 1: slot 0 gives "write Preset 1".
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("write Preset " + juce::String (n + 1));

    // The record is read from the live state, so the same filters decide what a snapshot stores.
    const auto record = readPreset (*this, state);

    // The element is built while detached and without undo, so the transaction records only its
    // removal and its insertion.
    juce::ValueTree element (presetElementName (n));
    for (const auto& [id, value] : record.parameters)
    {
        juce::ValueTree param (ids::PARAM);
        param.setProperty (idProperty, id.toString(), nullptr);
        param.setProperty (valueProperty, value, nullptr);
        element.appendChild (param, nullptr);
    }
    for (const auto& [id, value] : record.data)
    {
        juce::ValueTree data (ids::DATA);
        data.setProperty (idProperty, id.toString(), nullptr);
        data.setProperty (valueProperty, value, nullptr);
        element.appendChild (data, nullptr);
    }

    // Each removal and the insertion reach PresetsListener, which refreshes slot n and calls
    // presetsChanged before presetWritten is sent.
    removePresetElement (n);
    getPresetsTree().appendChild (element, undoManager);

    listeners.call ([n] (Listener& l) { l.presetWritten (n); });
}

void UnitDocument::clearPreset (int n)
{
    if (! isValidNumber (n))
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("clear Preset " + juce::String (n + 1));

    removePresetElement (n);
}

void UnitDocument::removePresetElement (int n)
{
    auto tree = getPresetsTree();
    const auto name = presetElementName (n);

    // A hand-edited file may hold the same number twice: none may survive a clear.
    for (auto child = tree.getChildWithName (name); child.isValid(); child = tree.getChildWithName (name))
        tree.removeChild (child, undoManager);
}

void UnitDocument::addListener (Listener* listener)
{
    listeners.add (listener);
}

void UnitDocument::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void UnitDocument::applyPendingPresetData()
{
    // Only the data entries of the pending record are written here, through the tree values looked
    // up by id.
    if (const auto* preset = pendingPreset.load())
    {
        for (const auto& [id, value] : preset->data)
        {
            auto target = getValueById (id.toString());
            target = value;
        }
    }

    // Retired records are also freed here, on a later callback, when no recall was running at the
    // time of the swap.
    freeRetiredPresets();
}

void UnitDocument::notifierCallback()
{
    applyPendingPresetData();
}

void UnitDocument::refreshPreset (int n)
{
    // When the element is missing the slot becomes null, and recalls then use the factory preset.
    const auto element = getPresetsTree().getChildWithName (presetElementName (n));
    const auto* fresh = element.isValid() ? new Preset (readPreset (*this, element)) : nullptr;

    // The swap publishes the new record in a single step. The old record is kept, because a recall
    // may still be reading it.
    if (const auto* old = presets[(size_t) n].exchange (fresh))
        retiredPresets.push_back (old);

    freeRetiredPresets();
}

void UnitDocument::freeRetiredPresets()
{
    // A recall that began before a record was replaced may still read it. Once none runs, later
    // recalls see only the new records, and the one pending record is the only old one in use.
    if (retiredPresets.empty() || activeRecalls.load() != 0)
        return;

    // The pending record stays alive even after it has been retired, because
    // applyPendingPresetData still reads it.
    const auto* pending = pendingPreset.load();
    std::erase_if (retiredPresets, [pending] (const Preset* preset) {
        if (preset == pending)
            return false;

        delete preset;
        return true;
    });
}

//==============================================================================
UnitDocument::PresetsListener::~PresetsListener()
{
    presets.removeListener (this);
}

void UnitDocument::PresetsListener::stateReplaced (Document&)
{
    // The "presets" child is created without undo when the new state lacks it, so that the slots
    // always have a tree to follow.
    auto found = document.state.getChildWithName (presetsType);
    if (! found.isValid())
    {
        found = juce::ValueTree (presetsType);
        document.state.appendChild (found, nullptr);
    }

    // The listener moves from the old "presets" tree to the new one, so changes to the replaced
    // tree are no longer followed.
    presets.removeListener (this);
    presets = found;
    presets.addListener (this);

    // A snapshot missing from the new tree is absent: keeping the old record would recall (and
    // show) a snapshot that the patch does not hold.
    for (int n = 0; n < numPresets; ++n)
        document.refreshPreset (n);

    document.listeners.call ([] (UnitDocument::Listener& l) { l.presetsChanged(); });
}

void UnitDocument::PresetsListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    childChanged (parent, child);
}

void UnitDocument::PresetsListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    childChanged (parent, child);
}

void UnitDocument::PresetsListener::childChanged (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    // Changes inside a snapshot element, or of other elements, are not followed.
    if (parent != presets)
        return;

    // Children that are not named "preset_N" cause no refresh. When one of two same-named elements
    // goes, the refresh reads whichever one remains.
    const auto n = presetNumber (child.getType());
    if (n < 0)
        return;

    document.refreshPreset (n);
    document.listeners.call ([] (UnitDocument::Listener& l) { l.presetsChanged(); });
}

//==============================================================================
UnitDocument::RecallScope::RecallScope (UnitDocument& owner) noexcept : document (owner)
{
    // While this count is not zero, freeRetiredPresets deletes nothing.
    document.activeRecalls.fetch_add (1);
}

UnitDocument::RecallScope::~RecallScope()
{
    document.activeRecalls.fetch_sub (1);
}

const UnitDocument::Preset& UnitDocument::RecallScope::getPreset (int n) const noexcept
{
    // The number is clamped: -1 reads slot 0, and 99 reads the last slot. A user record wins over
    // the factory preset.
    const auto index = (size_t) juce::jlimit (0, numPresets - 1, n);
    if (const auto* user = document.presets[index].load())
        return *user;

    return document.factoryPresets[index];
}

void UnitDocument::RecallScope::setPendingPreset (const Preset& preset) noexcept
{
    // Stored while the scope still counts, so the message thread never frees a record that is
    // about to become pending.
    document.pendingPreset.store (&preset);
    // notify leads to notifierCallback, which applies the pending record's data entries.
    document.notify();
}

} // namespace tep::common
