// The update check's offer, as it shows in its call-out box at the logo.

#include "Gallery.h"

#include "app/UpdateDialog.h"

namespace tep::gallery
{
namespace
{

// Settings of its own: a press on "Skip this version" must not reach anyone's.
class OfferedUpdate : public juce::Component
{
public:
    OfferedUpdate()
        : dialog (settings, { common::Version { 1, 1, 0 }, juce::URL ("https://downloads.example/quenda") },
                  juce::StringArray { "downloads.example" })
    {
        addAndMakeVisible (dialog);
    }

    void resized() override { dialog.setBounds (getLocalBounds()); }

private:
    juce::PropertySet settings;
    common::UpdateDialog dialog;
};

const Entries entries {
    { "update-dialog", { 230, 180 }, [] (Scene&) { return std::make_unique<OfferedUpdate>(); } },
};

} // namespace
} // namespace tep::gallery
