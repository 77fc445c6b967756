// The modulation sources' editors on real sources, at their panels' sizes: with the defaults and
// with one changed state each.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ChannelInfos.h"
#include "engine/ModulationTestSupport.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/peak/PeakDescription.h"

#include <utility>
#include <vector>

namespace tep::gallery
{
namespace
{

using Changes = std::vector<std::pair<const char*, float>>;

// A source of the type on the scene's globals with the parameters set to the plain values
// before its editor is built.
std::unique_ptr<juce::Component> sourceEditor (Scene& scene, const ModuleDescription& type, const Changes& changes)
{
    // Member order matters: probe comes before sources, which is built with it; sources comes
    // before source, which is a reference returned by sources.add; infos comes before editor.
    struct Holder : juce::Component
    {
        Holder (Scene& scene, const ModuleDescription& type, const Changes& changes)
            : sources (scene.getProcessor().getGlobals(), probe),
              source (sources.add (1, type))
        {
            // Each change is looked up by parameter id, and an id the document lacks is skipped
            // without error. The plain value is converted to the 0 to 1 range before it is set.
            // Since this happens before the editor exists, the editor starts out showing the
            // changed values.
            for (const auto& [id, plain] : changes)
                if (auto* parameter = source.getDocument().getParameter (id))
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));

            // The editor is built from the description on the source's processor and is given a
            // one-channel ChannelInfos.
            editor = type.createEditor (*source.getProcessor(), infos);
            addAndMakeVisible (*editor);
        }

        // Releases the editor, which refers to the source's processor, before the other members
        // go.
        ~Holder() override { editor.reset(); }

        // The editor fills the holder, so each entry's size is the size of that source's panel.
        void resized() override { editor->setBounds (getLocalBounds()); }

        test::SourceProbe probe;
        test::TestSources sources;
        ModulationSource& source;
        ChannelInfos infos { 1 };
        std::unique_ptr<juce::Component> editor;
    };
    return std::make_unique<Holder> (scene, type, changes);
}

// Entries come in pairs for each type: one with the defaults, and one with the listed parameters
// set to plain values (for example "hold" at 1.0 for peak).
const Entries entries {
    { "source-agitation", { 150, 150 }, [] (Scene& s) { return sourceEditor (s, agitation::description, {}); },
      common::getModulationLookAndFeel },
    { "source-agitation-unison", { 150, 150 },
      [] (Scene& s) { return sourceEditor (s, agitation::description, { { "multiplicity", 0.0f } }); },
      common::getModulationLookAndFeel },
    { "source-control", { 120, 150 }, [] (Scene& s) { return sourceEditor (s, control::description, {}); },
      common::getModulationLookAndFeel },
    { "source-control-delay-loop", { 120, 150 },
      [] (Scene& s) { return sourceEditor (s, control::description, { { "delay", 1.0f }, { "loop", 1.0f } }); },
      common::getModulationLookAndFeel },
    { "source-peak", { 180, 150 }, [] (Scene& s) { return sourceEditor (s, peak::description, {}); },
      common::getModulationLookAndFeel },
    { "source-peak-hold", { 180, 150 },
      [] (Scene& s) { return sourceEditor (s, peak::description, { { "hold", 1.0f } }); },
      common::getModulationLookAndFeel },
};

} // namespace
} // namespace tep::gallery
