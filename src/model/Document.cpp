#include "model/Document.h"

#include "model/FastMath.h"
#include "model/SmoothedParameter.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace tep
{

const juce::Identifier Document::idProperty { "id" };
const juce::Identifier Document::valueProperty { "value" };

namespace
{
bool isEntry (const juce::ValueTree& child)
{
    return child.hasType (ids::DATA) || child.hasType (ids::PARAM);
}

bool isFiniteNumber (const juce::var& value)
{
    return std::isfinite ((double) value);
}

// A value as the report shows it. The framework's text of a NaN double converts it to int first,
// which is undefined.
juce::String valueText (const juce::var& value)
{
    if (value.isDouble() && ! std::isfinite ((double) value))
        return std::isnan ((double) value) ? "nan" : ((double) value > 0.0 ? "inf" : "-inf");
    return value.toString();
}
} // namespace

Document::Document (juce::AudioProcessor& processorToUse,
                    juce::UndoManager* undoManagerToUse,
                    const juce::Identifier& stateType,
                    juce::AudioProcessorValueTreeState::ParameterLayout parameters,
                    const std::map<juce::Identifier, juce::var>& dataDefaults)
    : juce::AudioProcessorValueTreeState (processorToUse, undoManagerToUse, stateType, std::move (parameters))
{
    // The map is ordered by the identifiers' text, so the entries come in ascending order.
    for (const auto& [key, defaultValue] : dataDefaults)
    {
        juce::ValueTree data (ids::DATA);
        data.setProperty (idProperty, key.toString(), nullptr);
        data.setProperty (valueProperty, defaultValue, nullptr);
        state.appendChild (data, nullptr);
    }

    if (undoManager != nullptr)
        undoManager->addChangeListener (this);
}

Document::~Document()
{
    masterReference.clear();

    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);
}

juce::ValueTree Document::findChildWithId (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.getProperty (idProperty).toString() == id)
            return child;

    return {};
}

void Document::flushParameterValues()
{
    if (undoManager == nullptr || ! undoManager->isPerformingUndoRedo())
        copyState();
}

void Document::flushParameterValue (const juce::String& id)
{
    auto* raw = getRawParameterValue (id);
    auto child = findChildWithId (state, id);
    if (raw == nullptr || ! child.hasType (ids::PARAM))
        return;

    // The value the state's own flush would write, so that the flush later finds nothing to do.
    const auto current = raw->load();
    const auto* stored = child.getPropertyPointer (valueProperty);
    if (stored != nullptr && (float) *stored == current)
        return;

    const auto undoing = undoManager != nullptr && undoManager->isPerformingUndoRedo();
    child.setProperty (valueProperty, current, undoing ? nullptr : undoManager);
}

Globals& Document::getGlobals() const
{
    if (globals == nullptr)
        throw std::logic_error ("the document was built without the process-wide globals");
    return *globals;
}

std::optional<juce::String> Document::validateState (juce::ValueTree& newState)
{
    refusedEntries.clear();

    if (newState.getType() != state.getType())
        return "wrong tag: " + newState.getType().toString() + " (expected " + state.getType().toString() + ")";

    // Entries carried over must hold the parameters' current values, not older ones.
    flushParameterValues();

    for (const auto& current : state)
    {
        if (! isEntry (current))
            continue;

        const auto id = current.getProperty (idProperty).toString();
        const auto match = findChildWithId (newState, id);

        if (! match.isValid())
            newState.appendChild (current.createCopy(), nullptr);
        else if (match.getType() != current.getType())
            return "identifier " + id + " should be a " + current.getType().toString() + " but is a "
                 + match.getType().toString() + ". Please report.";
    }

    juce::Array<juce::ValueTree> unknown;
    std::set<juce::String> seen;
    for (auto incoming : newState)
    {
        if (! isEntry (incoming))
            continue;

        // An entry without an id would match a section (which has none) and, kept, would refuse
        // every later state that has that section.
        const auto id = incoming.getProperty (idProperty).toString();
        const auto existing = id.isNotEmpty() ? findChildWithId (state, id) : juce::ValueTree();
        if (! existing.isValid() || ! isEntry (existing))
        {
            unknown.add (incoming);
            continue;
        }

        // Everything here reads the first entry of an id, but the value-tree state binds its
        // parameter to the last one: only the first may stay.
        if (! seen.insert (id).second)
        {
            unknown.add (incoming);
            reportRefusedEntry ((incoming.hasType (ids::PARAM) ? "The parameter " : "The entry ") + nameOfEntry (id)
                                + " appears more than once: only the first was kept.");
            continue;
        }

        // NaN would never ramp or randomise again, and an infinity is no value of any range.
        if (incoming.hasType (ids::PARAM) && incoming.hasProperty (valueProperty)
            && ! isFiniteNumber (incoming.getProperty (valueProperty)))
        {
            reportRefusedEntry ("The value " + valueText (incoming.getProperty (valueProperty)) + " of " + nameOfEntry (id)
                                + " was not taken: it is not a finite number.");
            auto current = existing.getProperty (valueProperty);
            if (auto* parameter = getParameter (id); parameter != nullptr && ! isFiniteNumber (current))
                current = parameter->convertFrom0to1 (parameter->getDefaultValue());
            incoming.setProperty (valueProperty, current, nullptr);
        }
    }

    removeChildrenInOrder (newState, unknown);
    return std::nullopt;
}

void Document::removeChildrenInOrder (juce::ValueTree& parent, const juce::Array<juce::ValueTree>& children)
{
    if (children.isEmpty())
        return;

    juce::Array<juce::ValueTree> kept;
    kept.ensureStorageAllocated (parent.getNumChildren() - children.size());

    int next = 0;
    for (const auto& child : parent)
    {
        if (next < children.size() && child == children.getReference (next))
            ++next;
        else
            kept.add (child);
    }

    // From the end, where a removal moves nothing.
    for (auto i = parent.getNumChildren(); --i >= 0;)
        parent.removeChild (i, nullptr);

    for (const auto& child : kept)
        parent.appendChild (child, nullptr);
}

juce::String Document::nameOfEntry (const juce::String& id) const
{
    if (auto* parameter = getParameter (id))
        return parameter->getName (100);

    return id;
}

std::optional<juce::String> Document::replaceState (juce::ValueTree& newState)
{
    if (auto refusal = validateState (newState))
        return refusal;

    listeners.call ([this] (Listener& l) { l.stateAboutToBeReplaced (*this); });

    // Before the parameters take their values: each converts its normalised value back to the
    // plain value given here, so that a load and a save write every value as it was.
    for (const auto& child : newState)
        if (auto* parameter = dynamic_cast<SmoothedParameter*> (getParameter (child.getProperty (idProperty).toString()));
            parameter != nullptr && child.hasType (ids::PARAM) && child.hasProperty (valueProperty))
            parameter->keepPlainValue ((float) (double) child.getProperty (valueProperty));

    // The value-tree state follows the redirection of its tree: it re-binds every parameter to
    // the PARAM child with its id and takes the value from there. Unlike its replaceState this
    // leaves the undo history alone.
    state = newState;

    listeners.call ([this] (Listener& l) { l.stateReplaced (*this); });

    setModified (false);
    return std::nullopt;
}

void Document::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (undoManager == nullptr || source != undoManager)
        return;

    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    setModified (undoManager->canUndo());
}

void Document::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    listeners.add (listener);
    listener->stateAboutToBeReplaced (*this);
    listener->stateReplaced (*this);
}

void Document::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void Document::setModified (bool isModified)
{
    if (isModified != modified)
        listeners.call ([isModified] (Listener& l) { l.modifiedChanged (isModified); });

    modified = isModified;
}

juce::Value Document::getValueById (const juce::String& id)
{
    return juce::Value (new ValueSource (*this, id));
}

void Document::setValueWithoutUndo (const juce::String& id, const juce::var& newValue)
{
    if (auto child = findChildWithId (state, id); child.isValid())
        child.setProperty (valueProperty, newValue, nullptr);
}

//==============================================================================
Document::ValueSource::ValueSource (Document& documentToUse, const juce::String& idToUse)
    : document (&documentToUse), id (idToUse)
{
    // The immediate stateReplaced binds the value and starts listening to it.
    documentToUse.addListener (this);
}

Document::ValueSource::~ValueSource()
{
    value.removeListener (this);

    if (auto* d = document.get())
        d->removeListener (this);
}

juce::var Document::ValueSource::getValue() const
{
    return value.getValue();
}

void Document::ValueSource::setValue (const juce::var& newValue)
{
    value.setValue (newValue);
}

void Document::ValueSource::stateReplaced (Document& d)
{
    const auto previous = value.getValue();
    auto child = findChildWithId (d.state, id);

    // Re-pointing the value calls its listeners; the users are told below, only on a real change.
    value.removeListener (this);
    value.referTo (child.isValid() ? child.getPropertyAsValue (valueProperty, d.undoManager, true) : juce::Value());
    value.addListener (this);

    if (! previous.equalsWithSameType (value.getValue()))
        sendChangeMessage (true);
}

void Document::ValueSource::valueChanged (juce::Value&)
{
    sendChangeMessage (true);
}

} // namespace tep
