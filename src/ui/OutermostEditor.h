#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tep
{

// The outermost processor editor among the component's ancestors (the component itself not
// counted), or null: the host of what a control draws above its editor, such as rubber bands.
inline juce::Component* findOutermostEditor (juce::Component& component)
{
    juce::Component* found = nullptr;
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            found = c;
    return found;
}

} // namespace tep
