#include "files/UnitPresetController.h"

#include <algorithm>

namespace tep::common
{

namespace
{
const juce::String presetId { "preset" };
} // namespace

UnitPresetController::UnitPresetController (juce::AudioProcessor& unit, UnitDocument& documentToUse)
    : wrapper (unit),
      undoManager (documentToUse.undoManager),
      document (documentToUse),
      presetParameter (dynamic_cast<FloatParameter*> (documentToUse.getParameter (presetId)))
{
    jassert (presetParameter != nullptr);

    // The immediate stateReplaced makes this the ramp listener.
    document.addListener (static_cast<Document::Listener*> (this));
}

UnitPresetController::~UnitPresetController()
{
    document.removeListener (static_cast<Document::Listener*> (this));
    setRampListeners (nullptr);
}

void UnitPresetController::setRampListeners (FloatParameter::RampListener* listener)
{
    const auto& excluded = document.getExcludedIds();

    for (auto* parameter : wrapper.getParameters())
    {
        auto* floatParameter = dynamic_cast<FloatParameter*> (parameter);
        if (floatParameter == nullptr || floatParameter == presetParameter)
            continue;

        // Parameters that snapshots never hold cannot move the unit away from a snapshot.
        const juce::Identifier id (floatParameter->getParameterID());
        if (std::find (excluded.begin(), excluded.end(), id) != excluded.end())
            continue;

        floatParameter->setRampListener (listener);
    }
}

void UnitPresetController::rampInterrupted()
{
    if (presetParameter != nullptr)
    {
        // Stored without the host and without undo; the notifier brings the tree along.
        presetParameter->SmoothedParameter::setValue (0.0f);
        presetParameter->notifyValueChanged();
    }

    currentIndex.store (-1);
    notify();
}

void UnitPresetController::rampStarted()
{
    if (activeRamps.fetch_add (1) == 0)
        notify();
}

void UnitPresetController::rampEnded()
{
    // Never below 0: a morph that started before the listener was set may still end here.
    auto count = activeRamps.load();
    while (count > 0 && ! activeRamps.compare_exchange_weak (count, count - 1))
    {
    }

    if (count == 1)
        notify();
}

void UnitPresetController::stateAboutToBeReplaced (Document&)
{
    setRampListeners (nullptr);
}

void UnitPresetController::stateReplaced (Document&)
{
    setRampListeners (this);
}

void UnitPresetController::recall (int p, float step) noexcept
{
    if (p <= 0 || p > UnitDocument::numPresets || p - 1 == lastRecalledIndex.load())
        return;

    const auto n = p - 1;
    lastRecalledIndex.store (n);
    currentIndex.store (n);

    UnitDocument::RecallScope scope (document);
    const auto& preset = scope.getPreset (n);

    for (const auto& [id, value] : preset.parameters)
    {
        auto* parameter = dynamic_cast<FloatParameter*> (document.getParameter (id.toString()));
        if (parameter == nullptr || parameter->isLocked())
            continue;

        parameter->startRamp (value, step);
    }

    scope.setPendingPreset (preset);
    notify();
}

void UnitPresetController::loadPreset (int n)
{
    if (n < 0 || n >= UnitDocument::numPresets)
        return;

    // Loading the current snapshot again recalls it again.
    lastRecalledIndex.store (-1);

    // The tree must hold the parameter's current value, or a write of an equal-looking value would
    // not reach the parameter. Outside the transaction, which holds only the snapshot operation.
    document.flushParameterValues();
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("load Preset " + juce::String (n + 1));

    setPresetValue (n + 1);
}

void UnitPresetController::writePreset (int n)
{
    document.writePreset (n);
}

void UnitPresetController::clearPreset (int n)
{
    if (n < 0 || n >= UnitDocument::numPresets)
        return;

    currentIndex.store (-1);
    notify();

    document.flushParameterValues();
    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("clear Preset " + juce::String (n + 1));

    if (presetParameter != nullptr && presetParameter->convertFrom0to1 (presetParameter->getValue()) != 0.0f)
        setPresetValue (0);

    document.removePresetElement (n);
}

void UnitPresetController::setPresetValue (int value)
{
    if (auto node = Document::findChildWithId (document.state, presetId); node.isValid())
        node.setProperty (Document::valueProperty, (double) value, undoManager);
}

} // namespace tep::common
