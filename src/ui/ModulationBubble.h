#pragma once

#include "engine/ModulatedParameter.h"
#include "ui/BubbleComponent.h"
#include "ui/ModulationControl.h"

namespace tep
{

// The bubble next to a modulated control without a value bubble of its own (a button, for
// instance): one ModulationControl row per connection of the parameter, in the order of the
// sources in the modulation chain, rebuilt whenever the connections change. It lives in the
// outermost processor editor above the target, shows only while it has rows, and hides when the
// pointer leaves it for anywhere but the target; its owner deletes it. The parameter must outlive
// the bubble. Message thread only.
class ModulationBubble : public BubbleComponent,
                         public ModulatedParameter::Listener
{
public:
    // A null undo manager: the connections' own.
    ModulationBubble (ModulatedParameter& parameter, juce::Component& target, juce::UndoManager* undoManager);
    ~ModulationBubble() override;

    const juce::OwnedArray<ModulationControl>& getControls() const noexcept { return controls; }

    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int, int) override {}
    void modulationsChanged() override;

private:
    void rebuildControls();
    int rowHeight();

    ModulatedParameter& parameter;
    juce::Component& bubbleTarget;
    juce::UndoManager* undoManager;
    // The rows' slider needs one; used when neither the owner nor the connections have one.
    juce::UndoManager unrecorded;
    juce::OwnedArray<ModulationControl> controls;
};

} // namespace tep
