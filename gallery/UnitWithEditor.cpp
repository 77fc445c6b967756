/*
 * Builds a unit of the given type from the scene and prepares it for the scene's channel count and
 * sample rate in 64-sample blocks. A caller's function then sets up its document, and 200 blocks
 * of seeded noise run through it before it is wrapped in an editor frame. The second constructor
 * forwards to the first with a set-up that turns on four voices. setPlain turns plain values into
 * the 0..1 range that parameters take.
 */
#include "UnitWithEditor.h"

#include "model/FloatParameter.h"

namespace tep::gallery
{

UnitWithEditor::UnitWithEditor (Scene& scene, const ModuleDescription& type, const std::function<void (Document&)>& setUp)
    : unit (scene.makeUnit (type))
{
    unit->setPlayConfigDetails (Scene::numChannels, Scene::numChannels, Scene::sampleRate, 64);
    unit->prepare ((float) Scene::sampleRate);

    auto& document = unit->getDocument();
    setUp (document);
    document.flushParameterValues();

    IOBuffers<Float, 64> block (Scene::numChannels, Scene::numChannels);
    juce::MidiBuffer midi;
    // The fixed seed 47 gives the same noise, and so the same unit state, on every run; samples
    // lie in -0.25..0.25.
    juce::Random random (47);
    for (int b = 0; b < 200; ++b)
    {
        for (int c = 0; c < Scene::numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                block.inputs[c][i] = random.nextFloat() * 0.5f - 0.25f;
        unit->process (block, midi);
    }

    frame = std::make_unique<ModuleEditorWrapper> (*unit);
    addAndMakeVisible (*frame);
}

UnitWithEditor::UnitWithEditor (Scene& scene, const ModuleDescription& type, const juce::String& yPrefix,
                                std::array<Voice, 4> voices)
    : UnitWithEditor (scene, type, [&yPrefix, &voices] (Document& document) {
          for (int i = 0; i < 4; ++i)
          {
              const auto suffix = juce::String (i);
              setPlain (document, "active_" + suffix, 1.0f);
              setPlain (document, "pitch_" + suffix, voices[(size_t) i].pitch);
              document.getParameter (yPrefix + suffix)->setValueNotifyingHost (voices[(size_t) i].y);
          }
          setPlain (document, "spread", 0.5f);
      })
{
}

UnitWithEditor::~UnitWithEditor()
{
    frame.reset();
}

void UnitWithEditor::resized()
{
    frame->setBounds (getLocalBounds());
}

void UnitWithEditor::setPlain (Document& document, const juce::String& id, float value)
{
    // dynamic_cast on a reference throws std::bad_cast if the id names a parameter that is not a
    // FloatParameter.
    auto& p = dynamic_cast<FloatParameter&> (*document.getParameter (id));
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

} // namespace tep::gallery
