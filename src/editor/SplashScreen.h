#pragma once

#include "editor/RecentFilesSelector.h"
#include "editor/UnitSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep::common
{

// What the unit row shows while the chain is empty: a dashed rounded frame holding the unit
// picker and, below it while the picker keeps at least 280 pixels, the recent patches. Message
// thread only.
class SplashScreen : public juce::Component,
                     public juce::ComponentListener
{
public:
    SplashScreen (FileManager& fileManager, std::function<void (const juce::Identifier&)> onUnitChosen);
    ~SplashScreen() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    UnitSelector& getUnitSelector() noexcept { return unitSelector; }
    RecentFilesSelector& getRecentFilesSelector() noexcept { return recentFilesSelector; }

    static constexpr int margin = 30;
    static constexpr int minimumPickerHeight = 280;

private:
    UnitSelector unitSelector;
    RecentFilesSelector recentFilesSelector;
};

} // namespace tep::common
