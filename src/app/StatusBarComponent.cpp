/*
 * Builds the bottom status bar: load meter, undo and redo, settings and zoom on the left; wires,
 * mappings, patch browser and file commands on the right; and a tooltip area in the width that is
 * left. The file and zoom buttons fire their commands through the holder's command manager, while
 * the settings button opens the settings panel itself. The bar listens to the device watch and
 * shows describeDevice's text both as the tooltip area's idle text and as the load meter's notice,
 * refreshed at every change.
 */
#include "app/StatusBarComponent.h"

#include "app/Commands.h"
#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "app/SettingsComponent.h"
#include "resources/Resources.h"

#include <algorithm>

namespace app
{

namespace
{
tep::Button::Settings withMargin (int margin)
{
    auto settings = tep::Button::actionSettings;
    settings.margin = margin;
    return settings;
}

// The cast is unchecked: the holder's processor must be a MainProcessor.
tep::common::MainProcessor& mainProcessorOf (ProcessorHolder& holder)
{
    return static_cast<tep::common::MainProcessor&> (holder.getProcessor());
}
} // namespace

StatusBarComponent::StatusBarComponent (juce::UndoManager& undoManager, ProcessorHolder& processorHolder)
    : undoRedoButtons (undoManager),
      settingsButton ("Show application settings    |[Ctrl+,]|", withMargin (3), &tep::Resources::gearIcon(), nullptr,
                      false, nullptr, nullptr, {}, nullptr),
      mappingsButton ("Manage parameter mappings", withMargin (4), &tep::Resources::pawPrintIcon(), nullptr, false,
                      nullptr, nullptr, {}, nullptr),
      openButton (juce::String::fromUTF8 ("Open file\xe2\x80\xa6    |[Ctrl+O]|"), withMargin (3), &tep::Resources::openFolderIcon(), nullptr,
                  false, nullptr, nullptr, {}, nullptr),
      saveAsButton (juce::String::fromUTF8 ("Save to file as\xe2\x80\xa6    |[Shift+Ctrl+S]|"), withMargin (3),
                    &tep::Resources::saveAsIcon(), nullptr, false, nullptr, nullptr, {}, nullptr),
      newButton ("Start new document    |[Ctrl+N]|", withMargin (3), &tep::Resources::newPageIcon(), nullptr, false,
                 nullptr, nullptr, {}, nullptr),
      patchBrowser (mainProcessorOf (processorHolder).getFileManager()),
      showWiresButton (processorHolder.getCommandManager(), mainProcessorOf (processorHolder).getWireViewManager()),
      loadMeter (processorHolder.getLoadMeter()),
      deviceWatch (processorHolder.getDeviceWatch())
{
    // The 'ShSe' command opens the same panel at this button.
    settingsButton.onClick = [this, &processorHolder] { SettingsComponent::show (processorHolder, settingsButton); };

    auto& manager = processorHolder.getCommandManager();
    // With false the file buttons keep their own tooltip texts; the zoom buttons below pass true
    // and take their tooltips from the commands.
    saveAsButton.setCommandToTrigger (&manager, commands::saveAs, false);
    newButton.setCommandToTrigger (&manager, commands::newPatch, false);
    openButton.setCommandToTrigger (&manager, commands::open, false);
    zoomButtons.getResetButton().setCommandToTrigger (&manager, commands::resetZoom, true);
    zoomButtons.getZoomInButton().setCommandToTrigger (&manager, commands::zoomIn, true);
    zoomButtons.getZoomOutButton().setCommandToTrigger (&manager, commands::zoomOut, true);

    for (auto* child : std::initializer_list<juce::Component*> { &undoRedoButtons, &openButton, &saveAsButton,
                                                                 &newButton, &patchBrowser, &showWiresButton,
                                                                 &mappingsButton, &settingsButton, &loadMeter,
                                                                 &tooltipArea, &zoomButtons })
        addAndMakeVisible (child);

    deviceWatch.addChangeListener (this);
    // Called once by hand, so the text matches the device's state from the start and not only
    // after its first change.
    changeListenerCallback (&deviceWatch);
}

StatusBarComponent::~StatusBarComponent()
{
    // Keeps the watch from calling back into a destroyed bar.
    deviceWatch.removeChangeListener (this);
}

juce::String StatusBarComponent::describeDevice (const DeviceWatch& watch)
{
    // An empty text clears both the idle text and the meter's notice.
    if (watch.isDeviceRunning())
        return {};

    if (watch.isWaitingForDevice())
        return "*No audio device is running:* waiting for " + watch.getAwaitedDeviceName() + " ("
               + watch.getAwaitedDeviceType() + ")";

    return "*No audio device is running*    |[settings: Ctrl+,]|";
}

void StatusBarComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto text = describeDevice (deviceWatch);
    tooltipArea.setIdleText (text);
    loadMeter.setNotice (text);
}

void StatusBarComponent::resized()
{
    const auto y = 5;
    const auto h = std::max (getHeight() - 10, 0);

    // Every take, gaps included, is cut to what is left, so the controls taken last lose their
    // width first on a narrow bar.
    auto left = 5;
    // Clamped so that a bar narrower than 10 pixels gives zero widths rather than negative ones.
    auto right = std::max (getWidth() - 5, left);
    const auto takeLeft = [&] (juce::Component* component, int width) {
        width = std::min (width, right - left);
        if (component != nullptr)
            component->setBounds (left, y, width, h);
        left += width;
    };
    const auto takeRight = [&] (juce::Component* component, int width) {
        width = std::min (width, right - left);
        right -= width;
        if (component != nullptr)
            component->setBounds (right, y, width, h);
    };

    // The left takes sum to 185 and the right takes to 400, so with the two 5-pixel margins the
    // tooltip area gets the width minus 595. At a width of 300, left ends at 190 and the open
    // button's left edge is 204, so the next gap gets only 14, and the patch browser and
    // everything after it get 0.
    takeLeft (&loadMeter, 13);
    takeLeft (nullptr, 10);
    takeLeft (&undoRedoButtons, 70);
    takeLeft (nullptr, 5);
    takeLeft (&settingsButton, 27);
    takeLeft (nullptr, 10);
    takeLeft (&zoomButtons, 40);
    takeLeft (nullptr, 10);

    takeRight (nullptr, 5);
    takeRight (&newButton, 22);
    takeRight (nullptr, 5);
    takeRight (&saveAsButton, 27);
    takeRight (nullptr, 5);
    takeRight (&openButton, 27);
    takeRight (nullptr, 20);
    takeRight (&patchBrowser, 200);
    takeRight (nullptr, 20);
    takeRight (&mappingsButton, 27);
    takeRight (nullptr, 5);
    takeRight (&showWiresButton, 27);
    takeRight (nullptr, 10);

    // Whatever remains between the two sides, which may be zero wide.
    tooltipArea.setBounds (left, y, right - left, h);
}

} // namespace app
