#pragma once

#include "engine/ModuleDescription.h"

namespace tep
{

// The record of a modulation source type. Every source type accepts any channel layout, keeps no
// data values of its own (the chain adds the name every source has) and sizes its editor from
// (0, 0, 0, 0) up to (0, 0, 5000, 5000). The output range is what one instance's values span. The
// factories come from the type's processor and editor sources; a source's editor is built on the
// module's processor alone (the channel infos are not used).
ModuleDescription makeSourceDescription (const char* tag, const char* name, const char* text,
                                         ModuleDescription::IconFunction icon,
                                         ModuleDescription::ParametersFunction makeParameters,
                                         ModuleDescription::ProcessorFunction createProcessor,
                                         ModuleDescription::EditorFunction createEditor, float editorSizeFactor,
                                         ModuleDescription::Range outputRange);

} // namespace tep
