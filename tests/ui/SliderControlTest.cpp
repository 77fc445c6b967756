#include <gtest/gtest.h>

#include "support/Pixels.h"
#include "ui/BubbleComponent.h"
#include "ui/SliderTestSupport.h"

#include <vector>

namespace tep
{
namespace
{

// A modulatable parameter's slider and its thumb answer the control interfaces alike: the
// thumb forwards everything to the slider.
TEST (SliderControl, TheThumbAnswersAsTheSlider)
{
    test::ModulatedUnit u;
    auto& gain = u.gain;
    test::Calls calls;
    test::ParameterSlider slider (Slider::horizontalSettings, gain, u.undoManager, calls);
    slider.setSize (200, 20);
    test::ListenerLog first, second;
    slider.addListener (&first);
    slider.addListener (&second);
    slider.addListener (&first); // once only

    auto& thumb = slider.getThumb();
    for (ModulatableControl* control : { (ModulatableControl*) &slider, (ModulatableControl*) &thumb })
    {
        EXPECT_EQ (control->getPriority(), 1);
        EXPECT_EQ (control->getParameter(), &gain);
        EXPECT_EQ (control->getModulatedParameters(), juce::Array<ModulatedParameter*> ({ &gain }));
        EXPECT_EQ (control->getAnchorPoint(), juce::Point<int> (100, 10)); // the thumb at 5 of 0 to 10
    }

    // Dropping a connection and randomising reach the listeners in the order they were added.
    auto& source = u.sources.add (4);
    thumb.notifyConnected (source);
    EXPECT_EQ (first.calls, (test::Calls { "connected 4" }));
    EXPECT_EQ (second.calls, (test::Calls { "connected 4" }));

    EXPECT_TRUE (thumb.randomize());
    EXPECT_EQ (calls.back(), "randomize");
    EXPECT_EQ (u.undoManager.getCurrentTransactionName(), "randomize Gain");
    EXPECT_EQ (first.last ("randomized"), "randomized");

    slider.setTooltip ("*Gain*    Level");
    EXPECT_EQ (thumb.getTooltip(), "*Gain*    Level");

    // A plain parameter is not modulatable; a value slider has no parameter and randomises nothing.
    test::ParameterSlider plain (Slider::horizontalSettings, u.plain(), u.undoManager, calls);
    EXPECT_TRUE (plain.getModulatedParameters().isEmpty());
    EXPECT_EQ (plain.getModulatedParameter(), nullptr);
    test::ValueSliderHost value (Slider::horizontalSettings);
    EXPECT_EQ (value.slider->getParameter(), nullptr);
    EXPECT_FALSE (value.slider->randomize());
}

TEST (SliderControl, AnchorListenersFollowTheThumbInOrder)
{
    struct Watcher : ModulatableControl::Listener
    {
        Watcher (std::vector<int>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}
        void anchorMoved() override { log.push_back (id); }
        std::vector<int>& log;
        int id;
    };

    test::ValueSliderHost h (Slider::horizontalSettings);
    std::vector<int> log;
    Watcher a (log, 1), b (log, 2);
    h.slider->addAnchorListener (&b);
    h.slider->addAnchorListener (&a);

    h.tree.setProperty ("v", 88.0f, nullptr);
    h.settle();
    EXPECT_EQ (log, (std::vector<int> { 2, 1 }));
    EXPECT_EQ (h.slider->getAnchorPoint(), juce::Point<int> (100, 10));

    h.slider->removeAnchorListener (&b);
    h.tree.setProperty ("v", 0.0f, nullptr);
    h.settle();
    EXPECT_EQ (log, (std::vector<int> { 2, 1, 1 }));
    EXPECT_EQ (h.slider->getAnchorPoint(), juce::Point<int> (12, 10));
}

// A bubble of fixed content that points at a target in the same parent.
struct Bubble : BubbleComponent
{
    void getContentSize (int& w, int& h) override
    {
        w = 50;
        h = 20;
    }
    void paintContent (juce::Graphics&, int, int) override {}
};

TEST (BubbleComponent, FollowsItsTargetWhileShown)
{
    juce::Component parent;
    parent.setSize (400, 400);
    auto target = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*target);
    target->setBounds (100, 200, 40, 10);
    Bubble bubble;
    bubble.setAllowedPlacement (juce::BubbleComponent::above);
    parent.addAndMakeVisible (bubble);

    // Content plus 15 on each side, above the target and centred on it (or on the area given);
    // the arrow's tip, 10 below the content, touches the target's top.
    bubble.setTarget (target.get());
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (80, 155, 80, 50));
    bubble.setTarget (target.get(), juce::Rectangle<int> (0, 0, 10, 10));
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (65, 155, 80, 50));

    target->setTopLeftPosition (200, 100);
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (165, 55, 80, 50));

    // Hidden, it stays; shown again, it follows.
    bubble.setVisible (false);
    target->setTopLeftPosition (250, 100);
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (165, 55, 80, 50));
    bubble.setVisible (true);
    target->setTopLeftPosition (260, 100);
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (225, 55, 80, 50));

    // A deleted target is forgotten.
    target.reset();
    EXPECT_EQ (bubble.getTarget(), nullptr);
    bubble.reposition();
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (225, 55, 80, 50));
}

} // namespace
} // namespace tep
