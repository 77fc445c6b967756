#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep
{

// The strip under a cursor surface. It keeps its own height: whatever height it is given, it
// takes its preferred one again (the surface then lays itself out around it). Message thread only.
class CursorPanel : public juce::Component
{
public:
    // The actions of the panel's "Delete" and "Add" buttons.
    CursorPanel (std::function<void()> deleteAction, std::function<void()> addAction);

    void resized() override;

    std::function<void()> onDelete;
    std::function<void()> onAdd;

    static constexpr int preferredHeight = 51;
};

} // namespace tep
