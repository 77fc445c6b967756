#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The typefaces, icons and shapes the program carries inside itself. Each is built the first time
// it is asked for and kept until the program ends. Message thread only.
namespace tep::Resources
{

// The embedded Lato faces; the same typeface on every call. Characters Lato lacks ("❘") are drawn
// in DejaVu Sans, which the first face made sets as the framework's fallback.
juce::Typeface::Ptr hairlineTypeface();
juce::Typeface::Ptr hairlineItalicTypeface();
juce::Typeface::Ptr regularTypeface();
juce::Typeface::Ptr italicTypeface();
juce::Typeface::Ptr boldTypeface();

// Module icons: black drawings on transparent, recoloured by the buttons that show them. The
// drawable is shared and owned here: copy or draw it, never delete it. A drawing that cannot be
// parsed gives an empty drawable.
const juce::Drawable& agitationIcon();
const juce::Drawable& bandIcon();
const juce::Drawable& combIcon();
const juce::Drawable& controlIcon();
const juce::Drawable& gainIcon();
const juce::Drawable& genIcon();
const juce::Drawable& peakIcon();
const juce::Drawable& pitchIcon();
const juce::Drawable& playIcon();
const juce::Drawable& timeIcon();
const juce::Drawable& vizIcon();
// The input and output gain stages' icon.
const juce::Drawable& gainStageIcon();
// The program's logo, in its own colours (drawn as it is, never recoloured).
const juce::Drawable& logo();
// The program's icon (256 x 256) for window lists and docks: the logo's magnifier on a dark
// rounded square with a light edge, so that it reads on light and dark panels alike; in its own
// colours. The installed desktop icon is the same drawing.
const juce::Drawable& appIcon();
// A closed padlock (24 x 24), black: the mark of a locked parameter.
const juce::Drawable& padlockIcon();
// A cross (48 x 48), black: removes a modulation connection and closes a unit panel.
const juce::Drawable& crossIcon();
// Three dots in a row and a die showing five (24 x 24), black: the "more" and randomize buttons
// of the unit panels.
const juce::Drawable& dotsIcon();
const juce::Drawable& diceIcon();
// Small button icons, black: a power symbol and arrows curving back to the left (undo) and to the
// right (redo), 48 x 48; a magnifier showing a "1" (48 x 48); triangles pointing up and down
// (24 x 24).
const juce::Drawable& powerIcon();
const juce::Drawable& undoIcon();
const juce::Drawable& redoIcon();
const juce::Drawable& zoomResetIcon();
const juce::Drawable& triangleUpIcon();
const juce::Drawable& triangleDownIcon();
// The quantize buttons' icon, black: a lattice of two vertical and two horizontal lines crossing
// (48 x 48).
const juce::Drawable& gridIcon();
// Cursor surface icons, black, 24 x 24: a trash can, a plus sign, and three rows each led by a
// square bullet (the list view).
const juce::Drawable& trashIcon();
const juce::Drawable& plusIcon();
const juce::Drawable& listIcon();
// Toolbar icons, black: a gear (48 x 48), a paw print (four dots over a pad), an open folder, a
// floppy disk with a pencil, a blank page with a folded corner, a hub (a node joined to six small
// ones) and a lowercase i in a circle.
const juce::Drawable& gearIcon();
const juce::Drawable& pawPrintIcon();
const juce::Drawable& openFolderIcon();
const juce::Drawable& saveAsIcon();
const juce::Drawable& newPageIcon();
const juce::Drawable& hubIcon();
const juce::Drawable& infoIcon();
// Display icons, black: three stacked wavy lines (the spectrogram, 24 x 24), two vertical bars
// (pause), a right-pointing triangle (play) and a filled square (stop), 48 x 48.
const juce::Drawable& spectrogramIcon();
const juce::Drawable& pauseIcon();
const juce::Drawable& playTriangleIcon();
const juce::Drawable& stopIcon();
// The modulation sources' icons, black, 24 x 24: one wave line (view box 0 -960 960 960), a
// stopwatch and two arrows forming a loop (the die is diceIcon).
const juce::Drawable& waveIcon();
const juce::Drawable& stopwatchIcon();
const juce::Drawable& loopIcon();
// The update offer's picture (1024 x 1024, filled to its edges), in its own colours.
const juce::Drawable& updateIcon();

// Shapes in the unit square, y downward. Maximize: two triangles in the outward corners;
// restore: two triangles pointing inward to the same corners.
const juce::Path& maximizePath();
const juce::Path& restorePath();
// A new drawable holding a copy of the shape on every call.
juce::DrawablePath maximizeIcon();
juce::DrawablePath restoreIcon();

// A new drawable: the outline of the line stroked with mitred joints and butt ends, filled black.
juce::DrawablePath strokedIcon (const juce::Path& line, float thickness);
// A new drawable: the shape filled black.
juce::DrawablePath filledIcon (const juce::Path& shape);

// An up arrow head and a flattened one (the outlines of stroked lines, 1.2 wide and 1 high).
const juce::DrawablePath& arrowIcon();
const juce::DrawablePath& doubleArrowIcon();

} // namespace tep::Resources
