#pragma once

#include "ui/MeasureHudModel.h"
#include "ui/Viewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tep
{

// A transparent layer over an analyser view. While the pointer is over it, it marks each visible
// item's value at the pointer's x with a disc and shows a floating box of text: the x value, then
// one line per visible item in the item's colour. The box sits in the `placement` corner, can be
// dragged within the layer and scrolls when the list is taller than the room. Everything comes
// from the model, which must outlive the read-out. Message thread only.
class MeasureHud : public juce::Component
{
public:
    explicit MeasureHud (MeasureHudModel& model);
    ~MeasureHud() override;

    // Sizes the text box for the visible items and puts the box back in its corner. Owners call
    // it whenever the set of visible items changes; resized calls it.
    void updateLayout();

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    class TextBoxComponent : public juce::Component
    {
    public:
        explicit TextBoxComponent (MeasureHud& owner);
        void paint (juce::Graphics& g) override;

        MeasureHud* hud;
        int lineHeight = 19;
        int boxWidth = 0;
        float fontHeight = 13.0f;
    };

    class FloatingWindow : public juce::Component
    {
    public:
        explicit FloatingWindow (MeasureHud& owner);
        ~FloatingWindow() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        // Moves the window with the pointer, never out of its parent.
        class DragListener : public juce::MouseListener
        {
        public:
            explicit DragListener (juce::Component& windowToMove);
            void mouseDown (const juce::MouseEvent& event) override;
            void mouseDrag (const juce::MouseEvent& event) override;

            juce::Component* window;
            juce::ComponentDragger dragger;
            juce::ComponentBoundsConstrainer constrainer;
        };

        TextBoxComponent textBox;
        Viewport viewport;
        DragListener dragListener;
    };

    MeasureHudModel& model;
    // juce::Justification flags of the box's corner; bottom-left by default.
    int placement = juce::Justification::bottomLeft;
    float markerSize = 6.0f;
    // The pointer's x, and the layer's size when it was taken.
    float mouseX = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    FloatingWindow floatingWindow;

    // Room kept free between the box and the layer's edges.
    static constexpr int margin = 20;
    // The widest value the box is made for, in every text of the model.
    static constexpr float sampleValue = 1234.4568f;

private:
    void takePointer (const juce::MouseEvent& event);
};

} // namespace tep
