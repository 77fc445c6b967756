#pragma once

#include "model/AutoGesture.h"
#include "ui/Slider.h"

#include <memory>
#include <vector>

namespace tep
{

class Document;

// Links sliders so that a gesture on one of them (the leader) moves every other member the same
// way, keeping the offsets they had against the leader when the gesture began; a member that
// reaches an end of its range stays there while the others go on. Alt held at the leader's press
// keeps the others still (except for resets and wheel steps). The members' changes are change
// gestures of their parameters inside the leader's undo step, so that one gesture is one step.
// The sliders must outlive the group. Message thread only.
class SliderGroup : public Slider::Listener
{
public:
    class GroupMember;

    // The members' attachments carry the document's globals (the morph time of elastic moves).
    explicit SliderGroup (Document& document);
    // Members go from the last to the first, each ending its wheel gesture.
    ~SliderGroup() override;

    // Links the slider, which should be bound to a float parameter.
    void addSlider (Slider& slider);

    // Unlinks every slider, from the last to the first, each ending its wheel gesture.
    void clear();

    int getNumMembers() const noexcept { return (int) members.size(); }

    void sliderClicked (Slider& leader, float normalisedValue, bool alt) override;
    void sliderDragged (Slider& leader, float normalisedPosition, bool alt) override;
    void sliderElasticMoved (Slider& leader, float normalisedTarget, bool alt) override;
    void sliderWheelMoved (Slider& leader, float normalisedBefore, float normalisedRequested) override;
    void sliderReset (Slider& leader) override;
    void sliderElasticEnded (Slider& leader, bool alt) override;
    void sliderDragStarted (Slider& leader, bool alt) override;
    void sliderDragEnded (Slider& leader, bool alt) override;
    void sliderLockChanged (Slider& leader, bool locked, bool alt) override;
    void sliderRandomized (Slider& leader, bool alt) override;
    void sliderConnected (Slider& leader, ModulationSource& source) override;

private:
    template <typename Function>
    void forOthers (const Slider& leader, Function&& function);

    std::vector<std::unique_ptr<GroupMember>> members;
    // The leader's value before the first step of a wheel run.
    float reference = 0.0f;
    // Set while the group itself changes the members' locks, which their sliders report back.
    bool changingLocks = false;
};

// One linked slider with its offset against the leader and its own wheel gesture.
class SliderGroup::GroupMember
{
public:
    GroupMember (SliderGroup& group, Slider& slider);
    ~GroupMember();

    // The slider's value from 0 to 1: its parameter's when it has one.
    float normalisedValue() const;
    // Sets the value inside the running gesture, clamped to 0 to 1.
    void setNormalised (float normalised);
    // One complete gesture to the value, clamped, which the audio thread takes without gliding.
    void jumpTo (float normalised);
    // The parameter's change gesture, inside the leader's undo step; the end stops any glide.
    void beginGesture();
    void endGesture();

    SliderGroup& group;
    Slider& slider;
    float offset = 0.0f;
    AutoGesture autoGesture;
};

} // namespace tep
