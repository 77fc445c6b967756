// Stretchable separators: side by side and stacked, idle and with the mouse on the bar.

#include "Gallery.h"

#include "ui/StretchableSeparator.h"

namespace tep::gallery
{
namespace
{

// Two tinted panes split by a separator that fills the component.
class Split : public juce::Component
{
public:
    Split (bool vertical, const char* position)
        : separator ({ vertical, 8, StretchableSeparator::Position::pixels (40), StretchableSeparator::Position::pixels (-41),
                       StretchableSeparator::Position::proportion (0.5f) },
                     first, second)
    {
        // The text position, as in "35%", "100" or "-60" from the entries, replaces the one the
        // separator was given when it was constructed.
        separator.getPosition() = position;
        addAndMakeVisible (separator);
    }

    void resized() override { separator.setBounds (getLocalBounds()); }

private:
    class Pane : public juce::Component
    {
    public:
        explicit Pane (juce::Colour c) : colour (c) {}
        void paint (juce::Graphics& g) override { g.fillAll (colour); }

    private:
        juce::Colour colour;
    };

    // The panes are declared before the separator, so they are built before it and destroyed after
    // it, since it keeps them as its two sides.
    Pane first { juce::Colour (0xff3a4a5a) }, second { juce::Colour (0xff5a4a3a) };
    StretchableSeparator separator;
};

std::unique_ptr<juce::Component> split (bool vertical, const char* position)
{
    return std::make_unique<Split> (vertical, position);
}

// The over-bar entries add a look-and-feel and a mouse point. For example, 104,60 sits on the bar
// placed by position "100".
const Entries entries {
    { "separator-side-by-side", { 300, 120 }, [] (Scene&) { return split (false, "35%"); } },
    { "separator-side-by-side-over-bar", { 300, 120 }, [] (Scene&) { return split (false, "100"); }, common::getLookAndFeelInstance, juce::Point<int> { 104, 60 } },
    { "separator-stacked", { 200, 200 }, [] (Scene&) { return split (true, "-60"); } },
    { "separator-stacked-over-bar", { 200, 200 }, [] (Scene&) { return split (true, "50%"); }, common::getLookAndFeelInstance, juce::Point<int> { 100, 100 } },
};

} // namespace
} // namespace tep::gallery
