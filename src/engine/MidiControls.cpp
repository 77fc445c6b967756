#include "engine/MidiControls.h"

#include "model/FastMath.h"
#include "model/FloatParameter.h"
#include "model/MappedDocument.h"

#include <algorithm>

namespace tep::common
{

MidiControls::Learner::Learner (FloatParameter& parameterToLearn, juce::UndoManager& undoManagerToUse)
    : Notifier::TimerListener (10, {}),
      undoManager (undoManagerToUse),
      parameter (parameterToLearn),
      document (parameterToLearn.getDocument())
{
    // The Notifier base exists only now. Nothing to report until a control is captured.
    subscribe (*this, false);
}

MidiControls::Learner::~Learner()
{
    callback = nullptr;

    // A newer learn of the same parameter has already taken its place.
    if (parameter.getAssignmentLearner() == this)
        parameter.setAssignmentLearner (nullptr);

    stopTimer();
    // The Notifier base goes before the listener base.
    unsubscribeAll();
}

void MidiControls::Learner::notifierCallback()
{
    if (! callback)
        return;

    // The callback may finish the learn, which deletes this learner and its callback.
    const auto call = callback;
    call (control.load());
}

void MidiControls::Learner::capture (MidiControl& captured) noexcept
{
    control.store (&captured);
    notify();
}

//==============================================================================
MidiControls::MidiControls (juce::UndoManager& undoManagerToUse, ModuleGraphProcessor& unitChainToFollow,
                            ModulationGraphProcessor& modulationChainToFollow,
                            juce::Array<MappedDocument*>&& documentsToFollow)
    : Mappings (unitChainToFollow, modulationChainToFollow, std::move (documentsToFollow)),
      undoManager (undoManagerToUse)
{
    for (int c = 0; c < numChannels; ++c)
    {
        pitchControls[(size_t) c].channel = c + 1;

        for (int n = 0; n < numNumbers; ++n)
        {
            auto& cc = ccControls[(size_t) c][(size_t) n];
            cc.channel = c + 1;
            cc.number = n;

            auto& note = noteControls[(size_t) c][(size_t) n];
            note.channel = c + 1;
            note.number = n;
        }
    }

    forEachControl ([this] (MidiControl& control) { control.addListener (this); });

    // Only now can the replays of the chains and documents attach controls.
    startFollowing();
}

MidiControls::~MidiControls()
{
    stopFollowing();

    // The audio thread no longer runs: no need for the learn lock.
    learner.reset();
    learnListeners.reset();

    detachAll();
    cancelPendingUpdate();
}

void MidiControls::detachAll()
{
    for (auto& bank : noteControls)
        for (auto& control : bank)
            control.detach();

    for (auto& bank : ccControls)
        for (auto& control : bank)
            control.detach();

    for (auto& control : pitchControls)
        control.detach();
}

MidiControl* MidiControls::getControl (const juce::String& key)
{
    // Keys are "<channel>/cc:<number>", "<channel>/pitch" and "<channel>/note:<number>". The key is
    // parsed to find the one candidate, which must then give back exactly the same text.
    const auto slash = key.indexOfChar ('/');
    if (slash <= 0)
        return nullptr;

    const auto channel = key.substring (0, slash).getIntValue();
    if (channel < 1 || channel > numChannels)
        return nullptr;

    const auto rest = key.substring (slash + 1);
    const auto c = (size_t) (channel - 1);
    MidiControl* candidate = nullptr;

    const auto numberAfter = [&rest] (int prefixLength) { return rest.substring (prefixLength).getIntValue(); };

    if (rest == "pitch")
    {
        candidate = &pitchControls[c];
    }
    else if (rest.startsWith ("cc:"))
    {
        const auto number = numberAfter (3);
        if (number >= 0 && number < numNumbers)
            candidate = &ccControls[c][(size_t) number];
    }
    else if (rest.startsWith ("note:"))
    {
        const auto number = numberAfter (5);
        if (number >= 0 && number < numNumbers)
            candidate = &noteControls[c][(size_t) number];
    }

    if (candidate == nullptr || candidate->getKey() != key)
        return nullptr;

    return candidate;
}

void MidiControls::forEachTarget (const std::function<void (MappableParameter&)>& function)
{
    // A write that changes nothing: a copy the audio thread never sees, which the function may
    // outlast by changing the mappings.
    const auto copy = targets.beginWrite();
    targets.endWrite();

    for (auto* control : copy)
        if (auto* parameter = control->getParameter())
            function (*parameter);
}

void MidiControls::addLearnListener (LearnListener* listener)
{
    if (listener == nullptr)
        return;

    if (learnListeners == nullptr)
        learnListeners = std::make_unique<OrderedListenerList<LearnListener>>();

    learnListeners->add (listener);

    if (learner != nullptr)
        listener->learnStarted (learner.get());
}

void MidiControls::removeLearnListener (LearnListener* listener)
{
    if (learnListeners != nullptr)
        learnListeners->remove (listener);
}

void MidiControls::learnRequested (FloatParameter* parameter)
{
    if (parameter == nullptr)
        return;

    auto fresh = std::make_unique<Learner> (*parameter, undoManager);

    // The lock is held only for the pointer swaps, so that the audio thread never waits on
    // listeners; once swapped out, the old learner is out of the audio thread's reach.
    std::unique_ptr<Learner> previous;
    {
        const juce::SpinLock::ScopedLockType sl (learnLock);
        previous = std::move (learner);
    }

    // Tells its parameter that its learn ended, before the new one marks the same parameter again.
    previous.reset();
    parameter->setAssignmentLearner (fresh.get());

    auto* started = fresh.get();
    {
        const juce::SpinLock::ScopedLockType sl (learnLock);
        learner = std::move (fresh);
    }

    if (learnListeners != nullptr)
        learnListeners->call ([started] (LearnListener& l) { l.learnStarted (started); });
}

void MidiControls::finishLearning()
{
    if (learner == nullptr)
        return;

    auto& parameter = learner->getParameter();

    if (auto* control = learner->getCapturedControl())
    {
        // %2 first, so that a name holding "%2" stays as it is.
        learner->getUndoManager().beginNewTransaction (juce::translate ("assign '%1' to MIDI '%2'")
                                                           .replace ("%2", control->getDescription())
                                                           .replace ("%1", parameter.getLongName()));

        if (auto* former = control->getParameter())
        {
            auto node = former->getNode();
            if (node.isValid())
                node.removeProperty (ids::midi, former->getUndoManager());
        }

        auto node = parameter.getNode();
        if (node.isValid())
            node.setProperty (ids::midi, control->getKey(), parameter.getUndoManager());
    }

    endLearning();
}

void MidiControls::endLearning()
{
    std::unique_ptr<Learner> ended;
    {
        const juce::SpinLock::ScopedLockType sl (learnLock);
        ended = std::move (learner);
    }

    if (ended == nullptr)
        return;

    auto* parameter = &ended->getParameter();
    ended.reset();

    if (learnListeners != nullptr)
        learnListeners->call ([parameter] (LearnListener& l) { l.learnEnded (parameter); });
}

void MidiControls::moduleRemoved (int index)
{
    if (learner == nullptr)
        return;

    // The listener is not told which chain removes: a learn in the module at that place of either
    // chain ends, rather than keep a parameter that is about to be deleted.
    for (auto* chain : { &unitChain, static_cast<ModuleGraphProcessor*> (&modulationChain) })
    {
        const auto modules = chain->getModules();
        if (! juce::isPositiveAndBelow (index, (int) modules.size()))
            continue;

        if (learner != nullptr && learner->document != nullptr
            && &modules[(size_t) index]->getDocument() == static_cast<Document*> (learner->document))
        {
            endLearning();
        }
    }
}

void MidiControls::midiMappingRemoved (FloatParameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (auto* control = parameter->getMidiControl())
        control->detach();
}

void MidiControls::midiMappingChanged (FloatParameter* parameter, const juce::String& key)
{
    if (parameter == nullptr)
        return;

    auto* control = getControl (key);

    // A key that names no control leaves the parameter unmapped, as its node now says.
    if (control == nullptr)
    {
        midiMappingRemoved (parameter);
        return;
    }

    auto* former = control->getParameter();

    // Told again of the mapping it has (a replay): removing the key would lose it.
    if (former == parameter)
        return;

    // The newer mapping wins: the former parameter loses the key, and its document then detaches
    // the control. An undo or redo in progress refuses edits; it restores a consistent set itself.
    if (former != nullptr)
    {
        auto* formerUndoManager = former->getUndoManager();
        auto node = former->getNode();
        if (node.isValid() && (formerUndoManager == nullptr || ! formerUndoManager->isPerformingUndoRedo()))
            node.removeProperty (ids::midi, formerUndoManager);
    }

    if (auto* old = parameter->getMidiControl())
        old->detach();

    control->attach (parameter);
}

void MidiControls::targetAttached (FloatParameter* parameter)
{
    auto* control = parameter->getMidiControl();
    if (control == nullptr)
        return;

    targets.beginWrite().add (control);
    targets.endWrite();
    triggerAsyncUpdate();
}

void MidiControls::targetDetached (FloatParameter* parameter)
{
    auto* control = parameter->getMidiControl();
    if (control == nullptr)
        return;

    targets.beginWrite().removeAllInstancesOf (control);
    targets.endWrite();
    triggerAsyncUpdate();
}

//==============================================================================
void MidiControls::handleIncoming (const juce::MidiBuffer& midi) noexcept
{
    const CopyOnWriteList<TargetList>::ScopedBorrow attached (targets);

    for (const auto metadata : midi)
        handleMessage (metadata.data, metadata.numBytes, attached.get());
}

bool MidiControls::handleMessage (const juce::uint8* data, int size) noexcept
{
    const CopyOnWriteList<TargetList>::ScopedBorrow attached (targets);
    return handleMessage (data, size, attached.get());
}

bool MidiControls::handleMessage (const juce::uint8* data, int size, const TargetList* attached) noexcept
{
    if (data == nullptr || size < 3)
        return false;

    const auto status = (int) data[0];
    const auto c = (size_t) (status & 15);
    const auto d1 = (int) (data[1] & 0x7f);
    const auto d2 = (int) (data[2] & 0x7f);

    MidiControl* control = nullptr;
    int value = 0;
    float fullScale = 127.0f;

    switch (status & 0xf0)
    {
        case 0x90:
            if (d2 != 0)
            {
                control = &noteControls[c][(size_t) d1];
                value = control->isBoolean.load() ? 127 : d2;
                break;
            }
            control = &noteControls[c][(size_t) d1];
            value = 0;
            break;

        case 0x80:
            control = &noteControls[c][(size_t) d1];
            value = 0;
            break;

        case 0xe0:
            control = &pitchControls[c];
            value = d1 + 128 * d2;
            fullScale = 16383.0f;
            break;

        case 0xb0:
            control = &ccControls[c][(size_t) d1];
            value = d2;
            break;

        default:
            return false;
    }

    // A busy lock means the message thread is swapping the learner: the message then moves its
    // parameter as usual.
    if (learnLock.tryEnter())
    {
        auto* current = learner.get();
        if (current != nullptr)
            current->capture (*control);

        learnLock.exit();

        if (current != nullptr)
            return true;
    }

    // Only a control in the borrowed list is used: a control leaves the list (and the message
    // thread waits for the list to come back) before its parameter can be deleted.
    auto* parameter = control->getParameter();
    if (parameter == nullptr || attached == nullptr || ! attached->contains (control))
        return true;

    parameter->startSmoothing();
    control->hold.store (MappingTarget::holdAfterInput);
    parameter->storeValue ((float) value / fullScale);
    control->notify();
    return true;
}

void MidiControls::collectEchoes (juce::MidiBuffer& output, int32_t holdStep) noexcept
{
    const CopyOnWriteList<TargetList>::ScopedBorrow attached (targets);
    if (! attached)
        return;

    for (auto* control : *attached)
    {
        if (const auto hold = control->hold.load(); hold != 0)
        {
            if (hold <= holdStep)
                if (auto* parameter = control->getParameter())
                    parameter->stopSmoothing();

            control->hold.store (std::max (hold - holdStep, 0));
        }

        const auto echo = control->pendingEcho.exchange (MidiControl::noEcho);
        if (echo != MidiControl::noEcho)
            output.addEvent (control->createMessage (echo), 0);
    }
}

int32_t MidiControls::holdStepFor (double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return 0;

    const auto seconds = (float) (64.0 / sampleRate);
    return (int32_t) (seconds * 16777216.0f);
}

} // namespace tep::common
