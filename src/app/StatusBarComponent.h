#pragma once

#include "ui/Button.h"
#include "ui/LoadMeterComponent.h"
#include "ui/PatchBrowser.h"
#include "ui/ShowWiresButton.h"
#include "ui/TooltipArea.h"
#include "ui/UndoRedoButtons.h"
#include "ui/ZoomButtons.h"

namespace app
{

class DeviceWatch;
class ProcessorHolder;

// The 40-pixel toolbar under the editor: from the left the load meter, undo and redo, settings
// and zoom; the tooltip strip in the middle; from the right the new, save-as and open buttons,
// the patch browser, the mappings button and the show-wires button. Command buttons follow the
// window's command manager. While no audio device runs, the tooltip strip and the load meter's
// tooltip say so. Paints nothing: the content behind it is opaque.
class StatusBarComponent : public juce::Component,
                           private juce::ChangeListener
{
public:
    StatusBarComponent (juce::UndoManager& undoManager, ProcessorHolder& processorHolder);
    ~StatusBarComponent() override;

    void resized() override;

    // What the bar says about the audio device: empty while one runs.
    static juce::String describeDevice (const DeviceWatch& watch);

    tep::UndoRedoButtons undoRedoButtons;
    tep::Button settingsButton;
    tep::Button mappingsButton;
    tep::ZoomButtons zoomButtons;
    tep::Button openButton;
    tep::Button saveAsButton;
    tep::Button newButton;
    tep::common::PatchBrowser patchBrowser;
    tep::common::ShowWiresButton showWiresButton;
    tep::common::LoadMeterComponent loadMeter;
    tep::common::TooltipArea tooltipArea;

    static constexpr int height = 40;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    DeviceWatch& deviceWatch;
};

} // namespace app
