#include "files/PatchConverters.h"

#include "model/Document.h"

#include <array>
#include <climits>
#include <cstdlib>

namespace tep::common
{

namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The first direct child, of any type, whose "id" is exactly the text; invalid when none.
juce::ValueTree child (const juce::ValueTree& element, const juce::String& id)
{
    return Document::findChildWithId (element, id);
}

void renameChild (const juce::ValueTree& element, const juce::String& from, const juce::String& to)
{
    if (auto c = child (element, from); c.isValid())
        c.setProperty (idProperty, to, nullptr);
}

void removeChild (juce::ValueTree& element, const juce::String& id)
{
    if (const auto c = child (element, id); c.isValid())
        element.removeChild (c, nullptr);
}

// A new element of the type with copies of the element's properties and children, in the element's
// place when it has a parent; the handle then refers to the new element.
void retype (juce::ValueTree& element, const juce::Identifier& type)
{
    juce::ValueTree renamed (type);
    renamed.copyPropertiesAndChildrenFrom (element, nullptr);

    if (auto parent = element.getParent(); parent.isValid())
    {
        const auto index = parent.indexOf (element);
        parent.removeChild (index, nullptr);
        parent.addChild (renamed, index, nullptr);
    }

    element = renamed;
}

// The pieces of the text between the separators, empty ones included; none for an empty text.
juce::StringArray split (const juce::String& text, const char* separators)
{
    return juce::StringArray::fromTokens (text, separators, "");
}

// An optional sign and the leading digits, 0 when there are none, as the old program read its
// indices; beyond the range of int it stops at the range's end.
int leadingInteger (const juce::String& text)
{
    const auto value = std::strtol (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
}

// The old layouts' element values, as numbers in single precision and as flags.
float readFloat (const juce::ValueTree& entry)
{
    return (float) static_cast<double> (entry[valueProperty]);
}

bool readFlag (const juce::ValueTree& entry)
{
    return static_cast<bool> (entry[valueProperty]);
}

// The element and then, in order, every snapshot stored under its "presets".
std::vector<juce::ValueTree> withSnapshots (const juce::ValueTree& element)
{
    std::vector<juce::ValueTree> targets { element };
    for (const auto& snapshot : element.getChildWithName ("presets"))
        targets.push_back (snapshot);
    return targets;
}

struct OldSourceType
{
    const char* word;
    const char* element;
    std::vector<const char*> parameters;
};

const std::array<OldSourceType, 2>& oldSourceTypes()
{
    static const std::array<OldSourceType, 2> types { {
        { "Agitation", "TEPAgitation", { "amp", "freq", "step", "periodicity", "slant", "jitter" } },
        { "Direction", "TEPControl", { "amp", "delay", "smooth", "skew", "loop" } },
    } };
    return types;
}
} // namespace

//==============================================================================
std::optional<juce::String> Version_0_1_to_0_2_Converter::performConversion (juce::ValueTree& root)
{
    const auto modulations = root.getChildWithName ("modulations");
    if (! modulations.isValid())
        return std::nullopt;

    for (int k = 0; k < 16; ++k)
        renameChild (modulations, "direction_freq_" + juce::String (k), "direction_smooth_" + juce::String (k));

    return std::nullopt;
}

//==============================================================================
std::optional<juce::String> Version_0_2_to_0_3_Converter::performConversion (juce::ValueTree& root)
{
    if (! root.isValid())
        return std::nullopt;

    retype (root, "TEPTools");

    for (const auto* stage : { "input", "output" })
        if (auto section = root.getChildWithName (stage); section.isValid())
            removeChild (section, "bypass");

    if (auto units = root.getChildWithName ("patch"); units.isValid())
        retype (units, "units");

    // The sources were one list of parameters with a text naming them: "Agitation 1=Drift,...".
    auto oldSection = root.getChildWithName ("modulations");
    const auto list = child (oldSection, "active_modulations")[valueProperty].toString();
    juce::ValueTree sources ("modulations");
    const auto pieces = split (list, ",");

    for (int number = 0; number < pieces.size(); ++number)
    {
        const auto parts = split (pieces[number], "=");
        const auto key = parts[0];
        const auto name = parts[1];
        const auto words = split (key, " \n\r\t");
        const auto typeWord = words[0];
        const auto index = leadingInteger (words[1]);

        juce::ValueTree source;
        for (const auto& type : oldSourceTypes())
        {
            if (typeWord != type.word)
                continue;

            source = juce::ValueTree (type.element);
            for (const auto* parameter : type.parameters)
            {
                const auto oldId = typeWord.toLowerCase() + "_" + parameter + "_" + juce::String ((juce::int64) index - 1);
                if (const auto old = child (oldSection, oldId); old.isValid())
                {
                    auto copy = old.createCopy();
                    copy.setProperty (idProperty, juce::String (parameter), nullptr);
                    source.appendChild (copy, nullptr);
                }
            }
            source.setProperty (idProperty, number, nullptr);
        }

        // Every piece uses up its number and names it, source or not; a later key wins.
        sourceIds[key] = number;

        if (source.isValid())
        {
            source.appendChild (juce::ValueTree ("DATA", { { idProperty, "name" }, { valueProperty, name } }), nullptr);
            sources.appendChild (source, nullptr);
        }
    }

    if (oldSection.isValid())
        root.removeChild (oldSection, nullptr);
    root.addChild (sources, 0, nullptr);

    // A connection from a source the list does not name has nowhere to go: pointed at another
    // source it would modulate from the wrong one, and left dangling it would refuse the patch.
    forEachDescendant (root, "MODULATION", [this] (juce::ValueTree& connection) {
        const auto found = sourceIds.find (connection["source"].toString());
        if (found != sourceIds.end())
            connection.setProperty ("source", found->second, nullptr);
        else
            connection.getParent().removeChild (connection, nullptr);
    });

    return std::nullopt;
}

//==============================================================================
std::optional<juce::String> Version_0_3_to_0_4_Converter::performConversion (juce::ValueTree& root)
{
    forEachDescendant (root, "TEPAgitation", [] (juce::ValueTree& source) { renameChild (source, "step", "ease"); });

    // Delays are half as long on a doubled scale, in the unit and in each of its snapshots (recalled
    // at the old scale, they would jump).
    forEachDescendant (root, "TEPTime", [] (juce::ValueTree& unit) {
        for (auto& target : withSnapshots (unit))
        {
            for (int k = 0; k < 32; ++k)
                if (auto delay = child (target, "delay_" + juce::String (k)); delay.isValid())
                    delay.setProperty (valueProperty, (double) (readFloat (delay) * 0.5f), nullptr);

            if (auto scale = child (target, "delay_scale"); scale.isValid())
            {
                const auto value = readFloat (scale);
                scale.setProperty (valueProperty, (double) (value + value), nullptr);
            }
        }
    });

    return std::nullopt;
}

//==============================================================================
std::optional<juce::String> Version_0_5_to_0_6_Converter::performConversion (juce::ValueTree& root)
{
    forEachDescendant (root, "TEPPlay", [] (juce::ValueTree& unit) {
        for (auto& target : withSnapshots (unit))
        {
            const auto globalPlay = readFlag (child (target, "global_play"));

            for (int k = 0; k < 16; ++k)
            {
                renameChild (target, "start_position" + juce::String (k), "start_" + juce::String (k));

                if (globalPlay)
                    if (auto play = child (target, "play_" + juce::String (k)); play.isValid())
                        play.setProperty (valueProperty, ! readFlag (play), nullptr);
            }

            removeChild (target, "overview_separator_position");
        }
    });

    return std::nullopt;
}

//==============================================================================
std::optional<juce::String> Version_0_7_to_0_8_Converter::performConversion (juce::ValueTree& root)
{
    forEachDescendant (root, "TEPAgitation", [] (juce::ValueTree& source) { renameChild (source, "free", "multiplicity"); });
    forEachDescendant (root, "interpolator", [] (juce::ValueTree& element) { element.getParent().removeChild (element, nullptr); });
    return std::nullopt;
}

} // namespace tep::common
