#pragma once

#include "ui/MappableParameterMouseListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tep
{

class ChoiceParameter;
class Document;

// A combo box that either stands alone (its owner fills and binds it) or is bound to a choice
// parameter of a document: its items are the parameter's choices, a choice writes the parameter as
// one undoable gesture (only when it changes), and a right-click opens the parameter's menu
// instead of the list. Message thread only.
class ComboBox : public juce::ComboBox
{
public:
    ComboBox();
    // The id must name a ChoiceParameter of the document (std::invalid_argument otherwise). The
    // document must outlive the combo box.
    ComboBox (Document& document, const juce::Identifier& parameterId);
    ~ComboBox() override;

    // A right-click's release belongs to the parameter menu.
    void mouseUp (const juce::MouseEvent&) override;

    ChoiceParameter* getParameter() const noexcept { return parameter; }
    MappableParameter::MouseListener& getParameterMenu() noexcept { return mappingListener; }

private:
    ChoiceParameter* const parameter = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    MappableParameter::MouseListener mappingListener;
};

} // namespace tep
