#pragma once

#include "engine/CopyOnWriteList.h"
#include "engine/Mappings.h"
#include "model/MappableParameter.h"
#include "model/MidiControl.h"
#include "model/Notifier.h"
#include "model/OrderedListenerList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tep::common
{

// The MIDI control table: one control for the pitch wheel, every controller and every note of the
// 16 channels, each attached to the parameter whose "PARAM" node carries its key in "midi". It
// keeps the list of attached controls that the audio thread walks every block, and runs MIDI
// learn.
//
// Everything runs on the message thread except handleIncoming, handleMessage and collectEchoes,
// which the audio thread calls once per block and which never wait or allocate.
class MidiControls : public Mappings,
                     public MappingTarget::Listener
{
public:
    class Learner;

    // The learn cells, the mappings table and the main content.
    class LearnListener
    {
    public:
        virtual ~LearnListener() = default;
        virtual void learnStarted (Learner*) {}
        virtual void learnEnded (FloatParameter*) {}
    };

    // One MIDI learn in progress. The audio thread stores the control of each MIDI message it
    // receives and raises the learner's own Notifier; the learner's timer then hands the control
    // to the callback on the message thread, at most 10 times a second.
    class Learner : public Notifier::TimerListener,
                    public Notifier,
                    public MappableParameter::AssignmentLearner
    {
    public:
        Learner (FloatParameter& parameter, juce::UndoManager& undoManager);
        ~Learner() override;

        void notifierCallback() override;

        // Installed by the learn cell; called with the latest captured control.
        void setCallback (std::function<void (MidiControl*)> newCallback) { callback = std::move (newCallback); }

        FloatParameter& getParameter() const noexcept { return parameter; }
        juce::UndoManager& getUndoManager() const noexcept { return undoManager; }
        // Null until a MIDI message has arrived.
        MidiControl* getCapturedControl() const noexcept { return control.load(); }
        // Forgets the captured control, so that the learn waits for the next one.
        void clearCapturedControl() noexcept { control.store (nullptr); }

        // Audio thread.
        void capture (MidiControl& captured) noexcept;

    private:
        friend class MidiControls;

        std::function<void (MidiControl*)> callback;
        juce::UndoManager& undoManager;
        FloatParameter& parameter;
        // The parameter's document when the learn started, to tell when its module goes.
        MappedDocument* document;
        std::atomic<MidiControl*> control { nullptr };
    };

    using TargetList = juce::Array<MidiControl*>;

    static constexpr int numChannels = 16;
    static constexpr int numNumbers = 128;
    static constexpr int numControls = numChannels * (1 + 2 * numNumbers);

    // Follows both chains and the given documents (input stage, output stage, patch) at once.
    MidiControls (juce::UndoManager& undoManager, ModuleGraphProcessor& unitChain,
                  ModulationGraphProcessor& modulationChain, juce::Array<MappedDocument*>&& documents);
    ~MidiControls() override;

    // The control whose key is the text, or null.
    MidiControl* getControl (const juce::String& key);

    // Channel index 0 to 15; number 0 to 127.
    PitchMidiControl& getPitchControl (int channelIndex) { return pitchControls[(size_t) channelIndex]; }
    CCMidiControl& getCCControl (int channelIndex, int number) { return ccControls[(size_t) channelIndex][(size_t) number]; }
    NoteMidiControl& getNoteControl (int channelIndex, int number) { return noteControls[(size_t) channelIndex][(size_t) number]; }

    // Every control, channel by channel: the controllers, the notes, then the pitch wheel.
    template <typename Callback>
    void forEachControl (Callback&& callback)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            for (auto& control : ccControls[(size_t) c])
                callback (static_cast<MidiControl&> (control));
            for (auto& control : noteControls[(size_t) c])
                callback (static_cast<MidiControl&> (control));
            callback (static_cast<MidiControl&> (pitchControls[(size_t) c]));
        }
    }

    void forEachTarget (const std::function<void (MappableParameter&)>& function) override;

    // Adds the listener once; while a learn runs, tells it learnStarted at once. Null is ignored.
    void addLearnListener (LearnListener* listener);
    void removeLearnListener (LearnListener* listener);

    Learner* getLearner() const noexcept { return learner.get(); }

    // Ends the learn in progress, if any. With a captured control, first gives the learning
    // parameter that control's key as one undo step (the control's former parameter loses it).
    void finishLearning();

    void learnRequested (FloatParameter* parameter) override;
    void midiMappingRemoved (FloatParameter* parameter) override;
    void midiMappingChanged (FloatParameter* parameter, const juce::String& key) override;

    void targetDetached (FloatParameter* parameter) override;
    void targetAttached (FloatParameter* parameter) override;

    // A learn for a parameter of a module that goes ends without an assignment.
    void moduleRemoved (int index) override;

    // Audio thread: every message of the block in order (see handleMessage).
    void handleIncoming (const juce::MidiBuffer& midi) noexcept;
    // Audio thread: a note on or off, controller or pitch wheel message is captured by a running
    // learn, or moves the parameter its control is attached to. Other messages are ignored.
    // Returns whether the message had a control.
    bool handleMessage (const juce::uint8* data, int size) noexcept;
    // Audio thread, once per block after the units ran: counts down the holds by one block and
    // adds the pending echo of every attached control at position 0. The buffer must have room.
    void collectEchoes (juce::MidiBuffer& output, int32_t holdStep) noexcept;

    // The duration of a 64-sample block in units of 2^-24 s.
    static int32_t holdStepFor (double sampleRate) noexcept;

private:
    bool handleMessage (const juce::uint8* data, int size, const TargetList* attached) noexcept;
    // Swaps the learner out under the learn lock, deletes it and tells the learn listeners.
    void endLearning();
    // Detaches every control, in the order they were registered.
    void detachAll();

    juce::UndoManager& undoManager;
    CopyOnWriteList<TargetList> targets;
    std::array<PitchMidiControl, numChannels> pitchControls;
    std::array<std::array<CCMidiControl, numNumbers>, numChannels> ccControls;
    std::array<std::array<NoteMidiControl, numNumbers>, numChannels> noteControls;
    // Made on first use.
    std::unique_ptr<OrderedListenerList<LearnListener>> learnListeners;
    // Guards the learner pointer. The message thread holds it only to swap the pointer; the audio
    // thread tries it once per message.
    juce::SpinLock learnLock;
    std::unique_ptr<Learner> learner;
};

} // namespace tep::common
