#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace app::commands
{

// The main window's application commands: four characters each, the first in the most
// significant byte. The window lists them in this order.
inline constexpr juce::CommandID zoomIn = 0x5a6f496e;        // 'ZoIn'
inline constexpr juce::CommandID zoomOut = 0x5a6f4f75;       // 'ZoOu'
inline constexpr juce::CommandID resetZoom = 0x52655a6f;     // 'ReZo'
inline constexpr juce::CommandID newPatch = 0x52655374;      // 'ReSt'
inline constexpr juce::CommandID about = 0x41626f75;         // 'Abou'
inline constexpr juce::CommandID showSettings = 0x53685365;  // 'ShSe'
inline constexpr juce::CommandID open = 0x4f70656e;          // 'Open'
inline constexpr juce::CommandID save = 0x53617665;          // 'Save'
inline constexpr juce::CommandID saveAs = 0x53614173;        // 'SaAs'
inline constexpr juce::CommandID undo = 0x556e646f;          // 'Undo'
inline constexpr juce::CommandID redo = 0x5265646f;          // 'Redo'
inline constexpr juce::CommandID screenshot = 0x536e6170;    // 'Snap'
inline constexpr juce::CommandID showWires = 0x57697265;     // 'Wire'
inline constexpr juce::CommandID randomColours = 0x52616e43; // 'RanC'
inline constexpr juce::CommandID randomize = 0x52616e64;     // 'Rand'

// What the command manager shows and binds for a command; the window fills in the texts that
// change (the undo and redo names, the file to save to) and the states.
struct Description
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    // 0: no default key.
    juce::juce_wchar key;
    int modifiers;
};

inline constexpr int ctrl = juce::ModifierKeys::commandModifier;
inline constexpr int shift = juce::ModifierKeys::shiftModifier;
inline constexpr int alt = juce::ModifierKeys::altModifier;

inline constexpr Description descriptions[] = {
    { zoomIn, "Zoom In", "Zoom in", "View", '=', ctrl },
    { zoomOut, "Zoom Out", "Zoom out", "View", '-', ctrl },
    { resetZoom, "Reset Zoom", "Reset zoom to default", "View", '0', ctrl },
    { newPatch, "New", "New document", "File", 'n', ctrl },
    { about, "About ", "Show About window", "Help", 0, 0 },
    { showSettings, "Settings...", "Open application settings", "Edit", ',', ctrl },
    { open, "Open...", "Open patch file", "File", 'o', ctrl },
    { save, "Save", "Save patch file to ", "File", 's', ctrl },
    { saveAs, "Save as...", "Save patch file to new file", "File", 's', ctrl | shift },
    { undo, "Undo ", "Undo ", "Edit", 'z', ctrl },
    { redo, "Redo ", "Redo ", "Edit", 'z', ctrl | shift },
    { screenshot, "Take a screenshot...", "Save a screenshot of the window as a high-definition image", "View", '4', ctrl },
    { showWires, "Show modulation wires", "Shows all connected modulation wires", "View", 'w', 0 },
    // Command and control are both Ctrl here: Shift+Ctrl+Alt+F.
    { randomColours, "Change the application skin", "Randomize all colors", "View", 'f', ctrl | shift | alt },
    { randomize, "Randomize control", "Randomizes control under mouse cursor", "Edit", 'r', 0 },
};

} // namespace app::commands
