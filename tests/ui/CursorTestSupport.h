#pragma once

#include "engine/Globals.h"
#include "engine/ModulationTestSupport.h"
#include "model/FloatParameter.h"
#include "model/ModuleDocument.h"
#include "support/MessageLoop.h"
#include "support/ParameterHost.h"
#include "ui/Cursor.h"
#include "ui/SliderTestSupport.h"
#include "units/comb/CombDescription.h"

#include <memory>
#include <vector>

namespace tep::test
{

// What a unit editor is to its cursors: the outermost processor editor (the rubber band's
// host), 400 x 300, which records the wheel events and keys that reach it.
class CursorEditor : public EditorHost
{
public:
    explicit CursorEditor (juce::AudioProcessor& processor) : EditorHost (processor) { setSize (400, 300); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.push_back (key);
        return true;
    }

    std::vector<juce::KeyPress> keys;
};

// Records a cursor's listener calls, one text per call.
class CursorLog : public Cursor::Listener
{
public:
    void cursorPressed (Cursor&, const juce::MouseEvent&) override { calls.push_back ("pressed"); }
    void cursorReleased (Cursor&, const juce::MouseEvent&) override { calls.push_back ("released"); }
    void cursorDragged (Cursor&, bool elastic, float dx, float dy) override
    {
        calls.push_back (juce::String ("dragged ") + (elastic ? "elastic " : "") + juce::String (dx, 2) + " " + juce::String (dy, 2));
    }
    void cursorDeleteRequested (Cursor&) override { calls.push_back ("delete"); }
    void cursorWheelMoved (Cursor&, float delta) override { calls.push_back ("wheel " + juce::String (delta, 4)); }
    void cursorVisibilityChanged (Cursor&, bool visible) override { calls.push_back (visible ? "shown" : "hidden"); }
    void cursorMoved (Cursor&, float x, float y) override { calls.push_back ("moved " + juce::String (x, 1) + " " + juce::String (y, 1)); }
    void cursorSelectRequested (Cursor&) override { calls.push_back ("select"); }
    void cursorConnected (Cursor&, ModulationSource& source) override { calls.push_back ("connected " + juce::String (source.getId())); }

    juce::String last (const juce::String& word) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->startsWith (word))
                return *it;
        return {};
    }

    std::vector<juce::String> calls;
};

// Records the change gestures of a parameter: "begin" and "end".
class GestureLog : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { calls.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<juce::String> calls;
};

// A comb unit's document on the process-wide globals (its undo manager is theirs), with test
// modulation sources, and an editor of 400 x 300 holding cursors as the comb editor builds them:
// x "pitch_i", y "decay_i", third "gain_i", active "active_i"; shape 0, y inverted, white,
// diameter 12, growth 4, no margins. Every parameter is prepared for 48 kHz (750 blocks a second).
class CombCursors : public ParameterHost
{
public:
    CombCursors()
    {
        document.setGlobals (globals);
        for (auto* p : getParameters())
            if (auto* f = dynamic_cast<FloatParameter*> (p))
                f->prepare (48000.0f);
    }

    ~CombCursors() override
    {
        cursors.clear();
        editor.reset();
    }

    static Cursor::Settings editorSettings() { return { 0, false, true, juce::Colours::white, 12.0f, 4.0f, {} }; }

    FloatParameter& param (const juce::String& id) { return dynamic_cast<FloatParameter&> (*document.getParameter (id)); }

    // Sets a normalised value as a user edit would (the cursor hears of it asynchronously).
    void set (const juce::String& id, float normalised) { param (id).setValueNotifyingHost (normalised); }

    // A cursor of voice i covering the editor, with the voice switched on first unless asked otherwise.
    Cursor& add (int i, bool withThird = true, bool switchOn = true, Cursor::Settings settings = editorSettings(),
                 std::optional<SatelliteButton::Description> satellite = std::nullopt)
    {
        if (switchOn)
            set (comb::ids::active[(size_t) i].toString(), 1.0f);
        cursors.push_back (std::make_unique<Cursor> (
            settings, document, comb::ids::pitch[(size_t) i], comb::ids::decay[(size_t) i],
            withThird ? std::optional<juce::Identifier> (comb::ids::gain[(size_t) i]) : std::nullopt,
            std::optional<juce::Identifier> (comb::ids::active[(size_t) i]), satellite));
        auto& cursor = *cursors.back();
        cursor.addListener (&log);
        editor->addChildComponent (cursor);
        cursor.setBounds (editor->getLocalBounds());
        return cursor;
    }

    // Lets the cursors hear of the parameters' changes (asynchronous updates).
    static void settle() { deliverPendingMessages(); }

    Globals globals;
    SourceProbe probe;
    TestSources sources { globals, probe };
    ModuleDocument document { *this, sources, &globals.undoManager, comb::description.id, comb::makeParameters(),
                              comb::description.makeData() };
    std::unique_ptr<CursorEditor> editor = std::make_unique<CursorEditor> (*this);
    CursorLog log;
    std::vector<std::unique_ptr<Cursor>> cursors;
};

} // namespace tep::test
