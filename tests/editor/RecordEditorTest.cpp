/*
 * Tests RecordEditor and its RecordingsListBox over a real RecordProcessor and file manager
 * writing into a temporary folder. The fixture replaces RecordEditor::desktop()'s hooks and the
 * rows' static dragOut with lambdas that log each request and keep the callbacks, so a test
 * answers a dialog, picks a menu item or chooses a folder later by calling the stored function;
 * the destructor restores the saved hooks. Audio reaches the recorder through feedSeconds, which
 * keeps pushing 64-sample blocks until the writer thread has counted the target. Tests cover
 * layout, painting of the disc and minute ring, the new-recording badge, error reports, the folder
 * button, list order, running rows, renaming, the trash, revealing and the GIO trash.
 */
#include <gtest/gtest.h>

#include "editor/RecordEditor.h"
#include "editor/RecordingsListBox.h"
#include "engine/RecordProcessor.h"
#include "files/FileTestSupport.h"
#include "files/Trash.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Pixels.h"

#include <cmath>

namespace tep::common
{
namespace
{

using Row = RecordingsListBox::RecordingComponent;

// The real recorder and file manager over a temporary recording folder, with the desktop's boxes,
// menus, chooser, Trash and reveal replaced by recorders of what was asked.
class RecordEditorTest : public ::testing::Test, protected test::FileManagerHarness
{
protected:
    // A menu the editor asked to show: the item texts and the callback it gave, which tests call
    // with an item id; 1 picks "Open Folder" and "Show File" below.
    struct Menu
    {
        juce::StringArray items;
        std::function<void (int)> chosen;
    };

    RecordEditorTest()
    {
        // A copy taken before the hooks are replaced, put back in the destructor.
        saved = RecordEditor::desktop();
        auto& d = RecordEditor::desktop();
        d.warn = [this] (const juce::String& title, const juce::String& text, juce::Component*) {
            warnings.add (title + ": " + text);
        };
        // Logged as "title: text [button|button]"; the kept answer takes a button index, 0 for
        // "Move to Trash" and 1 for "Cancel" in the tests below.
        d.ask = [this] (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                        juce::Component*, std::function<void (int)> answer) {
            questions.add (title + ": " + text + " [" + buttons.joinIntoString ("|") + "]");
            answers.push_back (std::move (answer));
        };
        d.showMenu = [this] (const juce::PopupMenu& menu, juce::Component*, std::function<void (int)> chosen) {
            Menu m;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                m.items.add (it.getItem().text);
            m.chosen = std::move (chosen);
            menus.push_back (std::move (m));
        };
        d.chooseFolder = [this] (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> chosen) {
            folderChoosers.add (title + " @ " + start.getFullPathName());
            folderChosen = std::move (chosen);
        };
        // Really deletes only while trashWorks is set; with it false the hook reports failure and
        // the file stays.
        d.moveToTrash = [this] (const juce::File& f) {
            trashed.add (f.getFullPathName());
            return trashWorks && f.deleteFile();
        };
        // Logs the path and reports success without opening anything.
        d.reveal = [this] (const juce::File& f) {
            revealed.add (f.getFullPathName());
            return true;
        };
        // dragOut is static, so it is saved and restored like the desktop hooks.
        savedDrag = Row::dragOut;
        Row::dragOut = [this] (const juce::File& f, juce::Component&) {
            dragged.add (f.getFullPathName());
            return true;
        };

        // The folder is set before the recorder is made from the manager.
        manager->setRecordingDirectory (folder.get());
        recorder = std::make_unique<RecordProcessor> (*manager);
        // One channel at 8000 Hz, so one second is 8000 samples.
        prepare (1, 8000.0f);
    }

    ~RecordEditorTest() override
    {
        // The editor goes before the recorder it is built on; the static hooks are restored
        // afterwards so later tests get the real ones.
        editor.reset();
        recorder.reset();
        RecordEditor::desktop() = saved;
        Row::dragOut = savedDrag;
    }

    void prepare (int numChannels, float rate)
    {
        // Equal input and output channel counts, with 64-sample blocks.
        recorder->setPlayConfigDetails (numChannels, numChannels, rate, 64);
        recorder->prepare (rate);
    }

    RecordEditor& makeEditor()
    {
        editor = std::make_unique<RecordEditor> (*recorder);
        editor->setSize (100, 105);
        return *editor;
    }

    void feedSeconds (double seconds)
    {
        IOBuffers<Float, 64> block (1, 1);
        // The FIFO holds two seconds: a block it drops is not counted, so wait for the writer.
        const auto target = recorder->getRecordedSamples()
                            + 64 * (int64_t) std::lround (seconds * recorder->getPreparedSampleRate() / 64.0);
        while (recorder->getRecordedSamples() < target)
        {
            const auto before = recorder->getRecordedSamples();
            recorder->process (block, midi);
            // An unchanged count means the block was dropped; sleeping gives the writer time to
            // drain before the next try.
            if (recorder->getRecordedSamples() == before)
                juce::Thread::sleep (1);
        }
    }

    // A finished recording of the given name in the folder, as the recorder would list it.
    juce::File addRecording (const juce::String& name, bool running = false)
    {
        // The file holds only "RIFF"; the entry lists it as 3 s long with no lost samples.
        const auto f = folder.write (name + ".wav", "RIFF");
        recorder->getRecordings().add ({ f, 3.0f, running, true, 0 });
        return f;
    }

    RecordingsListBox& openList()
    {
        // Opens the list, then sizes it and refreshes it so row components exist for the tests to
        // fetch.
        editor->showRecordedFiles();
        auto& list = *editor->getList();
        list.setSize (340, 340);
        list.updateContent();
        return list;
    }

    std::vector<Row*> rows (RecordingsListBox& list)
    {
        std::vector<Row*> result;
        for (int i = 0; i < list.getNumRows(); ++i)
            result.push_back (dynamic_cast<Row*> (list.getComponentForRowNumber (i)));
        return result;
    }

    test::TemporaryFolder folder;
    std::unique_ptr<RecordProcessor> recorder;
    std::unique_ptr<RecordEditor> editor;
    juce::MidiBuffer midi;
    RecordEditor::Desktop saved;
    std::function<bool (const juce::File&, juce::Component&)> savedDrag;
    juce::StringArray warnings, questions, folderChoosers, trashed, revealed, dragged;
    std::vector<std::function<void (int)>> answers;
    std::vector<Menu> menus;
    std::function<void (const juce::File&)> folderChosen;
    bool trashWorks = true;
};

// Tests that move the display's pointer run on a display of their own.
using RecordEditorWithPointer = RecordEditorTest;

//==============================================================================
TEST_F (RecordEditorTest, LaysOutTheListButtonAboveTheRecordButton)
{
    auto& e = makeEditor();
    // For a 100x105 editor: a 10-pixel top margin, the files button 30 high, and the record button
    // taking the remaining 65.
    EXPECT_EQ (e.getFilesButton().getBounds(), juce::Rectangle<int> (0, 10, 100, 30));
    EXPECT_EQ (e.getRecordButton().getBounds(), juce::Rectangle<int> (0, 40, 100, 65));

    // Short panels: the margin and the record button shrink, nothing goes negative.
    for (const auto& [h, files, record] : { std::tuple { 12, 0, 2 }, std::tuple { 5, 0, 0 }, std::tuple { 0, 0, 0 } })
    {
        e.setSize (50, h);
        EXPECT_EQ (e.getRecordButton().getHeight(), record) << h;
        EXPECT_EQ (e.getFilesButton().getHeight(), files) << h;
        EXPECT_LE (e.getFilesButton().getBottom(), e.getRecordButton().getY() + 0) << h;
    }
}

TEST_F (RecordEditorTest, DrawsTheDiscAndTheMinuteRing)
{
    auto& e = makeEditor();
    auto& button = e.getRecordButton();

    // Idle: the disc sits in the middle of the area under the 10-pixel top.
    auto image = test::paintComponent (button);
    EXPECT_EQ (image.getPixelAt (50, 32), RecordEditor::recordColour);
    // The idle tooltip names the file the next recording would get.
    EXPECT_EQ (button.getTooltip(), "Record output to file _`" + makeRecordingFileName (*recorder) + "`_");

    ASSERT_FALSE (recorder->isRecording());
    // startRecording toggles: the same call starts here and stops at the end.
    e.startRecording();
    ASSERT_TRUE (recorder->isRecording());
    EXPECT_EQ (button.getTooltip(), "Stop recording");

    // The running time takes the bottom of the area; the disc moves up into what is left.
    struct Case
    {
        double seconds;
        float onDegrees, offDegrees;
    };
    // At 65 s the ring covers 90 degrees but not 15; at 125 s the reverse.
    const Case cases[] = { { 65.0, 90.0f, 15.0f }, { 125.0, 15.0f, 90.0f } };
    double fed = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        // The recording keeps running across cases, so only the difference is fed: 65 s, then 60 s
        // more.
        feedSeconds (c.seconds - fed);
        fed = c.seconds;
        ASSERT_NEAR ((double) recorder->getRecordedSamples() / 8000.0, c.seconds, 0.01);
        image = test::paintComponent (button);

        const auto textHeight = std::min (45, (int) juce::Font().getHeight());
        // Disc centre as the test derives it: the text height, capped at 45, is taken off a
        // 45-pixel area starting 10 pixels down, and the disc sits midway in the rest.
        const juce::Point<float> centre (50.0f, 10.0f + (float) (45 - textHeight) / 2.0f);
        EXPECT_EQ (image.getPixelAt ((int) centre.x, (int) centre.y), RecordEditor::recordingColour);

        const auto ringAt = [&] (float degrees) {
            const auto a = juce::degreesToRadians (degrees);
            // Angle measured clockwise from twelve o'clock at a radius of 12.5 pixels.
            const auto p = centre + juce::Point<float> (std::sin (a), -std::cos (a)) * 12.5f;
            return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
        };
        EXPECT_GT (ringAt (c.onDegrees).getGreen(), 150) << "ring missing";
        EXPECT_LT (ringAt (c.offDegrees).getGreen(), 100) << "ring where it should not be";
    }

    // Five seconds into a minute is 5 / 60 * 360 = 30 degrees: in an odd minute the ring runs 30
    // to 360, in an even one 30 to 0; 0 s gives an empty ring and 60 s a full one.
    for (const auto& [seconds, from, to] : { std::tuple { 65.0, 30.0f, 360.0f }, std::tuple { 125.0, 30.0f, 0.0f },
                                            std::tuple { 0.0, 0.0f, 0.0f }, std::tuple { 60.0, 0.0f, 360.0f } })
    {
        const auto [a, b] = RecordEditor::RecordButton::ringAngles (seconds);
        EXPECT_NEAR (juce::radiansToDegrees (a), from, 1.0e-3f) << seconds;
        EXPECT_NEAR (juce::radiansToDegrees (b), to, 1.0e-3f) << seconds;
    }

    e.startRecording(); // stops
    EXPECT_FALSE (recorder->isRecording());
}

TEST_F (RecordEditorTest, CountsNewStoppedRecordingsUntilTheListOpens)
{
    auto& e = makeEditor();
    // The top-right region of the files button where the badge is painted.
    const auto badgeArea = juce::Rectangle<int> (60, 5, 35, 15);
    const auto badgePixels = [&] {
        return test::countPixels (test::paintComponent (e.getFilesButton()), badgeArea,
                                  [] (juce::Colour c) { return c.getAlpha() > 200; });
    };
    // The opaque pixel count with no badge, compared against below.
    const auto noBadge = badgePixels();

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (e.getRecordButton().isVisible());
        e.startRecording();
        feedSeconds (0.1);
        e.startRecording();
    }
    // A fourth recording left running.
    e.startRecording(); // a running one is not counted
    // The recorder's poll (30 a second) tells the editor.
    ASSERT_TRUE (test::catchUp());

    EXPECT_EQ (e.getNewRecordingCount(), 3);
    EXPECT_GT (badgePixels(), noBadge + 20);

    // A narrow number sits in a circle; a wide one gets 3 pixels beyond its text.
    const auto one = RecordEditor::FilesButton::badgeBounds (1, { 0, 0, 100, 30 });
    const auto many = RecordEditor::FilesButton::badgeBounds (100, { 0, 0, 100, 30 });
    EXPECT_FLOAT_EQ (one.getWidth(), one.getHeight());
    EXPECT_GT (many.getWidth(), many.getHeight());
    // For a 100-wide button the wide badge ends at 100 - 9 + 1.5 = 92.5.
    EXPECT_NEAR (many.getRight(), 100.0f - 9.0f + 1.5f, 0.01f);

    // Opening the list clears the count and the badge.
    openList();
    EXPECT_EQ (e.getNewRecordingCount(), 0);
    EXPECT_EQ (badgePixels(), noBadge);
    e.startRecording();
    ASSERT_TRUE (test::catchUp());
    EXPECT_EQ (e.getNewRecordingCount(), 0) << "a running one counts only once it stopped";
}

TEST_F (RecordEditorTest, ReportsAFailedStartAndHidesWithoutChannels)
{
    auto& e = makeEditor();
    // A missing folder makes the start fail and warn with the processor's folder error text.
    manager->setRecordingDirectory (folder.file ("missing"));
    e.startRecording();
    EXPECT_FALSE (recorder->isRecording());
    EXPECT_EQ (warnings, juce::StringArray ("Recording error: " + juce::String (RecordProcessor::folderErrorText)));
    EXPECT_TRUE (recorder->getRecordings().isEmpty());

    EXPECT_TRUE (e.getRecordButton().isVisible());
    // Zero channels hide the record button; two bring it back.
    prepare (0, 48000.0f);
    EXPECT_FALSE (e.getRecordButton().isVisible());
    prepare (2, 48000.0f);
    EXPECT_TRUE (e.getRecordButton().isVisible());
}

TEST_F (RecordEditorTest, TellsWhatAStoppedRecordingLost)
{
    auto& e = makeEditor();

    // A whole recording says nothing.
    e.startRecording();
    feedSeconds (0.1);
    e.startRecording();
    ASSERT_TRUE (test::deliverPendingMessages());
    EXPECT_TRUE (warnings.isEmpty());

    // Fed faster than the writer drains: the full FIFO drops blocks.
    e.startRecording();
    ASSERT_TRUE (recorder->isRecording());
    IOBuffers<Float, 64> block (1, 1);
    // A tight loop with no waiting, capped at 200000 blocks, until the recorder reports lost
    // frames.
    for (int b = 0; b < 200000 && recorder->getLostFrames() == 0; ++b)
        recorder->process (block, midi);
    ASSERT_GT (recorder->getLostFrames(), 0);
    e.startRecording();
    ASSERT_TRUE (test::deliverPendingMessages()); // the warning is posted

    const auto& r = recorder->getRecordings().getLast();
    ASSERT_EQ (warnings, juce::StringArray ("Recording error: " + RecordProcessor::lostFramesText (r, 8000.0f)));
    EXPECT_TRUE (warnings[0].contains (r.file.getFullPathName()));

    // The text names the file, the loss and what the file holds, in seconds at the rate.
    RecordProcessor::Recording cut { juce::File ("/music/take 1.wav"), 0.5f, false, true, 20000 };
    EXPECT_EQ (RecordProcessor::lostFramesText (cut, 8000.0f),
               "The recording \"/music/take 1.wav\" lacks 2.500 s (20000 samples per channel) that could not be "
               "written: the disk was full or too slow. The file holds 0.500 s.");
}

TEST_F (RecordEditorTest, RefreshAfterStartSkipsAnEditorThatIsGone)
{
    makeEditor().startRecording();
    ASSERT_TRUE (recorder->isRecording());
    editor.reset();
    ASSERT_TRUE (test::catchUp()); // the posted refresh must not touch the deleted editor
    // Stopped so teardown starts with no recording running.
    recorder->stopRecording();
    SUCCEED();
}

TEST_F (RecordEditorWithPointer, FolderButtonChoosesOnClickAndOpensOnRightClick)
{
    auto& e = makeEditor();
    auto& list = openList();
    auto* header = dynamic_cast<RecordEditor::Header*> (list.getHeaderComponent());
    ASSERT_NE (header, nullptr);
    auto& button = header->getFolderButton();
    EXPECT_EQ (button.getTooltip(),
               "Choose recording folder (_`" + folder.get().getFullPathName() + "`_ ; right click to open)");
    // 20 by 28 pixels, 3 pixels in from the header's right edge.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (header->getWidth() - 23, 0, 20, 28));

    // Drives real pointer events, which is why these tests use the pointer fixture.
    test::DesktopMouse mouse (button);
    // A right click shows the menu and opens no chooser.
    mouse.rightClick ({ 10, 10 });
    EXPECT_TRUE (folderChoosers.isEmpty());
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].items, juce::StringArray ("Open Folder"));

    // "Open Folder" on a missing folder opens its nearest existing parent.
    manager->setRecordingDirectory (folder.file ("gone/deeper"));
    // Chosen after the folder is set to a nested missing path, so only the test folder exists to
    // reveal.
    menus[0].chosen (1);
    EXPECT_EQ (revealed, juce::StringArray (folder.get().getFullPathName()));

    // A left click opens the chooser and shows no further menu.
    mouse.click ({ 10, 10 });
    EXPECT_EQ (menus.size(), 1u);
    ASSERT_EQ (folderChoosers.size(), 1);
    EXPECT_TRUE (folderChoosers[0].startsWith ("Select the directory to save recordings @ "));

    // A file or nothing leaves the folder; a folder is taken.
    const auto other = folder.file ("other");
    other.createDirectory();
    // A plain file and an empty File are both ignored: the folder stays the missing path set
    // above.
    folderChosen (folder.write ("plain.txt", "x"));
    folderChosen ({});
    EXPECT_EQ (manager->getRecordingDirectory(), folder.file ("gone/deeper"));
    folderChosen (other);
    EXPECT_EQ (manager->getRecordingDirectory(), other);
    // The editor reference is needed only to build the editor the list belongs to.
    juce::ignoreUnused (e);
}

//==============================================================================
TEST_F (RecordEditorWithPointer, ListsNewestFirstAndShowsRunningRows)
{
    // Added A, B, C in order; the list shows C first.
    const auto a = addRecording ("A"), b = addRecording ("B"), c = addRecording ("C");
    makeEditor();
    auto& list = openList();
    const auto shown = rows (list);
    ASSERT_EQ (shown.size(), 3u);
    EXPECT_EQ (shown[0]->getFile(), c);
    EXPECT_EQ (shown[1]->getFile(), b);
    EXPECT_EQ (shown[2]->getFile(), a);
    EXPECT_EQ (shown[0]->getNameLabel().getText(), "C");
    // 3 seconds shown as minutes and two-digit seconds.
    EXPECT_EQ (shown[0]->getDurationLabel().getText(), "0:03");
    EXPECT_EQ (shown[0]->getTooltip(), "*File*    _`" + c.getFullPathName() + "`_ (0:03)");
    // A finished row shows the dragging cursor because it can be dragged out.
    EXPECT_EQ (shown[0]->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    // A running recording: red dot, growing time, no drag; when it stops the row is rebuilt.
    editor->startRecording();
    // The recorder's poll (30 a second) tells the list.
    ASSERT_TRUE (test::catchUp());
    auto* running = rows (list)[0];
    ASSERT_TRUE (running->isRunning());
    feedSeconds (2.0);
    // Called directly instead of waiting for the row's timer.
    running->timerCallback();
    EXPECT_EQ (running->getDurationLabel().getText(), "0:02");
    const auto image = test::paintComponent (*running);
    // The red dot is painted where the trash button sits; the button is hidden while recording
    // runs.
    const auto dot = running->getTrashButton().getBounds().getCentre();
    EXPECT_EQ (image.getPixelAt (dot.x, dot.y), juce::Colour (0xffff0000u));

    {
        test::DesktopMouse mouse (*running);
        mouse.press ({ 60, 15 });
        mouse.dragTo ({ 90, 20 });
        mouse.release();
    }
    // Dragging a running row never reaches dragOut.
    EXPECT_TRUE (dragged.isEmpty());
    EXPECT_FALSE (running->getTrashButton().isVisible());

    editor->startRecording(); // stops
    // Fetched again: the row is rebuilt when recording stops, so the old pointer is not reused.
    auto* finished = rows (list)[0];
    EXPECT_FALSE (finished->isRunning());
    {
        test::DesktopMouse mouse (*finished);
        mouse.press ({ 60, 15 });
        mouse.dragTo ({ 90, 20 });
        mouse.release();
    }
    EXPECT_EQ (dragged, juce::StringArray (finished->getFile().getFullPathName()));
}

TEST_F (RecordEditorTest, RenamesTheFileAndItsEntry)
{
    const auto original = addRecording ("X 7 Mar 2025 9.05");
    // Gives an existing other.wav for the first refused name.
    addRecording ("other");
    makeEditor();
    auto& list = openList();
    // Finds a row by its label text; throws if none matches.
    const auto rowOf = [&] (const juce::String& name) -> Row& {
        for (auto* r : rows (list))
            if (r->getNameLabel().getText() == name)
                return *r;
        throw std::runtime_error ("no row");
    };

    struct Case
    {
        const char* typed;
        const char* warning;
    };
    // Refused: a name that exists, path separators, a leading dot and an empty name; each warns
    // and leaves label, file and entry as they were.
    const Case refused[] = {
        { "other", "Renaming Failed: File \"other.wav\" already exists." },
        { "../x", "Renaming Failed: Couldn't change file name." },
        { "a/b", "Renaming Failed: Couldn't change file name." },
        { ".hidden", "Renaming Failed: Couldn't change file name." },
        { "", "Renaming Failed: Couldn't change file name." },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.typed);
        warnings.clear();
        auto& row = rowOf ("X 7 Mar 2025 9.05");
        // A synchronous notification runs the rename handler before setText returns.
        row.getNameLabel().setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (warnings, juce::StringArray (c.warning));
        EXPECT_EQ (row.getNameLabel().getText(), "X 7 Mar 2025 9.05");
        EXPECT_TRUE (original.existsAsFile());
        EXPECT_EQ (row.getFile(), original);
    }
    // The refused "../x" created nothing inside the folder or beside it.
    EXPECT_FALSE (folder.file ("x.wav").exists());
    EXPECT_FALSE (folder.get().getParentDirectory().getChildFile ("x.wav").exists());

    warnings.clear();
    rowOf ("X 7 Mar 2025 9.05").getNameLabel().setText ("take", juce::sendNotificationSync);
    EXPECT_TRUE (warnings.isEmpty());
    EXPECT_FALSE (original.exists());
    EXPECT_EQ (folder.file ("take.wav").loadFileAsString(), "RIFF");
    // The recorder's own entry points at the new file too.
    EXPECT_EQ (recorder->getRecordings()[0].file, folder.file ("take.wav"));

    // A reload keeps the new name; a change of letter case alone is a rename on Linux.
    recorder->sendRecordingsChanged();
    EXPECT_EQ (rowOf ("take").getFile(), folder.file ("take.wav"));
    rowOf ("take").getNameLabel().setText ("Take", juce::sendNotificationSync);
    EXPECT_TRUE (warnings.isEmpty());
    EXPECT_TRUE (folder.file ("Take.wav").existsAsFile());
    EXPECT_FALSE (folder.file ("take.wav").exists());
}

TEST_F (RecordEditorTest, MovesToTheTrashOnlyWhatWent)
{
    // Shown newest first: stuck, gone, kept.
    const auto kept = addRecording ("kept");
    const auto gone = addRecording ("gone");
    const auto stuck = addRecording ("stuck");
    makeEditor();
    auto& list = openList();
    const auto names = [&] {
        juce::StringArray result;
        for (auto* r : rows (list))
            result.add (r->getNameLabel().getText());
        return result;
    };

    // Cancel changes nothing.
    rows (list)[0]->confirmMoveToTrash();
    ASSERT_EQ (questions.size(), 1);
    EXPECT_EQ (questions[0],
               "Remove Recording: Do you want to move the recording to the trash? [Move to Trash|Cancel]");
    // 1 is Cancel.
    answers.back() (1);
    EXPECT_EQ (names(), juce::StringArray ({ "stuck", "gone", "kept" }));

    // A move that fails keeps the row and says so.
    trashWorks = false;
    // Row 0 is stuck; with trashWorks false the hook fails and the row stays.
    rows (list)[0]->confirmMoveToTrash();
    answers.back() (0);
    EXPECT_EQ (warnings, juce::StringArray ("Remove Recording: Couldn't move the recording to the trash."));
    EXPECT_EQ (names(), juce::StringArray ({ "stuck", "gone", "kept" }));
    EXPECT_TRUE (stuck.existsAsFile());

    // A file deleted outside leaves the list without a move.
    trashed.clear();
    gone.deleteFile();
    // Row 1 is gone, already deleted: the row is removed without calling the trash hook.
    rows (list)[1]->confirmMoveToTrash();
    answers.back() (0);
    EXPECT_TRUE (trashed.isEmpty());
    EXPECT_EQ (names(), juce::StringArray ({ "stuck", "kept" }));

    trashWorks = true;
    // With gone removed, row 1 is now kept.
    rows (list)[1]->confirmMoveToTrash();
    answers.back() (0);
    EXPECT_EQ (trashed, juce::StringArray (kept.getFullPathName()));
    EXPECT_EQ (names(), juce::StringArray ("stuck"));
    // The recorder's list shrank with the rows.
    EXPECT_EQ (recorder->getRecordings().size(), 1);
}

TEST_F (RecordEditorWithPointer, ShowFileRevealsTheNearestExistingFolder)
{
    const auto f = addRecording ("shown");
    makeEditor();
    auto& list = openList();
    auto* row = rows (list)[0];
    {
        test::DesktopMouse mouse (*row);
        mouse.rightClick ({ 60, 15 });
    }
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].items, juce::StringArray ({ "Show File", "Rename" }));
    // Chosen once while the file exists, revealing the file, and again after deletion, revealing
    // its folder.
    menus[0].chosen (1);
    f.deleteFile();
    menus[0].chosen (1);
    EXPECT_EQ (revealed, juce::StringArray (f.getFullPathName(), folder.get().getFullPathName()));
}

// GIO's real Trash in a data folder of the test's own: the file and its info file land there.
TEST (RecordingsTrash, MovesTheFileAndWritesItsInfo)
{
    test::TemporaryFolder data;
    // GIO's trash follows XDG_DATA_HOME, so the Trash folder lands inside this test's data folder.
    test::ScopedEnvironment xdg ("XDG_DATA_HOME", data.get().getFullPathName());
    const auto f = data.write ("rec/take one.wav", "RIFF");
    ASSERT_TRUE (moveFileToTrash (f));
    EXPECT_FALSE (f.exists());
    EXPECT_EQ (data.file ("Trash/files/take one.wav").loadFileAsString(), "RIFF");
    EXPECT_TRUE (data.file ("Trash/info/take one.wav.trashinfo").existsAsFile());
    // A file that does not exist cannot be moved and reports failure.
    EXPECT_FALSE (moveFileToTrash (data.file ("rec/missing.wav")));
}

} // namespace
} // namespace tep::common
