#include "ui/ScaleFactor.h"

#include "model/ApproximatelyEqual.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tep::common
{

namespace
{
bool withinBounds (float scale)
{
    return ScaleFactor::lowerBound <= scale && scale <= ScaleFactor::upperBound;
}

float clampToBounds (float scale)
{
    return std::clamp (scale, ScaleFactor::lowerBound, ScaleFactor::upperBound);
}
} // namespace

ScaleFactor::ScaleFactor (juce::PropertySet& settingsToUse) : settings (settingsToUse)
{
    const auto stored = (float) settings.getDoubleValue (key, 0.0);
    // A text that is no number reads as 0; NaN fails the test as well.
    if (stored > 0.0f)
        setScale (clampToBounds (stored));
}

ScaleFactor::~ScaleFactor()
{
    // The shortest text that reads back as the same 64-bit value: the framework's own number
    // text keeps only 15 decimals, which would not.
    char text[32];
    const auto written = std::to_chars (std::begin (text), std::end (text), (double) getScale());
    settings.setValue (key, juce::String (text, (size_t) (written.ptr - text)));
}

float ScaleFactor::getScale()
{
    return juce::Desktop::getInstance().getGlobalScaleFactor();
}

bool ScaleFactor::canZoomIn()
{
    return withinBounds (step * getScale());
}

bool ScaleFactor::canZoomOut()
{
    return withinBounds (getScale() / step);
}

void ScaleFactor::zoomIn()
{
    setScale (clampToBounds (step * getScale()));
}

void ScaleFactor::zoomOut()
{
    setScale (clampToBounds (getScale() / step));
}

void ScaleFactor::resetZoom()
{
    setScale ((float) defaultScale);
}

bool ScaleFactor::isDefault() const
{
    return tep::approximatelyEqual (getScale(), (float) defaultScale);
}

void ScaleFactor::setScale (float scale)
{
    if (! tep::approximatelyEqual (getScale(), scale))
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
}

} // namespace tep::common
