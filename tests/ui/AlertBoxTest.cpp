#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "ui/LookAndFeel.h"

#include <functional>
#include <vector>

namespace tep
{
namespace
{

// The message boxes the program shows, drawn under its look and feel: the icon lies whole inside
// the box and no text is written over it.
TEST (AlertBox, IconWholeInsideTheBoxAndClearOfTheText)
{
    using Icon = juce::MessageBoxIconType;
    const auto reddish = [] (juce::Colour p) { return p.getAlpha() > 200 && p.getRed() > p.getGreen() + 40; };
    const auto teal = [] (juce::Colour p) { return p.getAlpha() > 200 && p.getBlue() > p.getRed() + 40 && p.getGreen() > p.getRed() + 40; };

    struct Case
    {
        Icon icon;
        const char* title;
        const char* text;
        juce::StringArray buttons;
        std::function<bool (juce::Colour)> iconPixel;
    };
    const std::vector<Case> cases {
        { Icon::WarningIcon, "File already exists", "\"Morning drone.teptools\" already exists in /home/user/Patches. Replace it?",
          { "Replace", "Cancel" }, reddish },
        { Icon::WarningIcon, "Loading error", "File is corrupted: not valid XML", { "OK" }, reddish },
        { Icon::QuestionIcon, "Unsaved changes", "Save unsaved patch before closing?", { "Yes", "No", "Cancel" }, teal },
        { Icon::InfoIcon, "Saved", "", { "OK" }, teal },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        juce::AlertWindow box (c.title, c.text, c.icon);
        for (const auto& b : c.buttons)
            box.addButton (b, 0);
        // The box lays itself out for its look and feel.
        box.setLookAndFeel (&common::getMainLookAndFeel());
        ASSERT_FALSE (box.getLocalBounds().isEmpty());

        const auto image = test::paintComponent (box);
        juce::Rectangle<int> icon;
        bool found = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (c.iconPixel (image.getPixelAt (x, y)))
                {
                    icon = found ? icon.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                    found = true;
                }
        ASSERT_TRUE (found);

        // Whole: clear of the box's edges, as high as it is wide (a cut shape is not).
        EXPECT_TRUE (box.getLocalBounds().reduced (4).contains (icon)) << icon.toString();
        EXPECT_NEAR (icon.getWidth(), icon.getHeight(), 3);
        EXPECT_GE (icon.getWidth(), 32);

        // No bright text over the icon, or right next to it; the text itself is there.
        const auto text = [] (juce::Colour p) { return p.getAlpha() > 200 && p.getBrightness() > 0.6f && p.getSaturation() < 0.25f; };
        EXPECT_EQ (test::countPixels (image, icon.expanded (4), text), 0);
        EXPECT_GT (test::countPixels (image, image.getBounds(), text), 0);

        box.setLookAndFeel (nullptr);
    }
}

} // namespace
} // namespace tep
