#pragma once

#include "editor/ModuleEditorWrapper.h"
#include "engine/WireViewManager.h"
#include "model/Nocopy.h"
#include "ui/Button.h"
#include "ui/ModulationHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tep
{
class ModulationSource;
}

namespace tep::common
{

// The panel of one modulation source in the modulation pane: a header with the close button, the
// source's name (edited in place with one click, each rename one undo step), the padlock while the
// source is locked and the handle from which its wires start, over the source's own editor. Its
// width follows its height times the type's size factor. A right-click on the name offers the
// lock. Its handle shows the wires whenever the wire view says so. Message thread only.
class ModulationEditorWrapper : public ModuleEditorWrapper,
                                public juce::Label::Listener,
                                public WireViewManager::Listener,
                                public juce::Value::Listener,
                                private Nocopy
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The close button was clicked.
        virtual void closeRequested (ModulationEditorWrapper* panel) = 0;
    };

    // Opens the lock menu on a right-click of the name that did not drag, unless it is edited.
    class MenuMouseListener : public juce::MouseListener
    {
    public:
        explicit MenuMouseListener (ModulationEditorWrapper& owner) : panel (&owner) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        ModulationEditorWrapper* panel;
    };

    // Both must outlive the panel.
    ModulationEditorWrapper (ModulationSource& source, WireViewManager& wireViewManager);
    ~ModulationEditorWrapper() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // The module's editor takes the panel's size, not the other way round.
    void componentMovedOrResized (juce::Component&, bool, bool) override {}
    // A rebuilt editor keeps the panel's place in the row.
    void processorChanged (ModuleProcessor* newProcessor) override;

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor& editor) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override {}
    void valueChanged (juce::Value& value) override;
    void showWiresChanged (bool show, bool preview) override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // The menu the name offers: "Lock", or "Locked" ticked.
    juce::PopupMenu createLockMenu();
    // How the lock menu is shown: by default asynchronously with default options. Tests replace it.
    std::function<void (juce::PopupMenu)> showMenu;

    ModulationSource& getSource() noexcept { return source; }
    Button& getCloseButton() noexcept { return closeButton; }
    Button& getLockButton() noexcept { return lockButton; }
    ModulationHandle& getHandle() noexcept { return handle; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    float getSizeFactor() const noexcept { return sizeFactor; }
    bool isLocked();

    static constexpr int headerHeight = 21;
    static constexpr int margin = 5;

private:
    void rename();

    ModulationSource& source;
    MenuMouseListener menuMouseListener { *this };
    WireViewManager* wireViewManager;
    Button closeButton;
    Button lockButton;
    ModulationHandle handle;
    juce::Value nameValue;
    juce::Label nameLabel;
    float sizeFactor;
    juce::ListenerList<Listener> listeners;
};

} // namespace tep::common
