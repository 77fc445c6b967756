/*
 * Puts the recorder panel together from a record button, a files button with a badge of unseen
 * recordings, and a header for the recordings list. All desktop interaction (warnings, questions,
 * menus, folder choosers, trash, reveal) goes through one replaceable Desktop record. The editor
 * registers as the recorder's listener: recording changes recount the badge and refresh an open
 * list, and preparation shows or hides the record button. Async callbacks hold a SafePointer or a
 * weak reference, so they do nothing once the editor or the file manager is gone.
 */
#include "editor/RecordEditor.h"

#include "editor/RecordingsListBox.h"
#include "files/Trash.h"
#include "model/Formatters.h"
#include "resources/Resources.h"
#include "ui/CallOutBoxCallback.h"
#include "ui/DesktopOpener.h"
#include "ui/LookAndFeel.h"
#include "ui/RecordIcons.h"

namespace tep::common
{

// Colours are packed as 0xAARRGGBB.
const juce::Colour RecordEditor::recordColour { 0xff952b2bu };
const juce::Colour RecordEditor::recordingColour { 0xffff0000u };
const juce::Colour RecordEditor::ringColour { 0xccffffffu };

namespace
{

// Each channel c becomes 255 - (255 - c) / amount, truncated; alpha kept.
juce::Colour brightenTowardsWhite (juce::Colour c, float amount)
{
    // amount 1 leaves a channel as it is; with 1.05, a channel of 100 becomes 255 - 155 / 1.05 =
    // 107.4, truncated to 107.
    const auto up = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (float) (255 - v) / amount); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// The record colour darkened (each channel / 1.8, truncated) with alpha 0.4.
juce::Colour panelBackground()
{
    const auto c = RecordEditor::recordColour;
    // A channel of 180 becomes 100; alpha 102 is 0.4 of 255.
    const auto down = [] (juce::uint8 v) { return (juce::uint8) ((float) v / 1.8f); };
    return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), (juce::uint8) 102);
}

juce::String pathMarkup (const juce::String& path)
{
    // The same underscore-and-backtick markup the tooltips use around paths.
    return "_`" + path + "`_";
}

} // namespace

//==============================================================================
RecordEditor::Desktop RecordEditor::makeDefaultDesktop()
{
    Desktop d;
    d.warn = [] (const juce::String& title, const juce::String& text, juce::Component* attachedTo)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK", attachedTo);
    };
    d.ask = [] (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                juce::Component* attachedTo, std::function<void (int)> answer)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::InfoIcon)
                           .withTitle (title)
                           .withMessage (text)
                           .withAssociatedComponent (attachedTo);
        for (const auto& b : buttons)
            options = options.withButton (b);
        // The box's button index is passed through to the answer unchanged.
        juce::NativeMessageBox::showAsync (options, [answer] (int index) { answer (index); });
    };
    d.showMenu = [] (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> chosen)
    {
        // The menu is copied because showMenuAsync is not const; the copy is what gets shown.
        auto copy = menu;
        copy.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                            [chosen] (int result) { chosen (result); });
    };
    d.chooseFolder = [] (const juce::String& title, const juce::File& start, std::function<void (const juce::File&)> chosen)
    {
        // One chooser at a time: a new one replaces (and closes) the previous.
        static std::unique_ptr<juce::FileChooser> chooser;
        // The static chooser keeps the FileChooser alive while its async dialog is open, since
        // launchAsync needs the chooser to outlive the call.
        chooser = std::make_unique<juce::FileChooser> (title, start, juce::String());
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [chosen] (const juce::FileChooser& fc) { chosen (fc.getResult()); });
    };
    d.moveToTrash = [] (const juce::File& f) { return moveFileToTrash (f); };
    d.reveal = [] (const juce::File& f) { return revealOnDesktop (f); };
    return d;
}

RecordEditor::Desktop& RecordEditor::desktop()
{
    // Built on first use; callers such as tests can replace single hooks through the returned
    // reference.
    static Desktop instance = makeDefaultDesktop();
    return instance;
}

//==============================================================================
RecordEditor::RecordEditor (RecordProcessor& recorderToUse)
    : juce::AudioProcessorEditor (recorderToUse),
      recorder (recorderToUse),
      recordButton (std::make_unique<RecordButton> (recorderToUse)),
      filesButton (std::make_unique<FilesButton> (*this))
{
    setColour (juce::ResizableWindow::backgroundColourId, panelBackground());
    addAndMakeVisible (*recordButton);
    addAndMakeVisible (*filesButton);
    recordButton->onClick = [this] { startRecording(); };
    filesButton->onClick = [this] { showRecordedFiles(); };

    // Registering and then syncing at once makes the panel start right: the record button shows
    // only when channels are prepared, and the badge counts recordings that already exist.
    recorder.addRecordListener (this);
    recorderPrepared();
    if (! recorder.getRecordings().isEmpty())
        recordingsChanged();
}

RecordEditor::~RecordEditor()
{
    // The listener is removed first so no recorder callback reaches members that are being
    // destroyed.
    recorder.removeRecordListener (this);
    filesButton.reset();
    list.reset();
    recordButton.reset();
}

void RecordEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto top = std::min (h, 10);
    // For h = 100, the record button takes the bottom 65 pixels (y 35) and the files button the 25
    // between y 10 and it; for h = 50, the record button takes 40 and the files button 0.
    const auto recordHeight = std::max (std::min (h - 10, 65), 0);
    recordButton->setBounds (0, h - recordHeight, w, recordHeight);
    filesButton->setBounds (0, top, w, std::max (h - recordHeight - top, 0));
}

void RecordEditor::recordingsChanged()
{
    // The list exists only after the files button has been clicked once.
    if (list != nullptr)
        list->updateContent();

    // The badge counts recordings that are finished and still flagged new.
    int count = 0;
    for (const auto& r : recorder.getRecordings())
        if (! r.isRecording && r.isNew)
            ++count;

    newRecordingCount = count;
    filesButton->repaint();
}

void RecordEditor::recorderPrepared()
{
    recordButton->setVisible (recorder.getPreparedNumChannels() > 0);
}

void RecordEditor::recordingLostFrames (const RecordProcessor::Recording& recording)
{
    // The text is built now, while the recording is at hand; showing it waits for the message
    // loop, and the SafePointer skips it when the editor is gone.
    const auto text = RecordProcessor::lostFramesText (recording, recorder.getPreparedSampleRate());
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RecordEditor> (this), text]
                                     {
                                         if (safe != nullptr)
                                             desktop().warn ("Recording error", text, safe.getComponent());
                                     });
}

void RecordEditor::startRecording()
{
    if (recorder.isRecording())
    {
        recorder.stopRecording();
        return;
    }

    // A failed start yields an error text, which is shown as a warning; nothing is refreshed then.
    if (const auto error = recorder.startRecording())
    {
        desktop().warn ("Recording error", *error, this);
        return;
    }

    // The editor may be gone by the time the refresh runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<RecordEditor> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->refresh();
                                     });
}

void RecordEditor::refresh()
{
    recordingsChanged();
    // Repaints every 200 ms keep the running time and the ring moving.
    recordButton->startTimer (200);
}

void RecordEditor::showRecordedFiles()
{
    // Opening the list marks every recording as seen, so the recount below clears the badge.
    for (auto& r : recorder.getRecordings())
        r.isNew = false;

    recordingsChanged();

    juce::Component* host = this;
    // The call-out box is hosted by the outermost enclosing processor editor, or by this panel
    // when it has none.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            host = c;

    auto header = std::make_unique<Header> (*this, recorder.getFileManager());
    // The list is kept here as well as in the box, so recordingsChanged can refresh it while it is
    // shown.
    list = std::make_shared<RecordingsListBox> (*this, recorder.getRecordings(), std::move (header));

    const auto area = host->getLocalArea (this, filesButton->getBounds());
    auto& box = launchCallOutBox (list, area, host);
    box.setLookAndFeel (&getLookAndFeelInstance());
}

void RecordEditor::showRecordingDirectoryChooser()
{
    auto& fileManager = recorder.getFileManager();
    desktop().chooseFolder ("Select the directory to save recordings", fileManager.getRecordingDirectory(),
                            [manager = juce::WeakReference<FileManager> (&fileManager)] (const juce::File& chosen)
                            {
                                // Cancelling gives an empty path, which is ignored, as is anything
                                // that is not a directory.
                                if (manager != nullptr && chosen.getFullPathName().isNotEmpty() && chosen.isDirectory())
                                    manager->setRecordingDirectory (chosen);
                            });
}

//==============================================================================
RecordEditor::RecordButton::RecordButton (RecordProcessor& recorderToUse)
    : juce::Button ("Record"), recorder (recorderToUse)
{
}

std::pair<float, float> RecordEditor::RecordButton::ringAngles (double seconds)
{
    // At 75 s: minute 1, 15 s in, start pi/2 and end 2 pi; at 15 s the arc runs from 0 to pi/2
    // instead. The ring therefore fills during even minutes and empties during odd ones.
    const auto minutes = (int64_t) (seconds / 60.0);
    const auto s = seconds - 60.0 * (double) minutes;
    const auto start = (float) (s * juce::MathConstants<double>::twoPi / 60.0);
    return { start, (minutes % 2) != 0 ? juce::MathConstants<float>::twoPi : 0.0f };
}

void RecordEditor::RecordButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = getWidth();
    // 10 pixels are kept at the top and 10 at the bottom.
    auto a = std::max (getHeight() - 20, 0);
    const auto running = recorder.isRecording();
    const auto rate = recorder.getPreparedSampleRate();
    // The time is 0 unless a recording runs at a positive sample rate, which avoids dividing by
    // zero.
    const auto seconds = running && rate > 0.0f ? (double) recorder.getRecordedSamples() / (double) rate : 0.0;

    if (running)
    {
        // The time text, no taller than the room left, goes at the bottom of the area, and the
        // disc area shrinks above it.
        const auto h = std::min (a, (int) g.getCurrentFont().getHeight());
        g.setColour (findColour (juce::TextButton::textColourOnId));
        g.drawText (formatDuration ((float) seconds, false), juce::Rectangle<int> (0, a - h + 10, w, h),
                    juce::Justification::centred, false);
        a -= h;
    }

    auto colour = running ? recordingColour : recordColour;
    if (highlighted)
        colour = brightenTowardsWhite (colour, 1.05f);

    const auto discArea = juce::Rectangle<int> (0, 10, w, a).toFloat();
    // The disc is at most 27 pixels and fits the area left.
    const auto side = std::min ({ 27.0f, discArea.getWidth(), discArea.getHeight() });
    const auto square = juce::Rectangle<float> (side, side).withCentre (discArea.getCentre());
    g.setColour (colour);
    g.fillEllipse (square.reduced (std::min (2.0f, side / 2.0f)));

    if (running)
    {
        // The ring is inset by 1 and the disc by 2, so the ring runs just outside the disc.
        const auto ring = square.reduced (std::min (1.0f, side / 2.0f));
        const auto [from, to] = ringAngles (seconds);
        juce::Path arc;
        arc.addCentredArc (ring.getCentreX(), ring.getCentreY(), ring.getWidth() / 2.0f, ring.getHeight() / 2.0f, 0.0f,
                           from, to, true);
        g.setColour (ringColour);
        g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

juce::String RecordEditor::RecordButton::getTooltip()
{
    if (recorder.isRecording())
        return "Stop recording";

    // When idle, the tooltip names the file the next recording would be given.
    return "Record output to file " + pathMarkup (makeRecordingFileName (recorder));
}

//==============================================================================
RecordEditor::FilesButton::FilesButton (RecordEditor& editorToUse)
    : tep::Button ("Show recorded files", recordIconSettings (9), std::make_unique<juce::DrawablePath> (barsIcon()).get(),
                   nullptr, false, nullptr, nullptr, {}, nullptr),
      editor (editorToUse)
{
}

juce::Rectangle<float> RecordEditor::FilesButton::badgeBounds (int count, juce::Rectangle<int> buttonBounds)
{
    const juce::Font font (Resources::boldTypeface());
    const auto sized = font.withHeight (12.0f);
    const auto text = juce::String (count);
    const auto textWidth = sized.getStringWidthFloat (text);
    const auto textHeight = sized.getHeight();
    // The badge sits in the button inset by 9 pixels at each side and 5 at top and bottom,
    // right-aligned at the top.
    const auto area = juce::Rectangle<float> (9.0f, 5.0f, (float) std::max (buttonBounds.getWidth() - 18, 0),
                                              (float) std::max (buttonBounds.getHeight() - 10, 0));
    const auto textBox = juce::Rectangle<float> (area.getRight() - textWidth, area.getY(), textWidth, textHeight);
    // The badge is at least as wide as it is high; a narrow count is centred in the wider box.
    // Width 7 with height 12: x = right - 7 - 1.5 - 1, width 12.
    const auto width = std::max (textWidth + 3.0f, textHeight);
    auto left = textBox.getX() - 1.5f;
    if (textHeight > textWidth + 3.0f)
        left -= (textHeight - (textWidth + 3.0f)) / 2.0f;
    return { left, textBox.getY(), width, textHeight };
}

void RecordEditor::FilesButton::paintOverChildren (juce::Graphics& g)
{
    tep::Button::paintOverChildren (g);

    // With no new recordings, no badge is drawn.
    const auto count = editor.getNewRecordingCount();
    if (count < 1)
        return;

    const auto badge = badgeBounds (count, getLocalBounds());
    auto fill = findColour (juce::DrawableButton::textColourId);
    if (isMouseOverOrDragging (true))
        fill = brightenTowardsWhite (fill, 1.3f);

    // The outline takes the window colour overlaid with the panel's translucent background, so it
    // matches what lies behind the button.
    const auto background = getLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId)
                                .overlaidWith (editor.findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (fill);
    g.fillRoundedRectangle (badge, 6.0f);
    g.setColour (background);
    g.drawRoundedRectangle (badge, 6.0f, 1.5f);
    g.setFont (juce::Font (Resources::boldTypeface()).withHeight (12.0f));
    // The digits are drawn in the outline colour set just above, nudged up half a pixel.
    g.drawText (juce::String (count), badge.translated (0.0f, -0.5f), juce::Justification::centred, false);
}

//==============================================================================
RecordEditor::Header::Header (RecordEditor& editor, FileManager& fileManagerToUse)
    : fileManager (fileManagerToUse),
      folderButton ("Choose recording folder", Button::actionSettings,
                    std::make_unique<juce::DrawablePath> (folderIcon()).get(), nullptr, false, nullptr, nullptr, {},
                    nullptr)
{
    // One stretchable column with id 1: width 200, minimum 30, no maximum.
    addColumn ("Recordings", 1, 200, 30, -1, juce::TableHeaderComponent::defaultFlags);
    setSize (200, 28);
    // The header itself takes no clicks; its children, such as the folder button, still get them.
    setInterceptsMouseClicks (false, true);
    setStretchToFitActive (true);
    setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TableHeaderComponent::outlineColourId, juce::Colours::transparentBlack);

    addAndMakeVisible (folderButton);
    // The click captures the editor by reference, so the header must not outlive it.
    folderButton.onClick = [&editor] { editor.showRecordingDirectoryChooser(); };
    folderButton.onContextClick = [this] { openFolderMenu(); };

    fileManager.addListener (this);
}

RecordEditor::Header::~Header()
{
    fileManager.removeListener (this);
}

void RecordEditor::Header::resized()
{
    juce::TableHeaderComponent::resized();
    resizeAllColumnsToFit (getWidth());
    // The folder button is 20 pixels wide and 3 from the right edge, shrunk to fit a narrower
    // header.
    const auto x = std::max (getWidth() - 3 - 20, 0);
    folderButton.setBounds (x, 0, std::min (20, std::max (getWidth() - x, 0)), getHeight());
}

void RecordEditor::Header::recordingDirectoryChanged (const juce::File& newFolder)
{
    folderButton.setTooltip ("Choose recording folder (" + pathMarkup (newFolder.getFullPathName())
                             + " ; right click to open)");
}

void RecordEditor::Header::openFolderMenu()
{
    juce::PopupMenu menu;
    // Item id 1 is the only one; the callback ignores every other result, including 0 for a
    // dismissed menu.
    menu.addItem (1, "Open Folder");
    desktop().showMenu (menu, &folderButton,
                        [manager = juce::WeakReference<FileManager> (&fileManager)] (int result)
                        {
                            if (result != 1 || manager == nullptr)
                                return;
                            auto folder = manager->getRecordingDirectory();
                            // A recording folder that no longer exists is revealed through its
                            // nearest existing ancestor; a root ends the climb.
                            while (! folder.isDirectory() && folder.getParentDirectory() != folder)
                                folder = folder.getParentDirectory();
                            desktop().reveal (folder);
                        });
}

} // namespace tep::common
