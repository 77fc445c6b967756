#include "ui/CallOutBoxCallback.h"

namespace tep::common
{

bool (*CallOutBoxCallback::isProgramInFront)() = [] { return juce::Process::isForegroundProcess(); };

CallOutBoxCallback::CallOutBoxCallback (std::shared_ptr<juce::Component> contentToShow, juce::Rectangle<int> area,
                                        juce::Component* parentComponent, bool keepWhenInactive)
    : content (std::move (contentToShow)), box (*content, area, parentComponent)
{
    if (parentComponent != nullptr)
    {
        parent = parentComponent;
        parentComponent->addComponentListener (this);
    }

    box.setVisible (true);
    box.enterModalState (true, this, false);

    if (! keepWhenInactive)
        startTimer (200);
}

CallOutBoxCallback::~CallOutBoxCallback()
{
    if (auto* p = parent.get())
        p->removeComponentListener (this);
}

void CallOutBoxCallback::timerCallback()
{
    if (! isProgramInFront())
        box.dismiss();
}

void CallOutBoxCallback::componentBeingDeleted (juce::Component&)
{
    content.reset();
}

juce::CallOutBox& launchCallOutBox (std::shared_ptr<juce::Component> content, juce::Rectangle<int> area,
                                    juce::Component* parent)
{
    // Owned by the modal component manager from here on.
    auto* callback = new CallOutBoxCallback (std::move (content), area, parent, false);
    return callback->getBox();
}

} // namespace tep::common
