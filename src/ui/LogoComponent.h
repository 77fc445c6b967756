#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// A button that shows the program's logo, left-aligned, centred vertically and scaled to fit,
// whatever its state. The owner sets its click action and tooltip. Message thread only.
class LogoComponent : public juce::Button
{
public:
    LogoComponent();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const juce::Drawable* logo;
};

} // namespace tep
