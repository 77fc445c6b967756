/*
 * Draws the measurement read-out. A layer paints a disc for each visible item at the pointer's x,
 * and a draggable floating window holds a text box inside a viewport. The layer's mouse handlers
 * store the pointer's x and the layer's size, then repaint both the layer and the box, which paint
 * from the model using those stored values. The box's width is fixed at construction from sample
 * texts, and its height follows the visible item count. updateLayout resizes the box and places
 * the window according to the placement flags.
 */
#include "ui/MeasureHud.h"

#include <algorithm>
#include <cmath>

namespace tep
{

namespace
{
// One more than this is the box's line count. For example, three items with two visible give 2, so
// the box has 3 lines.
int countVisibleItems (const MeasureHudModel& model)
{
    int visible = 0;
    for (int i = 0; i < model.getNumItems(); ++i)
        if (model.isItemVisible (i))
            ++visible;
    return visible;
}
} // namespace

MeasureHud::TextBoxComponent::TextBoxComponent (MeasureHud& owner) : hud (&owner)
{
    // Wide enough for the widest text the model makes of a long value, with some air.
    const juce::Font font (fontHeight);
    auto widest = font.getStringWidthFloat (owner.model.getXText (sampleValue));
    for (int i = 0; i < owner.model.getNumItems(); ++i)
        widest = std::max (widest, font.getStringWidthFloat (owner.model.getItemText (i, sampleValue)));

    // 15% over the widest sample, so a widest of 100 pixels gives 115. The width is set only here,
    // so items added to the model later do not widen the box.
    boxWidth = (int) (widest * 1.15f);
}

void MeasureHud::TextBoxComponent::paint (juce::Graphics& g)
{
    const auto& model = hud->model;
    // Derived from the stored x and width, so the text matches the discs the layer last drew.
    const auto xValue = model.getXValue (hud->mouseX, hud->width);

    // The label colour, dimmed to five sevenths.
    const auto label = findColour (juce::Label::textColourId);
    constexpr float dim = 0.71428573f;
    // Alpha is kept; a channel of 255 becomes 182.
    g.setColour (juce::Colour ((juce::uint8) ((float) label.getRed() * dim),
                               (juce::uint8) ((float) label.getGreen() * dim),
                               (juce::uint8) ((float) label.getBlue() * dim),
                               label.getAlpha()));
    g.setFont (fontHeight);

    int y = 0;
    g.drawText (model.getXText (xValue), 0, y, boxWidth, lineHeight, juce::Justification::centred, true);

    for (int i = 0; i < model.getNumItems(); ++i)
    {
        if (! model.isItemVisible (i))
            continue;

        // Advances even when the item has no value here, so each visible item keeps its own row
        // and the rows fill the height set from countVisibleItems.
        y += lineHeight;
        if (const auto value = model.getItemValueAt (i, hud->mouseX, hud->width))
        {
            g.setColour (model.getItemColour (i));
            g.drawText (model.getItemText (i, *value), 0, y, boxWidth, lineHeight, juce::Justification::centred, true);
        }
    }
}

MeasureHud::FloatingWindow::DragListener::DragListener (juce::Component& windowToMove) : window (&windowToMove)
{
    // Every edge entirely on the parent.
    constexpr int wholly = 0xffffff;
    constrainer.setMinimumOnscreenAmounts (wholly, wholly, wholly, wholly);
    // Sizes are effectively unlimited, so the constrainer acts only to keep the window on its
    // parent.
    constrainer.setSizeLimits (0, 0, 0x3fffffff, 0x3fffffff);
}

void MeasureHud::FloatingWindow::DragListener::mouseDown (const juce::MouseEvent& event)
{
    // The events come from the text box, but the dragger moves the whole window.
    dragger.startDraggingComponent (window, event);
}

void MeasureHud::FloatingWindow::DragListener::mouseDrag (const juce::MouseEvent& event)
{
    dragger.dragComponent (window, event, &constrainer);
}

MeasureHud::FloatingWindow::FloatingWindow (MeasureHud& owner)
    : textBox (owner),
      dragListener (*this)
{
    viewport.setScrollBarsShown (false, false);
    addAndMakeVisible (viewport);
    // The viewport does not own the box, which is a member. The destructor detaches it before the
    // members are destroyed.
    viewport.setViewedComponent (&textBox, false);
    textBox.setSize (textBox.boxWidth, textBox.lineHeight * (1 + countVisibleItems (owner.model)));
    // Drags begin on the text box, so the listener is attached there and to its children.
    textBox.addMouseListener (&dragListener, true);
}

MeasureHud::FloatingWindow::~FloatingWindow()
{
    textBox.removeMouseListener (&dragListener);
    viewport.setViewedComponent (nullptr, false);
}

void MeasureHud::FloatingWindow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

void MeasureHud::FloatingWindow::resized()
{
    viewport.setBounds (getLocalBounds());
}

MeasureHud::MeasureHud (MeasureHudModel& modelToShow)
    : model (modelToShow),
      floatingWindow (*this)
{
    // The pointer over the box still counts as over the layer.
    addMouseListener (this, true);
    addChildComponent (floatingWindow);
    // Enabled exactly while the pointer is inside.
    setEnabled (false);
}

MeasureHud::~MeasureHud()
{
    removeMouseListener (this);
}

void MeasureHud::takePointer (const juce::MouseEvent& event)
{
    // Events from the floating window's children arrive in their own coordinates; this converts
    // them to the layer's.
    const auto relative = event.getEventRelativeTo (this);

    // At or right of the edge the last position stays.
    if (relative.getPosition().x < getWidth())
    {
        mouseX = relative.position.x;
        // The size is stored with x, so the values and heights the model gives are for the size
        // the pointer was read against.
        width = (float) getWidth();
        height = (float) getHeight();
        repaint();
        floatingWindow.textBox.repaint();
    }
}

void MeasureHud::mouseEnter (const juce::MouseEvent& event)
{
    // paint draws nothing while the layer is disabled, so entering is what turns the discs on.
    setEnabled (true);
    takePointer (event);
    floatingWindow.setVisible (true);
    repaint();
}

void MeasureHud::mouseMove (const juce::MouseEvent& event)
{
    takePointer (event);
}

void MeasureHud::mouseExit (const juce::MouseEvent&)
{
    setEnabled (false);
    floatingWindow.setVisible (false);
    repaint();
}

void MeasureHud::paint (juce::Graphics& g)
{
    if (! isEnabled())
        return;

    const auto d = markerSize;
    for (int i = 0; i < model.getNumItems(); ++i)
    {
        if (! model.isItemVisible (i))
            continue;

        const auto value = model.getItemValueAt (i, mouseX, width);
        if (! value)
            continue;

        // An item with a value but no drawn height gets no disc, though the box still lists its
        // value.
        const auto y = model.getItemY (i, *value, height);
        if (! y)
            continue;

        g.setColour (model.getItemColour (i));
        // A disc of diameter d is centred on the point, then a translucent ring is drawn around
        // it. Its ellipse spans 2d with a stroke d wide, so with d = 6 it covers 3 to 9 pixels
        // from the centre.
        g.fillEllipse (mouseX - d / 2.0f, *y - d / 2.0f, d, d);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
        g.drawEllipse (mouseX - d, *y - d, 2.0f * d, 2.0f * d, d);
    }
}

void MeasureHud::resized()
{
    updateLayout();
}

void MeasureHud::updateLayout()
{
    auto& box = floatingWindow.textBox;
    const auto lines = 1 + countVisibleItems (model);
    // Only the size changes; the box keeps its position inside the viewport.
    box.setBounds (box.getX(), box.getY(), box.boxWidth, box.lineHeight * lines);

    const auto availableWidth = std::max (getWidth() - 2 * margin, 0);
    const auto availableHeight = std::max (getHeight() - 2 * margin, 0);

    // Ten lines of 19 pixels (190) in a layer 150 high leave 110 of room, so the window is 110
    // high and scrolls.
    const auto windowHeight = std::clamp (box.getHeight(), 0, availableHeight);
    // A list taller than the room scrolls: leave room for the vertical bar.
    const auto windowWidth = box.getHeight() > availableHeight
                                 ? box.getWidth() + floatingWindow.viewport.getScrollBarThickness()
                                 : std::clamp (box.getWidth(), 0, availableWidth);

    const auto flags = placement;
    // Left and top are the defaults. For right placement with a layer 400 wide and a window 100
    // wide, x = 360 − 100 + 20 = 280, leaving the 20-pixel margin on the right.
    auto x = margin;
    if ((flags & juce::Justification::horizontallyCentred) != 0)
        x = (availableWidth - windowWidth) / 2 + margin;
    else if ((flags & juce::Justification::right) != 0)
        x = availableWidth - windowWidth + margin;

    auto y = margin;
    if ((flags & juce::Justification::verticallyCentred) != 0)
        y = (availableHeight - windowHeight) / 2 + margin;
    else if ((flags & juce::Justification::bottom) != 0)
        y = availableHeight - windowHeight + margin;

    floatingWindow.setBounds (x, y, windowWidth, windowHeight);
}

} // namespace tep
