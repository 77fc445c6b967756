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

class ProcessorHolder;

// The 40-pixel toolbar under the editor: from the left the load meter, undo and redo, settings
// and zoom; the tooltip strip in the middle; from the right the new, save-as and open buttons,
// the patch browser, the mappings button and the show-wires button. Command buttons follow the
// window's command manager. Paints nothing: the content behind it is opaque.
class StatusBarComponent : public juce::Component
{
public:
    StatusBarComponent (juce::UndoManager& undoManager, ProcessorHolder& processorHolder);
    ~StatusBarComponent() override;

    void resized() override;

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
};

} // namespace app
