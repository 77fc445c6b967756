#pragma once

#include "ui/Opaque.h"
#include "units/play/PlayProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{
class ChannelInfos;
class Cursors;
} // namespace tep

namespace tep::play
{

// The strip of the player's editor that shows what the unit plays: the file view of the loaded
// source, the recording while the unit records, or a one-line message ("Drag file or press
// record", "Loading…" with a progress bar once a load has taken 200 ms, "Error loading <file>").
// Driven by the processor's and the recorder's notifications. Message thread only.
class SampleOverview : public Opaque<juce::Component>,
                       public Processor::Listener,
                       public Recorder::Listener,
                       private juce::Value::Listener,
                       private juce::Timer
{
public:
    static constexpr int loadingDelayMs = 200;

    // The channel infos are the unit's; the cursors (may be null) are the editor's. All outlive
    // the frame, as does the processor.
    SampleOverview (Processor& processor, const ChannelInfos& channelInfos, Cursors* cursors);
    ~SampleOverview() override;

    void resized() override;

    void loadProgress (double& progress) override;
    void sourceChanged (const std::shared_ptr<Player::Source>& source) override;
    void loadFailed (const juce::String& message) override;
    void recordingStarted (ScopesProcessor& overview, std::atomic<int32_t>& fedLength) override;

    // The file view or the recording view; null while the message shows.
    juce::Component* getContent() const noexcept { return content.get(); }
    juce::Label& getMessage() noexcept { return message; }
    juce::ProgressBar* getProgressBar() const noexcept { return progressBar.get(); }

    static juce::String emptyText();
    static juce::String loadingText();

private:
    void valueChanged (juce::Value&) override;
    void timerCallback() override;
    void showContent (std::unique_ptr<juce::Component> newContent);

    const ChannelInfos& channelInfos;
    Processor& processor;
    Cursors* cursors;
    std::unique_ptr<juce::Component> content;
    juce::Label message;
    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::Value sourceValue;
    juce::uint32 loadStartMs = 0;
};

} // namespace tep::play
