#include <gtest/gtest.h>

#include "WindowRig.h"
#include "app/Editor.h"
#include "editor/MainEditorUnitsArea.h"
#include "editor/ModulationGraphEditor.h"
#include "editor/ScrollableModulationGraphEditor.h"
#include "editor/UnitGraphEditor.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"
#include "support/DrawnText.h"
#include "support/GraduationLabels.h"
#include "ui/FileBrowser.h"
#include "ui/ScaleFactor.h"

#include <cmath>
#include <functional>

namespace app
{
namespace
{

void visit (juce::Component& component, const std::function<void (juce::Component&)>& f)
{
    f (component);
    for (auto* child : component.getChildren())
        visit (*child, f);
}

// Shown within the panel: it and every parent up to the panel are visible.
bool shownIn (const juce::Component& component, const juce::Component& panel)
{
    for (auto* c = &component; c != nullptr && c != &panel; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

juce::String describe (const juce::Component& c)
{
    return c.getName() + " " + c.getBounds().toString();
}

// What a user finds wrong with the words of one editor panel.
juce::StringArray faultsOf (juce::Component& panel)
{
    juce::StringArray faults;

    // Texts are whole (no ellipsis in place of their end; a file name, of any length, may be cut)
    // and lie apart: no two runs overlap.
    const auto runs = tep::test::drawnTexts (panel);
    juce::RectangleList<float> fileNames;
    visit (panel, [&] (juce::Component& c) {
        if (dynamic_cast<tep::FileBrowser*> (&c) != nullptr)
            fileNames.add (panel.getLocalArea (c.getParentComponent(), c.getBounds()).toFloat());
    });
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    for (const auto& run : runs)
        if ((run.text.contains (ellipsis) || run.text.endsWith ("..")) && ! fileNames.containsRectangle (run.box))
            faults.add ("\"" + run.text + "\" is cut at " + run.box.toString());
    for (size_t i = 0; i < runs.size(); ++i)
        for (size_t j = i + 1; j < runs.size(); ++j)
            if (runs[i].box.reduced (0.5f).intersects (runs[j].box.reduced (0.5f)))
                faults.add ("\"" + runs[i].text + "\" overlaps \"" + runs[j].text + "\"");

    visit (panel, [&] (juce::Component& c) {
        // A labelled control never shows without its label (the wrappers name their label so).
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && c.getName() == "label")
        {
            auto& control = *c.getParentComponent();
            if (shownIn (control, panel) && ! control.getBounds().isEmpty() && (! label->isVisible() || label->getBounds().isEmpty()))
                faults.add ("\"" + label->getText() + "\" slider without its label at " + control.getBounds().toString());
        }

        // An axis in sight (not one dimmed under another) with room for labels has some, most of a
        // text height or more apart along it.
        if (auto* axis = dynamic_cast<tep::GraduationComponent*> (&c);
            axis != nullptr && shownIn (*axis, panel) && axis->getSettings().labels && axis->getAlpha() > 0.3f)
        {
            const auto& s = axis->getSettings();
            const auto length = s.horizontal ? axis->getWidth() : axis->getHeight();
            auto labels = tep::test::drawnLabels (*axis);
            if (length > 100 && labels.empty())
                faults.add ("axis without labels: " + describe (*axis));
            std::sort (labels.begin(), labels.end(), [&s] (const auto& a, const auto& b) {
                return s.horizontal ? a.box.getX() < b.box.getX() : a.box.getY() < b.box.getY();
            });
            for (size_t i = 1; i < labels.size(); ++i)
            {
                const auto text = [&s] (juce::Rectangle<float> box) { return box.reduced (s.labelPaddingX, s.labelPaddingY); };
                const auto gap = s.horizontal ? text (labels[i].box).getX() - text (labels[i - 1].box).getRight()
                                              : text (labels[i].box).getY() - text (labels[i - 1].box).getBottom();
                if (gap < 0.75f * s.fontHeight)
                    faults.add ("\"" + labels[i - 1].text + "\" and \"" + labels[i].text + "\" crowd: "
                                + juce::String (gap, 1) + " px apart");
            }
        }
    });
    return faults;
}

// Every unit and source editor, in a maximised main window at every step of the interface zoom:
// the words of each stay whole, apart and with the controls they name.
TEST (EditorsAtEveryZoom, LabelsStayReadableAndApart)
{
    test::ScopedDefaultZoom defaultZoom;
    test::WindowRig rig;
    auto& window = rig.open();
    auto& units = rig.processor().getUnitChain().getDocument().getModules();
    for (auto* type : { "TEPPlay", "TEPGen", "TEPComb", "TEPBand", "TEPPitch", "TEPTime", "TEPGain", "TEPViz" })
        units.insertModule (-1, type, {});
    auto& sources = rig.processor().getModulationChain().getDocument().getModules();
    for (const auto& id : { tep::agitation::description.id, tep::peak::description.id, tep::control::description.id })
        sources.insertModule (-1, id, std::nullopt);

    auto& main = dynamic_cast<Editor&> (*window.getMainContent().getEditor()).getMainEditor();
    auto& row = main.getUnitsArea().getEditor();
    auto& pane = main.getModulationArea().getGraphEditor();

    // From the smallest zoom to the largest, a step of 2^(1/8) at a time.
    for (int step = -8; step <= 8; ++step)
    {
        const auto scale = std::exp2 ((float) step / 8.0f);
        SCOPED_TRACE ("zoom " + juce::String (scale, 3));
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        window.setBounds (test::primaryUserArea());
        EXPECT_TRUE (tep::test::catchUp());

        std::vector<juce::Component*> panels;
        for (int i = 0; i < row.getNumPanels(); ++i)
            panels.push_back (&row.getPanel (i));
        for (int i = 0; i < pane.getNumPanels(); ++i)
            panels.push_back (&pane.getPanel (i));
        ASSERT_EQ (panels.size(), 11u);

        for (auto* panel : panels)
        {
            SCOPED_TRACE (describe (*panel));
            const auto faults = faultsOf (*panel);
            EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
        }
    }
}

} // namespace
} // namespace app
