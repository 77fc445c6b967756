#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tep::common
{

// The interface zoom: the desktop's global scale factor, which scales every window of the
// program, in steps of 2^(1/8) between about half and double size, stored under "scaleFactor".
// One instance lives in the main window. Message thread only.
class ScaleFactor
{
public:
    // Applies the stored zoom (clamped to the bounds) when it is greater than 0; a missing,
    // zero, negative or unreadable value leaves the scale as it is.
    explicit ScaleFactor (juce::PropertySet& settings);
    // Stores the current scale, also when it never changed.
    ~ScaleFactor();

    // Whether one more step stays within the bounds.
    static bool canZoomIn();
    static bool canZoomOut();
    // One step, clamped to the bounds.
    static void zoomIn();
    static void zoomOut();

    void resetZoom();
    // Whether the current scale is the default one, up to rounding.
    bool isDefault() const;

    // The current global scale.
    static float getScale();

    static constexpr float step = 1.0905077f; // 2^(1/8) as a float
    static constexpr float lowerBound = 0.4999f;
    static constexpr float upperBound = 2.0001f;
    static constexpr const char* key = "scaleFactor";

private:
    // Sets the global scale unless it is already that, up to rounding: the displays are refreshed
    // and every window laid out again on each real change.
    static void setScale (float scale);

    juce::PropertySet& settings;
    const double defaultScale = 1.0;

    JUCE_DECLARE_NON_COPYABLE (ScaleFactor)
};

} // namespace tep::common
