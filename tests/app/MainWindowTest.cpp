#include <gtest/gtest.h>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/Processor.h"
#include "app/ProcessorHolder.h"
#include "app/Settings.h"
#include "support/MessageLoop.h"

#include <cstdlib>

namespace app
{

TEST (AppCommandLine, RecognisesNoLoad)
{
    struct Case { const char* line; bool noLoad; };
    const Case cases[] = {
        { "", false },
        { "--no-load", true },
        { "/tmp/a.teptools --no-load", true },
        { "\"/tmp/--no-load.teptools\"", false },
        { "--no-loader", false },
        { "\"--no-load\"", true },
        { "--no-load=1", true },
        { "--NO-LOAD", false },
        { "-no-load", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (App::commandLineHasNoLoad (c.line), c.noLoad) << c.line;
}

TEST (AppSettings, FileFollowsTheXdgConfigFolder)
{
    const char* saved = std::getenv ("XDG_CONFIG_HOME");
    const juce::String previous = saved != nullptr ? juce::String (saved) : juce::String();

    ::setenv ("XDG_CONFIG_HOME", "/tmp/quenda-config", 1);
    EXPECT_EQ (getSettingsFile().getFullPathName(), "/tmp/quenda-config/com.OLUtep.TEPTools.Quenda.settings");
    ::setenv ("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ (getSettingsFile().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config"));

    if (saved != nullptr)
        ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");

    const auto options = getSettingsOptions();
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
}

TEST (MainWindow, OpensAndClosesWithItsTitle)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    juce::PropertySet settings;
    auto window = std::make_unique<MainWindow> ("TEP Tools Quenda", settings);
    tep::test::runMessageLoop (50);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "TEP Tools Quenda");
    EXPECT_FALSE (window->isUsingNativeTitleBar());

    // The window owns the device host, which runs the main processor (with or without a device).
    EXPECT_EQ (window->getProcessor().getDocument().state.getType().toString(), "TEPTools");
    EXPECT_EQ (&window->getProcessorHolder().getProcessor(), &window->getProcessor());

    window.reset();
    tep::test::runMessageLoop (20);
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_TRUE (settings.containsKey ("shouldMuteInput"));
}

} // namespace app
