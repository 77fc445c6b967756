#include <gtest/gtest.h>

#include "support/DesktopMouse.h"
#include "support/Pixels.h"
#include "ui/CursorTestSupport.h"

namespace tep
{
namespace
{

using test::CombCursors;

// An icon that fills the left half of its box, or the right half.
std::unique_ptr<juce::Drawable> halfIcon (bool right)
{
    auto icon = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 20.0f, 20.0f);
    icon->setPath (p);
    icon->setFill (juce::Colours::transparentBlack);
    auto half = std::make_unique<juce::DrawablePath>();
    juce::Path h;
    h.addRectangle (right ? 10.0f : 0.0f, 0.0f, 10.0f, 20.0f);
    half->setPath (h);
    half->setFill (juce::Colours::black);
    auto composite = std::make_unique<juce::DrawableComposite>();
    composite->addAndMakeVisible (icon.release());
    composite->addAndMakeVisible (half.release());
    composite->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 20.0f));
    return composite;
}

// A satellite that counts its icon updates.
class CountingSatellite : public SatelliteButton
{
public:
    using SatelliteButton::SatelliteButton;
    void updateIcon() override
    {
        ++updates;
        SatelliteButton::updateIcon();
    }
    int updates = 0;
};

// Voice 0's cursor with a satellite on filter 2's switch "active_1", showing the test's flag;
// a counting satellite of the same description in the editor's window at (10, 10), 20 x 20.
struct SatelliteFixture
{
    SatelliteFixture (int priority = 0)
    {
        cursor = &h.add (0, true, true, CombCursors::editorSettings(), description);
        h.settle();
        h.document.flushParameterValues();
        h.globals.undoManager.clearUndoHistory();
        button = std::make_unique<CountingSatellite> (description, *cursor, priority);
        h.editor->addAndMakeVisible (*button);
        button->setBounds (10, 10, 20, 20);
    }

    ~SatelliteFixture() { button.reset(); }

    // Which half of the button the icon covers now.
    bool showsOn()
    {
        const auto image = test::paintComponent (*button);
        const auto left = test::countPixels (image, { 0, 0, 10, 20 }, [] (juce::Colour c) { return c.getAlpha() > 100; });
        const auto right = test::countPixels (image, { 10, 0, 10, 20 }, [] (juce::Colour c) { return c.getAlpha() > 100; });
        EXPECT_NE (left > 0, right > 0);
        return right > left;
    }

    void setFlag (bool on)
    {
        flag = on;
        notifier.notify();
    }

    const juce::Identifier switchId { "active_1" };
    bool flag = false;
    Notifier notifier;
    std::unique_ptr<juce::Drawable> offIcon = halfIcon (false), onIcon = halfIcon (true);
    CombCursors h;
    SatelliteButton::Description description { h.document, switchId, &flag, &notifier, offIcon.get(), onIcon.get() };
    Cursor* cursor = nullptr;
    std::unique_ptr<CountingSatellite> button;
    test::DesktopMouse mouse { *h.editor };
};

TEST (SatelliteButtonWithPointer, TheIconFollowsTheProcessorsFlagNotTheParameter)
{
    SatelliteFixture f;
    EXPECT_FALSE (f.showsOn());
    // The cursor's own satellite: made from the description, placed by its owner.
    ASSERT_NE (f.cursor->getSatellite(), nullptr);
    EXPECT_EQ (f.cursor->getSatellite()->getParentComponent(), nullptr);
    EXPECT_EQ (f.cursor->getSatelliteParameter(), &f.h.param ("active_1"));
    EXPECT_EQ (&f.button->getCursor(), f.cursor);

    // The button polls at the first display refresh (up to 17 ms apart) 100 ms after its last
    // poll: a timer of 200 ms, which may start up to a refresh early, calls back after that poll.
    constexpr int pollComes = 200;
    {
        SCOPED_TRACE ("a flag change alone shows at the next poll");
        f.setFlag (true);
        ASSERT_TRUE (test::runTimersOnce (pollComes));
        EXPECT_GT (f.button->updates, 0);
        EXPECT_TRUE (f.showsOn());
    }
    {
        SCOPED_TRACE ("a parameter change alone does not change the icon");
        const auto updates = f.button->updates;
        f.h.set ("active_1", 0.0f);
        f.h.set ("active_1", 1.0f);
        f.h.set ("active_1", 0.0f);
        ASSERT_TRUE (test::catchUp (pollComes));
        EXPECT_FALSE (f.button->getToggleState());
        EXPECT_EQ (f.button->updates, updates);
        EXPECT_TRUE (f.showsOn());
    }
    {
        SCOPED_TRACE ("two changes within one period show the last");
        ASSERT_TRUE (test::runTimersOnce (pollComes));
        const auto updates = f.button->updates;
        f.setFlag (false);
        f.setFlag (true);
        f.setFlag (false);
        ASSERT_TRUE (test::runMessageLoopUntil ([&f, updates] { return f.button->updates > updates; }));
        ASSERT_TRUE (test::runTimersOnce (pollComes));
        EXPECT_EQ (f.button->updates, updates + 1);
        EXPECT_FALSE (f.showsOn());
    }
}

TEST (SatelliteButtonWithPointer, AClickTogglesItsParameterInANamedStep)
{
    SatelliteFixture f;
    auto& parameter = f.h.param ("active_1");
    ASSERT_EQ (parameter.getValue(), 0.0f);

    f.mouse.click ({ 20, 20 });
    EXPECT_EQ (parameter.getValue(), 1.0f);
    f.h.document.flushParameterValues();
    EXPECT_EQ (f.h.globals.undoManager.getUndoDescriptions(), juce::StringArray ("toggle " + parameter.getLongName() + " on"));
    // The icon still shows the processor's state.
    EXPECT_FALSE (f.showsOn());

    f.mouse.click ({ 20, 20 });
    EXPECT_EQ (parameter.getValue(), 0.0f);
    f.h.document.flushParameterValues();
    f.h.globals.undoManager.undo();
    EXPECT_EQ (parameter.getValue(), 1.0f);
}

TEST (SatelliteButtonWithPointer, PriorityAndTooltip)
{
    for (const int priority : { 0, 1, 5 })
    {
        SatelliteFixture f (priority);
        EXPECT_EQ (f.button->getPriority(), priority);
        EXPECT_EQ (f.cursor->getSatellite()->getPriority(), 0);
    }

    SatelliteFixture f;
    const juce::String hint ("    |[Alt-click ignore selection]|");
    EXPECT_EQ (f.button->getTooltip(), "*Active*    Filter 2 Active    |[R randomize]|" + hint);
    EXPECT_TRUE (f.cursor->getSatellite()->getTooltip().endsWith ("|[R randomize]|" + hint));
}

} // namespace
} // namespace tep
