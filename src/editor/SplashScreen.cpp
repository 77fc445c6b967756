/*
 * Lays out the empty-chain screen in two passes. resized sets only the recent-files selector's
 * width, with a tall height, and the selector then shrinks to its rows. Its resize reaches
 * componentMovedOrResized, which puts the selector at the bottom if the unit picker keeps enough
 * height, and gives the rest to the picker. paint draws the dashed frame.
 */
#include "editor/SplashScreen.h"

#include <algorithm>

namespace tep::common
{

SplashScreen::SplashScreen (FileManager& fileManager, std::function<void (const juce::Identifier&)> onUnitChosen)
    : recentFilesSelector (fileManager)
{
    // An empty callback leaves the unit selector's own onClick in place.
    if (onUnitChosen)
        unitSelector.onClick = std::move (onUnitChosen);
    addAndMakeVisible (unitSelector);
    addAndMakeVisible (recentFilesSelector);
    recentFilesSelector.addComponentListener (this);
}

SplashScreen::~SplashScreen()
{
    recentFilesSelector.removeComponentListener (this);
}

void SplashScreen::resized()
{
    // The selector shrinks itself to its rows; its resize then places everything.
    recentFilesSelector.setBounds (recentFilesSelector.getX(), recentFilesSelector.getY(),
                                   std::max (getWidth() - 2 * margin, 0), 1000);
}

void SplashScreen::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized)
        return;

    const auto innerWidth = std::max (getWidth() - 2 * margin, 0);
    auto innerHeight = std::max (getHeight() - 2 * margin, 0);

    // At a height of 700 the inner height is 640. A selector 200 high leaves 440, which is at
    // least 280, so the selector sits at y 470 and the picker gets 440 − 30 = 410.
    if (innerHeight - recentFilesSelector.getHeight() >= minimumPickerHeight)
    {
        recentFilesSelector.setVisible (true);
        const auto r = std::min (innerHeight, recentFilesSelector.getHeight());
        recentFilesSelector.setBounds (margin, margin + innerHeight - r, innerWidth, r);
        innerHeight -= r;
    }
    else
    {
        recentFilesSelector.setVisible (false);
    }

    // A margin is taken off the picker's height as the gap above the selector, clamped so the
    // height never goes negative.
    unitSelector.setBounds (margin, margin, innerWidth, innerHeight - std::min (innerHeight, margin));
}

void SplashScreen::visibilityChanged()
{
    // Reruns the two-pass layout on becoming visible, but only with a non-empty size.
    if (isVisible() && getWidth() >= 1 && getHeight() >= 1)
        resized();
}

void SplashScreen::paint (juce::Graphics& g)
{
    juce::Path frame;
    frame.addRoundedRectangle (1.0f, 1.0f, (float) std::max (getWidth() - 2, 0), (float) std::max (getHeight() - 2, 0), 10.0f);
    juce::Path dashed;
    const float dashes[] { 2.0f, 2.0f };
    // Draws a 1-pixel stroke as 2-pixel dashes with 2-pixel gaps, inset by 1 pixel with a corner
    // radius of 10.
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, frame, dashes, 2);
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.fillPath (dashed);
}

} // namespace tep::common
