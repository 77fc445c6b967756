/*
 * Builds the update offer from a query result. The constructor fills the label with the offered
 * version, adds the icon and the two buttons wired to download and skip, and fixes the size.
 * resized stacks a bottom button row, the icon above the message, and the message in what is left.
 * Download checks the link against the hosts again before opening it. Skip stores the version in
 * the settings and closes the enclosing call-out box, if there is one.
 */
#include "app/UpdateDialog.h"

#include "app/WebAddress.h"
#include "resources/Resources.h"
#include "ui/DesktopOpener.h"

#include <algorithm>

namespace tep::common
{

UpdateDialog::UpdateDialog (juce::PropertySet& settingsToUse, const UpdateQuery::Result& offered,
                            const juce::StringArray& hosts)
    : settings (settingsToUse),
      result (offered),
      linkHosts (hosts),
      icon (Resources::updateIcon().createCopy()),
      downloadButton ("Download", tep::Button::framedSettings, {}),
      skipButton ("Skip this version", tep::Button::framedSettings, {})
{
    message.setText (TRANS ("An update is available:\n v%1\n").replace ("%1", result.version.toString()),
                     juce::dontSendNotification);
    message.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (message);
    addAndMakeVisible (*icon);
    addAndMakeVisible (downloadButton);
    addAndMakeVisible (skipButton);

    downloadButton.onClick = [this] { download(); };
    skipButton.onClick = [this] { skip(); };

    setSize (230, 180);
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::resized()
{
    auto area = getLocalBounds().reduced (10);

    auto row = area.removeFromBottom (25);
    // At 230 pixels the inner row is 210 wide: download gets 100, the gap 10, skip the remaining
    // 100; std::max keeps the width from going negative on a tiny dialog.
    downloadButton.setBounds (row.removeFromLeft (std::max (0, row.getWidth() / 2 - 5)));
    row.removeFromLeft (10);
    skipButton.setBounds (row);

    const auto iconArea = area.removeFromTop (70);
    icon->setTransformToFit (iconArea.toFloat(), juce::RectanglePlacement::centred);

    message.setBounds (area);
}

void UpdateDialog::download()
{
    // The very text the opener gets is checked, not only the one the reply held.
    const auto link = result.link.toString (true);
    if (isOpenableLink (link, linkHosts))
        openOnDesktop (link);
}

void UpdateDialog::skip()
{
    settings.setValue (UpdateQuery::skipVersionKey, result.version.toString());

    // Outside a call-out box the version is still stored, but nothing closes.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

} // namespace tep::common
