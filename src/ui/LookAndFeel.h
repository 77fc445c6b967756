#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep::common
{

// The program's look and feel: flat, dark and square-cornered. One class, four shared instances
// that differ only in their colour scheme (the default one for call-out boxes and dialogs, and
// those of the main window, the modulation panels and the unit panels). Its default sans-serif
// face is the embedded Lato Regular, with DejaVu Sans for the glyphs Lato lacks. Message thread.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Also sets thirteen colour ids of its own from the scheme; a later setColourScheme re-derives
    // all of them but the two table-header colours from the new scheme.
    explicit LookAndFeel (juce::LookAndFeel_V4::ColourScheme scheme);
    ~LookAndFeel() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    juce::Path getTickShape (float height) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    // A bar as wide as it is high draws circular (the base's drawing), any other one linear.
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    void drawLasso (juce::Graphics&, juce::Component& lassoComponent) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // The base's place and font for the box's text, which squeezes like a slider label.
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    // Close (4), minimise (1) and full screen (2); null for any other type. The caller owns it.
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&,
                                   juce::Image& cachedImage) override;
    // The base's message box, with its icon whole, inside the column the window keeps free of text.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    // How far a slider label or a combo box text is squeezed horizontally before it is cut with an
    // ellipsis: the layouts give names little room, and a squeezed name still reads where a cut
    // one ("Spre…") does not.
    static constexpr float labelMinimumHorizontalScale = 0.7f;

    // The scheme shared by the four instances but for the first four colours (window background,
    // widget background, menu background, outline).
    static juce::LookAndFeel_V4::ColourScheme makeScheme (juce::uint32 windowBackground, juce::uint32 widgetBackground,
                                                          juce::uint32 menuBackground, juce::uint32 outline);
};

// The shared instances, each built on first use and kept until the program ends.
// Call-out boxes, dialogs and the about window.
LookAndFeel& getLookAndFeelInstance();
// The main window.
LookAndFeel& getMainLookAndFeel();
// The modulation source panels.
LookAndFeel& getModulationLookAndFeel();
// The unit panels and the icon grids.
LookAndFeel& getUnitLookAndFeel();

// Gives the look and feel a random scheme drawn from the process-wide seed (18 draws): both
// backgrounds darkened from one random colour, the three text colours lightened from another,
// the menu background, outline and fills random, all opaque. Every widget colour is then
// derived anew from the scheme. Repaints nothing. Message thread.
void randomizeColourScheme (LookAndFeel& lookAndFeel);

} // namespace tep::common
