#pragma once

#include "engine/GraphDocument.h"
#include "ui/RoundedOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tep::common
{

// Reorders the panels of a chain editor by dragging their banners: a translucent overlay marks the
// dragged panel and a vertical bar the drop place; the release moves the module in the chain
// document (one undo step), Escape cancels. Files dragged onto the units area drive it as an
// outside drag. The chain editor owns the handler, places the overlay and the bar in its layout
// and attaches the handler to each panel's drag area. Message thread only.
template <typename Processor, typename EditorWrapper>
class DeviceChainDragHandler : public juce::MouseListener,
                               public juce::KeyListener
{
public:
    // The insertion mark: a 2-pixel line in the middle of the bar.
    class MoveTargetBar : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            g.setColour (findColour (juce::Slider::trackColourId));
            g.fillRect ((getWidth() - 2) / 2, 0, 2, getHeight());
        }
    };

    DeviceChainDragHandler (Processor& processorToUse, juce::Component& editorToUse,
                            std::vector<EditorWrapper*>& panelsToUse, int cornerRadiusToUse, bool squareBottomRight,
                            int endBarWidthToUse)
        : processor (processorToUse),
          editor (editorToUse),
          panels (panelsToUse),
          cornerRadius (cornerRadiusToUse),
          endBarWidth (endBarWidthToUse),
          sourceOverlay (juce::Colour (0xff808080), cornerRadiusToUse, squareBottomRight, false)
    {
        sourceOverlay.setAlwaysOnTop (true);
        sourceOverlay.setAlpha (0.2f);
        sourceOverlay.setInterceptsMouseClicks (false, false);
        moveTargetBar.setInterceptsMouseClicks (false, false);
        editor.addChildComponent (sourceOverlay);
        editor.addChildComponent (moveTargetBar);
        editor.addKeyListener (this);
    }

    ~DeviceChainDragHandler() override
    {
        editor.removeKeyListener (this);
        editor.removeChildComponent (&moveTargetBar);
        editor.removeChildComponent (&sourceOverlay);
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        externalDrag = false;
        sourceIndex = -1;
        auto* panel = event.originalComponent != nullptr
                          ? event.originalComponent->template findParentComponentOfClass<EditorWrapper>()
                          : nullptr;
        if (auto* self = dynamic_cast<EditorWrapper*> (event.originalComponent))
            panel = self;
        if (panel == nullptr)
            return;
        const auto found = std::find (panels.begin(), panels.end(), panel);
        if (found != panels.end())
            sourceIndex = (int) (found - panels.begin());
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (sourceIndex == -1 || ! event.mouseWasDraggedSinceMouseDown())
            return;
        const auto position = editor.getLocalPoint (event.eventComponent, event.getPosition());
        updateDrag (position.x, position.y);
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (sourceIndex == -1)
            return;

        const auto from = sourceIndex;
        if (targetIndex != -1)
        {
            // Past its own place the panel's index drops by one once it has left.
            if (from < targetIndex)
                targetIndex = std::max (targetIndex, 1) - 1;
            processor.getDocument().getModules().moveModule (from, targetIndex);
        }
        endDrag();
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (! dragging || key.getKeyCode() != juce::KeyPress::escapeKey
            || key.getModifiers().isAnyModifierKeyDown())
            return false;
        endDrag();
        return true;
    }

    // The mouse is at (x, y) in the chain editor: marks the drop place and scrolls near the edges.
    void updateDrag (int x, int y)
    {
        if (! dragging)
        {
            sourceOverlay.setVisible (sourceIndex >= 0);
            dragging = true;
            if (onDragStateChange)
                onDragStateChange (true);
        }

        int target = 0;
        for (auto* panel : panels)
        {
            if (panel->getX() + panel->getWidth() / 2 > x)
                break;
            ++target;
        }
        targetIndex = target;
        if (! externalDrag && (target == sourceIndex || target == sourceIndex + 1))
            targetIndex = -1;

        moveTargetBar.setVisible (targetIndex != -1);
        editor.resized();

        auto* viewport = editor.template findParentComponentOfClass<juce::Viewport>();
        if (viewport == nullptr)
            return;
        editor.beginDragAutoRepeat (40);
        const auto inViewport = viewport->getLocalPoint (&editor, juce::Point<int> (x, y));
        viewport->autoScroll (inViewport.x, inViewport.y, 50, 10);
    }

    // Back to idle without moving anything (also the end of an outside drag).
    void endDrag()
    {
        sourceOverlay.setVisible (false);
        moveTargetBar.setVisible (false);
        sourceIndex = -1;
        targetIndex = -1;
        dragging = false;
        editor.resized();
        if (onDragStateChange)
            onDragStateChange (false);
    }

    std::function<void (bool)> onDragStateChange;
    Processor& processor;
    juce::Component& editor;
    std::vector<EditorWrapper*>& panels;
    const int cornerRadius;
    const int endBarWidth;
    RoundedOverlay sourceOverlay;
    MoveTargetBar moveTargetBar;
    bool dragging = false;
    bool externalDrag = false;
    int sourceIndex = -1;
    int targetIndex = -1;
};

} // namespace tep::common
