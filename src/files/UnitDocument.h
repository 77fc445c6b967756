#pragma once

#include "model/ModuleDocument.h"
#include "model/Notifier.h"
#include "model/OrderedListenerList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace tep::common
{

// The document of one unit. Besides the unit's parameters and data it mirrors the eight user
// snapshots stored in the tree's "presets" element into ready-made records that the audio thread
// reads during a recall, holds the unit type's eight factory snapshots that stand in for snapshots
// never written, and applies the data values of a recalled snapshot on the message thread.
//
// Snapshots are numbered 0 to 7 here and in the tree; the interface and the undo names count 1 to 8.
class UnitDocument : public ModuleDocument,
                     public Notifier,
                     public Notifier::PooledTimerListener<30>
{
public:
    // One snapshot: plain parameter values (on/off parameters first) and data values.
    struct Preset
    {
        std::vector<std::pair<juce::Identifier, float>> parameters;
        std::vector<std::pair<juce::Identifier, juce::var>> data;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The user snapshots changed: the state was replaced or a snapshot element came or went.
        virtual void presetsChanged() {}
        // Snapshot n was written by writePreset.
        virtual void presetWritten (int n) {}
    };

    // Follows the current tree's "presets" element and keeps the user records in step with it.
    class PresetsListener : public Document::Listener,
                            public juce::ValueTree::Listener
    {
    public:
        explicit PresetsListener (UnitDocument& owner) : document (owner) {}
        ~PresetsListener() override;

        void stateReplaced (Document&) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

        const juce::ValueTree& getPresets() const noexcept { return presets; }

    private:
        void childChanged (const juce::ValueTree& parent, const juce::ValueTree& child);

        juce::ValueTree presets;
        UnitDocument& document;
    };

    // Audio thread, for the length of one recall: the user records read through it stay alive
    // until it is gone, whatever the message thread replaces meanwhile. Never allocates or waits.
    class RecallScope
    {
    public:
        explicit RecallScope (UnitDocument& owner) noexcept;
        ~RecallScope();

        // User record n when present, else factory record n (n from 0 to 7).
        const Preset& getPreset (int n) const noexcept;

        // Hands the recalled record (one got from getPreset) to the message thread, which applies
        // its data values at its next poll, and raises the document's Notifier.
        void setPendingPreset (const Preset& preset) noexcept;

        RecallScope (const RecallScope&) = delete;
        RecallScope& operator= (const RecallScope&) = delete;

    private:
        UnitDocument& document;
    };

    static constexpr int numPresets = 8;

    // excludedIds: what snapshots never hold; kept by reference, it must outlive the document.
    // The factory records are read for the state type as module tag.
    UnitDocument (juce::AudioProcessor& processor,
                  ModulationSources& sources,
                  juce::UndoManager* undoManager,
                  const juce::Identifier& stateType,
                  juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                  const std::map<juce::Identifier, juce::var>& dataDefaults,
                  const std::vector<juce::Identifier>& excludedIds);
    ~UnitDocument() override;

    // The base's validation, then the snapshots' by the same rules: elements of "presets" that
    // name no snapshot 0 to 7, and entries of a snapshot that name no entry of the unit, are of
    // another type or are excluded from snapshots, are dropped; a snapshot written twice, an
    // entry written twice in a snapshot and a parameter value that is not a finite number are
    // reported (getRefusedEntries) and dropped; a PARAM stored as DATA or the reverse is refused.
    std::optional<juce::String> validateState (juce::ValueTree& newState) override;

    // A record of the PARAM and DATA children of the tree: a stored snapshot, a factory snapshot or
    // the unit's live state. Excluded ids, locked parameters and ids that name no parameter of the
    // unit are skipped; on/off (meta) parameters come first, the others keep their order.
    static Preset readPreset (const UnitDocument& document, const juce::ValueTree& tree);

    // The element name of snapshot n: "preset_" and the number.
    static juce::Identifier presetElementName (int n);
    // The number of a snapshot element's name, or -1 when the name is not one.
    static int presetNumber (const juce::Identifier& elementName);

    // Message thread.
    bool hasPreset (int n) const noexcept;
    // User record n, null when absent. Valid until the next change of the "presets" element.
    const Preset* getUserPreset (int n) const noexcept;
    const Preset& getFactoryPreset (int n) const noexcept { return factoryPresets[(size_t) n]; }
    const std::vector<juce::Identifier>& getExcludedIds() const noexcept { return *excludedIds; }
    juce::ValueTree getPresetsTree() const { return presetsListener.getPresets(); }

    // Stores the live state as snapshot n in one undo transaction named "write Preset " and n + 1,
    // replacing the element of n, then tells the listeners presetWritten (n).
    void writePreset (int n);
    // Removes snapshot n in one undo transaction named "clear Preset " and n + 1; the unit then
    // falls back to factory snapshot n.
    void clearPreset (int n);
    // Removes the element of snapshot n within the current transaction.
    void removePresetElement (int n);

    using ModuleDocument::addListener;
    using ModuleDocument::removeListener;
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Sets the data values of the last recalled record through the document's values. The record
    // stays pending. Message thread, called by the 30 Hz poll after a recall.
    void applyPendingPresetData();
    void notifierCallback() override;

    // Records replaced while a recall could still read them; freed by the message thread once no
    // recall runs and none of them is pending. For tests.
    size_t getNumRetiredPresets() const noexcept { return retiredPresets.size(); }

private:
    friend class PresetsListener;

    // Validates the entries of snapshot n's element (see validateState).
    std::optional<juce::String> validatePresetElement (juce::ValueTree& element, int n);

    // Message thread: re-reads user record n from the first element of that number, or makes it
    // absent. The replaced record is retired, never freed while a recall may hold it.
    void refreshPreset (int n);
    void freeRetiredPresets();

    OrderedListenerList<Listener> listeners;
    PresetsListener presetsListener { *this };
    const std::vector<juce::Identifier>* excludedIds;
    std::array<std::atomic<const Preset*>, numPresets> presets {};
    std::array<Preset, numPresets> factoryPresets;
    std::atomic<const Preset*> pendingPreset { nullptr };

    // Recalls running now (the audio thread's RecallScopes).
    std::atomic<int32_t> activeRecalls { 0 };
    std::vector<const Preset*> retiredPresets;
};

} // namespace tep::common
