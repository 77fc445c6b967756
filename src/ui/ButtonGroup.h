#pragma once

#include "ui/Button.h"

#include <vector>

namespace tep
{

// Makes parameter-bound buttons act together: a click switch, a lock change or a randomisation on
// one member is repeated on every other (unless Alt was held at the press), and a modulation
// dropped on one is connected to all. Each member switches to the opposite of its own state, so
// members that differed still differ afterwards. Every member must be bound to a parameter and
// outlive its membership. Message thread only.
class ButtonGroup : public Button::Listener
{
public:
    ButtonGroup() = default;
    ~ButtonGroup() override;

    void add (Button& button);
    // Stops listening to every member and forgets them.
    void clear();
    int size() const noexcept { return (int) members.size(); }

    void buttonToggledByClick (Button& source, bool isOn, bool alt) override;
    void buttonLockChanged (Button& source, bool locked, bool alt) override;
    void buttonRandomized (Button& source, bool alt) override;
    void buttonConnected (Button& source, ModulationSource& modulationSource) override;

private:
    template <typename Function>
    void forOthers (const Button& source, Function&& function);

    std::vector<Button*> members;

    JUCE_DECLARE_NON_COPYABLE (ButtonGroup)
};

} // namespace tep
