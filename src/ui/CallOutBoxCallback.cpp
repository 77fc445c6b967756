#include "ui/CallOutBoxCallback.h"

namespace tep::common
{

// Knows its callback, so that an owner holding only the box can close it.
class CallOutBoxCallback::Box : public juce::CallOutBox
{
public:
    Box (CallOutBoxCallback& ownerToUse, juce::Component& content, juce::Rectangle<int> area, juce::Component* parent)
        : juce::CallOutBox (content, area, parent), owner (ownerToUse)
    {
    }

    CallOutBoxCallback& owner;
};

bool (*CallOutBoxCallback::isProgramInFront)() = [] { return juce::Process::isForegroundProcess(); };

CallOutBoxCallback::CallOutBoxCallback (std::shared_ptr<juce::Component> contentToShow, juce::Rectangle<int> area,
                                        juce::Component* parentComponent, bool keepWhenInactive)
    : content (std::move (contentToShow)), box (std::make_unique<Box> (*this, *content, area, parentComponent))
{
    if (parentComponent != nullptr)
    {
        parent = parentComponent;
        parentComponent->addComponentListener (this);
    }

    box->setVisible (true);
    box->enterModalState (true, this, false);

    if (! keepWhenInactive)
        startTimer (200);
}

CallOutBoxCallback::~CallOutBoxCallback()
{
    if (auto* p = parent.get())
        p->removeComponentListener (this);
}

juce::CallOutBox& CallOutBoxCallback::getBox() noexcept
{
    return *box;
}

void CallOutBoxCallback::timerCallback()
{
    if (box != nullptr && ! isProgramInFront())
        box->dismiss();
}

void CallOutBoxCallback::componentBeingDeleted (juce::Component&)
{
    close();
}

void CallOutBoxCallback::closeNow (juce::CallOutBox& box)
{
    if (auto* ours = dynamic_cast<Box*> (&box))
        ours->owner.close();
}

void CallOutBoxCallback::close()
{
    stopTimer();
    if (auto* p = parent.get())
        p->removeComponentListener (this);
    parent = nullptr;

    // The modal component manager sees the box go and deletes this callback later; the box
    // holds a reference to the content, so it goes before the content.
    box.reset();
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
