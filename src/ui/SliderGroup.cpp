/*
 * Implements the linked-slider group. Each member slider reports its gestures to the group as a
 * Slider::Listener, and the group replays them on every other member. A drag keeps each member's
 * offset against the leader, which sliderDragStarted records. A wheel run does the same from
 * `reference`, through each member's own AutoGesture. Clicks, resets and jumps use absolute values
 * instead. Members with a float parameter are driven through that parameter's change gestures; the
 * others go through their slider's attachment.
 */
#include "ui/SliderGroup.h"

#include "engine/ModulatedParameter.h"
#include "model/FloatParameter.h"

#include <algorithm>

namespace tep
{

SliderGroup::GroupMember::GroupMember (SliderGroup& groupToJoin, Slider& sliderToLink)
    : group (groupToJoin),
      slider (sliderToLink),
      autoGesture (
          [this] {
              // Runs when the member's wheel gesture begins. sliderWheelMoved sets `reference`
              // before calling setValue, so the offset is taken against the leader's value before
              // the step. For example, member 0.6 and leader 0.4 give an offset of 0.2, and a
              // requested 0.45 sets 0.65.
              offset = normalisedValue() - group.reference;
              beginGesture();
          },
          [this] { endGesture(); },
          [this] (float v) { setNormalised (offset + v); })
{
}

SliderGroup::GroupMember::~GroupMember()
{
    // Also removes the group from a slider added twice, while its other member still exists.
    slider.removeListener (&group);
    autoGesture.endGesture();
}

float SliderGroup::GroupMember::normalisedValue() const
{
    // With a parameter, this reads the parameter's own normalised value rather than the slider's
    // shown one.
    if (auto* parameter = slider.getFloatParameter())
        return parameter->getValue();
    return slider.getNormalisedValue();
}

void SliderGroup::GroupMember::setNormalised (float normalised)
{
    // Only the set value is clamped; the offset stays unchanged. With an offset of 0.2, a leader
    // at 0.9 pins the member at 1, and a leader back at 0.6 returns it to 0.8.
    slider.getAttachment().setValue (slider.getRange().convertFrom0to1 (std::clamp (normalised, 0.0f, 1.0f)));
}

// A member's gestures join the leader's undo step: the attachment's own would each open one.
void SliderGroup::GroupMember::beginGesture()
{
    if (auto* parameter = slider.getFloatParameter())
        parameter->beginChangeGesture();
    else
        slider.getAttachment().beginGesture();
}

void SliderGroup::GroupMember::endGesture()
{
    if (auto* parameter = slider.getFloatParameter())
    {
        // endApproach also stops any glide left by sliderElasticMoved.
        parameter->endChangeGesture();
        parameter->endApproach();
    }
    else
    {
        slider.getAttachment().endGesture();
    }
}

void SliderGroup::GroupMember::jumpTo (float normalised)
{
    const auto value = std::clamp (normalised, 0.0f, 1.0f);
    if (auto* parameter = slider.getFloatParameter())
    {
        // jumpTo comes before the gesture, as the header's "without gliding" describes.
        parameter->jumpTo (value);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
    else
    {
        slider.getAttachment().setValueAsCompleteGesture (slider.getRange().convertFrom0to1 (value));
    }
}

//==============================================================================
SliderGroup::SliderGroup (Document&)
{
}

SliderGroup::~SliderGroup()
{
    clear();
}

void SliderGroup::clear()
{
    // Pops from the back, so members go last to first. Each destructor unregisters the group and
    // ends that member's wheel gesture.
    while (! members.empty())
        members.pop_back();
}

void SliderGroup::addSlider (Slider& slider)
{
    // Checked before the push, so a slider added twice is listened to once but gets two members.
    const bool listening = std::any_of (members.begin(), members.end(), [&slider] (const auto& m) { return &m->slider == &slider; });
    members.push_back (std::make_unique<GroupMember> (*this, slider));
    if (! listening)
        slider.addListener (this);
}

template <typename Function>
void SliderGroup::forOthers (const Slider& leader, Function&& function)
{
    // Skips the leader by address; a slider linked twice is still called once per member.
    for (auto& member : members)
        if (&member->slider != &leader)
            function (*member);
}

void SliderGroup::sliderClicked (Slider& leader, float normalisedValue, bool alt)
{
    if (alt)
        return;
    // The others take the same absolute value, not leader plus offset.
    forOthers (leader, [normalisedValue] (GroupMember& m) { m.jumpTo (normalisedValue); });
}

void SliderGroup::sliderDragged (Slider& leader, float normalisedPosition, bool alt)
{
    if (alt)
        return;
    forOthers (leader, [normalisedPosition] (GroupMember& m) { m.setNormalised (m.offset + normalisedPosition); });
}

void SliderGroup::sliderElasticMoved (Slider& leader, float normalisedTarget, bool alt)
{
    if (alt)
        return;
    // Unlike setNormalised, this target is not clamped.
    forOthers (leader, [normalisedTarget] (GroupMember& m) { m.slider.getAttachment().setElasticTarget (m.offset + normalisedTarget); });
}

void SliderGroup::sliderWheelMoved (Slider& leader, float normalisedBefore, float normalisedRequested)
{
    // No Alt check here: wheel steps always move the others.
    reference = normalisedBefore;
    forOthers (leader, [normalisedRequested] (GroupMember& m) { m.autoGesture.setValue (normalisedRequested); });
}

void SliderGroup::sliderReset (Slider& leader)
{
    // The leader's default, normalised and clamped, is given to every member; members do not use
    // their own defaults.
    const auto target = std::clamp (leader.getRange().convertTo0to1 (leader.getDefaultValue()), 0.0f, 1.0f);
    forOthers (leader, [target] (GroupMember& m) { m.jumpTo (target); });
}

void SliderGroup::sliderElasticEnded (Slider& leader, bool alt)
{
    if (alt)
        return;
    forOthers (leader, [] (GroupMember& m) {
        if (auto* parameter = m.slider.getFloatParameter())
            parameter->endApproach();
    });
}

void SliderGroup::sliderDragStarted (Slider& leader, bool alt)
{
    if (alt)
        return;

    // For example, leader 0.3 and member 0.5 give an offset of 0.2.
    const auto leaderValue = std::clamp (leader.getFloatParameter() != nullptr ? leader.getFloatParameter()->getValue()
                                                                               : leader.getNormalisedValue(),
                                         0.0f, 1.0f);
    forOthers (leader, [leaderValue] (GroupMember& m) {
        m.beginGesture();
        m.offset = m.normalisedValue() - leaderValue;
    });
}

void SliderGroup::sliderDragEnded (Slider& leader, bool alt)
{
    if (alt)
        return;
    forOthers (leader, [] (GroupMember& m) { m.endGesture(); });
}

void SliderGroup::sliderLockChanged (Slider& leader, bool locked, bool alt)
{
    // setLocked makes each member's slider report sliderLockChanged back to the group. The guard
    // stops that nested call, and ScopedValueSetter restores false afterwards.
    if (alt || changingLocks)
        return;
    const juce::ScopedValueSetter<bool> guard (changingLocks, true);
    forOthers (leader, [locked] (GroupMember& m) {
        if (auto* parameter = m.slider.getFloatParameter())
            parameter->setLocked (locked);
    });
}

void SliderGroup::sliderRandomized (Slider& leader, bool alt)
{
    if (alt)
        return;
    // Each member is randomised on its own, not by the leader's change.
    forOthers (leader, [] (GroupMember& m) { m.slider.getAttachment().randomize(); });
}

void SliderGroup::sliderConnected (Slider& leader, ModulationSource& source)
{
    forOthers (leader, [&source] (GroupMember& m) {
        // Members whose parameter is not a ModulatedParameter get no connection.
        if (auto* modulated = dynamic_cast<ModulatedParameter*> (m.slider.getFloatParameter()))
            connectModulation (modulated->connections, source, *modulated, false, false);
    });
}

} // namespace tep
