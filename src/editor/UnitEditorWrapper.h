#pragma once

#include "editor/ModuleEditorWrapper.h"
#include "model/Document.h"
#include "model/Nocopy.h"
#include "model/Notifier.h"
#include "model/OrderedListenerList.h"
#include "ui/Button.h"
#include "ui/BypassButton.h"
#include "ui/Centered.h"
#include "ui/GraphicalListener.h"
#include "ui/RoundedOverlay.h"
#include "ui/TitleComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tep::common
{

class UnitPresetArea;
class UnitProcessorWrapper;

// The frame of one unit in the unit row: a banner (close, maximise, the unit's name as a drag area
// with a context menu, the lock notice and the bypass switch), the unit's editor, the snapshot
// strip and a resize corner. The width follows the height through the unit's DATA value
// "editorAspectRatio" unless the panel is maximised ("editorMaximized"), when the unit's editor
// decides it. While exactly one modulation drives the bypass, a translucent overlay dims the
// panel below the banner whenever that modulation switches the unit off. Message thread only.
class UnitEditorWrapper : public ModuleEditorWrapper,
                          public Notifier::GraphicalListener,
                          public juce::Value::Listener,
                          private Nocopy
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The close button was clicked.
        virtual void closeRequested (UnitEditorWrapper& panel) = 0;
        // "editorMaximized" changed (button, double-click, undo, reset).
        virtual void maximizedChanged (UnitEditorWrapper& panel, bool isMaximized) = 0;
    };

    class Banner;
    class ResizableCornerComponent;

    // The caller owns the panel; the unit must outlive it.
    explicit UnitEditorWrapper (UnitProcessorWrapper& unit);
    ~UnitEditorWrapper() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    // The width rule: runs for the unit's editor and for the content component.
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    // The panel keeps its own size when the unit's editor is rebuilt.
    void processorChanged (ModuleProcessor* newProcessor) override;
    // The bypass parameter's modulations changed state.
    void notifierCallback() override;
    // "editorMaximized" changed.
    void valueChanged (juce::Value&) override;

    // Adds the listener once; removal while the listeners are called is safe.
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    UnitProcessorWrapper& getUnit() noexcept { return unit; }
    Banner& getBanner() noexcept { return *banner; }
    ResizableCornerComponent& getResizeCorner() noexcept { return *resizeCorner; }
    UnitPresetArea& getPresetArea() noexcept { return *presetArea; }
    RoundedOverlay& getBypassOverlay() noexcept { return bypassOverlay; }
    bool isMaximized() const { return (bool) maximized.getValue(); }

    // Puts every parameter of the unit back to its default without a glide, removes its mappings,
    // lock and modulation connections, and every DATA value back to its default: the transaction
    // "reset to initial state", then one "disconnect ..." per connection.
    void resetToInitialState();

    // The panel's background is rounded in every corner but the bottom-right one.
    static constexpr int cornerSize = 10;
    static constexpr int resizeCornerSize = 10;
    // Panels this high or lower have the small banner and no snapshot strip.
    static constexpr int smallPanelHeight = 350;

private:
    friend class Banner;

    // The width the aspect ratio gives at the panel's height, within the type's limits.
    int ratioWidth() const;
    void callListeners (const std::function<void (Listener&)>& call) { listeners.call (call); }

    UnitProcessorWrapper& unit;
    juce::Value aspectRatio;
    juce::Value maximized;
    std::unique_ptr<Banner> banner;
    std::unique_ptr<ResizableCornerComponent> resizeCorner;
    std::unique_ptr<UnitPresetArea> presetArea;
    OrderedListenerList<Listener> listeners;
    RoundedOverlay bypassOverlay;
};

// The top strip of a unit panel. Left to right: close, a 10-pixel gap, maximise, the title (under
// a drag area), a blank as wide as a button, then the lock notice and a 10-pixel gap while the
// unit is locked, and the bypass switch.
class UnitEditorWrapper::Banner : public juce::Component,
                                  private Document::Listener,
                                  private juce::Value::Listener
{
public:
    // Right-clicks on the drag area open the unit's menu: "Lock"/"Locked" and "Reset to initial
    // state".
    class DraggerMouseListener : public juce::MouseListener
    {
    public:
        DraggerMouseListener (UnitProcessorWrapper& unit, UnitEditorWrapper& panel) : unit (unit), panel (panel) {}
        void mouseDown (const juce::MouseEvent&) override;
        // The menu the right-click shows.
        juce::PopupMenu makeMenu();

    private:
        UnitProcessorWrapper& unit;
        UnitEditorWrapper& panel;
    };

    Banner (UnitProcessorWrapper& unit, UnitEditorWrapper& panel);
    ~Banner() override;

    void resized() override;

    Centered<TitleComponent>& getTitle() noexcept { return title; }
    juce::Component& getDragArea() noexcept { return dragArea; }
    Button& getCloseButton() noexcept { return closeButton; }
    Button& getMaximizeButton() noexcept { return maximizeButton; }
    BypassButton& getBypassButton() noexcept { return bypassButton; }
    Button& getLockButton() noexcept { return lockButton; }
    DraggerMouseListener& getDragger() noexcept { return dragger; }

    static const juce::String lockText;

private:
    // The unit's lock changed: the lock notice comes or goes.
    void valueChanged (juce::Value&) override;
    // The lock is the root's: a new state brings a new one.
    void stateReplaced (Document&) override;

    UnitProcessorWrapper& unit;
    juce::Value locked;
    Centered<TitleComponent> title;
    juce::Component dragArea;
    Button closeButton;
    Button maximizeButton;
    BypassButton bypassButton;
    Button lockButton;
    DraggerMouseListener dragger;
};

// The 10 by 10 corner that resizes the panel within the type's limits. On release the new
// proportion becomes the unit's "editorAspectRatio"; a double-click restores the type's own.
class UnitEditorWrapper::ResizableCornerComponent : public juce::ResizableCornerComponent
{
public:
    ResizableCornerComponent (UnitEditorWrapper& owner, juce::Value& aspectRatio, float defaultRatio);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool isDragging() const noexcept { return dragging; }

private:
    juce::Value aspectRatio;
    UnitEditorWrapper* owner;
    float defaultRatio;
    bool dragging = false;
};

} // namespace tep::common
