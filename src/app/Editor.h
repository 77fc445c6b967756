#pragma once

#include "editor/MainEditor.h"
#include "ui/Opaque.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tep::common
{
class MainProcessor;
}

namespace app
{

// The main processor's editor: the main editor 10 pixels below its top edge. It reads the
// separator position from the settings ("modulationPaneHeight") when built and writes it back
// when it goes. Message thread only.
class Editor : public tep::Opaque<juce::AudioProcessorEditor>
{
public:
    explicit Editor (tep::common::MainProcessor& processor);
    ~Editor() override;

    void resized() override;

    tep::common::MainEditor& getMainEditor() noexcept { return mainEditor; }
    juce::Value& getModulationPaneHeight() noexcept { return modulationPaneHeight; }

    static constexpr const char* settingKey = "modulationPaneHeight";
    static constexpr int topMargin = 10;
    static constexpr int minimumWidth = 500;
    static constexpr int minimumHeight = 300;
    static constexpr int maximumSize = 5000;

private:
    tep::common::MainProcessor& mainProcessor;
    juce::Value modulationPaneHeight;
    tep::common::MainEditor mainEditor;
};

} // namespace app
