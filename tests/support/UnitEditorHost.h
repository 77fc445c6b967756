#pragma once

#include "engine/Globals.h"
#include "engine/ModuleEditorWrapper.h"
#include "engine/UnitProcessorWrapper.h"
#include "files/FileManager.h"
#include "model/FloatParameter.h"
#include "support/DesktopMouse.h"
#include "support/MessageLoop.h"
#include "support/Noise.h"
#include "support/TestProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tep::test
{

// A registered unit type as the program holds it: a unit wrapper prepared for a rate and channel
// count (as many inputs as outputs), its processor driven block by block, and its editor shown
// through a module editor frame of a chosen size (the frame's container is the one the editor
// lays itself out by). The globals' undo manager is the unit document's. Message thread.
class UnitEditorHost
{
public:
    class NoSources : public ModulationSources
    {
    public:
        ModulationSource* findSourceById (int) override { return nullptr; }
    };

    // A signal given by channel and absolute sample index.
    using Signal = std::function<float (int channel, int64_t index)>;

    explicit UnitEditorHost (const ModuleDescription& type, int numChannels = 2, float sampleRate = 48000.0f)
        : unit (std::make_unique<common::UnitProcessorWrapper> (type, globals, fileManager, sources))
    {
        unit->setPlayConfigDetails (numChannels, numChannels, sampleRate, 64);
        unit->prepare (sampleRate);
        block = IOBuffers<Float, 64> (numChannels, numChannels);
        frame = std::make_unique<ModuleEditorWrapper> (*unit);
    }

    ~UnitEditorHost()
    {
        frame.reset();
        unit.reset();
    }

    // The frame (and so the container and the editor) at the size; the editor lays itself out.
    void show (int width, int height) { frame->setSize (width, height); }

    template <typename Editor = juce::Component>
    Editor& editor()
    {
        return dynamic_cast<Editor&> (*frame->getEditor());
    }

    template <typename Processor>
    Processor& processor()
    {
        return dynamic_cast<Processor&> (*unit->getProcessor());
    }

    // The control's bounds in the editor's coordinates.
    juce::Rectangle<int> inEditor (juce::Component& c)
    {
        return editor().getLocalArea (c.getParentComponent(), c.getBounds());
    }

    // A real click on the middle of the control, through the desktop, with the document's
    // pending values flushed before and after.
    void click (juce::Component& c)
    {
        document().flushParameterValues();
        {
            DesktopMouse mouse (*frame);
            mouse.click (frame->getLocalArea (c.getParentComponent(), c.getBounds()).getCentre());
        }
        document().flushParameterValues();
    }

    Document& document() { return unit->getDocument(); }
    FloatParameter& param (const juce::String& id) { return dynamic_cast<FloatParameter&> (*document().getParameter (id)); }

    float plain (const juce::String& id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Sets a plain value as a control does (listeners hear of it on the message thread).
    void set (const juce::String& id, float plainValue)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // Blocks of the signal through the unit, as its chain runs it; the block holds the last output.
    void run (int numBlocks, const Signal& signal)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < block.inputs.numChannels; ++c)
                for (int i = 0; i < 64; ++i)
                    block.inputs[c][i] = signal (c, next + i);
            next += 64;
            unit->process (block, midi);
        }
    }

    // Repeatable noise in -0.5 .. 0.5, different for every channel and sample.
    static float noise (int channel, int64_t index) { return 0.5f * test::noise (channel, (int) index); }

    // The undo manager's transaction names, newest first.
    juce::StringArray undoNames() { return globals.undoManager.getUndoDescriptions(); }

    // Lets asynchronous listeners and graphical notifiers catch up: the pending messages and every
    // poll of up to the interval (a graphical listener's poll waits for the next display refresh,
    // up to 17 ms, and a new timer may start up to a refresh early).
    static void settle (int pollIntervalMs = 40) { catchUp (pollIntervalMs + 40); }

    // The editor as it paints itself with its children.
    juce::Image snapshot()
    {
        auto& e = editor();
        return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    }

    Globals globals;
    juce::PropertySet settings;
    TestProcessor patch { nullptr };
    common::FileManager fileManager { settings, patch };
    NoSources sources;
    std::unique_ptr<common::UnitProcessorWrapper> unit;
    std::unique_ptr<ModuleEditorWrapper> frame;
    IOBuffers<Float, 64> block;
    juce::MidiBuffer midi;
    int64_t next = 0;
};

} // namespace tep::test
