/*
 * Keeps a two-way split as text in a juce::Value and lays the children out from it. Position turns
 * the text into a proportion or a pixel count, converts it to pixels for the current free length,
 * and expresses a dragged size back in the same kind. The Resizer only writes new text. The Value
 * listener then calls resized, which clamps to the minimum and maximum and sets all three bounds,
 * so the layout follows the text rather than the mouse.
 */
#include "ui/StretchableSeparator.h"

#include "ui/HapticFeedback.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tep
{
namespace
{
// How close, in pixels, a dragged bar must come to the minimum, maximum or default to land on it.
constexpr int snapDistance = 7;

// A double truncated into the int range; out-of-range or non-finite texts must not overflow.
int truncateToInt (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    constexpr auto lo = (double) std::numeric_limits<int>::min();
    constexpr auto hi = (double) std::numeric_limits<int>::max();
    // Clamped before the cast, since converting a double outside the int range is undefined:
    // "1e12" becomes the largest int.
    return (int) std::trunc (juce::jlimit (lo, hi, value));
}
} // namespace

StretchableSeparator::Position StretchableSeparator::Position::fromText (const juce::String& text)
{
    auto chars = text.getCharPointer();
    const auto start = chars;
    // readDoubleValue moves the pointer past what it read, so a pointer that has not moved means
    // no number was found.
    const auto number = juce::CharacterFunctions::readDoubleValue (chars);
    if (chars == start)
        return pixels (0);
    // Only a "%" directly after the number makes a proportion: "35%" gives 0.35, "35px" the pixel
    // count 35.
    if (*chars == '%')
        return proportion ((float) (number * 0.01));
    return pixels (truncateToInt (number));
}

int StretchableSeparator::Position::toPixels (int total) const noexcept
{
    // A negative count is measured from the far end, widened to 64 bits so total + 1 + n cannot
    // overflow: total 500 with -150 gives 351, and -1 gives the whole length.
    if (! isProportion)
        return pixelCount >= 0 ? pixelCount : (int) juce::jlimit<int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                                             (int64_t) total + 1 + pixelCount);

    // The proportion in steps of 1e-5 (a float product, so that 35% is 35000 steps), then integer
    // arithmetic, so that a proportion gives the same split on every machine.
    const auto steps = proportionValue * 100000.0f;
    // Clamping to ±1e9 steps keeps the 64-bit product from overflowing for any int total, and NaN
    // or infinity counts as 0. For 25% and total 801 there are 25000 steps, and 801 * 25000 /
    // 100000 = 200.25 truncates to 200.
    const auto scaled = std::isfinite (steps) ? juce::jlimit (-1.0e9, 1.0e9, std::trunc ((double) steps)) : 0.0;
    const auto size = (int64_t) total * (int64_t) scaled / 100000;
    return (int) juce::jlimit<int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), size);
}

juce::String StretchableSeparator::Position::toText() const
{
    if (isProportion)
        return juce::String (proportionValue * 100.0f) + "%";
    return juce::String (pixelCount);
}

StretchableSeparator::Position StretchableSeparator::Position::withPixelSize (int size, int total) const noexcept
{
    // A zero total gives the proportion 0 instead of a division by zero.
    if (isProportion)
        return proportion (total != 0 ? (float) size / (float) total : 0.0f);
    if (pixelCount >= 0)
        return pixels (size);
    // This is the inverse of the far-end rule in toPixels: size 351 with total 500 gives -150
    // again.
    return pixels ((int) juce::jlimit<int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                (int64_t) size - total - 1));
}

//==============================================================================
class StretchableSeparator::Resizer : public juce::Component
{
public:
    explicit Resizer (StretchableSeparator& owner) : separator (owner)
    {
        setMouseCursor (separator.settings.vertical ? juce::MouseCursor::UpDownResizeCursor
                                                    : juce::MouseCursor::LeftRightResizeCursor);
    }

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    // The bar's x (or y) equals the first component's size. The new size is that start plus the
    // mouse travel since the press, wherever on the bar it was grabbed.
    void mouseDown (const juce::MouseEvent&) override { dragStart = getPosition(); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        const auto& s = separator.settings;
        const auto total = separator.getTotal();
        const auto mn = s.minimum.toPixels (total);
        const auto mx = s.maximum.toPixels (total);
        const auto def = s.initial.toPixels (total);

        const auto moved = e.position - e.mouseDownPosition;
        auto p = (s.vertical ? dragStart.y : dragStart.x) + juce::roundToInt (s.vertical ? moved.y : moved.x);

        // The checks run in this order, so the minimum wins over the maximum and the default when
        // they lie close. Anything below mn + 7 or above mx - 7, including past the ends, lands on
        // the limit: with mn 0, p 6 becomes 0.
        if (p < mn + snapDistance)
            p = mn;
        else if (p > mx - snapDistance)
            p = mx;
        else if (std::abs (p - def) < snapDistance)
            p = def;

        // snapped lasts between drags and starts true, so feedback comes only on a move that lands
        // on a snap point after one that did not.
        const auto onSnap = p == mn || p == mx || p == def;
        if (onSnap && ! snapped)
            performHapticFeedback();
        snapped = onSnap;

        // The current text is read again so the new one keeps its kind (proportion, pixels or
        // far-end count). The assignment notifies the listener, which lays out again.
        const auto current = Position::fromText (separator.position.toString());
        separator.position = current.withPixelSize (p, total).toText();
    }

    void mouseUp (const juce::MouseEvent&) override { repaint(); }

    void mouseDoubleClick (const juce::MouseEvent&) override { separator.position = separator.settings.initial.toText(); }

    void paint (juce::Graphics& g) override
    {
        // A bar taller than wide is the vertical bar of the side-by-side case. Hover and press
        // change its look, hence the repaints on enter, exit and up.
        getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), getWidth() < getHeight(), isMouseOver(),
                                                          isMouseButtonDown());
    }

private:
    StretchableSeparator& separator;
    juce::Point<int> dragStart;
    bool snapped = true;
};

//==============================================================================
StretchableSeparator::StretchableSeparator (Settings s, juce::Component& firstComponent, juce::Component& secondComponent)
    : settings (s), first (&firstComponent), second (&secondComponent), position (juce::var (s.initial.toText()))
{
    resizer = std::make_unique<Resizer> (*this);
    // The resizer is added last, so it lies in front of both components.
    for (auto* c : { first, second, static_cast<juce::Component*> (resizer.get()) })
        addAndMakeVisible (c);
    position.addListener (this);
}

StretchableSeparator::~StretchableSeparator()
{
    // Unregistered explicitly, because an owner may have made position refer to a value that
    // outlives the separator.
    position.removeListener (this);
}

juce::Component& StretchableSeparator::getResizer() noexcept
{
    return *resizer;
}

int StretchableSeparator::getTotal() const noexcept
{
    // This is negative when the area is smaller than the bar, and resized then clamps the sizes to
    // zero.
    return (settings.vertical ? getHeight() : getWidth()) - settings.thickness;
}

void StretchableSeparator::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto total = getTotal();
    const auto p = Position::fromText (position.toString()).toPixels (total);
    // The minimum is applied first and the maximum second, so if the minimum exceeds the maximum,
    // the maximum wins.
    const auto size = std::min (std::max (p, settings.minimum.toPixels (total)), settings.maximum.toPixels (total));
    const auto length = settings.vertical ? h : w;

    // A negative size (an area smaller than the bar, or a count past the near end) gives nothing.
    const auto a = juce::jlimit (0, length, size);
    // The bar takes at most what the first component leaves, so the second never gets a negative
    // size: length 100, size 95 and thickness 8 give 95, 5 and 0.
    const auto t = juce::jlimit (0, length - a, settings.thickness);

    if (settings.vertical)
    {
        first->setBounds (0, 0, w, a);
        resizer->setBounds (0, a, w, t);
        second->setBounds (0, a + t, w, h - a - t);
    }
    else
    {
        first->setBounds (0, 0, a, h);
        resizer->setBounds (a, 0, t, h);
        second->setBounds (a + t, 0, w - a - t, h);
    }
}

void StretchableSeparator::valueChanged (juce::Value&)
{
    // An emptied text is replaced by the default. That assignment notifies again, so the layout
    // below runs now and once more later.
    if (position.toString().isEmpty())
        position = settings.initial.toText(); // notifies again
    resized();
}

} // namespace tep
