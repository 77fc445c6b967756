// Loads arbitrary bytes as a patch file through the file manager's road: size cap, XML text checks,
// version gate, conversion steps and every section. Whatever the bytes, the program must neither
// crash, hang nor leak; a refused load must show one error and leave the patch it had, to the
// byte, with its file; and the patch it ends with must still process a block into finite output.

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <unistd.h>

namespace
{

using tep::fuzz::fail;

struct Fixture
{
    Fixture()
    {
        processor = tep::fuzz::makeProcessor (settings);

        // Alerts are noted; the unsaved-changes question, should it come, is answered "No".
        auto& dialogs = processor->getFileManager().getDialogs();
        dialogs.showError = [this] (const juce::String& title, const juce::String& text) { errors.add (title + ": " + text); };
        dialogs.askToSave = [] (const juce::String&, auto answer) { answer (tep::common::FileManager::Dialogs::no); };
        dialogs.chooseFile = [] (auto&&...) { fail ("a chooser was opened"); };

        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
        buffer.setSize (2, 64);
        midi.ensureSize (1024);

        baseline = processor->getState().createCopy();
        processor->getStateInformation (baselineBytes);

        // Memory-backed where the system has it: every input is written once.
        const juce::File shm ("/dev/shm");
        const auto folder = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        input = folder.getChildFile ("tep-state-fuzzer-" + juce::String (::getpid()) + ".teptools");
    }

    ~Fixture() { input.deleteFile(); }

    void restoreBaseline()
    {
        auto copy = baseline.createCopy();
        if (const auto refusal = processor->setState (copy))
            fail ("the baseline patch no longer loads", *refusal);
        processor->getFileManager().setCurrentFile ({});
    }

    void processOneBlock()
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.1f * (float) (i + 17 * c)));
        midi.clear();
        processor->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    fail ("non-finite output after the load");
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::PropertySet settings;
    std::unique_ptr<tep::common::MainProcessor> processor;
    juce::StringArray errors;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::ValueTree baseline;
    juce::MemoryBlock baselineBytes;
    juce::File input;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    auto& processor = *f.processor;
    auto& files = processor.getFileManager();

    if (! f.input.replaceWithData (data, size))
        fail ("the input file could not be written");

    f.errors.clear();
    files.loadStateFromFile (f.input);

    if (f.errors.size() > 1)
        fail ("more than one error for one load", f.errors.joinIntoString ("\n"));

    const bool loaded = f.errors.isEmpty();
    if (loaded)
    {
        if (files.getCurrentFile() != f.input)
            fail ("a loaded file is not the current one");
    }
    else
    {
        // Not a patch, or refused: the patch is the one before, to the byte, and so is its file.
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        if (after != f.baselineBytes)
            fail ("a refused load changed the patch", f.errors[0] + "\n--- after:\n" + after.toString());
        if (files.getCurrentFile() != juce::File())
            fail ("a refused load changed the current file", f.errors[0]);
    }

    // The sections stay the live states of their processors.
    const auto state = processor.getState();
    if (state.getChildWithName ("units") != processor.getUnitChain().getDocument().state
        || state.getChildWithName ("modulations") != processor.getModulationChain().getDocument().state
        || state.getChildWithName ("input") != processor.getInputStage().getDocument().state
        || state.getChildWithName ("output") != processor.getOutputStage().getDocument().state)
        fail ("a section is no longer the live state of its processor");

    if (state["version"].toString() != "1.0.1" || state["minVersion"].toString() != "0.9")
        fail ("the installed patch is not stamped with the current version");

    f.processOneBlock();

    if (loaded)
        f.restoreBaseline();

    return 0;
}
