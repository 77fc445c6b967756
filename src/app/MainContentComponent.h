#pragma once

#include "app/StatusBarComponent.h"
#include "engine/MidiControls.h"
#include "ui/Opaque.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace app
{

class MainWindow;

// Everything below the main window's title bar: the processor's editor above the 40-pixel status
// bar. Its size follows the editor's plus the status bar; a MIDI learn started anywhere opens the
// mappings window; once at start-up, when the device's input is muted, a notice says so at the
// settings button. Message thread only.
class MainContentComponent : public tep::Opaque<juce::Component>,
                             public juce::ComponentListener,
                             public tep::common::MidiControls::LearnListener
{
public:
    explicit MainContentComponent (MainWindow& window);
    ~MainContentComponent() override;

    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    void learnStarted (tep::common::MidiControls::Learner*) override;
    void learnEnded (tep::FloatParameter*) override {}

    // Opens the mappings window at the mappings button, unless one is open.
    void showMappingsWindow();

    StatusBarComponent& getStatusBar() noexcept { return statusBar; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    juce::Value& getInputMuted() noexcept { return inputMuted; }

    // The notice shown at start-up while the input is muted, in a call-out box. It holds the
    // keyboard focus, so that Escape closes it, and it closes its box as soon as another pop-up or
    // window comes up in front of it, rather than show through that one's translucent ground.
    class MuteNotification : public juce::Component,
                             private juce::Timer
    {
    public:
        explicit MuteNotification (juce::Value& inputMuted);
        void resized() override;
        void parentHierarchyChanged() override;

        juce::Label label;
        juce::ToggleButton muteButton;

        // How often it looks for something in front of it.
        static constexpr int checkIntervalMs = 50;

    private:
        void timerCallback() override;
    };

    // Without an editor, the content's size.
    static constexpr int defaultWidth = 1000;
    static constexpr int defaultHeight = 700;

private:
    void fitToEditor();
    void showMuteNotification();

    MainWindow& window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMuted;
    StatusBarComponent statusBar;
    juce::Component::SafePointer<juce::CallOutBox> mappingsCallOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

} // namespace app
