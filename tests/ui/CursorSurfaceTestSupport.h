#pragma once

#include "engine/ChannelInfos.h"
#include "support/DesktopMouse.h"
#include "ui/CursorTestSupport.h"
#include "ui/Cursors.h"
#include "ui/ResponsiveDesign.h"

#include <array>
#include <memory>
#include <optional>

namespace tep::test
{

// The centre of a component in the coordinates of one of its ancestors.
inline juce::Point<int> centreIn (juce::Component& ancestor, juce::Component& c)
{
    return ancestor.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

// The comb's 16 cursors ("Filter 1" ...; margins of 10) in a surface filling a module editor
// frame of 400 x frameHeight at the top left of the comb document's editor.
struct CursorSurface : CombCursors
{
    // The satellites of the cursors, if any: all on "spread", or cursors 0, 1 and 2 each on a
    // switch of its own ("damping", "inharmonicity", "position") and the others on "spread".
    enum class Satellites
    {
        none,
        shared,
        own
    };

    explicit CursorSurface (int frameHeight = 300, Cursors::Settings settings = { 1, 25.0f, 39.0f },
                            Satellites satellites = Satellites::none)
    {
        editor->setSize (400, std::max (frameHeight, 300));
        juce::OwnedArray<Cursor> bank;
        auto cursorSettings = editorSettings();
        cursorSettings.margins = { 10, 10, 10, 10 };
        for (size_t i = 0; i < comb::numFilters; ++i)
        {
            auto* cursor = bank.add (std::make_unique<Cursor> (cursorSettings, document, comb::ids::pitch[i], comb::ids::decay[i],
                                                                std::optional<juce::Identifier> (comb::ids::gain[i]),
                                                                std::optional<juce::Identifier> (comb::ids::active[i]),
                                                                satelliteFor (satellites, i)));
            cursor->setName ("Filter " + juce::String ((int) i + 1));
        }
        surface = std::make_unique<Cursors> (document, std::move (bank), true, &channels, settings);
        editor->addAndMakeVisible (frame);
        frame.setBounds (0, 0, 400, frameHeight);
        frame.addAndMakeVisible (*surface);
        surface->setBounds (frame.getLocalBounds());
        document.flushParameterValues();
        globals.undoManager.clearUndoHistory();
        settle();
    }

    ~CursorSurface() override
    {
        surface.reset();
    }

    Cursor& cursor (int i) { return *(*surface)[i]; }
    juce::Point<int> centre (int i) { return cursor (i).getThumb().getCentre().roundToInt(); }
    juce::Array<Cursor*> selected() { return surface->getLassoSelection().getItemArray(); }
    // The indices of the selected cursors, ascending, as "0 1".
    juce::String selectedIndices()
    {
        juce::StringArray indices;
        for (int i = 0; i < surface->size(); ++i)
            if (selected().contains (&cursor (i)))
                indices.add (juce::String (i));
        return indices.joinIntoString (" ");
    }
    juce::Array<Cursor*> cursors (std::initializer_list<int> indices)
    {
        juce::Array<Cursor*> result;
        for (const auto i : indices)
            result.add (&cursor (i));
        return result;
    }
    juce::StringArray undoNames()
    {
        document.flushParameterValues();
        return globals.undoManager.getUndoDescriptions();
    }
    // Shows cursor i at the position through a click, as a user adds it.
    void addAt (DesktopMouse& mouse, juce::Point<int> at)
    {
        mouse.click (at);
        settle();
    }

    // Cursors 0, 1 and 2 shown at (50, 100), (150, 100) and (250, 100) by clicks, all selected.
    void showThreeSelected (DesktopMouse& mouse)
    {
        for (const auto x : { 50, 150, 250 })
            addAt (mouse, { x, 100 });
        surface->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
        settle();
    }

    // Shows cursor i at a position without a click.
    void show (int i, juce::Point<float> at)
    {
        ASSERT_EQ (surface->addCursor(), &cursor (i));
        settle();
        cursor (i).setPosition (true, false, at.x, at.y);
        settle();
    }

    std::optional<SatelliteButton::Description> satelliteFor (Satellites satellites, size_t i) const
    {
        if (satellites == Satellites::none)
            return std::nullopt;
        const auto& id = satellites == Satellites::own && i < ownSwitchIds.size() ? ownSwitchIds[i] : switchId;
        return SatelliteButton::Description { description.document, id, description.state, description.notifier,
                                              description.offIcon, description.onIcon };
    }

    const juce::Identifier switchId { "spread" };
    const std::array<juce::Identifier, 3> ownSwitchIds { comb::ids::damping, comb::ids::inharmonicity, comb::ids::position };
    ChannelInfos channels { 4 };
    bool flag = false;
    Notifier notifier;
    std::unique_ptr<juce::Drawable> icon = std::make_unique<juce::DrawableRectangle>();
    SatelliteButton::Description description { document, switchId, &flag, &notifier, icon.get(), icon.get() };
    ResponsiveDesign::ContainerComponent frame;
    std::unique_ptr<Cursors> surface;
};

} // namespace tep::test
