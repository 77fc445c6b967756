#pragma once

#include "engine/ModulatedParameter.h"
#include "ui/ModulatableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tep
{
class FloatParameter;
} // namespace tep

namespace tep::play
{

class Processor;
class SampleOverviewContent;

// The play region over the file view: a translucent band along the top with the start and end
// times, a line at each edge, a beam on the band that moves and resizes the region (and takes
// modulation wires for both region parameters) and a trim handle below each edge. The controls
// write "region_position" and "region_duration"; each drag is one undo step. Clicks on the
// selector's own area go through to the file view. Message thread only.
class RegionSelector : public juce::Component
{
public:
    // Moves one edge: which 0 is "Begin", 1 is "End". Holds the view's display copy of the
    // region from mouse-down to mouse-up, so that automation does not move the edge under the
    // pointer; Shift moves it 20 times slower; a double-click takes it to the file's edge.
    class TrimHandle : public juce::Component,
                       public juce::SettableTooltipClient
    {
    public:
        TrimHandle (Processor& processor, SampleOverviewContent& view, int which);
        ~TrimHandle() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        float edge() const noexcept;
        void setEdge (float frames) noexcept;

        Processor& processor;
        SampleOverviewContent& view;
        const int which;
        int64_t anchorPosition = 0;
        float anchorX = 0.0f, lastX = 0.0f;
        bool anchorShift = false;
        bool editing = false;
    };

    // Moves the region sideways (stopping at the file's edges and turning back at once) and
    // resizes it vertically (up lengthens); Shift for precision; a double-click selects the whole
    // file.
    class Beam : public juce::Component,
                 public juce::SettableTooltipClient,
                 public ModulatableControl,
                 private ModulatedParameter::Listener
    {
    public:
        Beam (Processor& processor, SampleOverviewContent& view);
        ~Beam() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        MappableParameter* getParameter() const override { return nullptr; }
        juce::Point<int> getAnchorPoint() const override { return { getWidth() / 2, getHeight() / 2 }; }
        int getPriority() const override { return 0; }
        juce::Array<ModulatedParameter*> getModulatedParameters() const override { return { &positionParameter, &durationParameter }; }

    private:
        void modulationsChanged() override;
        // Takes the anchor from the parameters and the pointer (top-level coordinates).
        void anchor (juce::Point<float> pointer, bool shift);

        Processor& processor;
        SampleOverviewContent& view;
        ModulatedParameter& positionParameter;
        ModulatedParameter& durationParameter;
        float startPosition = 0.0f, startDuration = 0.0f;
        juce::Point<float> anchorPoint, lastPointer;
        bool anchorShift = false;
        bool editing = false;
    };

    static constexpr int bandHeight = 12;

    explicit RegionSelector (SampleOverviewContent& view);

    void resized() override;
    void paint (juce::Graphics&) override;

    TrimHandle& getBeginHandle() noexcept { return beginHandle; }
    TrimHandle& getEndHandle() noexcept { return endHandle; }
    Beam& getBeam() noexcept { return beam; }

    // Frames per pixel of the view's zoom, a twentieth with Shift.
    static float framesPerPixel (const SampleOverviewContent& view, bool shift) noexcept;
    // Opens the undo step of a region edit and begins a change gesture on both parameters.
    static void beginEdit (SampleOverviewContent& view, const juce::String& undoName);
    // Ends the gestures; what was written joins the undo step.
    static void endEdit (SampleOverviewContent& view);

private:
    SampleOverviewContent& view;
    TrimHandle beginHandle, endHandle;
    Beam beam;
};

} // namespace tep::play
