#pragma once

#include "engine/Buffers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tep
{

class ChannelInfos;
class Document;
class ModuleProcessor;

// What the module framework needs to know to build, check, run and show a module of one type.
// Each unit and modulation source type defines one static record; the gain stages make theirs in
// code. Wrappers keep their own copy, so a record can be copied freely. Read on the message thread
// only.
struct ModuleDescription
{
    using IconFunction = std::function<const juce::Drawable&()>;
    using ParametersFunction = std::function<juce::AudioProcessorValueTreeState::ParameterLayout()>;
    using DataFunction = std::function<std::map<juce::Identifier, juce::var>()>;
    using LayoutFunction = std::function<bool (const juce::AudioProcessor::BusesLayout&)>;
    using ProcessorFunction =
        std::function<std::unique_ptr<ModuleProcessor> (ProcessorSettings, Document&, const juce::File&)>;
    using EditorFunction = std::function<std::unique_ptr<juce::Component> (ModuleProcessor&, const ChannelInfos&)>;

    struct Range
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
    };

    // "TEP" followed by the type's name: the patch element name and the registries' key.
    juce::Identifier id;
    juce::String name;
    juce::String description;
    IconFunction icon;
    ParametersFunction makeParameters = [] { return juce::AudioProcessorValueTreeState::ParameterLayout(); };
    // The type's data values besides its parameters; none by default.
    DataFunction makeData = [] { return std::map<juce::Identifier, juce::var>(); };
    // Parameters and data values that snapshots and randomisation leave alone.
    std::vector<juce::Identifier> nonPresetIds;
    // Asked before every creation of a processor; by default any channel configuration is fine.
    LayoutFunction isBusesLayoutSupported = [] (const juce::AudioProcessor::BusesLayout&) { return true; };
    // For units the file is the file manager's default folder (the current patch's folder, empty
    // while there is none), for modulation sources an empty file. The reference lives as long as
    // the file manager, so a processor that keeps it sees the folder change with the patch. Each
    // type defines this factory and the editor's beside its processor and its editor, so that the
    // record's own source includes neither.
    ProcessorFunction createProcessor;
    float editorAspectRatio = 1.0f;
    juce::Rectangle<int> editorMinimumBounds;
    juce::Rectangle<int> editorMaximumBounds;
    EditorFunction createEditor;
    // What a modulation source produces; 0, 0 (the default) for units.
    Range outputRange;
};

} // namespace tep
