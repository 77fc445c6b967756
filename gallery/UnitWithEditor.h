#pragma once

#include "Scene.h"

#include "editor/ModuleEditorWrapper.h"
#include "engine/UnitProcessorWrapper.h"

#include <array>
#include <functional>
#include <memory>

namespace tep::gallery
{

// A unit of the type, stereo, set up by a function of its document, run through 200 blocks of
// noise, its editor in a module frame filling the holder.
class UnitWithEditor : public juce::Component
{
public:
    struct Voice
    {
        float pitch, y;
    };

    UnitWithEditor (Scene& scene, const ModuleDescription& type, const std::function<void (Document&)>& setUp);
    // Voices 0 to 3 on at the pitches and (normalised) heights of the parameters named by the prefix,
    // spread 0.5.
    UnitWithEditor (Scene& scene, const ModuleDescription& type, const juce::String& yPrefix, std::array<Voice, 4> voices);
    ~UnitWithEditor() override;

    void resized() override;

    // Sets a parameter of the document by its plain value.
    static void setPlain (Document& document, const juce::String& id, float value);

    std::unique_ptr<common::UnitProcessorWrapper> unit;
    std::unique_ptr<ModuleEditorWrapper> frame;
};

} // namespace tep::gallery
