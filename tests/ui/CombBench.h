#pragma once

#include "engine/Globals.h"
#include "model/FloatParameter.h"
#include "support/MessageLoop.h"
#include "ui/LookAndFeel.h"
#include "ui/ModulatableControl.h"
#include "units/UnitInChain.h"
#include "units/comb/CombDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace tep::test
{

// A comb unit alone in a main processor's chain at 48 kHz and, as its editor, a processor editor
// of the unit panels' look in which the test places its controls.
class CombBench
{
public:
    class Editor : public juce::AudioProcessorEditor
    {
    public:
        explicit Editor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor)
        {
            setLookAndFeel (&common::getUnitLookAndFeel());
            setSize (400, 300);
            setWantsKeyboardFocus (true);
            addMouseListener (this, true);
        }

        void mouseMove (const juce::MouseEvent& e) override { lastMouse = e.getEventRelativeTo (this).getPosition(); }

        ~Editor() override
        {
            removeMouseListener (this);
            controls.clear();
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

        // R, as the application's command does: randomises the control under the mouse.
        bool keyPressed (const juce::KeyPress& key) override
        {
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) != 'r')
                return false;
            lastRandomized = false;
            for (auto* c = getComponentAt (lastMouse); c != nullptr;
                 c = c->getParentComponent())
                if (auto* control = dynamic_cast<RandomizableControl*> (c))
                {
                    lastRandomized = control->randomize();
                    break;
                }
            return true;
        }

        bool lastRandomized = false;
        juce::Point<int> lastMouse;

        // Takes the control and gives it the bounds.
        template <typename Control>
        Control& place (Control* control, juce::Rectangle<int> bounds)
        {
            controls.add (control);
            addAndMakeVisible (control);
            control->setBounds (bounds);
            return *control;
        }

        // Deleted last first. Not deleteAllChildren: the sliders' bubbles are children of the
        // editor too, owned by their sliders.
        juce::OwnedArray<juce::Component> controls;
    };

    CombBench() : chain (comb::description), editor (*chain.processor)
    {
        // Edits of the chain (the unit's insertion) reach their trees first.
        chain.processor->getUnitChain().getDocument().flushParameterValues();
        chain.processor->getDocument().flushParameterValues();
        document().flushParameterValues();
        undo().clearUndoHistory();
        // The history forgets the steps, not the name the next one would take.
        undo().beginNewTransaction();
    }

    ~CombBench() { editor.controls.clear(); }

    Document& document() { return chain.unit().getDocument(); }
    Globals& globals() { return chain.processor->getGlobals(); }
    juce::UndoManager& undo() { return globals().undoManager; }

    FloatParameter& param (const juce::String& id) { return dynamic_cast<FloatParameter&> (*document().getParameter (id)); }

    float plain (const juce::String& id) { return chain.plain (id); }

    // The names of the undo steps so far, oldest first, once pending values reached the tree.
    juce::StringArray steps()
    {
        document().flushParameterValues();
        auto names = undo().getUndoDescriptions();
        std::reverse (names.begin(), names.end());
        return names;
    }

    // Maps the parameter to a MIDI control as a stored mapping does, outside the undo history.
    void mapToController (FloatParameter& p, const char* control)
    {
        juce::ValueTree node (p.getNode());
        node.setProperty ("midi", control, nullptr);
    }

    UnitInChain chain;
    Editor editor;
};

} // namespace tep::test
