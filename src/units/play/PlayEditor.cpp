/*
 * Implements the play unit's editor. The constructor connects the child components to the
 * processor's document, registers parameter and value listeners, and finally registers as the
 * processor's listener. resized lays out a 25-pixel top row of buttons and the file browser, then
 * the overview, the joiner strip and the cursor area, then a two-column slider block. Files can be
 * loaded through the chooser, by drag and drop, or from the browser, and each route ends in
 * processor.loadFile. Saving writes the recorder's buffer to a WAV file. Choosers and message
 * boxes are called through the Dialogs functions, which the constructor fills in.
 */
#include "units/play/PlayEditor.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "model/FloatParameter.h"
#include "model/Formatters.h"
#include "resources/Resources.h"
#include "ui/ResponsiveDesign.h"
#include "ui/UnitEditorLayout.h"
#include "units/UnitParameters.h"
#include "units/play/PlayDescription.h"
#include "units/play/Playhead.h"
#include "units/play/SampleOverviewContent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tep::play
{

namespace
{
// Shared by the transport and loop buttons.
const Button::Settings switchSettings { true, true, 3.0f, 6, 0.1f, 0.15f, 0.2f, 0 };

// Converts the plain value 0 to its normalised form first, so the switch is set to off whatever
// its range, and the host is notified of the change.
void setOff (FloatParameter& parameter) { parameter.setValueNotifyingHost (parameter.convertTo0to1 (0.0f)); }
} // namespace

//==============================================================================
Editor::Joiner::Joiner (Document& document, SampleOverview& overviewToUse, CursorArea& area)
    : overview (overviewToUse),
      cursorArea (area),
      offset (document.getValueById (ids::regionHoffset.toString())),
      range (document.getValueById (ids::regionHrange.toString()))
{
    // Clicks pass through this overlay strip to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
    // The two zoom values in the document change the overview's x mapping, so each change repaints
    // the joiner through valueChanged.
    offset.addListener (this);
    range.addListener (this);
    const auto redraw = [this] (float) { repaint(); };
    // Region position, region duration and declick all move the lines, so each triggers a redraw.
    // A nonzero "record" hides the joiner.
    listener = std::make_unique<AsyncParameterListener> (
        document, AsyncParameterListener::Callbacks {
                      { ids::regionPosition.toString(), redraw },
                      { ids::regionDuration.toString(), redraw },
                      { ids::envelopeDeclick.toString(), redraw },
                      { ids::record.toString(), [this] (float record) { setVisible (record == 0.0f); } },
                  });
}

// The parameter listener is released first, so none of its callbacks can run on a joiner that is
// partly destroyed.
Editor::Joiner::~Joiner()
{
    listener.reset();
    offset.removeListener (this);
    range.removeListener (this);
}

void Editor::Joiner::paint (juce::Graphics& g)
{
    // The cursor area gets empty bounds when the editor is shorter than 201 pixels, and in that
    // case nothing is drawn.
    if (cursorArea.getWidth() < 1 || cursorArea.getHeight() < 1)
        return;
    g.setColour (findColour (juce::Slider::trackColourId));
    auto* live = cursorArea.getVisualization();
    auto* content = dynamic_cast<SampleOverviewContent*> (overview.getContent());
    // Lines are drawn only when there is both a live view and overview content of type
    // SampleOverviewContent.
    if (live == nullptr || content == nullptr)
        return;

    const auto window = live->getWindow();
    const auto region = live->getRegion();
    const auto w = (float) live->getWidth();
    // Maps a time in the live window to an x position within the live view. For example, with
    // window 2..6, width 400 and t = 3: (3 - 2) × 400 / 4 = 100. A zero-length window maps every
    // time to 0.
    const auto toLower = [&] (float t) {
        return window.getLength() > 0.0f ? (t - window.getStart()) * w / window.getLength() : 0.0f;
    };
    // The region value is multiplied by 2^32 and truncated to the int64 position that positionToX
    // takes; for example, 0.25 becomes 1073741824.
    const auto toUpper = [content] (float v) { return content->positionToX ((int64_t) ((double) v * 4294967296.0)); };
    // The overview, the live view and the joiner can sit at different depths in the component
    // tree, so each x position is shifted by the difference between screen positions into the
    // joiner's own coordinates.
    const auto liveLeft = (float) (live->getScreenX() - getScreenX());
    const auto contentLeft = (float) (content->getScreenX() - getScreenX());

    const float dashes[] { 2.0f, 2.0f };
    const auto h = (float) getHeight();
    // Two lines are drawn, one for the region's start and one for its end. The upper end comes
    // from the overview content and the lower end from the live view's region.
    for (const auto& [upper, lower] : { std::pair { content->getRegionStart(), region.getStart() },
                                        std::pair { content->getRegionEnd(), region.getEnd() } })
    {
        juce::Path line, dashed;
        // The line runs from y = 1 down to h - 1, so the 2-pixel stroke stays within the strip.
        line.startNewSubPath (contentLeft + toUpper (upper), 1.0f);
        line.lineTo (liveLeft + toLower (lower), h - 1.0f);
        // The dash pattern is 2 pixels drawn, 2 pixels skipped.
        juce::PathStrokeType (2.0f).createDashedStroke (dashed, line, dashes, 2);
        g.reduceClipRegion (getLocalBounds());
        g.fillPath (dashed);
    }
}

//==============================================================================
Editor::Editor (Processor& processorToEdit, const ChannelInfos& channelInfos)
    : processor (processorToEdit),
      cursorArea (processor, channelInfos),
      overview (processor, channelInfos, &cursorArea.getCursors()),
      joiner (processor.getDocument(), overview, cursorArea),
      recordButton (processor),
      transportButton (processor.getDocument(), ids::globalPlay, switchSettings, Resources::playTriangleIcon(), &Resources::pauseIcon()),
      loopButton (processor.getDocument(), ids::loop, switchSettings, Resources::redoIcon()),
      stopButton ("Stop all playheads", &Resources::stopIcon()),
      openButton ("Open file", &Resources::openFolderIcon()),
      saveButton ("Save recording to file", &Resources::saveAsIcon()),
      fileBrowser (wildcard(), [this] (const juce::File& file) { processor.loadFile (file.getFullPathName(), true); }, nullptr),
      regionPosition (44, processor.getDocument(), ids::regionPosition),
      regionDuration (50, processor.getDocument(), ids::regionDuration),
      envelopeFade (28, processor.getDocument(), ids::envelopeFade),
      envelopeDeclick (39, processor.getDocument(), ids::envelopeDeclick),
      envelopeSlant (28, processor.getDocument(), ids::envelopeSlant),
      envelopeEasing (28, processor.getDocument(), ids::envelopeEasing),
      mix (38, processor.getDocument(), ids::mix),
      spread (38, processor.getDocument(), ids::spread),
      globalGain (38, processor.getDocument(), ids::globalGain),
      dropHighlight (juce::Colours::white.withAlpha ((juce::uint8) 0x4c), 0, false, false),
      recordParameter (findFloatParameter (processor.getDocument(), ids::record))
{
    // Members are initialised in declaration order: cursorArea is declared before overview, which
    // receives its cursors, and joiner comes after both of them.
    cursorArea.setOpaque (true);
    // A change of duration updates the time label. A change of "record" re-evaluates whether the
    // save button is enabled, because saving is refused while recording.
    durationListener = std::make_unique<AsyncParameterListener> (
        processor.getDocument(),
        AsyncParameterListener::Callbacks { { ids::regionDuration.toString(), [this] (float d) { showDuration (d); } },
                                            { ids::record.toString(), [this] (float) { updateSaveButton(); } } });

    for (auto* c : std::initializer_list<juce::Component*> { &recordButton, &transportButton, &stopButton, &loopButton,
                                                             &fileBrowser, &openButton, &saveButton, &overview, &joiner,
                                                             &cursorArea, &envelopeFade, &envelopeDeclick, &envelopeSlant,
                                                             &envelopeEasing, &mix, &spread, &globalGain, &regionPosition,
                                                             &regionDuration, &durationLabel })
        addAndMakeVisible (c);
    // The drop highlight is added hidden and stays on top of the other children; it ignores clicks
    // and is shown only while a file drag is over the editor.
    dropHighlight.setAlpha (0.2f);
    dropHighlight.setAlwaysOnTop (true);
    dropHighlight.setInterceptsMouseClicks (false, false);
    addChildComponent (dropHighlight);

    durationLabel.setFont (juce::Font (11.0f));
    durationLabel.setJustificationType (juce::Justification::right);
    stopButton.onClick = [this] { stopAll(); };
    openButton.onClick = [this] { chooseFileToLoad(); };
    saveButton.onClick = [this] { chooseFileToSave(); };

    // The chooser is kept as a member because juce::FileChooser has to stay alive until its
    // asynchronous callback runs. Opening a new chooser replaces the previous one.
    dialogs.chooseFile = [this] (bool save, const juce::File& start, const juce::String& patterns,
                                 std::function<void (const juce::File&)> answer) {
        chooser = std::make_unique<juce::FileChooser> (save ? TRANS ("Save recording as") : TRANS ("Select audio file"), start, patterns);
        const auto flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        // getResult returns an empty File when the user cancels, and every answer callback checks
        // for that case.
        chooser->launchAsync (flags, [answer] (const juce::FileChooser& c) { answer (c.getResult()); });
    };
    dialogs.showMessage = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) {
        // The message box is asynchronous and is attached to this editor.
        juce::AlertWindow::showMessageBoxAsync (icon, title, text, {}, this);
    };

    // The browser text and the save button are brought in line with the file already requested
    // before listening starts, so the first load does not depend on an event that might already
    // have been sent.
    loadStarted (processor.getRequestedFile(), processor.getFileInfo());
    processor.addListener (this);
    addKeyListener (this);
}

Editor::~Editor()
{
    // Listeners are removed in the reverse order of registration. The chooser is reset last, so a
    // chooser that is still pending ends together with the editor.
    processor.removeListener (this);
    removeKeyListener (this);
    durationListener.reset();
    chooser.reset();
}

void Editor::showDuration (float regionDuration)
{
    // The width is captured before the text changes, so the layout runs again only when the
    // label's width actually changes. For example, a 10 s source with duration 0.4 gives
    // round(4000) / 1000 = 4.0 s.
    const auto before = durationLabelWidth();
    // To the nearest millisecond: the product of two floats falls just short of whole values (a
    // 4 s region of a 10 s file reads 3.99999 s), which the clock text would cut to "0:03.999".
    const auto seconds = std::round (sourceDuration * regionDuration * 1000.0f) / 1000.0f;
    durationLabel.setText (formatDuration (seconds, true), juce::dontSendNotification);
    if (durationLabelWidth() != before)
        resized();
}

int Editor::durationLabelWidth() const
{
    // Wide enough for its text with the label's margins and the 2 pixels kept on its right, so
    // that the duration is never cut; the region duration slider takes the rest of the row.
    const auto border = durationLabel.getBorderSize();
    const auto text = (int) std::ceil (durationLabel.getFont().getStringWidthFloat (durationLabel.getText()));
    // For example, a text width of 37.2 rounds up to 38; with margins of 6 that gives 38 + 6 + 2 =
    // 46, which the 50-pixel minimum raises to 50.
    return std::max (minimumDurationWidth, text + border.getLeftAndRight() + 2);
}

juce::File& Editor::lastChosenFolder()
{
    // A function-local static shared by every play editor for the whole process. It starts as an
    // empty File, which the existence checks in startingLocation skip.
    static juce::File folder;
    return folder;
}

juce::File Editor::startingLocation() const
{
    const auto& file = processor.getRequestedFile();
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        return file;

    // Given a folder that does not exist, a chooser opens in its parent with the folder's name
    // typed in as the file name ("Desktop" where there is none): only folders that exist.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The candidates are tried in order: the last folder chosen, the patch folder, the music
    // folder, then home. The first one that is an existing directory is used.
    for (const auto& folder : { lastChosenFolder(), processor.getPatchFolder(),
                                juce::File::getSpecialLocation (juce::File::userMusicDirectory), home })
        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
            return folder;
    // Home is returned even when it failed the directory check.
    return home;
}

void Editor::chooseFileToLoad()
{
    // The editor can be destroyed while the chooser is still open; the SafePointer becomes null in
    // that case, and the callback then does nothing.
    juce::Component::SafePointer<Editor> self (this);
    dialogs.chooseFile (false, startingLocation(), wildcard(), [self] (const juce::File& file) {
        if (self != nullptr && file.getFullPathName().isNotEmpty() && file.existsAsFile())
        {
            // The folder is remembered only when the file exists, so a cancelled or invalid choice
            // leaves the last folder unchanged.
            lastChosenFolder() = file.getParentDirectory();
            self->processor.loadFile (file.getFullPathName(), true);
        }
    });
}

void Editor::chooseFileToSave()
{
    // Nothing opens while "record" is on (a value of 0.5 or more).
    if (recordParameter.getValue() >= 0.5f)
        return;
    juce::Component::SafePointer<Editor> self (this);
    dialogs.chooseFile (true, startingLocation(), wildcard(), [self] (const juce::File& chosen) {
        if (self == nullptr || chosen.getFullPathName().isEmpty())
            return;
        // Linux choosers add no extension.
        const auto file = chosen.hasFileExtension ({}) ? chosen.withFileExtension ("wav") : chosen;
        lastChosenFolder() = file.getParentDirectory();
        // After a successful save, the saved file is loaded as the new source. On failure, a
        // warning is shown and the current source is left unchanged.
        if (self->saveRecording (file))
            self->processor.loadFile (file.getFullPathName(), false);
        else
            self->dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Saving error"),
                                       TRANS ("Could not write to the specified file. Check write permissions."));
    });
}

bool Editor::saveRecording (const juce::File& file)
{
    auto& recorder = processor.getRecorder();
    // A running recording overwrites the buffer being written.
    if (recordParameter.getValue() >= 0.5f || recorder.isRecording())
        return false;

    const auto length = recorder.getRecordedLength();
    // The channel count is capped by both the engine's inputs and the recorder's buffer; with no
    // frames or no channels, the save fails before any file is created.
    const auto numChannels = std::min (processor.getSettings().numInputs, recorder.getBuffer().numChannels);
    if (length <= 0 || numChannels <= 0)
        return false;

    // The temporary file is created beside the target. If the function returns before the final
    // move, its destructor deletes the temporary file.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::putNumbersInBrackets);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), processor.getSettings().sampleRate,
                                 juce::AudioChannelSet::canonicalChannelSet (numChannels), 32, {}, 0));
        // When no writer is created, the stream is still owned by its unique_ptr and is closed
        // when the function returns.
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        std::vector<const float*> channels;
        // One read pointer per channel of the recorder's buffer, in channel order. length frames
        // are written from each.
        for (int c = 0; c < numChannels; ++c)
            channels.push_back (recorder.getBuffer()[c]);
        if (! writer->writeFromFloatArrays (channels.data(), numChannels, length))
            return false;
        if (! writer->flush())
            return false;
    }
    // false when the move fails; the existing target is then left unchanged.
    return temporary.overwriteTargetFileWithTemporary();
}

juce::String Editor::wildcard() const
{
    return processor.getFormats().getWildcardForAllFormats();
}

// Directories are rejected even when their names match the audio file pattern.
bool Editor::matches (const juce::String& path) const
{
    const juce::WildcardFileFilter filter (wildcard(), {}, {});
    const juce::File file (path);
    return ! file.isDirectory() && filter.isFileSuitable (file);
}

void Editor::stopAll()
{
    auto& document = processor.getDocument();
    // Each playhead is asked to restart and its display is notified before its play switch is set
    // to off. The global play and record switches are turned off after the loop.
    for (int i = 0; i < numPlayheads; ++i)
    {
        auto& playhead = processor.getPlayer().getPlayhead (i);
        playhead.requestRestart();
        playhead.getDisplayNotifier().notify();
        setOff (findFloatParameter (document, ids::play[(size_t) i]));
    }
    setOff (findFloatParameter (document, ids::globalPlay));
    setOff (recordParameter);
}

bool Editor::appKeyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Only a plain space key is handled. Returning false for any other key leaves it to other
    // listeners.
    if (key.getKeyCode() != juce::KeyPress::spaceKey || key.getModifiers().isAnyModifierKeyDown())
        return false;
    auto& play = findFloatParameter (processor.getDocument(), ids::globalPlay);
    // The button is set to the opposite of the parameter's current state (a value of 0.5 or more
    // counts as on), with notification sent.
    transportButton.setToggleState (! (play.getValue() >= 0.5f), juce::sendNotification);
    return true;
}

bool Editor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag is accepted when any of its files matches the supported formats.
    return std::any_of (files.begin(), files.end(), [this] (const juce::String& f) { return matches (f); });
}

void Editor::fileDragEnter (const juce::StringArray&, int, int)
{
    dragging = true;
    dropHighlight.setVisible (true);
}

void Editor::fileDragExit (const juce::StringArray&)
{
    dragging = false;
    dropHighlight.setVisible (false);
}

void Editor::filesDropped (const juce::StringArray& files, int, int)
{
    dragging = false;
    dropHighlight.setVisible (false);
    // Only the first matching file is loaded; the rest of the drop is ignored.
    for (const auto& f : files)
        if (matches (f))
        {
            processor.loadFile (f, true);
            return;
        }
}

void Editor::loadStarted (const juce::File& file, const FileInfo& info)
{
    // For example, 441000 samples at 44100 Hz gives 10 s. A sample rate of zero gives 0, which
    // avoids a division by zero.
    const auto seconds = info.sampleRate > 0.0 ? (float) ((double) info.lengthInSamples / info.sampleRate) : 0.0f;
    fileBrowser.setFile (file, "|[" + juce::String (info.numChannels) + " ch, " + formatFrequency ((float) info.sampleRate, 0.01f)
                                   + ", " + formatTime (seconds, 0.0f) + "]|");
    // An empty path means the source is the unit's own recording, which is the only case in which
    // saving is offered.
    savingRecording = file.getFullPathName().isEmpty();
    updateSaveButton();
}

void Editor::updateSaveButton()
{
    // The recorded length also has to be nonzero, so the button stays disabled before anything has
    // been recorded.
    saveButton.setEnabled (savingRecording && processor.getRecorder().getRecordedLength() != 0
                           && ! (recordParameter.getValue() >= 0.5f));
}

void Editor::loadFailed (const juce::String& message)
{
    dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Error loading file"), message);
}

void Editor::sourceChanged (const std::shared_ptr<Player::Source>& source)
{
    // With a null source, the previous duration is kept. The forced update runs showDuration again
    // with the new source length.
    if (source != nullptr)
        sourceDuration = (float) source->getNumFrames() / source->getSampleRate();
    durationListener->triggerUpdate (ids::regionDuration.toString());
    joiner.repaint();
}

void Editor::fileRelocated (const juce::File& requested, const juce::File& resolved)
{
    // Setting the environment variable TEP_SILENCE_RELOCATION_WARNINGS to any non-empty value
    // suppresses this notice. The relocation is cleared in either case.
    if (juce::SystemStats::getEnvironmentVariable ("TEP_SILENCE_RELOCATION_WARNINGS", {}).isEmpty())
        dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, TRANS ("File relocated"),
                             TRANS ("File %1 not found, but resolved to %2")
                                 .replace ("%1", requested.getFullPathName())
                                 .replace ("%2", resolved.getFullPathName()));
    processor.clearRelocation();
}

void Editor::resized()
{
    auto area = getLocalBounds();
    // Takes up to w pixels from one side of the row, clamped to the width that remains, so a
    // narrow editor never produces negative sizes.
    const auto take = [] (juce::Rectangle<int>& row, int w, bool left) {
        w = std::min (w, row.getWidth());
        return left ? row.removeFromLeft (w) : row.removeFromRight (w);
    };

    // The top row is 25 pixels high with a 10-pixel margin on each side. Transport, stop and loop
    // are placed from the left, and open, save and record from the right, each 25 pixels wide with
    // 5-pixel gaps. The file browser gets whatever lies between them.
    auto top = area.removeFromTop (std::min (area.getHeight(), 25));
    take (top, 10, true);
    take (top, 10, false);
    transportButton.setBounds (take (top, 25, true));
    take (top, 5, true);
    stopButton.setBounds (take (top, 25, true));
    take (top, 5, true);
    loopButton.setBounds (take (top, 25, true));
    take (top, 5, true);
    openButton.setBounds (take (top, 25, false));
    take (top, 5, false);
    saveButton.setBounds (take (top, 25, false));
    take (top, 5, false);
    recordButton.setBounds (take (top, 25, false));
    take (top, 5, false);
    fileBrowser.setBounds (top);

    area.removeFromTop (std::min (area.getHeight(), 10));
    std::optional<juce::Rectangle<int>> bottom;
    // When this check fails, every slider and the duration label get empty bounds, which hides
    // them, and no space is reserved at the bottom.
    if (! UnitEditorLayout::containerAtLeast (*this, 301))
    {
        for (auto* c : std::initializer_list<juce::Component*> { &regionPosition, &regionDuration, &durationLabel, &envelopeFade,
                                                                 &envelopeDeclick, &envelopeSlant, &envelopeEasing, &mix, &spread,
                                                                 &globalGain })
            c->setBounds ({});
    }
    else
    {
        bottom = area.removeFromBottom (std::min (area.getHeight(), 90));
        area.removeFromBottom (std::min (area.getHeight(), 5));
    }

    // Below a height of 201, the overview takes all the remaining space and the cursor area gets
    // empty bounds. The joiner keeps its old bounds, but its paint method returns early in that
    // case.
    if (getHeight() < 201)
    {
        overview.setBounds (area);
        cursorArea.setBounds ({});
    }
    else
    {
        // The overview takes 35% of the remaining height; for example, 200 pixels gives 70. The
        // joiner takes the next 10 pixels.
        overview.setBounds (area.removeFromTop (area.getHeight() * 35 / 100));
        joiner.setBounds (area.removeFromTop (std::min (area.getHeight(), 10)));
        cursorArea.setBounds (area);
    }

    if (bottom.has_value())
    {
        auto b = *bottom;
        take (b, 10, true);
        take (b, 4, false);
        auto left = b.removeFromLeft (b.getWidth() / 2);
        take (left, 5, false);
        auto right = b;
        take (right, 5, true);
        // Every row is 20 pixels high, and row 1 is preceded by a 10-pixel gap: 20 + 10 + 20 + 20
        // + 20 = 90, which is exactly the height reserved at the bottom.
        const auto row = [] (juce::Rectangle<int>& column, int index) {
            if (index == 1)
                column.removeFromTop (std::min (column.getHeight(), 10));
            return column.removeFromTop (std::min (column.getHeight(), 20));
        };
        regionPosition.setBounds (row (left, 0));
        mix.setBounds (row (left, 1));
        spread.setBounds (row (left, 2));
        globalGain.setBounds (row (left, 3));

        auto first = row (right, 0);
        // The duration label is placed at the right end of the first row, and the region duration
        // slider takes the rest of that row.
        const auto labelWidth = std::min (first.getWidth(), durationLabelWidth());
        durationLabel.setBounds (first.removeFromRight (labelWidth).withTrimmedRight (2).withHeight (19));
        regionDuration.setBounds (first);
        envelopeFade.setBounds (row (right, 1));
        envelopeSlant.setBounds (row (right, 2));
        auto last = row (right, 3);
        // Easing takes the larger half when the width is odd; for example, 101 pixels gives easing
        // 51 and declick 50.
        envelopeEasing.setBounds (last.removeFromLeft (last.getWidth() - last.getWidth() / 2));
        envelopeDeclick.setBounds (last);
    }

    // The drop highlight is drawn over the overview only.
    dropHighlight.setBounds (overview.getBounds());
}

std::unique_ptr<juce::Component> makeEditor (ModuleProcessor& processor, const ChannelInfos& channelInfos)
{
    return std::make_unique<Editor> (dynamic_cast<Processor&> (processor), channelInfos);
}

} // namespace tep::play
