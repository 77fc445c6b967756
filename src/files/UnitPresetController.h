#pragma once

#include "files/UnitDocument.h"
#include "model/FloatParameter.h"
#include "model/Notifier.h"

#include <atomic>
#include <cstdint>

namespace tep::common
{

// Follows the snapshot recalls of one unit for its interface: which snapshot is current, how many
// parameter morphs towards it still run, and when the user moved away from it by changing a
// parameter. It listens to the ramps of every parameter that snapshots can hold, except while a
// state is being installed, and raises its Notifier whenever what it shows changes.
class UnitPresetController : public FloatParameter::RampListener,
                             public Notifier,
                             public Document::Listener
{
public:
    // The unit holds the parameters and the document; both must outlive the controller. The
    // document has a "preset" parameter: the recalled snapshot number plus one, 0 for none.
    UnitPresetController (juce::AudioProcessor& unit, UnitDocument& document);
    ~UnitPresetController() override;

    // Any thread; never allocate or wait.
    void rampInterrupted() override;
    void rampStarted() override;
    void rampEnded() override;

    void stateAboutToBeReplaced (Document&) override;
    void stateReplaced (Document&) override;

    // Audio thread, once per 64-sample block: recalls snapshot p - 1 when the "preset" reading p
    // (truncated) names one other than the last recalled. Every parameter of the record that is not
    // locked morphs to its value by step (a fraction of the way per block); data values follow on
    // the message thread. Never allocates or waits.
    void recall (int p, float step) noexcept;

    // The snapshot area's operations, message thread.
    // Recalls snapshot n, also when it is current: "load Preset " and n + 1.
    void loadPreset (int n);
    // Stores the live state as snapshot n: "write Preset " and n + 1.
    void writePreset (int n);
    // Removes snapshot n, leaving no snapshot current: "clear Preset " and n + 1.
    void clearPreset (int n);

    UnitDocument& getDocument() const noexcept { return document; }

    juce::AudioProcessor& wrapper;
    juce::UndoManager* const undoManager;
    // The number last recalled by the audio thread; -1 for none and after a load request.
    std::atomic<int32_t> lastRecalledIndex { -1 };
    // The number shown as current; -1 for none.
    std::atomic<int32_t> currentIndex { -1 };
    // Parameter morphs running.
    std::atomic<int32_t> activeRamps { 0 };

private:
    void setRampListeners (FloatParameter::RampListener* listener);
    // Sets "preset" through the tree, so that it joins the current undo transaction.
    void setPresetValue (int value);

    UnitDocument& document;
    FloatParameter* presetParameter;
};

} // namespace tep::common
