#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{

// Splits its area between two child components, side by side or one above the other, with a
// draggable bar between them. The split is kept as text in a juce::Value so that an owner can bind
// it to a setting and the split survives resizes the way the user chose: "35%" a proportion of the
// available length, "200" the first component's size in pixels, "-150" a size counted from the far
// end (the second component keeps its size). Dragging the bar snaps to the minimum, the maximum and
// the default; a double-click returns to the default. Message thread only.
class StretchableSeparator : public juce::Component,
                             private juce::Value::Listener
{
public:
    // A split position: a proportion (0 .. 1 of the available length) or a pixel count (negative:
    // the available length + 1 + n, measured from the far end).
    struct Position
    {
        static Position proportion (float p) noexcept { return { true, p, 0 }; }
        static Position pixels (int n) noexcept { return { false, 0.0f, n }; }

        // Reads the leading number; a "%" right after it makes a proportion (number / 100), anything
        // else a pixel count (the number truncated). A text without a number is the pixel count 0.
        static Position fromText (const juce::String& text);

        // The size in pixels of the first component for an available length `total`.
        int toPixels (int total) const noexcept;
        // "66.6667%" or "200".
        juce::String toText() const;
        // The pixel size `size` said in the same kind as this position.
        Position withPixelSize (int size, int total) const noexcept;

        bool operator== (const Position&) const = default;

        bool isProportion = false;
        float proportionValue = 0.0f;
        int pixelCount = 0;
    };

    struct Settings
    {
        // True: stacked, first on top, horizontal bar. False: side by side, first on the left.
        bool vertical = false;
        int thickness = 8;       // of the bar, pixels
        Position minimum;        // smallest size of the first component
        Position maximum;        // largest size of the first component
        Position initial;        // default: at start, for an empty text and on double-click
    };

    // Neither component is owned; both must outlive the separator.
    StretchableSeparator (Settings settings, juce::Component& first, juce::Component& second);
    ~StretchableSeparator() override;

    // The position text. An owner may make it refer to its own value, write or read it; every
    // change lays the children out again (asynchronously, as juce::Value notifies).
    juce::Value& getPosition() noexcept { return position; }
    const Settings& getSettings() const noexcept { return settings; }

    // The draggable bar.
    juce::Component& getResizer() noexcept;

    void resized() override;
    void valueChanged (juce::Value&) override;

private:
    class Resizer;

    // The length the two components share: the width or height minus the bar.
    int getTotal() const noexcept;

    Settings settings;
    juce::Component* first;
    juce::Component* second;
    juce::Value position;
    std::unique_ptr<Resizer> resizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StretchableSeparator)
};

} // namespace tep
