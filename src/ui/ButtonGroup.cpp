/*
 * Repeats a click switch, a lock change or a randomisation on one member on every other member,
 * and connects a modulation dropped on one member to all the others. Each reaction runs over a
 * copy of the member list taken before any member is touched. The group becomes each button's
 * listener in add and stops listening in clear, which the destructor calls.
 */
#include "ui/ButtonGroup.h"

#include "engine/ModulatedParameter.h"
#include "model/MappableParameter.h"

#include <algorithm>

namespace tep
{

ButtonGroup::~ButtonGroup()
{
    clear();
}

void ButtonGroup::add (Button& button)
{
    if (std::find (members.begin(), members.end(), &button) == members.end())
        button.addListener (this);
    members.push_back (&button);
}

void ButtonGroup::clear()
{
    while (! members.empty())
    {
        members.back()->removeListener (this);
        members.pop_back();
    }
}

template <typename Function>
void ButtonGroup::forOthers (const Button& source, Function&& function)
{
    // A copy: a member's reaction may reach the group again.
    const auto others = members;
    for (auto* member : others)
        if (member != &source)
            function (*member);
}

void ButtonGroup::buttonToggledByClick (Button& source, bool, bool alt)
{
    // With Alt held only the clicked button changes and the group stays out.
    if (alt)
        return;
    // Each other member flips its own value: one at 0 goes to 1, one at 1 goes to 0, and exactly
    // 0.5 counts as off and goes to 1.
    forOthers (source, [] (Button& member) {
        if (auto* parameter = member.getParameter())
            parameter->setValueNotifyingHost (parameter->getValue() <= 0.5f ? 1.0f : 0.0f);
    });
}

void ButtonGroup::buttonLockChanged (Button& source, bool locked, bool alt)
{
    if (alt)
        return;
    forOthers (source, [locked] (Button& member) {
        if (auto* parameter = member.getParameter())
            parameter->setLocked (locked);
    });
}

void ButtonGroup::buttonRandomized (Button& source, bool alt)
{
    if (alt)
        return;
    // The randomiser itself: the member's randomize would tell the group again.
    forOthers (source, [] (Button& member) {
        if (member.randomizer)
            member.randomizer();
    });
}

void ButtonGroup::buttonConnected (Button& source, ModulationSource& modulationSource)
{
    // Unlike the other reactions, this one ignores Alt.
    forOthers (source, [&modulationSource] (Button& member) {
        if (auto* modulated = dynamic_cast<ModulatedParameter*> (member.getParameter()))
            connectModulation (modulated->connections, modulationSource, *modulated, false, false);
    });
}

} // namespace tep
