#pragma once

#include "engine/ChannelInfos.h"
#include "modulations/SourceTestSupport.h"
#include "support/Pixels.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace tep::test
{

// The editor of a real source, built by its description's factory and laid out at a size inside
// a panel of the modulation panels' look.
template <typename Editor>
class SourceEditorHost
{
public:
    SourceEditorHost (const ModuleDescription& type, int width, int height) : fixture (type)
    {
        panel.setLookAndFeel (&common::getModulationLookAndFeel());
        panel.setSize (width, height);
        component = type.createEditor (*fixture.source.getProcessor(), infos);
        editor = dynamic_cast<Editor*> (component.get());
        EXPECT_NE (editor, nullptr);
        panel.addAndMakeVisible (*component);
        component->setBounds (0, 0, width, height);
    }

    ~SourceEditorHost()
    {
        component.reset();
        panel.setLookAndFeel (nullptr);
    }

    // A change as a host or a control makes it: the listeners hear of it.
    void set (const juce::Identifier& id, float plain)
    {
        auto& p = fixture.parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float plain (const juce::Identifier& id)
    {
        auto& p = fixture.parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    void resize (int width, int height)
    {
        panel.setSize (width, height);
        component->setBounds (0, 0, width, height);
    }

    juce::UndoManager& undo() { return fixture.globals.undoManager; }

    // The undo steps, once the parameter values reached the document's tree.
    juce::StringArray steps()
    {
        fixture.source.getDocument().flushParameterValues();
        return undo().getUndoDescriptions();
    }

    SourceFixture fixture;
    ChannelInfos infos { 1 };
    juce::Component panel;
    std::unique_ptr<juce::Component> component;
    Editor* editor = nullptr;
};

// The parent's children are these, in this order (the later ones on top).
inline void expectChildren (juce::Component& parent, const std::vector<juce::Component*>& order)
{
    ASSERT_EQ (parent.getNumChildComponents(), (int) order.size());
    for (int i = 0; i < (int) order.size(); ++i)
        EXPECT_EQ (parent.getChildComponent (i), order[(size_t) i]) << i;
}

// The type's factory refuses the processor of a source of another type.
inline void expectBadCast (const ModuleDescription& type, const ModuleDescription& otherType)
{
    SourceFixture other (otherType);
    ChannelInfos infos (1);
    EXPECT_THROW (type.createEditor (*other.source.getProcessor(), infos), std::bad_cast);
}

// The component's bounds; an empty expectation asks only for empty bounds.
inline void expectBounds (const juce::Component& component, juce::Rectangle<int> expected)
{
    if (expected.isEmpty())
    {
        EXPECT_TRUE (component.getBounds().isEmpty()) << component.getBounds().toString();
    }
    else
    {
        EXPECT_EQ (component.getBounds(), expected);
    }
}

// The highest alpha in a row of the image, over the columns given.
inline int rowAlpha (const juce::Image& image, int y, int x0, int x1)
{
    int highest = 0;
    for (int x = x0; x < x1; ++x)
        highest = std::max (highest, (int) image.getPixelAt (x, y).getAlpha());
    return highest;
}

} // namespace tep::test
