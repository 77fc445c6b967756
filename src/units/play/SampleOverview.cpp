/*
 * Switches the player's strip between one centred message line, a delayed progress bar and a
 * content view (the loaded file's or the recording's), following processor, recorder and document
 * notifications. loadProgress adds a hidden bar bound to the loader's progress and arms a timer.
 * Only if no source or failure arrives within loadingDelayMs does timerCallback drop the content
 * and show the loading text and the bar. sourceChanged and loadFailed cancel that pending display.
 * showContent hides the message while a content view exists, and resized lays out whichever is
 * shown.
 */
#include "units/play/SampleOverview.h"

#include "model/Document.h"
#include "units/play/PlayDescription.h"
#include "units/play/SampleOverviewContent.h"
#include "units/play/SampleRecordOverview.h"

#include <algorithm>
#include <cmath>

namespace tep::play
{

juce::String SampleOverview::emptyText()
{
    return TRANS ("Drag file or press record");
}

juce::String SampleOverview::loadingText()
{
    return TRANS (juce::String (juce::CharPointer_UTF8 ("Loading\xe2\x80\xa6")));
}

SampleOverview::SampleOverview (Processor& processorToUse, const ChannelInfos& channelInfosToUse, Cursors* cursorsToUse)
    : channelInfos (channelInfosToUse),
      processor (processorToUse),
      cursors (cursorsToUse),
      sourceValue (processorToUse.getDocument().getValueById (ids::source.toString()))
{
    message.setText (emptyText(), juce::dontSendNotification);
    message.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (message);

    // Both tell the current state at once: a load under way, a failure, the source, a recording.
    processor.addListener (this);
    processor.getRecorder().addListener (this);
    sourceValue.addListener (this);
}

SampleOverview::~SampleOverview()
{
    sourceValue.removeListener (this);
    processor.getRecorder().removeListener (this);
    processor.removeListener (this);
}

void SampleOverview::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The 150-by-40 block is centred: in a 400 by 100 frame x0 is 125 and y0 is 30, so the bar
    // lands at 125, 65.
    const auto x0 = (w - 150) / 2, y0 = (h - 40) / 2;
    // The message is one line: wider than 150 pixels when its text needs it, as far as the frame
    // allows, and centred like the progress bar.
    const auto textWidth = (int) std::ceil (getLookAndFeel().getLabelFont (message).getStringWidthFloat (message.getText()))
                           + message.getBorderSize().getLeftAndRight();
    // Text 200 pixels wide in that frame gives a 200-pixel message at x 100; a frame narrower than
    // the text cuts the message to the frame's width.
    const auto messageWidth = std::min (w, std::max (150, textWidth));
    const auto messageX = (w - messageWidth) / 2;
    // With a bar, the message takes the upper 35 pixels of the block and the bar the lowest 5,
    // together filling the same 40 pixels as the message alone.
    if (progressBar != nullptr)
    {
        progressBar->setBounds (x0, y0 + 35, 150, 5);
        message.setBounds (messageX, y0, messageWidth, 35);
    }
    else
    {
        message.setBounds (messageX, y0, messageWidth, 40);
    }
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

void SampleOverview::showContent (std::unique_ptr<juce::Component> newContent)
{
    content = std::move (newContent);
    if (content != nullptr)
        addAndMakeVisible (*content);
    // The message shows only while no content does; showContent (nullptr) is how the other
    // handlers bring it back.
    message.setVisible (content == nullptr);
    resized();
}

//==============================================================================
void SampleOverview::loadProgress (double& progress)
{
    // The bar reads the loader's progress variable by reference, so sourceChanged and loadFailed
    // reset it when the load ends.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setPercentageDisplay (false);
    // Added hidden: a load that ends within loadingDelayMs never shows the bar, and the current
    // content stays until then.
    addChildComponent (*progressBar);
    resized();
    loadStartMs = juce::Time::getMillisecondCounter();
    startTimer (loadingDelayMs);
}

void SampleOverview::timerCallback()
{
    // A restarted timer may fire early.
    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - loadStartMs);
    // For example, a callback 150 ms after the start re-arms the timer for the 50 ms left.
    if (elapsed < loadingDelayMs)
    {
        startTimer (loadingDelayMs - elapsed);
        return;
    }

    stopTimer();
    // The previous file view goes only now, so a quick replacement never blanks the strip.
    content.reset();
    message.setText (loadingText(), juce::dontSendNotification);
    message.setVisible (true);
    if (progressBar != nullptr)
        progressBar->setVisible (true);
    resized();
}

void SampleOverview::sourceChanged (const std::shared_ptr<Player::Source>& source)
{
    // Dropping the bar and stopping the timer cancels a pending loading display, whichever way the
    // load ended.
    progressBar.reset();
    stopTimer();
    if (source == nullptr || source->getOverview() == nullptr)
        showContent (nullptr);
    else
        showContent (std::make_unique<SampleOverviewContent> (processor, source, cursors));
}

void SampleOverview::loadFailed (const juce::String&)
{
    // Clears content, bar and timer through sourceChanged, then replaces the text it left; the
    // text names the processor's requested file.
    sourceChanged (nullptr);
    message.setText (TRANS ("Error loading %1").replace ("%1", processor.getRequestedFile().getFileName()),
                     juce::dontSendNotification);
    message.setVisible (true);
    progressBar.reset();
    resized();
}

void SampleOverview::recordingStarted (ScopesProcessor& overview, std::atomic<int32_t>& fedLength)
{
    showContent (std::make_unique<SampleRecordOverview> (processor, channelInfos, overview, fedLength));
}

void SampleOverview::valueChanged (juce::Value&)
{
    // Only an emptied source puts back the empty text; while a source is set, an error text stays
    // in place.
    if (sourceValue.toString().isEmpty())
        message.setText (emptyText(), juce::dontSendNotification);
    message.setVisible (content == nullptr);
    resized();
}

} // namespace tep::play
