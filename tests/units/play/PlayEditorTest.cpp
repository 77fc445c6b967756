/*
 * Tests the play unit's editor through a host that builds the unit at 48 kHz in stereo, shows the
 * editor at a chosen size and replaces the editor's file chooser and message box with lambdas.
 * These tests cover the layout arithmetic at several heights, the space key, drag-and-drop and
 * chooser loading, the region labels being drawn whole, the stop icon, where the chooser starts,
 * undo steps for loads, saving a recording and the joiner between overview and cursor area. Loads
 * finish asynchronously, so a test first writes a WAV into the host's temporary folder, then asks
 * for it by a drop or the chooser, then calls waitForLoad before checking the unit or the editor.
 * Parameter changes reach the editor only after the document flushes them and the message loop
 * settles.
 */
#include <gtest/gtest.h>

#include "files/FileTestSupport.h"
#include "model/Formatters.h"
#include "support/DrawnText.h"
#include "support/LabelText.h"
#include "support/Pixels.h"
#include "support/UnitEditorHost.h"
#include "units/play/AudioFiles.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayEditor.h"
#include "units/play/PlayProcessor.h"
#include "units/play/SampleOverviewContent.h"
#include "ui/LookAndFeel.h"

#include <cstdlib>
#include <vector>

namespace tep
{
namespace
{

namespace ids = play::ids;

// A play unit at 48 kHz in stereo with its editor in a container of the given size; the
// editor's choosers answer with `chosen` and its messages are collected.
struct PlayEditorHost : test::UnitEditorHost
{
    // The chooser lambda ignores the save flag, starting place and filter and always answers with
    // `chosen`; an empty `chosen` acts as a cancelled dialog. Messages are stored as "title:
    // text", the whole string that later tests compare against.
    explicit PlayEditorHost (int width = 600, int height = 600) : UnitEditorHost (play::description)
    {
        show (width, height);
        ed().dialogs.chooseFile = [this] (bool, const juce::File&, const juce::String&, std::function<void (const juce::File&)> answer) {
            answer (chosen);
        };
        ed().dialogs.showMessage = [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) {
            messages.add (title + ": " + text);
        };
        settle();
    }

    play::Editor& ed() { return editor<play::Editor>(); }
    play::Processor& unit() { return processor<play::Processor>(); }

    // Writes a stereo 3 Hz sine of seconds × 48000 frames, truncated to an int: 1.0 gives 48000
    // frames and 0.5 gives 24000.
    juce::File writeFile (const juce::String& name, double seconds)
    {
        return test::writeWav (folder.file (name), test::makeSine (2, (int) (seconds * 48000.0), 3.0, 48000.0), 48000.0);
    }

    // The first settle lets the request posted through the message loop reach the processor before
    // isLoading is polled. The second lets the listeners' updates reach the editor's components.
    void waitForLoad()
    {
        settle();
        EXPECT_TRUE (test::runMessageLoopUntil ([this] { return ! unit().isLoading(); }, 20000));
        settle();
    }


    // Owns every file the tests write, so each host starts in an empty folder.
    test::TemporaryFolder folder;
    juce::File chosen;
    juce::StringArray messages;
};

TEST (PlayEditor, LayoutFollowsTheEditorAndContainerHeights)
{
    {
        PlayEditorHost h (600, 600);
        auto& e = h.ed();
        // Left buttons are 25 square at x 10, 40 and 70, a pitch of 30. The right ones step back
        // from 565 by 30, and the file browser fills the 400 between them.
        EXPECT_EQ (e.transportButton.getBounds(), juce::Rectangle<int> (10, 0, 25, 25));
        EXPECT_EQ (e.stopButton.getBounds(), juce::Rectangle<int> (40, 0, 25, 25));
        EXPECT_EQ (e.loopButton.getBounds(), juce::Rectangle<int> (70, 0, 25, 25));
        EXPECT_EQ (e.openButton.getBounds(), juce::Rectangle<int> (565, 0, 25, 25));
        EXPECT_EQ (e.saveButton.getBounds(), juce::Rectangle<int> (535, 0, 25, 25));
        EXPECT_EQ (e.recordButton.getBounds(), juce::Rectangle<int> (505, 0, 25, 25));
        EXPECT_EQ (e.fileBrowser.getBounds(), juce::Rectangle<int> (100, 0, 400, 25));

        // The middle: 600 - 25 - 10 - 90 - 5 = 470 high, 35 % of it for the overview.
        EXPECT_EQ (e.overview.getBounds(), juce::Rectangle<int> (0, 35, 600, 470 * 35 / 100));
        // The overview is 470 × 35 / 100 = 164 high in integer division. The 10-high joiner
        // follows at 199, and the cursor area starts at 209 with the remaining 470 − 174 = 296.
        EXPECT_EQ (e.joiner.getBounds(), juce::Rectangle<int> (0, 35 + 164, 600, 10));
        EXPECT_EQ (e.cursorArea.getBounds(), juce::Rectangle<int> (0, 35 + 174, 600, 470 - 174));
        EXPECT_EQ (e.dropHighlight.getBounds(), e.overview.getBounds());

        // Bottom area 510..600 across 10..596: columns of 288 from x 10 and x 308.
        EXPECT_EQ (e.regionPosition.getBounds(), juce::Rectangle<int> (10, 510, 288, 20));
        EXPECT_EQ (e.mix.getBounds(), juce::Rectangle<int> (10, 540, 288, 20));
        EXPECT_EQ (e.globalGain.getBounds(), juce::Rectangle<int> (10, 580, 288, 20));
        // The duration label at the row's right end, as wide as its text needs (48 at least), the
        // duration slider in the rest.
        const auto label = e.durationLabel.getBounds();
        // withLeft (546) pins the label's right edge at 594, its top and its height, while still
        // letting the label reach further left when its text is wider than 48.
        EXPECT_EQ (label.withLeft (546), juce::Rectangle<int> (546, 510, 48, 19));
        EXPECT_LE (label.getX(), 546);
        // The slider ends where the label begins, so the two never overlap whatever the text
        // width.
        EXPECT_EQ (e.regionDuration.getBounds(), juce::Rectangle<int> (308, 510, label.getX() - 308, 20));
        // The second column's 288 is split into two halves of 144 at x 308 and 452.
        EXPECT_EQ (e.envelopeEasing.getBounds(), juce::Rectangle<int> (308, 580, 144, 20));
        EXPECT_EQ (e.envelopeDeclick.getBounds(), juce::Rectangle<int> (452, 580, 144, 20));
    }

    struct Case
    {
        int height;
        bool cursorArea, sliders;
    };
    // Each case sits on one side of a threshold: the cursor area appears only above a height of
    // 200, and every slider and the duration label appear only above 300.
    for (const auto& c : { Case { 200, false, false }, Case { 201, true, false }, Case { 300, true, false }, Case { 301, true, true } })
    {
        SCOPED_TRACE (c.height);
        PlayEditorHost h (600, c.height);
        auto& e = h.ed();
        EXPECT_EQ (e.cursorArea.getBounds().isEmpty(), ! c.cursorArea);
        for (auto* s : { &e.regionPosition, &e.regionDuration, &e.mix, &e.spread, &e.globalGain, &e.envelopeFade,
                         &e.envelopeDeclick, &e.envelopeSlant, &e.envelopeEasing })
            EXPECT_EQ (s->getBounds().isEmpty(), ! c.sliders);
        EXPECT_EQ (e.durationLabel.getBounds().isEmpty(), ! c.sliders);
    }
}

// All five cases run in order on one editor, so the state carries over between them. The first
// plain space turns play on, the shifted, ctrl and 'a' presses are not consumed and leave it at 1,
// and the last plain space turns it back off.
TEST (PlayEditor, SpaceTogglesGlobalPlayOnlyWithoutModifiers)
{
    PlayEditorHost h;
    auto& e = h.ed();
    struct Case
    {
        juce::KeyPress key;
        bool consumed;
        float play;
    };
    for (const auto& c : { Case { juce::KeyPress (juce::KeyPress::spaceKey), true, 1.0f },
                           Case { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), false, 1.0f },
                           Case { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0), false, 1.0f },
                           Case { juce::KeyPress ('a'), false, 1.0f },
                           Case { juce::KeyPress (juce::KeyPress::spaceKey), true, 0.0f } })
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_EQ (e.appKeyPressed (c.key, &e), c.consumed);
        // The toggle reaches the parameter only after the message loop runs.
        h.settle();
        EXPECT_EQ (h.plain (ids::globalPlay.toString()), c.play);
    }
}

TEST (PlayEditor, DropsLoadTheFirstAudioFileAndRefuseOthers)
{
    PlayEditorHost h;
    auto& e = h.ed();
    const auto wav = h.writeFile ("tone.wav", 1.0);
    const auto text = h.folder.file ("notes.txt");
    text.replaceWithText ("not audio");
    const auto sub = h.folder.file ("sub.wav");
    sub.createDirectory();

    // A list holding only a text file and a folder named like a WAV is refused. Any real audio
    // file anywhere in the list makes the drag interesting.
    EXPECT_FALSE (e.isInterestedInFileDrag ({ text.getFullPathName(), sub.getFullPathName() }));
    EXPECT_TRUE (e.isInterestedInFileDrag ({ sub.getFullPathName(), text.getFullPathName(), wav.getFullPathName() }));

    h.set (ids::regionDuration.toString(), 0.3f);
    e.fileDragEnter ({ wav.getFullPathName() }, 10, 10);
    EXPECT_TRUE (e.dropHighlight.isVisible());
    // The WAV comes last in the drop, so the editor has to pass over the folder and the text file
    // to find it. The drop highlight is hidden as soon as the drop arrives.
    e.filesDropped ({ sub.getFullPathName(), text.getFullPathName(), wav.getFullPathName() }, 10, 10);
    EXPECT_FALSE (e.dropHighlight.isVisible());
    h.waitForLoad();
    EXPECT_EQ (h.unit().getRequestedFile(), wav);
    EXPECT_EQ (h.undoNames()[0], "load tone.wav");
    EXPECT_TRUE (h.messages.isEmpty()) << h.messages.joinIntoString ("\n");

    // The duration label reads the region's share of the source.
    h.set (ids::regionDuration.toString(), 0.25f);
    h.document().flushParameterValues();
    h.settle (100);
    EXPECT_EQ (e.durationLabel.getText(), formatDuration (0.25f, true));
}

TEST (PlayEditor, RegionTimesAndDurationReadWhole)
{
    // The region's only numbers: its start and end over the overview and its duration beside the
    // duration slider, each "m:ss.mmm" drawn whole inside its own area.
    test::ScopedProgramLookAndFeel programLook (common::getUnitLookAndFeel());
    PlayEditorHost h;
    auto& e = h.ed();
    h.chosen = h.writeFile ("ten.wav", 10.0);
    e.chooseFileToLoad();
    h.waitForLoad();

    // True only if some drawn run of exactly this text lies entirely inside the area, so a clipped
    // or overlapping label fails.
    const auto drawnWhole = [&e] (const juce::String& text, juce::Rectangle<int> area) {
        for (const auto& run : test::drawnTextsReading (e, text))
            if (area.toFloat().contains (run.box))
                return true;
        return false;
    };

    struct Case
    {
        float position, duration;
        const char* durationText;
    };
    // Labels inside a wide band, outside a narrow one, at the file's two ends.
    for (const auto& c : { Case { 0.3f, 0.2f, "0:02.000" }, Case { 0.5f, 0.05f, "0:00.500" }, Case { 0.02f, 0.04f, "0:00.400" },
                           Case { 0.98f, 0.04f, "0:00.400" }, Case { 0.5f, 1.0f, "0:10.000" } })
    {
        SCOPED_TRACE (juce::String (c.position) + " " + juce::String (c.duration));
        h.set (ids::regionPosition.toString(), c.position);
        h.set (ids::regionDuration.toString(), c.duration);
        h.document().flushParameterValues();
        h.settle (100);

        // The overview content gives the region's ends in frames; dividing by 48000 turns them
        // into the seconds the labels show.
        auto* content = dynamic_cast<play::SampleOverviewContent*> (e.overview.getContent());
        ASSERT_NE (content, nullptr);
        for (const auto frames : { content->getRegionStart(), content->getRegionEnd() })
            EXPECT_TRUE (drawnWhole (formatDuration (frames / 48000.0f, true), e.overview.getBounds()))
                << formatDuration (frames / 48000.0f, true);

        // The region's share of the source, to the nearest millisecond.
        EXPECT_EQ (e.durationLabel.getText(), c.durationText);
        EXPECT_TRUE (drawnWhole (e.durationLabel.getText(), e.durationLabel.getBounds()));
        // The label must also stay clear of the slider beside it, however long its text.
        EXPECT_FALSE (e.durationLabel.getBounds().intersects (e.regionDuration.getBounds()));
    }
}

TEST (PlayEditor, StopShowsASquareAndTheEmptyMessageIsOneLine)
{
    test::ScopedProgramLookAndFeel programLook (common::getUnitLookAndFeel());
    PlayEditorHost h;
    auto& e = h.ed();

    // A filled square, unlike the power sign of the bypass button above it (a ring and a stroke
    // through its top): the middle and four points around it all take the icon's colour, unlike
    // the button's ground just inside its frame.
    e.stopButton.setSize (50, 50);
    // The ground is sampled at x 4 halfway down, just inside the frame. Each of the five points
    // must differ from it in perceived brightness by more than 0.3.
    const auto image = test::paintComponent (e.stopButton);
    const auto ground = image.getPixelAt (4, 25);
    for (const auto point : { juce::Point<int> (25, 25), { 13, 13 }, { 37, 13 }, { 13, 37 }, { 37, 37 } })
        EXPECT_GT (std::abs (image.getPixelAt (point.x, point.y).getPerceivedBrightness() - ground.getPerceivedBrightness()), 0.3f)
            << point.toString();

    // "Drag file or press record" on one line at the editor's usual widths.
    for (const auto width : { 300, 450, 600 })
    {
        SCOPED_TRACE (width);
        // Showing the editor again re-lays it out at the new width. Exactly one drawn run means
        // the empty text was not wrapped.
        h.show (width, 600);
        h.settle();
        EXPECT_EQ (test::drawnTextsReading (e.overview, play::SampleOverview::emptyText()).size(), 1u);
    }
}

TEST (PlayEditor, TheAudioChooserStartsInAFolderThatExists)
{
    // A home without a Desktop: the chooser starts at the unit's file, else in the folder last
    // chosen in, else the music folder, else home; never in a folder that is not there.
    test::TemporaryFolder home;
    test::ScopedEnvironment homeVariable ("HOME", home.get().getFullPathName());
    // lastChosenFolder is static and shared by every editor. It is cleared here so earlier tests
    // cannot decide the start, and cleared again at the end.
    play::Editor::lastChosenFolder() = juce::File();

    PlayEditorHost h;
    auto& e = h.ed();
    juce::File start;
    // This replaces the host's chooser so the starting place of each request is recorded.
    e.dialogs.chooseFile = [&] (bool, const juce::File& startingPlace, const juce::String&,
                                std::function<void (const juce::File&)> answer) {
        start = startingPlace;
        answer (h.chosen);
    };
    // The chooser answers with an empty file, a cancel, so nothing loads and only the start is
    // observed.
    const auto startOfLoad = [&] {
        h.chosen = juce::File();
        e.chooseFileToLoad();
        return start;
    };

    // With no Music folder the start falls back to home. Once Music exists, it is preferred.
    EXPECT_EQ (startOfLoad(), home.get());
    const auto music = home.file ("Music");
    music.createDirectory();
    EXPECT_EQ (startOfLoad(), music);

    // Chosen from another folder, the file itself; once it is gone, its folder.
    const auto sounds = home.file ("sounds");
    sounds.createDirectory();
    // 4800 frames is 0.1 s.
    h.chosen = test::writeWav (sounds.getChildFile ("tone.wav"), test::makeSine (2, 4800, 3.0, 48000.0), 48000.0);
    e.chooseFileToLoad();
    h.waitForLoad();
    EXPECT_EQ (startOfLoad(), sounds.getChildFile ("tone.wav"));
    sounds.getChildFile ("tone.wav").deleteFile();
    EXPECT_EQ (startOfLoad(), sounds);

    // Another player starts there as well; a folder removed since is passed over.
    PlayEditorHost other;
    // The second host shares the lambda, which writes `start` and answers with the first host's
    // empty `chosen`. Its start therefore comes only from the shared last folder.
    other.ed().dialogs.chooseFile = e.dialogs.chooseFile;
    other.ed().chooseFileToLoad();
    EXPECT_EQ (start, sounds);
    sounds.deleteRecursively();
    other.ed().chooseFileToLoad();
    // Once the sounds folder is removed, the start falls back past it to Music.
    EXPECT_EQ (start, music);
    play::Editor::lastChosenFolder() = juce::File();
}

TEST (PlayEditor, AChosenFileIsOneUndoStep)
{
    PlayEditorHost h;
    h.chosen = h.writeFile ("chosen.wav", 0.5);
    h.ed().chooseFileToLoad();
    h.waitForLoad();
    EXPECT_EQ (h.unit().getRequestedFile(), h.chosen);
    EXPECT_EQ (h.undoNames()[0], "load chosen.wav");

    // Cancelling changes nothing.
    h.chosen = juce::File();
    const auto before = h.undoNames().size();
    h.ed().chooseFileToLoad();
    h.settle();
    EXPECT_EQ (h.undoNames().size(), before);
}

TEST (PlayEditor, ARecordingSavesAsFloatWavThatReadsBackExactlyAndFailuresChangeNothing)
{
    PlayEditorHost h;
    auto& e = h.ed();
    h.set (ids::record.toString(), 1.0f);
    h.run (20, test::UnitEditorHost::noise);
    // saveRecording returns false while recording is still on.
    EXPECT_FALSE (e.saveRecording (h.folder.file ("early.wav"))) << "refused while recording";
    h.set (ids::record.toString(), 0.0f);
    // After record is switched off, a few more blocks and a settle let the recording end and be
    // handed over before its length is read.
    h.run (4, test::UnitEditorHost::noise);
    h.settle (200);
    auto& recorder = h.unit().getRecorder();
    const auto length = recorder.getRecordedLength();
    ASSERT_GT (length, 0);
    EXPECT_TRUE (e.saveButton.isEnabled());

    // Failures: a target under a file (no folder can be made there, even for root).
    const auto blocker = h.folder.file ("blocker");
    blocker.replaceWithText ("x");
    h.chosen = blocker.getChildFile ("take.wav");
    const auto sourceBefore = h.unit().getRequestedFile();
    e.chooseFileToSave();
    h.settle();
    ASSERT_EQ (h.messages.size(), 1);
    EXPECT_EQ (h.messages[0], "Saving error: Could not write to the specified file. Check write permissions.");
    EXPECT_EQ (h.unit().getRequestedFile(), sourceBefore);

    // An existing file is replaced only by a complete recording; the name gains ".wav".
    const auto target = h.folder.file ("take.wav");
    target.replaceWithText ("old");
    // The name has no extension and the file on disk holds "old". The save writes take.wav over
    // it, and the unit then loads the saved file, hence the wait. The message count stays at 1
    // because no new error is reported.
    h.chosen = h.folder.file ("take");
    e.chooseFileToSave();
    h.waitForLoad();
    ASSERT_EQ (h.messages.size(), 1) << h.messages.joinIntoString ("\n");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // The length must match exactly. The samples are compared with exact equality, since 32-bit
    // float WAV data holds each float unchanged.
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) length);
    juce::AudioBuffer<float> back (2, length);
    reader->read (&back, 0, length, 0, true, true);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (back.getSample (c, i), recorder.getBuffer()[c][i]) << c << ", " << i;
    EXPECT_EQ (h.unit().getRequestedFile(), target) << "the unit plays the saved file";
}

TEST (PlayEditor, TheJoinerHidesWhileRecordingAndFollowsTheOverviewsZoom)
{
    PlayEditorHost h;
    auto& e = h.ed();
    e.filesDropped ({ h.writeFile ("ten.wav", 10.0).getFullPathName() }, 0, 0);
    h.waitForLoad();
    h.set (ids::regionPosition.toString(), 0.5f);
    h.set (ids::regionDuration.toString(), 0.2f);
    h.document().flushParameterValues();
    // The joiner's own parameter listener is flushed so it sees the new region before painting.
    e.joiner.getParameterListener().flush();
    h.settle (100);
    const auto paint = [&e] { return e.joiner.createComponentSnapshot (e.joiner.getLocalBounds(), true, 1.0f); };
    // Collects every x in pixel row 1 that has any alpha, so the result lists where the lines
    // cross near the top.
    const auto drawnAcross = [] (const juce::Image& image) {
        std::vector<int> xs;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 1).getAlpha() > 0)
                xs.push_back (x);
        return xs;
    };

    const auto whole = drawnAcross (paint());
    ASSERT_FALSE (whole.empty()) << "the lines start at the overview's region edges";
    // The lines slant out to the live view's edges, so the top row holds a short run at each.
    EXPECT_NEAR (whole.front(), 235, 25);
    EXPECT_NEAR (whole.back(), 365, 25);

    // Zooming the overview moves the upper ends.
    h.document().getValueById (ids::regionHrange.toString()) = 5.0;
    h.document().getValueById (ids::regionHoffset.toString()) = 2.5;
    h.settle (100);
    const auto zoomed = drawnAcross (paint());
    ASSERT_FALSE (zoomed.empty());
    EXPECT_NE (zoomed, whole);

    // Record is switched on and then off. The joiner is visible only while record is 0, and its
    // listener is flushed before each check.
    for (const auto record : { 1.0f, 0.0f })
    {
        h.set (ids::record.toString(), record);
        e.joiner.getParameterListener().flush();
        h.settle();
        EXPECT_EQ (e.joiner.isVisible(), record == 0.0f);
    }
}

TEST (PlayEditor, TheRelocationNoticeShowsOnceAndNeverWhenSilenced)
{
    for (const auto silenced : { false, true })
    {
        SCOPED_TRACE (silenced);
        // The variable is set before the notice and unset right after, so it cannot leak into the
        // next case or into other tests.
        if (silenced)
            setenv ("TEP_SILENCE_RELOCATION_WARNINGS", "1", 1);
        PlayEditorHost h;
        const auto file = h.writeFile ("moved.wav", 0.2);
        h.ed().fileRelocated (juce::File ("/nowhere/moved.wav"), file);
        unsetenv ("TEP_SILENCE_RELOCATION_WARNINGS");
        EXPECT_EQ (h.messages.size(), silenced ? 0 : 1);
        if (! silenced)
            EXPECT_EQ (h.messages[0], "File relocated: File /nowhere/moved.wav not found, but resolved to " + file.getFullPathName());
    }
}

} // namespace
} // namespace tep
