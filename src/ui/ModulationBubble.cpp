/*
 * Draws a bubble of connection rows for a modulated parameter, placed beside a target component.
 * The constructor builds the rows, parents the bubble to the outermost processor editor and
 * positions it at the target. Each change of the parameter's connections rebuilds the rows, lays
 * them out again and repositions the bubble. Rows are laid out in a fixed 180-pixel-wide column
 * whose height grows with the row count.
 */
#include "ui/ModulationBubble.h"

#include "ui/ModulationsIndicator.h"

namespace tep
{

ModulationBubble::ModulationBubble (ModulatedParameter& p, juce::Component& target, juce::UndoManager* u)
    : parameter (p), bubbleTarget (target), undoManager (u)
{
    rebuildControls();
    setInterceptsMouseClicks (true, true);
    // Leaving a row for outside the bubble is a leave of the bubble too.
    addMouseListener (this, true);
    parameter.addListener (this);

    // The loop runs to the top rather than stopping at the first editor, so a nested editor loses
    // to the outermost one.
    juce::Component* editor = nullptr;
    for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            editor = c;
    // Without an editor above the target the bubble gets no parent and stays off screen.
    if (editor != nullptr)
    {
        setAlwaysOnTop (true);
        editor->addChildComponent (this);
        toFront (false);
    }
    setTarget (&target);
}

ModulationBubble::~ModulationBubble()
{
    parameter.removeListener (this);
    removeMouseListener (this);
    // Rows are deleted from the back.
    for (int i = controls.size(); --i >= 0;)
        controls.remove (i);
}

void ModulationBubble::rebuildControls()
{
    for (int i = controls.size(); --i >= 0;)
        controls.remove (i);

    for (auto* link : linksInChainOrder (parameter))
    {
        if (link->source == nullptr)
            continue;
        // The owner's undo manager wins; otherwise the connection's; otherwise the local
        // unrecorded one, which the rows' slider needs.
        auto* undo = undoManager != nullptr ? undoManager : link->undoManager;
        addAndMakeVisible (controls.add (new ModulationControl (*link, undo != nullptr ? *undo : unrecorded)));
    }
    setVisible (! controls.isEmpty());
}

int ModulationBubble::rowHeight()
{
    return (int) getLookAndFeel().getPopupMenuFont().getHeight() + 5;
}

void ModulationBubble::getContentSize (int& width, int& height)
{
    width = 180;
    // With a 15-pixel menu font a row is 20 pixels, so three rows give 20 * 3 + 5 = 65.
    height = rowHeight() * controls.size() + 5;
}

void ModulationBubble::resized()
{
    if (controls.isEmpty())
        return;
    int w = 0, h = 0;
    getContentSize (w, h);
    // Rows start 20 pixels in on both axes and are 10 narrower than the content. Each row is
    // clipped to what is left of the content height, so the last row can come out shorter.
    auto remaining = std::max (h - 5, 0);
    const auto width = std::max (w - 10, 0);
    auto y = 20;
    for (auto* row : controls)
    {
        const auto height = std::min (remaining, rowHeight());
        row->setBounds (20, y, width, height);
        y += height;
        remaining -= height;
    }
}

void ModulationBubble::mouseExit (const juce::MouseEvent&)
{
    // The target counts as part of the bubble, so moving back onto the target keeps it open.
    if (! isMouseOver (true) && ! bubbleTarget.isMouseOver (true))
        setVisible (false);
}

void ModulationBubble::modulationsChanged()
{
    rebuildControls();
    resized();
    // The row count may have changed the bubble's size, so it is placed again.
    setTarget (&bubbleTarget);
}

} // namespace tep
