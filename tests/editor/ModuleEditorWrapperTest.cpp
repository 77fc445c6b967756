/*
 * Tests that ModuleEditorWrapper builds a module's editor inside its container from the wrapper's
 * current channel layout, rebuilds it on each configure, sizes itself to the editor, and shows a
 * centred notice instead when the layout is refused. The fixture swaps the gain module's editor
 * factory for ProbeEditor, which logs the channel count each editor was built for and counts
 * destructions, noting whether the probe recorded a processor deletion while that editor lived.
 * Teardown resets the frame before the wrapper, so editors are torn down ahead of their processor.
 * A last test checks that AppKeyListener forwards keys only while its static running flag is set.
 */
#include <gtest/gtest.h>

#include "editor/ModuleEditorWrapper.h"
#include "engine/AppKeyListener.h"
#include "engine/ModuleTestSupport.h"

#include <memory>
#include <vector>

namespace tep
{
namespace
{

// What the module's editors saw: the channel count each was built for and whether its processor
// still existed when the editor went.
struct EditorLog
{
    // One entry per editor construction, in order: configuring 2x2 and then 3x5 leaves {2, 5}.
    std::vector<int> builtFor;
    int destroyed = 0;
    // Counts editors whose destructor found probe.deletions changed since construction, meaning a
    // processor was deleted while the editor still existed.
    int destroyedAfterItsProcessor = 0;
};

// An editor that sizes itself from its channel count, as module editors do.
class ProbeEditor : public juce::Component
{
public:
    // Snapshots the probe's deletion count so the destructor can tell whether any deletion
    // happened during this editor's lifetime.
    ProbeEditor (EditorLog& logToUse, const test::ModuleProbe& probeToWatch, const ChannelInfos& infos)
        : log (logToUse), probe (probeToWatch), deletionsAtCreation (probeToWatch.deletions)
    {
        log.builtFor.push_back (infos.getNumChannels());
        // Width grows by 10 per channel: 2 channels give 120 and 5 give 150, the widths the tests
        // expect from the frame.
        setSize (100 + 10 * infos.getNumChannels(), 50);
    }

    ~ProbeEditor() override
    {
        ++log.destroyed;
        if (probe.deletions != deletionsAtCreation)
            ++log.destroyedAfterItsProcessor;
    }

private:
    EditorLog& log;
    // Held by reference, so the probe must outlive every editor; the fixture's destructor resets
    // frame and wrapper before the probe member goes.
    const test::ModuleProbe& probe;
    int deletionsAtCreation;
};

struct RebuildCounter : ModuleEditorWrapper::Listener
{
    // Counts editorRebuilt notifications; construction of the frame is not counted because the
    // listener is added afterwards.
    void editorRebuilt (ModuleEditorWrapper&) override { ++rebuilds; }
    int rebuilds = 0;
};

class ModuleEditorWrapperTest : public ::testing::Test
{
protected:
    ModuleEditorWrapperTest()
    {
        auto description = test::makeGainModuleDescription (probe);
        // The lambda captures the fixture, so each editor logs into the fixture's log and watches
        // its probe.
        description.createEditor = [this] (ModuleProcessor&, const ChannelInfos& infos) {
            return std::make_unique<ProbeEditor> (log, probe, infos);
        };
        wrapper = std::make_unique<test::TestModuleWrapper> (description);
    }

    // Explicit order: the frame, and with it the editor, goes while the wrapper's processor still
    // exists, and both go before log and probe, which editors reference.
    ~ModuleEditorWrapperTest() override
    {
        frame.reset();
        wrapper.reset();
    }

    test::ModuleProbe probe;
    EditorLog log;
    std::unique_ptr<test::TestModuleWrapper> wrapper;
    std::unique_ptr<ModuleEditorWrapper> frame;
};

TEST_F (ModuleEditorWrapperTest, ShowsTheEditorAtOnceAndFollowsChannelChanges)
{
    // Configured before the frame exists, so the frame builds its first editor for 2 channels in
    // its constructor.
    wrapper->configure (2, 2, 48000.0f);
    frame = std::make_unique<ModuleEditorWrapper> (*wrapper);
    RebuildCounter counter;
    frame->addListener (&counter);

    ASSERT_NE (frame->getEditor(), nullptr);
    EXPECT_EQ (log.builtFor, std::vector<int> { 2 });
    EXPECT_EQ (frame->getEditor()->getParentComponent(), &frame->getContainer());
    // 100 + 10 * 2 channels.
    EXPECT_EQ (frame->getBounds().getWidth(), 120); // what the editor asked for
    EXPECT_EQ (frame->getHeight(), 50);
    EXPECT_EQ (frame->getContainer().getBounds(), juce::Rectangle<int> (0, 0, 120, 50));
    EXPECT_FALSE (frame->getUnsupportedLabel().isVisible());

    // A position is set first so the check after the rebuild shows the frame keeps its top-left
    // corner while taking the new size.
    frame->setTopLeftPosition (7, 9);
    // The editor is rebuilt for the larger of the two counts, before its old processor goes.
    wrapper->configure (3, 5, 48000.0f);
    // Built for the larger count: max(3, 5) = 5, giving width 100 + 10 * 5 = 150.
    EXPECT_EQ (log.builtFor, (std::vector<int> { 2, 5 }));
    EXPECT_EQ (log.destroyed, 1);
    // Zero shows the old editor was destroyed before the old processor was deleted.
    EXPECT_EQ (log.destroyedAfterItsProcessor, 0);
    EXPECT_EQ (frame->getChannelInfos()->getNumChannels(), 5);
    EXPECT_EQ (frame->getBounds(), juce::Rectangle<int> (7, 9, 150, 50));
    EXPECT_EQ (frame->getEditor()->getBounds(), juce::Rectangle<int> (0, 0, 150, 50));
    EXPECT_EQ (counter.rebuilds, 1);

    // The frame follows an editor that resizes itself, and gives it its own size when resized.
    frame->getEditor()->setSize (200, 80);
    EXPECT_EQ (frame->getBounds(), juce::Rectangle<int> (7, 9, 200, 80));
    frame->setSize (300, 90);
    EXPECT_EQ (frame->getEditor()->getBounds(), juce::Rectangle<int> (0, 0, 300, 90));
    frame->removeListener (&counter);

    // The editor goes before the processor when the frame goes first.
    frame.reset();
    // Two destructions in all: the 2-channel editor at the rebuild and the 5-channel one with the
    // frame.
    EXPECT_EQ (log.destroyed, 2);
    EXPECT_EQ (log.destroyedAfterItsProcessor, 0);
}

TEST_F (ModuleEditorWrapperTest, RefusedLayoutShowsTheNoticeUntilAValidOne)
{
    wrapper->configure (2, 2, 48000.0f);
    frame = std::make_unique<ModuleEditorWrapper> (*wrapper);

    // With maxOutputs at 2 the following 4-output layout is refused, as the expectations below
    // bear out.
    probe.maxOutputs = 2;
    wrapper->configure (4, 4, 48000.0f);
    EXPECT_EQ (frame->getEditor(), nullptr);
    // The old editor is still torn down before its processor even though no new editor replaces
    // it.
    EXPECT_EQ (log.destroyed, 1);
    EXPECT_EQ (log.destroyedAfterItsProcessor, 0);
    const auto& label = frame->getUnsupportedLabel();
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getText(), "Unsupported audio I/O configuration");
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    // The notice fills the frame and keeps doing so after the frame is resized.
    EXPECT_EQ (label.getBounds(), frame->getLocalBounds());
    frame->setSize (240, 100);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 240, 100));

    // A 1x1 layout is accepted again: the notice hides and a 1-channel editor is built.
    wrapper->configure (1, 1, 48000.0f);
    EXPECT_FALSE (label.isVisible());
    ASSERT_NE (frame->getEditor(), nullptr);
    EXPECT_EQ (log.builtFor.back(), 1);

    // A frame made while the layout is refused shows the notice at once.
    probe.maxOutputs = 0;
    // With maxOutputs at 0 even one output is refused.
    wrapper->configure (1, 1, 44100.0f);
    ModuleEditorWrapper second (*wrapper);
    EXPECT_TRUE (second.getUnsupportedLabel().isVisible());
    EXPECT_EQ (second.getEditor(), nullptr);
}

TEST_F (ModuleEditorWrapperTest, ModulesWithoutAnEditorLeaveTheContainerEmpty)
{
    // Two ways to have no editor: an empty factory, and a factory that returns a null component.
    struct Case
    {
        const char* name;
        ModuleDescription::EditorFunction createEditor;
    };
    const std::vector<Case> cases {
        { "no factory", {} },
        { "no editor made", [] (ModuleProcessor&, const ChannelInfos&) { return std::unique_ptr<juce::Component>(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto description = test::makeGainModuleDescription (probe);
        description.createEditor = c.createEditor;
        test::TestModuleWrapper plain (description);
        plain.configure (2, 2, 48000.0f);

        // Held in a unique_ptr so it can be destroyed inside the iteration, before the wrapper it
        // was built on leaves scope.
        auto editor = std::make_unique<ModuleEditorWrapper> (plain);
        auto* made = editor.get();
        EXPECT_EQ (made->getEditor(), nullptr);
        EXPECT_EQ (made->getContainer().getNumChildComponents(), 0);
        EXPECT_FALSE (made->getUnsupportedLabel().isVisible());
        // A reconfigure with no editor available still adds nothing to the container.
        plain.configure (3, 3, 48000.0f);
        EXPECT_EQ (made->getContainer().getNumChildComponents(), 0);
        editor.reset();
    }
}

struct KeyRecorder : AppKeyListener
{
    // Records the key code and returns true, so a true result from keyPressed shows the call got
    // through.
    bool appKeyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        pressed.push_back (key.getKeyCode());
        return true;
    }

    bool appKeyStateChanged (bool isKeyDown, juce::Component*) override
    {
        changes.push_back (isKeyDown);
        return true;
    }

    std::vector<int> pressed;
    std::vector<bool> changes;
};

TEST (AppKeyListener, AnswersOnlyWhileTheApplicationRuns)
{
    KeyRecorder listener;
    juce::Component component;
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // The static flag starts false: both entry points return false and nothing reaches the
    // overrides.
    ASSERT_FALSE (AppKeyListener::isApplicationRunning());
    EXPECT_FALSE (listener.keyPressed (space, &component));
    EXPECT_FALSE (listener.keyStateChanged (true, &component));
    EXPECT_TRUE (listener.pressed.empty());
    EXPECT_TRUE (listener.changes.empty());

    AppKeyListener::setApplicationRunning (true);
    EXPECT_TRUE (listener.keyPressed (space, &component));
    EXPECT_TRUE (listener.keyStateChanged (false, &component));
    // Cleared again so the static flag does not carry into other tests.
    AppKeyListener::setApplicationRunning (false);

    // Only the calls made while the flag was set were recorded.
    EXPECT_EQ (listener.pressed, std::vector<int> { juce::KeyPress::spaceKey });
    EXPECT_EQ (listener.changes, std::vector<bool> { false });
}

} // namespace
} // namespace tep
