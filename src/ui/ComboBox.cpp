/*
 * Builds the combo box either unbound or bound to a document's choice parameter. The bound
 * constructor looks the parameter up, fills the items from its choices and attaches it with the
 * document's undo manager. It then registers the mapping mouse listener. The destructor removes
 * that listener before dropping the attachment.
 */
#include "ui/ComboBox.h"

#include "model/ChoiceParameter.h"
#include "model/Document.h"

#include <stdexcept>

namespace tep
{
namespace
{
ChoiceParameter& findChoiceParameter (Document& document, const juce::Identifier& id)
{
    if (auto* parameter = dynamic_cast<ChoiceParameter*> (document.getParameter (id.toString())))
        return *parameter;

    // Reached both for an unknown id and for a parameter of another kind.
    throw std::invalid_argument (("no choice parameter " + id.toString()).toStdString());
}
} // namespace

ComboBox::ComboBox() : juce::ComboBox (juce::String()), mappingListener (nullptr, {})
{
}

ComboBox::ComboBox (Document& document, const juce::Identifier& parameterId)
    : juce::ComboBox (findChoiceParameter (document, parameterId).getName (256)),
      parameter (&findChoiceParameter (document, parameterId)),
      mappingListener (parameter, {})
{
    // The items come first, so that the attachment's first update selects the current choice.
    addItemList (parameter->getChoices(), 1);
    attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, *this, document.undoManager);
    // Item ids start at 1, so the choice index plus one is the id; a plain value of 2 selects id
    // 3, the third choice.
    setSelectedId (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) + 1, juce::sendNotificationAsync);

    mappingListener.addTo (*this);
    setTooltip ("*" + parameter->getName (100) + "*    " + parameter->getDescription());
}

ComboBox::~ComboBox()
{
    // Only the bound constructor registered the listener; the default one leaves the parameter
    // null.
    if (parameter != nullptr)
        mappingListener.removeFrom (*this);
    attachment.reset();
}

void ComboBox::mouseUp (const juce::MouseEvent& e)
{
    // The release is not passed on, so juce::ComboBox never opens its list for a popup-menu click.
    if (e.mods.isPopupMenu())
        return;

    juce::ComboBox::mouseUp (e);
}

} // namespace tep
