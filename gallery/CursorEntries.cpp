// Cursors of the comb unit's filters as the unit editors show them, and satellite buttons.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ModulatedParameter.h"
#include "model/MappableParameter.h"
#include "ui/Cursor.h"
#include "ui/SatelliteButton.h"

namespace tep::gallery
{
namespace
{

// A reference `dynamic_cast` throws `std::bad_cast` if the id names a parameter that is not a
// `FloatParameter`.
FloatParameter& combParameter (Scene& scene, const juce::String& id)
{
    return dynamic_cast<FloatParameter&> (*scene.getUnit (1).getDocument().getParameter (id));
}

// A unit editor's stand-in: the outermost processor editor with one cursor of a comb filter over
// its whole area, the filter switched on and its thumb at the middle.
class Stage : public juce::AudioProcessorEditor
{
public:
    // The filter number becomes the suffix of all four ids; for example, 4 gives `pitch_4`,
    // `decay_4`, `gain_4` and `active_4`. The filter is switched on and its gain set to 0.35
    // before the cursor is built, so the cursor starts from those values.
    Stage (Scene& scene, int filter, int shape, bool withThird)
        : juce::AudioProcessorEditor (scene.getProcessor())
    {
        auto& document = scene.getUnit (1).getDocument();
        const auto index = juce::String (filter);
        combParameter (scene, "active_" + index).setValueNotifyingHost (1.0f);
        combParameter (scene, "gain_" + index).setValueNotifyingHost (0.35f);

        Cursor::Settings settings { shape, false, true, juce::Colour (0xffe8a33d), 12.0f, 4.0f, {} };
        // The cursor is given `pitch_N` and `decay_N`, then `gain_N` only when `withThird` is set,
        // then `active_N` as its switch.
        cursor = std::make_unique<Cursor> (settings, document, "pitch_" + index, "decay_" + index,
                                           withThird ? std::optional<juce::Identifier> ("gain_" + index) : std::nullopt,
                                           std::optional<juce::Identifier> ("active_" + index), std::nullopt);
        addAndMakeVisible (*cursor);
    }

    ~Stage() override { cursor.reset(); }

    void resized() override
    {
        cursor->setBounds (getLocalBounds());
        // Example: in a 120 by 100 picture both the position and the thumb go to (60, 50).
        cursor->setPosition (false, false, (float) getWidth() / 2.0f, (float) getHeight() / 2.0f);
        // The thumb follows the parameters' change messages: place it at once for the picture.
        cursor->getThumb().setCentre ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f);
    }

    // This access lets the builders below select the cursor, drive its thumb, or place a satellite
    // next to it.
    Cursor& getCursor() { return *cursor; }

private:
    std::unique_ptr<Cursor> cursor;
};

using Build = std::function<std::unique_ptr<juce::Component> (Scene&)>;

// Across the entries each builder uses its own filter numbers (0 to 3 here, then 4, 5, 6, 7, 8,
// and 9, 10 with switch 11), so no picture changes another's parameters.
Build plain (int filter, int shape, bool withThird)
{
    return [=] (Scene& scene) { return std::make_unique<Stage> (scene, filter, shape, withThird); };
}

// This uses filter 4 with the third parameter, marked selected before it is shown.
Build selected()
{
    return [] (Scene& scene) {
        auto stage = std::make_unique<Stage> (scene, 4, 0, true);
        stage->getCursor().setSelected (true);
        return stage;
    };
}

// Filter 5 gets a stored mapping and filter 6 a learning state. Example: filter 5 stores "1/cc:25"
// as its midi property. `learnMidi` is called only when no learner exists yet.
Build mapped (bool learning)
{
    return [=] (Scene& scene) {
        const auto filter = learning ? 6 : 5;
        auto& p = combParameter (scene, "decay_" + juce::String (filter));
        if (learning)
        {
            if (p.getAssignmentLearner() == nullptr)
                p.learnMidi();
        }
        else
        {
            juce::ValueTree node (p.getNode());
            node.setProperty ("midi", "1/cc:" + juce::String (20 + filter), nullptr);
        }
        return std::make_unique<Stage> (scene, filter, 0, true);
    };
}

// Both axes of filter 7 are linked to sources 0 and 1 only while they have no links. A second run
// of the builder therefore adds no duplicate connections. The reference cast throws if the
// parameter is not a `ModulatedParameter`.
Build modulated()
{
    return [] (Scene& scene) {
        for (const auto* id : { "pitch_7", "decay_7" })
        {
            auto& p = dynamic_cast<ModulatedParameter&> (combParameter (scene, id));
            if (p.getLinks().empty())
                for (int s = 0; s < 2; ++s)
                    connectModulation (p.connections, scene.getSource (s), p, false, false);
        }
        return std::make_unique<Stage> (scene, 7, 0, true);
    };
}

// The guides of an Alt-drag that has just left its origin, as the thumb shows them mid-drag.
Build guides()
{
    // The stage is sized before any event, so (100, 80), the centre of 200 by 160, is where
    // `resized` puts the thumb.
    return [] (Scene& scene) {
        auto stage = std::make_unique<Stage> (scene, 8, 0, true);
        stage->setSize (200, 160);
        auto& thumb = stage->getCursor().getThumb();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // Every event carries the Alt modifier plus the given buttons, and keeps (100, 80) as the
        // position the press began at.
        const auto event = [&] (juce::Point<float> at, int buttons) {
            const juce::ModifierKeys mods (juce::ModifierKeys::altModifier | buttons);
            return juce::MouseEvent (source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &thumb, &thumb, now,
                                     { 100.0f, 80.0f }, now, 1, buttons != 0);
        };
        // The press is at the centre, and the drag then moves 30 right and 18 up.
        thumb.mouseDown (event ({ 100.0f, 80.0f }, juce::ModifierKeys::leftButtonModifier));
        source.enableUnboundedMouseMovement (false);
        thumb.mouseDrag (event ({ 130.0f, 62.0f }, juce::ModifierKeys::leftButtonModifier));
        // Shown where the drag has got to; the drag stays open while the picture is taken.
        thumb.setCentre (130.0f, 62.0f);
        return stage;
    };
}

// Satellite icons: a ring while the state is clear, a filled disc while it is set.
const juce::Drawable& satelliteIcon (bool on)
{
    // The lambda and both icons are statics, built on the first call and shared after it, so the
    // returned references stay valid for every later call.
    static const auto make = [] (bool filled) {
        auto icon = std::make_unique<juce::DrawablePath>();
        juce::Path p;
        // A 20-pixel circle with a 2-pixel stroke sits 2 pixels inside a 24-pixel box. Only its
        // fill differs between the two icons.
        p.addEllipse (2.0f, 2.0f, 20.0f, 20.0f);
        icon->setPath (p);
        icon->setFill (filled ? juce::FillType (juce::Colours::black) : juce::FillType (juce::Colours::transparentBlack));
        icon->setStrokeFill (juce::Colours::black);
        icon->setStrokeThickness (2.0f);
        return icon;
    };
    static const auto off = make (false);
    static const auto onIcon = make (true);
    return on ? *onIcon : *off;
}

// A cursor with a satellite beside its thumb: the processor's flag decides the icon, the
// parameter (switched the other way) only the button's colours.
Build satellite (bool on)
{
    // `on` picks filter 10 and `off` picks filter 9. The `active_11` switch gets the opposite
    // value: 0 when on, 1 when off.
    return [=] (Scene& scene) {
        struct WithSatellite : Stage
        {
            WithSatellite (Scene& scene, bool on)
                : Stage (scene, on ? 10 : 9, 0, true), state (on)
            {
                auto& document = scene.getUnit (1).getDocument();
                combParameter (scene, switchId.toString()).setValueNotifyingHost (on ? 0.0f : 1.0f);
                const SatelliteButton::Description description { document, switchId, &state, &notifier,
                                                                 &satelliteIcon (false), &satelliteIcon (true) };
                // The description is kept in a member, so the one handed to the button lives as
                // long as the stage and not just this constructor.
                copy.emplace (description);
                button = std::make_unique<SatelliteButton> (*copy, getCursor(), 0);
                addAndMakeVisible (*button);
            }

            ~WithSatellite() override { button.reset(); }

            void resized() override
            {
                // The base is laid out first, so the thumb is centred before the button is placed
                // from it. Example: a centre of (60, 50) puts the button at (72, 26), 20 by 20.
                Stage::resized();
                const auto c = getCursor().getThumb().getCentre().roundToInt();
                button->setBounds (c.x + 12, c.y - 24, 20, 20);
            }

            // `state` holds the flag passed in, and its address goes into the description.
            const juce::Identifier switchId { "active_11" };
            bool state;
            Notifier notifier;
            std::optional<SatelliteButton::Description> copy;
            std::unique_ptr<SatelliteButton> button;
        };
        return std::make_unique<WithSatellite> (scene, on);
    };
}

// All entries use 120 by 100 except the guides, whose picture matches the 200 by 160 that its
// builder sets.
const juce::Point<int> size { 120, 100 };

const Entries entries {
    { "cursor-disc", size, plain (0, 0, false), common::getUnitLookAndFeel },
    { "cursor-disc-third", size, plain (1, 0, true), common::getUnitLookAndFeel },
    { "cursor-ring", size, plain (2, 1, false), common::getUnitLookAndFeel },
    { "cursor-ring-third", size, plain (3, 1, true), common::getUnitLookAndFeel },
    { "cursor-selected", size, selected(), common::getUnitLookAndFeel },
    { "cursor-mapped", size, mapped (false), common::getUnitLookAndFeel },
    { "cursor-learning", size, mapped (true), common::getUnitLookAndFeel },
    { "cursor-modulated", size, modulated(), common::getUnitLookAndFeel },
    { "cursor-guides", { 200, 160 }, guides(), common::getUnitLookAndFeel },
    { "cursor-satellite-off", size, satellite (false), common::getUnitLookAndFeel },
    { "cursor-satellite-on", size, satellite (true), common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
