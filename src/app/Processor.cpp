/*
 * Creates the processor's editor, an app::Editor bound to this processor.
 */
#include "app/Processor.h"

#include "app/Editor.h"

namespace app
{

juce::AudioProcessorEditor* Processor::createEditor()
{
    // Following the JUCE convention, the caller owns the returned editor.
    return new Editor (*this);
}

} // namespace app
