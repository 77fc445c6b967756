#pragma once

#include "engine/ModuleDescription.h"

#include <memory>
#include <type_traits>

namespace tep
{

// The record of a modulation source type. Every source type accepts any channel layout, keeps no
// data values of its own (the chain adds the name every source has) and sizes its editor from
// (0, 0, 0, 0) up to (0, 0, 5000, 5000); its Processor is built from the settings and the source's
// document. The output range is what one instance's values span. The editor is built on the
// module's processor, which must be a Processor (another type is a programming error: the cast
// throws std::bad_cast); the channel infos are not used. A void Editor gives no editor.
template <typename Processor, typename Editor = void>
ModuleDescription makeSourceDescription (const char* tag, const char* name, const char* text,
                                         ModuleDescription::IconFunction icon,
                                         ModuleDescription::ParametersFunction makeParameters, float editorSizeFactor,
                                         ModuleDescription::Range outputRange)
{
    ModuleDescription d;
    d.id = tag;
    d.name = name;
    d.description = text;
    d.icon = std::move (icon);
    d.makeParameters = std::move (makeParameters);
    d.createProcessor = [] (ProcessorSettings settings, Document& document, const juce::File&) {
        return std::make_unique<Processor> (settings, document);
    };
    d.editorAspectRatio = editorSizeFactor;
    d.editorMinimumBounds = { 0, 0, 0, 0 };
    d.editorMaximumBounds = { 0, 0, 5000, 5000 };
    d.createEditor = [] (ModuleProcessor& processor, const ChannelInfos&) -> std::unique_ptr<juce::Component> {
        if constexpr (std::is_void_v<Editor>)
            return nullptr;
        else
            return std::make_unique<Editor> (dynamic_cast<Processor&> (processor));
    };
    d.outputRange = outputRange;
    return d;
}

} // namespace tep
