#pragma once

#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace tep::gallery
{

class Scene;

// One picture of the gallery: a name (the PNG's file name), a size in pixels and a function that
// builds the component on the scene's objects. The component is given the size and painted on
// the window background of the look and feel the program uses for it (by default the one of
// call-out boxes and dialogs). With a mouse position, the picture is taken with the mouse resting
// there (hover states) and the modifier keys held.
struct Entry
{
    juce::String name;
    juce::Point<int> size;
    std::function<std::unique_ptr<juce::Component> (Scene&)> build;
    common::LookAndFeel& (*lookAndFeel)() = common::getLookAndFeelInstance;
    std::optional<juce::Point<int>> mouse = std::nullopt;
    int modifiers = 0;
};

// Adds a file's entries to the gallery: each file of the gallery defines one table, one line per
// entry, e.g.
//     const Entries titles { { "title-two", { 300, 30 }, [] (Scene&) { return ...; } } };
struct Entries
{
    Entries (std::initializer_list<Entry> entries);
};

// Every entry of every table, in name order.
std::vector<Entry> allEntries();

// Renders the entry into an image of its size.
juce::Image render (const Entry& entry, Scene& scene);

// What is wrong with a rendered file, or nothing: it must be a PNG of the entry's size and not
// one flat colour.
juce::String checkFile (const Entry& entry, const juce::File& file);

} // namespace tep::gallery
