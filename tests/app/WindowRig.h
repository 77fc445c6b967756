#pragma once

#include "app/MainContentComponent.h"
#include "app/MainWindow.h"
#include "app/Processor.h"
#include "files/FileTestSupport.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "ui/CallOutBoxCallback.h"
#include "units/band/BandDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace app::test
{

// One fake device, "Fake A", with two outputs and the given inputs, at 48 kHz.
inline std::unique_ptr<juce::AudioIODeviceType> makeFakeDevices (int numInputs = 2)
{
    tep::test::FakeDeviceSetup setup;
    setup.numInputs = numInputs;
    return std::make_unique<tep::test::FakeAudioDeviceType> ("Fake", juce::StringArray { "Fake A" }, setup, true);
}

// The number of units in the processor's chain.
inline size_t numUnits (Processor& processor)
{
    return processor.getUnitChain().getModules().size();
}

// Writes a patch holding the given number of band units, as the program saves it.
inline void writePatch (const juce::File& file, int numBands)
{
    juce::PropertySet settings;
    Processor processor (settings, juce::AudioProcessorValueTreeState::ParameterLayout(),
                         std::map<juce::Identifier, juce::var>(), nullptr);
    for (int i = 0; i < numBands; ++i)
        processor.getUnitChain().getDocument().getModules().insertModule (-1, tep::band::description.id, {});

    auto& files = processor.getFileManager();
    files.getDialogs().showError = [] (const juce::String&, const juce::String&) {};
    files.saveStateToFile (file);
}

// Whether an alert or another modal dialog is open.
inline bool anyModalDialog()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

// A main window on the fake device, with its quit and its file dialogs recorded.
struct WindowRig
{
    struct Question
    {
        juce::String text;
        std::function<void (tep::common::FileManager::Dialogs::Answer)> answer;
    };

    juce::PropertySet settings;
    // When set, the window uses these settings (a settings file) in place of the rig's own.
    juce::PropertySet* settingsFile = nullptr;
    std::unique_ptr<MainWindow> window;
    int quits = 0;
    juce::StringArray errors; // "title: text"
    std::vector<Question> questions;
    // A window whose input starts muted shows a notice in a call-out box; tests of other things
    // have it closed.
    bool keepMuteNotice = false;

    ~WindowRig() { close(); }

    MainWindow& open (int numInputs = 2)
    {
        window = std::make_unique<MainWindow> (settingsFile != nullptr ? *settingsFile : settings, makeFakeDevices (numInputs));
        window->quitApplication = [this] { ++quits; };
        recordDialogs (files());
        // What the window posted at its start, and its call to come to the front (a timer of no
        // delay).
        tep::test::catchUp (10);
        if (! keepMuteNotice)
            closeMuteNotice();
        return *window;
    }

    // The notice is posted at start-up when the input is muted: waits for it, then closes it.
    void closeMuteNotice()
    {
        if (! static_cast<bool> (window->getProcessorHolder().getMuteValue().getValue()))
            return;
        tep::test::runMessageLoopUntil ([this] { return findMuteNotice() != nullptr; });
        if (auto* box = findMuteNotice())
        {
            box->dismiss();
            tep::test::runMessageLoopUntil ([this] { return findMuteNotice() == nullptr; });
        }
    }

    // The call-out box of the start-up mute notice, or none.
    juce::CallOutBox* findMuteNotice()
    {
        for (auto* child : window->getContentComponent()->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                for (auto* inside : box->getChildren())
                    if (dynamic_cast<MainContentComponent::MuteNotification*> (inside) != nullptr)
                        return box;
        return nullptr;
    }

    void close()
    {
        window.reset();
        tep::test::deliverPendingMessages();
    }

    tep::common::FileManager& files() { return window->getProcessor().getFileManager(); }
    Processor& processor() { return window->getProcessor(); }

    void recordDialogs (tep::common::FileManager& manager)
    {
        auto& dialogs = manager.getDialogs();
        dialogs.showError = [this] (const juce::String& title, const juce::String& text) { errors.add (title + ": " + text); };
        dialogs.askToSave = [this] (const juce::String& text, std::function<void (tep::common::FileManager::Dialogs::Answer)> answer) {
            questions.push_back ({ text, std::move (answer) });
        };
    }
};

// Call-out boxes stay open while it lives, although the test program is not in front.
struct InFront
{
    InFront() { tep::common::CallOutBoxCallback::isProgramInFront = [] { return true; }; }
    ~InFront() { tep::common::CallOutBoxCallback::isProgramInFront = [] { return juce::Process::isForegroundProcess(); }; }
};

// The primary display's user area (the whole virtual screen under Xvfb).
inline juce::Rectangle<int> primaryUserArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}

// Puts the desktop's zoom back to 1 when it goes: the zoom is process-wide.
struct ScopedDefaultZoom
{
    ~ScopedDefaultZoom() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
};

} // namespace app::test
