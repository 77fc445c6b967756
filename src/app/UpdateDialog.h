#pragma once

#include "app/UpdateQuery.h"
#include "ui/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep::common
{

// The offer of a newer version, 230 by 180 pixels, shown in a call-out box at the main window's
// logo: the update icon, "An update is available:" with the version below it, and two buttons.
// "Download" opens the link in the browser (only an https link on one of the given hosts) and
// leaves the box open; "Skip this version" stores the version under "skipUpdateVersion" and
// closes the box the dialog is in. Message thread.
class UpdateDialog : public juce::Component
{
public:
    // The settings outlive the dialog. The hosts are those a link may lead to.
    UpdateDialog (juce::PropertySet& settings, const UpdateQuery::Result& result,
                  const juce::StringArray& linkHosts = WebService::builtIn().linkHosts);
    ~UpdateDialog() override;

    void resized() override;

    juce::Label& getMessage() noexcept { return message; }
    juce::Drawable& getIcon() noexcept { return *icon; }
    juce::Button& getDownloadButton() noexcept { return downloadButton; }
    juce::Button& getSkipButton() noexcept { return skipButton; }

private:
    void download();
    void skip();

    juce::PropertySet& settings;
    const UpdateQuery::Result result;
    const juce::StringArray linkHosts;

    juce::Label message;
    std::unique_ptr<juce::Drawable> icon;
    tep::Button downloadButton;
    tep::Button skipButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialog)
};

} // namespace tep::common
