/*
 * Fills a module record for a modulation source from its tag, texts, icon, factories, editor
 * aspect ratio and output range, with editor bounds that are the same for every source type.
 */
#include "modulations/SourceDescription.h"

namespace tep
{

ModuleDescription makeSourceDescription (const char* tag, const char* name, const char* text,
                                         ModuleDescription::IconFunction icon,
                                         ModuleDescription::ParametersFunction makeParameters,
                                         ModuleDescription::ProcessorFunction createProcessor,
                                         ModuleDescription::EditorFunction createEditor, float editorSizeFactor,
                                         ModuleDescription::Range outputRange)
{
    ModuleDescription d;
    d.id = tag;
    d.name = name;
    d.description = text;
    d.icon = std::move (icon);
    d.makeParameters = std::move (makeParameters);
    d.createProcessor = std::move (createProcessor);
    d.editorAspectRatio = editorSizeFactor;
    d.editorMinimumBounds = { 0, 0, 0, 0 };
    // The editor may shrink to nothing and grow to 5000 by 5000 pixels.
    d.editorMaximumBounds = { 0, 0, 5000, 5000 };
    d.createEditor = std::move (createEditor);
    d.outputRange = outputRange;
    return d;
}

} // namespace tep
