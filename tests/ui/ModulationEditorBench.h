#pragma once

#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "ui/CursorTestSupport.h"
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
        runMessageLoop (10);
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

} // namespace tep::test
