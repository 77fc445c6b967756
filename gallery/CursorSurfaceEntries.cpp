// The comb unit's cursor surface with its panel and list view, and the multi-slider the panel builds on.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ChannelInfos.h"
#include "model/FloatParameter.h"
#include "ui/Cursors.h"
#include "ui/MultiSlider.h"
#include "ui/ResponsiveDesign.h"
#include "ui/WithLabel.h"
#include "units/comb/CombDescription.h"

namespace tep::gallery
{
namespace
{

Document& combDocument (Scene& scene)
{
    return scene.getUnit (1).getDocument();
}

// Nothing is flushed here; callers flush once after all their changes.
void setNormalised (Scene& scene, const juce::Identifier& id, float value)
{
    dynamic_cast<FloatParameter&> (*combDocument (scene).getParameter (id.toString())).setValueNotifyingHost (value);
}

// The outermost processor editor, which hosts the bubbles and rubber bands, holding one control.
class Stage : public juce::AudioProcessorEditor
{
public:
    // The default inset of 10 frames the control. `surfaceStage` sets it to 0 so the surface fills
    // the picture.
    Stage (Scene& scene, std::unique_ptr<juce::Component> controlToShow) : juce::AudioProcessorEditor (scene.getProcessor()),
                                                                          control (std::move (controlToShow))
    {
        addAndMakeVisible (*control);
    }

    void resized() override { control->setBounds (getLocalBounds().reduced (inset)); }

    int inset = 10;
    std::unique_ptr<juce::Component> control;
};

// Pitches 0 to 2 are set to 0.2, 0.45 and 0.7 and then flushed once, so the multi-slider shows
// three distinct thumbs.
std::unique_ptr<juce::Component> multiSliderOfThree (Scene& scene)
{
    juce::Array<FloatParameter*> parameters;
    const float values[] { 0.2f, 0.45f, 0.7f };
    for (size_t i = 0; i < 3; ++i)
    {
        setNormalised (scene, comb::ids::pitch[i], values[i]);
        parameters.add (dynamic_cast<FloatParameter*> (combDocument (scene).getParameter (comb::ids::pitch[i].toString())));
    }
    combDocument (scene).flushParameterValues();
    return std::make_unique<Stage> (scene, std::make_unique<WithLabel<MultiSlider>> (60, combDocument (scene), parameters));
}

// A module editor frame filled by the comb's surface: the first cursors shown at the positions
// given (normalised), the ones listed selected, the list view shown on request; four channels.
class SurfaceFrame : public ResponsiveDesign::ContainerComponent
{
public:
    // Every filter is switched: on for the first `shown.size()` and off for the rest. Each shown
    // point's x goes to pitch and y to decay, both normalised. `shown` may hold at most
    // `comb::numFilters` points, because it indexes the id tables.
    SurfaceFrame (Scene& scene, std::vector<juce::Point<float>> shown, std::vector<int> selected, bool showList)
    {
        auto& document = combDocument (scene);
        for (size_t i = 0; i < comb::numFilters; ++i)
            setNormalised (scene, comb::ids::active[i], i < shown.size() ? 1.0f : 0.0f);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            setNormalised (scene, comb::ids::pitch[i], shown[i].x);
            setNormalised (scene, comb::ids::decay[i], shown[i].y);
        }
        document.flushParameterValues();

        juce::OwnedArray<Cursor> bank;
        const Cursor::Settings settings { 0, false, true, juce::Colours::white, 12.0f, 4.0f, { 10, 10, 10, 10 } };
        // One cursor is made for every filter, including the ones switched off. They are named
        // "Filter 1" onward.
        for (size_t i = 0; i < comb::numFilters; ++i)
        {
            auto* cursor = bank.add (std::make_unique<Cursor> (settings, document, comb::ids::pitch[i], comb::ids::decay[i],
                                                                std::optional<juce::Identifier> (comb::ids::gain[i]),
                                                                std::optional<juce::Identifier> (comb::ids::active[i]), std::nullopt));
            cursor->setName ("Filter " + juce::String ((int) i + 1));
        }
        // The surface takes the whole bank by move and uses the four-channel info held below.
        surface = std::make_unique<Cursors> (document, std::move (bank), true, &channels, Cursors::Settings { 1, 25.0f, 39.0f });
        // Selections are cursor positions; for example, {1, 3} selects Filter 2 and Filter 4.
        for (const int i : selected)
            surface->getLassoSelection().addToSelection ((*surface)[i]);
        if (showList)
            surface->getListView().getShowButton().setToggleState (true, juce::sendNotification);
        // The panel and the list build from the change messages, which a picture does not wait for.
        surface->getLassoSelection().dispatchPendingMessages();
        surface->dispatchPendingMessages();
        addAndMakeVisible (*surface);
    }

    void resized() override { surface->setBounds (getLocalBounds()); }

    // `channels` is declared before `surface`, and the surface is handed its address.
    ChannelInfos channels { 4 };
    std::unique_ptr<Cursors> surface;
};

// The five points are normalised pitch and decay pairs.
const std::vector<juce::Point<float>> fivePositions { { 0.15f, 0.3f }, { 0.35f, 0.7f }, { 0.5f, 0.45f }, { 0.7f, 0.2f }, { 0.85f, 0.6f } };

std::unique_ptr<juce::Component> surfaceStage (Scene& scene, size_t numShown, std::vector<int> selected, bool showList)
{
    // `numShown` must not exceed five, the number of points above. For example, 3 keeps the first
    // three.
    const std::vector<juce::Point<float>> shown (fivePositions.begin(), fivePositions.begin() + (long) numShown);
    auto stage = std::make_unique<Stage> (scene, std::make_unique<SurfaceFrame> (scene, shown, std::move (selected), showList));
    stage->inset = 0;
    return stage;
}

std::unique_ptr<juce::Component> combSurface (Scene& scene)
{
    // All five cursors are shown, the second and fourth are selected, and the list view is open.
    return surfaceStage (scene, 5, { 1, 3 }, true);
}

// The panel entries differ only in selection: none active, or three active with one or all three
// selected.
const Entries entries {
    { "multi-slider-three", { 320, 40 }, multiSliderOfThree, common::getUnitLookAndFeel },
    { "cursor-surface-comb", { 400, 300 }, combSurface, common::getUnitLookAndFeel },
    { "cursor-panel-none", { 400, 260 }, [] (Scene& scene) { return surfaceStage (scene, 0, {}, false); }, common::getUnitLookAndFeel },
    { "cursor-panel-one", { 400, 260 }, [] (Scene& scene) { return surfaceStage (scene, 3, { 1 }, false); }, common::getUnitLookAndFeel },
    { "cursor-panel-three", { 400, 260 }, [] (Scene& scene) { return surfaceStage (scene, 3, { 0, 1, 2 }, false); },
      common::getUnitLookAndFeel },
};

} // namespace
} // namespace tep::gallery
