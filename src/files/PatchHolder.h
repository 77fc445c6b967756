#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tep
{

class Document;

// What the file manager saves and loads: a processor whose state lives in a document. The
// engine's processors implement it (engine/AudioProcessor). Message thread.
class PatchHolder
{
public:
    virtual ~PatchHolder() = default;

    virtual Document& getDocument() = 0;
    // The document's live tree, its modified flag cleared and every parameter value flushed into it.
    virtual juce::ValueTree getState() = 0;
    // Hands the tree to the document, which adopts it. Returns the refusal text, if any.
    virtual std::optional<juce::String> setState (juce::ValueTree& newState) = 0;
    // The editor the file manager's dialogs appear over, or null.
    virtual juce::Component* getDialogParent() = 0;
};

} // namespace tep
