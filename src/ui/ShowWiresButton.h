#pragma once

#include "engine/WireViewManager.h"
#include "ui/Button.h"

namespace tep::common
{

// The toolbar's hub button: a click runs the 'Wire' command, its tick follows the wire flag, and
// hovering it previews every connected wire while the flag is off. The command manager and the
// wire manager outlive it. Message thread only.
class ShowWiresButton : public Button,
                        public WireViewManager::Listener
{
public:
    ShowWiresButton (juce::ApplicationCommandManager& commandManager, WireViewManager& wireViewManager);
    ~ShowWiresButton() override;

    // The preview replaces the button's own hover handling.
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void showWiresChanged (bool show, bool preview) override;

    static constexpr juce::CommandID commandId = 0x57697265; // 'Wire'

private:
    WireViewManager* wireViewManager;
};

} // namespace tep::common
