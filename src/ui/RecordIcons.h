#pragma once

#include "ui/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The icons of the record editor and its list: three bars (the list), a folder, a page with a
// folded corner (a recording) and a trash can. New drawables in black, tinted by the buttons.
juce::DrawablePath barsIcon();
juce::DrawablePath folderIcon();
juce::DrawablePath fileIcon();
juce::DrawablePath trashIcon();

// The kit's icon-button settings with another icon margin.
Button::Settings recordIconSettings (int margin);

} // namespace tep::common
