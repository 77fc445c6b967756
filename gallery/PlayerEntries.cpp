// The player's sample overview on a real play unit: a generated 10 s file with a region and two
// playing playheads, and the view of a recording as it grows; the whole editor in both states.

#include "Gallery.h"
#include "Scene.h"

#include "engine/ChannelInfos.h"
#include "model/Document.h"
#include "units/DescriptionHost.h"
#include "ui/ResponsiveDesign.h"
#include "units/play/PlayDescription.h"
#include "units/play/PlayEditor.h"
#include "units/play/PlayProcessor.h"
#include "units/play/SampleOverview.h"
#include "units/play/SampleOverviewContent.h"
#include "units/play/SampleRecordOverview.h"

#include <cmath>

namespace tep::gallery
{
namespace
{

// Sample rate of both the play unit and the generated file. loadNotes and recordingView turn a
// sample index into seconds by dividing by it.
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// A stereo play unit at 48 kHz on the scene's globals, with its overview frame.
struct PlayUnit : juce::Component
{
    explicit PlayUnit (Scene& scene)
    {
        // The scene's globals go into the document before make is called, and make sets the unit
        // up at this rate on two channels.
        host.document.setGlobals (scene.getProcessor().getGlobals());
        host.make ((float) rate, 2);
    }

    // The editor and the frame are released before the processor they were given. The temporary
    // file is deleted only after the processor that was pointed at its path is gone.
    ~PlayUnit() override
    {
        editor.reset();
        frame.reset();
        host.processor.reset();
        file.deleteFile();
    }

    // Ten seconds of plucked notes, one every 1.25 s, the right channel a fifth above.
    void loadNotes()
    {
        // Ten seconds at 48 kHz gives 480000 frames on each of the two channels.
        const auto numFrames = (int) (10.0 * rate);
        juce::AudioBuffer<float> samples (2, numFrames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numFrames; ++i)
            {
                const auto t = (double) i / rate;
                // since is the time into the current note. floor(t / 1.25) is the note's index,
                // and each note raises the pitch by an eighth. At t = 3.0 s the index is 2, so
                // left is 220 × 1.25 = 275 Hz and right is 330 × 1.25 = 412.5 Hz. since is 0.5 s,
                // so the amplitude is 0.8 · e^-1.5 ≈ 0.18.
                const auto since = std::fmod (t, 1.25);
                const auto f = (c == 0 ? 220.0 : 330.0) * (1.0 + std::floor (t / 1.25) * 0.125);
                samples.setSample (c, i, (float) (0.8 * std::exp (-3.0 * since) * std::sin (twoPi * f * t)));
            }

        file = juce::File::createTempFile (".wav");
        juce::WavAudioFormat wav;
        // The writer is destroyed at the end of the if, which finishes and closes the file before
        // its path is handed to the unit. If no writer can be made, nothing is written.
        if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0) })
            writer->writeFromAudioSampleBuffer (samples, 0, numFrames);

        // Setting the source parameter to the file's path is followed by a wait. The message loop
        // runs in 5 ms steps while the processor reports loading, for at most 20 s.
        host.document.getValueById (play::ids::source.toString()).setValue (file.getFullPathName());
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (host.processor->isLoading() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // Renders numBlocks blocks through the host. Each sample comes from input, which is called
    // with a channel and a sample index.
    void run (int numBlocks, const std::function<float (int, int)>& input)
    {
        for (int b = 0; b < numBlocks; ++b)
            host.render (input);
    }

    void showFrame()
    {
        frame = std::make_unique<play::SampleOverview> (*host.processor, infos, nullptr);
        addAndMakeVisible (*frame);
    }

    // The whole editor in a container of its size, instead of the overview alone.
    void showEditor()
    {
        editor = std::make_unique<play::Editor> (*host.processor, infos);
        addAndMakeVisible (container);
        container.addAndMakeVisible (*editor);
    }

    void resized() override
    {
        // With the editor shown, the container and the editor both fill the unit. The overview's
        // content is either a sample view or a recording view, so both casts are tried. Whichever
        // one matches is rebuilt or refreshed after the new bounds are set.
        if (editor != nullptr)
        {
            container.setBounds (getLocalBounds());
            editor->setBounds (getLocalBounds());
            if (auto* view = dynamic_cast<play::SampleOverviewContent*> (editor->overview.getContent()))
                view->getWaveform().rebuild();
            if (auto* recording = dynamic_cast<play::SampleRecordOverview*> (editor->overview.getContent()))
                recording->refresh();
            return;
        }
        // This branch needs showFrame to have been called before the unit gets a size. Without it,
        // frame is null here.
        frame->setBounds (getLocalBounds());
        if (auto* view = dynamic_cast<play::SampleOverviewContent*> (frame->getContent()))
            view->getWaveform().rebuild();
        if (auto* recording = dynamic_cast<play::SampleRecordOverview*> (frame->getContent()))
            recording->refresh();
    }

    // The host holds the document and the processor built from the play description. The
    // constructor and loadNotes go through it.
    test::DescriptionHost<play::Processor> host { play::description };
    ChannelInfos infos { 2 };
    juce::File file;
    std::unique_ptr<play::SampleOverview> frame;
    ResponsiveDesign::ContainerComponent container;
    std::unique_ptr<play::Editor> editor;
};

// Loads the notes, then sets a region at 0.45 with duration 0.4 and a fade. It also turns on
// playhead 1 at 0.5 and global play. It then renders 900 silent blocks before building the view,
// so playback has run.
std::unique_ptr<juce::Component> fileView (Scene& scene, bool wholeEditor)
{
    auto unit = std::make_unique<PlayUnit> (scene);
    unit->loadNotes();
    unit->host.set ("region_position", 0.45f);
    unit->host.set ("region_duration", 0.4f);
    unit->host.set ("envelope_fade", 0.3f);
    unit->host.set ("active_1", 1.0f);
    unit->host.set ("start_1", 0.5f);
    unit->host.set ("global_play", 1.0f);
    if (wholeEditor)
        unit->host.set ("pitch_1", 7.0f);
    unit->run (900, [] (int, int) { return 0.0f; });
    if (wholeEditor)
        unit->showEditor();
    else
        unit->showFrame();
    return unit;
}

std::unique_ptr<juce::Component> recordingView (Scene& scene, bool wholeEditor)
{
    auto unit = std::make_unique<PlayUnit> (scene);
    if (wholeEditor)
        unit->showEditor();
    else
        unit->showFrame();
    // Recording is switched on only after the view exists, so the view is present while the
    // recording grows.
    unit->host.set ("record", 1.0f);
    int64_t n = 0;
    // n advances 64 per block, so 1500 blocks span 96000 samples, which is 2 s at 48 kHz.
    // Capturing n by value each block keeps the test signal continuous from block to block.
    for (int b = 0; b < 1500; ++b)
    {
        unit->host.render ([n] (int c, int i) {
            const auto t = (double) (n + i) / rate;
            // A 180 Hz tone under a 0.7 Hz swell. The channel index is added to the swell's phase,
            // so the two channels rise and fall differently.
            return (float) (0.6 * std::sin (twoPi * 0.7 * t + c) * std::sin (twoPi * 180.0 * t));
        });
        n += 64;
    }
    // Pumps the message loop for up to 5 s until the recorder's fed length reaches its recorded
    // length.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    auto& fed = unit->host.processor->getRecorder().getFedLength();
    while (fed.load() < unit->host.processor->getRecorder().getRecordedLength() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return unit;
}

// Each entry gives a name, a picture size and a factory called with the scene. The recording
// entries use the same sizes as their file counterparts.
const Entries entries {
    { "player-overview", { 600, 200 }, [] (Scene& s) { return fileView (s, false); } },
    { "player-overview-recording", { 600, 200 }, [] (Scene& s) { return recordingView (s, false); } },
    { "player-editor", { 600, 600 }, [] (Scene& s) { return fileView (s, true); } },
    { "player-editor-recording", { 600, 600 }, [] (Scene& s) { return recordingView (s, true); } },
};

} // namespace
} // namespace tep::gallery
