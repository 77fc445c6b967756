/*
 * Tests the MIDI controls that map messages onto float parameters. The first two tests check keys,
 * descriptions and the three-byte messages each control type builds, including rounding, note-off
 * and channel clamping, without allocating. The fixture tests attach a CC control to the host's
 * parameters with TableListener standing in for the control table, and follow the echo value a
 * parameter change queues for sending back out. The last test checks that destroying either the
 * control or the parameter undoes the mapping.
 */
#include <gtest/gtest.h>

#include "model/MidiControl.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "MappedHost.h"

#include <array>
#include <memory>
#include <vector>

namespace tep
{
namespace
{

// Builds a control of the given type with its channel and number set, returned as the common base.
template <typename Control>
std::unique_ptr<MidiControl> makeControl (int channel, int number)
{
    auto control = std::make_unique<Control>();
    control->channel = channel;
    control->number = number;
    return control;
}

TEST (MidiControl, KeysAndDescriptions)
{
    struct Case
    {
        std::unique_ptr<MidiControl> control;
        const char* key;
        const char* description;
    };
    // The pitch control's key and description leave out the number, so its 0 is unused.
    Case cases[] = {
        { makeControl<CCMidiControl> (1, 7), "1/cc:7", "Ch: 1 / CC: 7" },
        { makeControl<CCMidiControl> (16, 127), "16/cc:127", "Ch: 16 / CC: 127" },
        { makeControl<PitchMidiControl> (2, 0), "2/pitch", "Ch: 2 / Pitch wheel" },
        { makeControl<NoteMidiControl> (10, 60), "10/note:60", "Ch: 10 / Note: 60" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.control->getKey(), c.key);
        EXPECT_EQ (c.control->getDescription(), c.description);
    }
}

TEST (MidiControl, CreateMessageRoundsTheProductHalfToEvenAndAllocatesNothing)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<MidiControl> control;
        float v;
        std::array<int, 3> bytes;
    };
    // The value is multiplied by the control's range (127 for CC and note velocity, 16383 for
    // pitch) and rounded half to even: 63.5 gives 64, 1.5 gives 2, 2.5 gives 2. Pitch splits the
    // result into seven-bit bytes, low first, so 8192 becomes 0 and 64. Only an exact 0 turns a
    // note into a note-off. Channels outside 1 to 16 are clamped to the nearest end.
    Case cases[] = {
        { "cc 0", makeControl<CCMidiControl> (1, 7), 0.0f, { 0xb0, 7, 0 } },
        { "cc 0.5: 63.5 to 64", makeControl<CCMidiControl> (1, 7), 0.5f, { 0xb0, 7, 64 } },
        { "cc 1", makeControl<CCMidiControl> (1, 7), 1.0f, { 0xb0, 7, 127 } },
        { "cc 1.5 to 2", makeControl<CCMidiControl> (1, 7), 0x1.83060cp-7f, { 0xb0, 7, 2 } },
        { "cc 2.5 to 2", makeControl<CCMidiControl> (1, 7), 0x1.42850ap-6f, { 0xb0, 7, 2 } },
        { "pitch 0", makeControl<PitchMidiControl> (2, 0), 0.0f, { 0xe1, 0, 0 } },
        { "pitch 0.5: 8191.5 to 8192", makeControl<PitchMidiControl> (2, 0), 0.5f, { 0xe1, 0, 64 } },
        { "pitch 1", makeControl<PitchMidiControl> (2, 0), 1.0f, { 0xe1, 0x7f, 0x7f } },
        { "pitch 2.5 to 2", makeControl<PitchMidiControl> (2, 0), 0x1.4005p-13f, { 0xe1, 2, 0 } },
        { "note 0 is a note-off", makeControl<NoteMidiControl> (10, 60), 0.0f, { 0x89, 60, 0 } },
        { "note 0.5", makeControl<NoteMidiControl> (10, 60), 0.5f, { 0x99, 60, 64 } },
        { "note 1", makeControl<NoteMidiControl> (10, 60), 1.0f, { 0x99, 60, 127 } },
        { "note just above 0 stays a note-on", makeControl<NoteMidiControl> (10, 60), 0x1.020408p-8f, { 0x99, 60, 0 } },
        { "channel 0 counts as 1", makeControl<CCMidiControl> (0, 1), 1.0f, { 0xb0, 1, 127 } },
        { "channel 17 counts as 16", makeControl<CCMidiControl> (17, 1), 1.0f, { 0xbf, 1, 127 } },
        { "channel 99 note-off on 16", makeControl<NoteMidiControl> (99, 1), 0.0f, { 0x8f, 1, 0 } },
    };

    // The messages are allocated before the guarded block, so the block measures only
    // createMessage and the copy into an existing slot.
    std::vector<juce::MidiMessage> messages (std::size (cases));
    EXPECT_NO_ALLOCATION (for (size_t i = 0; i < std::size (cases); ++i)
                              messages[i] = cases[i].control->createMessage (cases[i].v));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& m = messages[i];
        ASSERT_EQ (m.getRawDataSize(), 3) << cases[i].what;
        const auto* data = m.getRawData();
        EXPECT_EQ ((std::array<int, 3> { data[0], data[1], data[2] }), cases[i].bytes) << cases[i].what;
        // Created messages carry no timestamp.
        EXPECT_EQ (m.getTimeStamp(), 0.0) << cases[i].what;
    }
}

// Records what the control table would see. Only the pointers: a parameter being destroyed
// detaches its control from its destructor.
struct TableListener : MappingTarget::Listener
{
    struct Call
    {
        bool attached;
        FloatParameter* parameter;
        // Compares both fields, so the expected sequences check order, direction and parameter.
        bool operator== (const Call&) const = default;
    };

    void targetDetached (FloatParameter* p) override { calls.push_back ({ false, p }); }
    void targetAttached (FloatParameter* p) override { calls.push_back ({ true, p }); }

    std::vector<Call> calls;
};

using Calls = std::vector<TableListener::Call>;

// Counts mapping notifications from a parameter, for example when a control attaches or detaches.
struct CountingMappingListener : MappableParameter::Listener
{
    void parameterChanged() override { ++calls; }
    int calls = 0;
};

class MidiControlAttachment : public ::testing::Test
{
protected:
    juce::UndoManager undoManager;
    test::MappedHost host { &undoManager };
    // Taken once the host has built its document, since host is declared first.
    FloatParameter& gain = host.param ("gain");
    FloatParameter& mix = host.param ("mix");
    // Outlives the control, which tells it about the detach in its destructor.
    TableListener table;
    CCMidiControl control;

    // The table listener is registered before any test attaches, so every attach and detach is
    // recorded.
    void SetUp() override { control.addListener (&table); }
};

TEST_F (MidiControlAttachment, AttachQueuesTheCurrentValueOnceAndMarksTheParameter)
{
    gain.setValueNotifyingHost (0.25f);
    CountingMappingListener mappingListener;
    gain.addListener (&mappingListener);
    // Counting starts at zero after registration, so only the attach below is counted.
    mappingListener.calls = 0;

    control.attach (&gain);

    EXPECT_EQ (control.getParameter(), &gain);
    EXPECT_EQ (gain.getMidiControl(), &control);
    EXPECT_EQ (mappingListener.calls, 1);
    EXPECT_EQ (table.calls, (Calls { { true, &gain } }));
    // A float parameter is not treated as a boolean.
    EXPECT_FALSE (control.isBoolean.load());
    // Attaching queues the parameter's current value as the echo; exchange takes it and leaves
    // noEcho in its place.
    EXPECT_EQ (control.pendingEcho.exchange (MidiControl::noEcho), 0.25f);

    control.detach();
    EXPECT_EQ (gain.getMidiControl(), nullptr);
    EXPECT_EQ (mappingListener.calls, 2);
    // Detaching notifies mapping listeners again and leaves no echo queued.
    EXPECT_EQ (control.pendingEcho.load(), MidiControl::noEcho);
    gain.removeListener (&mappingListener);
}

TEST_F (MidiControlAttachment, HoldSuppressesTheEchoUntilItRunsOut)
{
    control.attach (&gain);
    // The value queued by attach is discarded so only the changes below can set it.
    control.pendingEcho = MidiControl::noEcho;

    control.hold = MappingTarget::holdAfterInput;
    gain.setValueNotifyingHost (0.3f);
    // While hold is set, a host-side change queues no echo, so input just received is not sent
    // straight back out.
    EXPECT_EQ (control.pendingEcho.load(), MidiControl::noEcho);

    control.hold = 0;
    gain.setValueNotifyingHost (0.6f);
    // With hold at zero the new value is queued for sending.
    EXPECT_EQ (control.pendingEcho.load(), 0.6f);
}

TEST_F (MidiControlAttachment, ReattachingDetachesFromTheOldParameterFirst)
{
    control.attach (&gain);
    control.attach (&mix);

    // Attaching a second parameter detaches from the first before attaching the new one, all
    // reported to the table.
    EXPECT_EQ (table.calls, (Calls { { true, &gain }, { false, &gain }, { true, &mix } }));
    EXPECT_EQ (gain.getMidiControl(), nullptr);
    EXPECT_EQ (mix.getMidiControl(), &control);

    // The old parameter is no longer followed.
    control.pendingEcho = MidiControl::noEcho;
    gain.setValueNotifyingHost (0.9f);
    EXPECT_EQ (control.pendingEcho.load(), MidiControl::noEcho);
}

TEST_F (MidiControlAttachment, ValueSetByTheAudioThreadIsPublishedWithoutEcho)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } recorder;

    control.attach (&gain);
    control.pendingEcho = MidiControl::noEcho;
    gain.addListener (&recorder);

    // What MIDI input does on the audio thread.
    control.hold = MappingTarget::holdAfterInput;
    // The qualified call runs SmoothedParameter's own setValue, not an override, so it sets the
    // value without telling the host; notify then asks for publishing.
    gain.SmoothedParameter::setValue (0.75f);
    control.notify();

    // Publishing happens on the message thread, so the loop runs until the host-side listener has
    // seen the value.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return ! recorder.values.empty(); }));
    EXPECT_EQ (recorder.values.front(), 0.75f);
    EXPECT_FALSE (control.isPublishing());
    // Publishing with hold set marks no echo, so the value is not sent back to its MIDI source.
    EXPECT_EQ (control.pendingEcho.load(), MidiControl::noEcho);
    gain.removeListener (&recorder);
}

TEST (MidiControlLifetime, EitherSideGoingAwayUndoesTheMapping)
{
    TableListener table;
    auto host = std::make_unique<test::ParameterHost>();
    auto& parameter = host->add (std::make_unique<FloatParameter> ("p", "P", "", juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                   0.0f, 0.01f));
    {
        // Goes out of scope at the closing brace, and its destructor detaches the parameter.
        NoteMidiControl control;
        control.addListener (&table);
        control.attach (&parameter);
    }
    EXPECT_EQ (parameter.getMidiControl(), nullptr);

    PitchMidiControl survivor;
    survivor.addListener (&table);
    survivor.attach (&parameter);
    // Destroying the host destroys the parameter, which detaches the surviving control.
    host.reset();

    EXPECT_EQ (survivor.getParameter(), nullptr);
    // Each side going away yields one detach, so each attach is matched.
    EXPECT_EQ (table.calls, (Calls { { true, &parameter }, { false, &parameter }, { true, &parameter }, { false, &parameter } }));
}

} // namespace
} // namespace tep
