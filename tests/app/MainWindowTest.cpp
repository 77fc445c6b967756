#include <gtest/gtest.h>

#include "app/App.h"
#include "app/MainWindow.h"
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
    };
    for (const auto& c : cases)
        EXPECT_EQ (App::commandLineHasNoLoad (c.line), c.noLoad) << c.line;
}

TEST (MainWindow, OpensAndClosesWithItsTitle)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto window = std::make_unique<MainWindow> ("TEP Tools Quenda");
    tep::test::runMessageLoop (50);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "TEP Tools Quenda");
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    window.reset();
    tep::test::runMessageLoop (20);
}

} // namespace app
