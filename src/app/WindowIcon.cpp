/*
 * Renders the program's icon drawing once into a cleared, square ARGB image held in a
 * function-local static, and hands that image to a window's native peer.
 */
#include "app/WindowIcon.h"

#include "resources/Resources.h"

namespace app
{

const juce::Image& getWindowIcon()
{
    static const juce::Image icon = [] {
        juce::Image image (juce::Image::ARGB, windowIconSize, windowIconSize, true);
        juce::Graphics g (image);
        tep::Resources::appIcon().drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return image;
    }();
    return icon;
}

void applyWindowIcon (juce::Component& window)
{
    // A window not yet on the desktop has no peer and gets no icon from this call.
    if (auto* peer = window.getPeer())
        peer->setIcon (getWindowIcon());
}

} // namespace app
