#pragma once

#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "ui/CursorTestSupport.h"
#include "ui/ModulationHandle.h"
#include "ui/ModuleAreaSeparator.h"
#include "ui/Slider.h"

#include <memory>
#include <vector>

namespace tep::test
{

// A small main editor (600 x 400): a ModuleAreaSeparator with the unit area (a comb unit's
// sliders and cursor surface) on the left, 400 pixels wide, and the modulation area (the test
// sources' handles) on the right, in a window of its own, on the comb document of CombCursors with its test sources.
class ModulationEditorBench : public CombCursors
{
public:
    ModulationEditorBench()
    {
        editor->setSize (600, 400);
        editor->addAndMakeVisible (separator);
        separator.setBounds (editor->getLocalBounds());
        deliverPendingMessages();
    }

    ~ModulationEditorBench() override
    {
        sliders.clear();
        cursors.clear();
        editor->removeChildComponent (&separator);
    }

    static ModulatedParameter& modulated (Document& d, const juce::Identifier& id)
    {
        return dynamic_cast<ModulatedParameter&> (*d.getParameter (id));
    }
    ModulatedParameter& modulated (const juce::Identifier& id) { return modulated (document, id); }

    // A slider of the comb parameter, in the component given (the unit area by default).
    Slider& addSlider (const juce::Identifier& id, juce::Rectangle<int> bounds, juce::Component* into = nullptr)
    {
        sliders.push_back (std::make_unique<Slider> (document, id));
        (into != nullptr ? *into : unitArea).addAndMakeVisible (*sliders.back());
        sliders.back()->setBounds (bounds);
        return *sliders.back();
    }

    // A cursor of voice i (x pitch, y decay) covering the unit area.
    Cursor& addCursor (int i)
    {
        auto& cursor = add (i, false);
        unitArea.addAndMakeVisible (cursor);
        cursor.setBounds (unitArea.getLocalBounds());
        settle();
        return cursor;
    }

    juce::Component unitArea, modulationArea;
    ModuleAreaSeparator separator { { false, 8, StretchableSeparator::Position::pixels (100), StretchableSeparator::Position::pixels (-101),
                                      StretchableSeparator::Position::pixels (400) },
                                    unitArea, modulationArea };
    std::vector<std::unique_ptr<Slider>> sliders;
    // Puts the editor on the display: wires show only for showing components.
    DesktopMouse mouse { *editor };
};

// A modulatable control that counts what the handle tells it.
class ProbeControl : public juce::Component,
                     public ModulatableControl
{
public:
    explicit ProbeControl (juce::Array<ModulatedParameter*> p) : parameters (std::move (p)) {}

    MappableParameter* getParameter() const override { return nullptr; }
    juce::Point<int> getAnchorPoint() const override { return { 3, 4 }; }
    int getPriority() const override { return 0; }
    juce::Array<ModulatedParameter*> getModulatedParameters() const override { return parameters; }
    void connectionHover() override { ++hovers; }
    void notifyConnected (ModulationSource&) override { ++connected; }

    juce::Array<ModulatedParameter*> parameters;
    int hovers = 0, connected = 0;
};

// The editor with the handles of two test sources (ids 1 and 2) in the modulation area.
struct HandleBench : ModulationEditorBench
{
    HandleBench()
    {
        for (auto id : { 1, 2 })
        {
            auto& s = sources.add (id);
            handles.add (new ModulationHandle (s));
            modulationArea.addAndMakeVisible (handles.getLast());
            handles.getLast()->setBounds (20, 20 + 40 * (id - 1), 16, 16);
            handles.getLast()->showError = [this] (juce::Component*, const juce::String& title, const juce::String& message) {
                errors.add (title + ": " + message);
            };
        }
        globals.undoManager.clearUndoHistory();
    }

    ~HandleBench() override
    {
        handles.clear();
        probes.clear();
    }

    ModulationSource& source (int i) { return *sources.sources[(size_t) i]; }
    ModulationHandle& handle (int i) { return *handles[i]; }

    juce::Point<int> inEditor (juce::Component& c, juce::Point<int> p) { return editor->getLocalPoint (&c, p); }
    juce::Point<int> handleCentre (int i) { return inEditor (handle (i), handle (i).getLocalBounds().getCentre()); }
    juce::Point<int> anchorOf (juce::Component& c) { return inEditor (c, dynamic_cast<ModulatableControl&> (c).getAnchorPoint()); }

    // Drags from handle i over the points and releases at the last, Ctrl held at the release when asked.
    void connect (int i, std::initializer_list<juce::Point<int>> path, bool ctrl = false)
    {
        mouse.press (handleCentre (i));
        for (auto p : path)
            mouse.dragTo (p);
        if (ctrl)
            mouse.setModifiers (juce::ModifierKeys::ctrlModifier);
        mouse.release();
        mouse.setModifiers ({});
        deliverPendingMessages();
    }

    ProbeControl& addProbe (juce::Array<ModulatedParameter*> parameters, juce::Rectangle<int> bounds)
    {
        auto* probe = probes.add (new ProbeControl (std::move (parameters)));
        unitArea.addAndMakeVisible (probe);
        probe->setBounds (bounds);
        return *probe;
    }

    // "source id -> scale" of the parameter's connections, in order.
    juce::StringArray connectionsOf (ModulatedParameter& p)
    {
        juce::StringArray result;
        for (auto& link : p.getLinks())
            result.add (juce::String (link->source->getId()) + " -> " + juce::String ((float) link->scaleValue.getValue(), 2));
        return result;
    }

    juce::OwnedArray<ModulationHandle> handles;
    juce::OwnedArray<ProbeControl> probes;
    juce::StringArray errors;
};

} // namespace tep::test
