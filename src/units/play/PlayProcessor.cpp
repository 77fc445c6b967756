/*
 * Runs the play unit: a sample file named by the document's "source" value is loaded by a
 * SampleLoader given this processor as its delegate, and the finished source is handed to the
 * player. Each 64-sample block either renders the player through the mixer, passes the input to
 * the recorder, or crossfades between the two while the record switch ramps. Load events and
 * relocations are passed on to the registered listeners. A path whose file is gone is searched for
 * under a few folders and, once found, written back into "source". The recorder reports back
 * through the recording callbacks, and a recording the player refuses at first is offered again
 * from process.
 */
#include "units/play/PlayProcessor.h"

#include "model/Document.h"
#include "model/FloatParameter.h"
#include "units/ProcessorFactory.h"
#include "units/UnitParameters.h"
#include "units/play/PlayDescription.h"

#include <algorithm>

namespace tep::play
{

// Members are built in the order listed; the wet callback renders the player into whatever block
// the mixer hands it. recordRampLength is 20 ms in samples and never under 1: 882 at 44.1 kHz, so
// a full record crossfade spans about 14 blocks of 64.
Processor::Processor (ProcessorSettings settingsToUse, Document& documentToUse, const juce::File& patchFolderToUse)
    : document (documentToUse),
      settings (settingsToUse),
      patchFolder (patchFolderToUse),
      sourceValue (documentToUse.getValueById (ids::source.toString())),
      mixer (settingsToUse.sampleRate, settingsToUse.numInputs, settingsToUse.numOutputs, documentToUse, ids::mix),
      globalPlay (findFloatParameter (documentToUse, ids::globalPlay)),
      recordParameter (findFloatParameter (documentToUse, ids::record)),
      recordReader (makeUnitReader (documentToUse, ids::record)),
      recorder (settingsToUse, *this),
      // In double: 0.02f would make 882 samples at 44.1 kHz into 881.
      recordRampLength (std::max ((int32_t) ((double) settingsToUse.sampleRate * 0.02), (int32_t) 1)),
      scratch (settingsToUse.numInputs, settingsToUse.numOutputs),
      player (settingsToUse, documentToUse, &collector),
      wet ([this] (IOBuffers<Float, 64>& block) { player.render (block); })
{
    formats.registerBasicFormats();
    sourceValue.addListener (this);

    // A stored path starts loading now.
    valueChanged (sourceValue);
    recorder.addListener (this);
}

// The loader goes first (its thread stops), then the player with its sources, the collector with
// what it holds, and the recorder with the recording.
Processor::~Processor()
{
    recorder.removeListener (this);
    sourceValue.removeListener (this);
    loader.reset();
}

//==============================================================================
void Processor::process (IOBuffers<Float, 64> buffers, juce::MidiBuffer&)
{
    // A recording the player refused in recordingFinished is offered again once per block until it
    // is taken.
    if (recordingPending.load (std::memory_order_relaxed) && player.tryHandOver (recorder.getRecordingSource()))
        recordingPending.store (false, std::memory_order_relaxed);

    // A change of the transport ends a running recording. Stored without the host's lock; the
    // parameter's notifier brings the change to its listeners.
    const auto isGlobalPlay = globalPlay.convertFrom0to1 (globalPlay.getValue()) > 0.0f;
    if (isGlobalPlay != lastGlobalPlay && recorder.isRecording())
    {
        recordParameter.setValue (recordParameter.convertTo0to1 (0.0f));
        recordParameter.notifyValueChanged();
    }
    lastGlobalPlay = isGlobalPlay;

    // Read once per block, so the reader is given the block rate, the sample rate divided by 64.
    const auto record = recordReader.getBoolValue (settings.sampleRate / 64.0f);

    if (record != lastRecord)
    {
        // The step carries the ramp from where it stands to its target over recordRampLength
        // samples, whatever the distance. A switch back at 0.5 with 882 samples gives −0.5 / 882
        // per sample, so a reversal midway still lasts the full length. The first step is taken at
        // once.
        recordRampStep = (record ? 1.0f - recordRamp : -recordRamp) / (float) recordRampLength;
        recordRamp += recordRampStep;
        lastRecord = record;
    }

    // At rest at 0 the player alone makes the output.
    if (recordRamp == 0.0f)
    {
        renderPlayer (buffers);
        return;
    }

    // While recording the unit passes its input.
    if (recordRamp == 1.0f)
    {
        recorder.recordInput (record, buffers);
        return;
    }

    const auto numOutputs = buffers.outputs.numChannels;
    // With no outputs there is nothing to crossfade, so the ramp drops to rest at 0 at once.
    if (numOutputs <= 0)
    {
        recordRamp = recordRampStep = 0.0f;
        return;
    }

    // Crossfade: the player renders on a copy of the input, which stays in the block.
    for (int c = 0; c < std::min (buffers.inputs.numChannels, scratch.inputs.numChannels); ++c)
        std::copy_n (buffers.inputs[c], 64, scratch.inputs[c]);
    // The player's block goes to scratch so that buffers still holds the input for the recorder
    // and for the blend below.
    renderPlayer (scratch);
    recorder.recordInput (false, buffers);

    for (int c = 0; c < numOutputs; ++c)
    {
        auto* out = buffers.outputs[c];
        const auto* played = scratch.outputs[c];
        // The blend weight per sample is recordRamp + step × (i + 1): a weight of 1 keeps the
        // input, and 0 keeps the player's output.
        for (int i = 0; i < 64; ++i)
            out[i] = played[i] + (out[i] - played[i]) * (recordRamp + recordRampStep * (float) (i + 1));
    }

    // Advanced by the block's 64 steps. Once it reaches or passes an end it is pinned exactly to 0
    // or 1, so the equality tests above pick the plain paths from the next block on.
    recordRamp += 64.0f * recordRampStep;
    if (recordRamp <= 0.0f || recordRamp >= 1.0f)
    {
        recordRamp = recordRamp <= 0.0f ? 0.0f : 1.0f;
        recordRampStep = 0.0f;
    }
}

void Processor::renderPlayer (IOBuffers<Float, 64>& block) noexcept
{
    mixer.process (block, wet);
}

//==============================================================================
void Processor::loadFile (const juce::String& path, bool resetRegion)
{
    // Linux file names are used as they are: no Unicode normalisation.
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    // A relative path becomes the empty file and is ignored.
    if (file == juce::File())
        return;

    resetRegionOnLoad = resetRegion;
    if (document.undoManager != nullptr)
        document.undoManager->beginNewTransaction ("load " + file.getFileName());
    // Setting the value is what starts the load, through valueChanged, and the undo transaction
    // opened above takes the change.
    sourceValue.setValue (file.getFullPathName());
}

void Processor::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    listeners.add (listener);

    // A listener added late is brought up to date at once: the running load's progress, the last
    // error, the last relocation and the current source.
    if (loader != nullptr)
        listener->loadProgress (loader->getShownProgress());
    if (lastError.has_value())
        listener->loadFailed (*lastError);
    if (relocation.has_value())
        listener->fileRelocated (relocation->first, relocation->second);
    if (const auto source = player.getSource())
        listener->sourceChanged (source);
}

void Processor::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
void Processor::valueChanged (juce::Value& value)
{
    // The relocation's own rewrite: the call that made it goes on with the file it found.
    if (rewritingSource || ! value.refersToSameSourceAs (sourceValue))
        return;

    // Each new path clears the last error and the file info before anything else can report.
    const auto path = sourceValue.toString();
    lastError.reset();
    fileInfo = {};
    requestedFile = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // A load still running would replace what "source" names now when it completes.
    loader.reset();

    // An empty path means no file: listeners see a load of nothing.
    if (path.isEmpty())
    {
        resetRegionOnLoad = false;
        listeners.call ([] (Listener& l) { l.loadStarted ({}, {}); });

        // The recording stays playable.
        if (recorder.getRecordedLength() == 0)
        {
            tellSourceChanged (nullptr);
            handOver (nullptr);
        }
        return;
    }

    // resolve may find a moved file elsewhere and may rewrite "source" on the way.
    const auto file = resolve (path);
    if (file == juce::File())
    {
        loadFailed (SampleLoader::notFoundText (path));
        return;
    }

    auto made = std::make_unique<SampleLoader> (file, formats, static_cast<SampleLoader::Delegate&> (*this), settings.sampleRate);
    // A loader that fails to start is dropped here, and loader stays empty.
    if (made->start())
        loader = std::move (made);
}

juce::File Processor::resolve (const juce::String& path)
{
    // An existing file is used as named; only a missing one is searched for.
    if (requestedFile.existsAsFile())
        return requestedFile;

    const auto found = findMovedFile (path, { patchFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                              juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                              juce::File::getSpecialLocation (juce::File::userDesktopDirectory) });
    // Nothing found, or the same file found: the requested file is returned unchanged.
    // valueChanged reports not-found only when that file is the empty one.
    if (! found.has_value() || *found == requestedFile)
        return requestedFile;

    const auto requested = requestedFile;
    requestedFile = *found;

    // "source" follows the file, so that the patch names it from now on; an undo in progress
    // refuses edits, and the load goes on without it.
    if (document.undoManager == nullptr || ! document.undoManager->isPerformingUndoRedo())
    {
        // The guard makes valueChanged ignore this rewrite, so the load already under way is not
        // restarted.
        const juce::ScopedValueSetter<bool> rewriting (rewritingSource, true);
        sourceValue.setValue (found->getFullPathName());
    }

    // Kept so that listeners added later also hear of it in addListener.
    relocation = std::pair { requested, *found };
    listeners.call ([&] (Listener& l) { l.fileRelocated (requested, *found); });
    return *found;
}

std::optional<juce::File> Processor::findMovedFile (const juce::String& path, const juce::Array<juce::File>& folders)
{
    juce::StringArray components;
    // Empty components, "." and ".." are dropped, so a tail can only name something under one of
    // the folders.
    for (const auto& c : juce::StringArray::fromTokens (path, "/", ""))
        if (c.trim().isNotEmpty() && c != "." && c != "..")
            components.add (c);

    // The longest tail is tried first, in each folder in turn. For /a/b/c.wav it tries a/b/c.wav
    // in every folder, then b/c.wav, then c.wav, and returns the first that exists.
    for (int k = 0; k < components.size(); ++k)
    {
        const auto tail = components.joinIntoString ("/", k);
        for (const auto& folder : folders)
        {
            if (folder == juce::File())
                continue;

            if (const auto candidate = folder.getChildFile (tail); candidate.existsAsFile())
                return candidate;
        }
    }

    return std::nullopt;
}

//==============================================================================
void Processor::loadStarted (const juce::File& file, const FileInfo& info, double& progress)
{
    fileInfo = info;
    listeners.call ([&progress] (Listener& l) { l.loadProgress (progress); });
    listeners.call ([&] (Listener& l) { l.loadStarted (file, info); });
}

void Processor::sourceLoaded (DynBuffer<Float>& samples, std::unique_ptr<ScopesProcessor> overview)
{
    // Listeners let go of the old source before the new one is built and handed over.
    tellSourceChanged (nullptr);

    std::shared_ptr<Player::Source> source;
    try
    {
        // The samples are moved in; on bad_alloc the load is reported as failed for lack of
        // memory.
        source = std::make_shared<Player::Source> (settings, std::move (samples), std::move (overview));
    }
    catch (const std::bad_alloc&)
    {
        loadFailed (SampleLoader::notEnoughMemoryText (requestedFile.getFullPathName()));
        return;
    }

    // Its work is done (the samples are taken): no progress to show any more.
    loader.reset();
    handOver (source);

    // The region's range becomes the source's length in seconds: 88200 frames at 44.1 kHz give
    // 2.0.
    if (std::exchange (resetRegionOnLoad, false))
        document.getValueById (ids::regionHrange.toString())
            .setValue ((double) source->getNumFrames() / (double) source->getSampleRate());

    tellSourceChanged (source);
}

void Processor::loadFailed (const juce::String& message)
{
    const auto text = message;
    lastError = text;
    // A failure leaves no source: the player is handed nullptr and listeners hear the source is
    // gone before they get the message.
    loader.reset();
    resetRegionOnLoad = false;
    tellSourceChanged (nullptr);
    handOver (nullptr);
    listeners.call ([&text] (Listener& l) { l.loadFailed (text); });
}

//==============================================================================
void Processor::recordingFinished (const std::shared_ptr<Player::Source>& recording) noexcept
{
    // Declared noexcept; a refused handover is only flagged here, and process retries it.
    if (! player.tryHandOver (recording))
        recordingPending.store (true, std::memory_order_relaxed);
}

void Processor::recordingStarted (ScopesProcessor&, std::atomic<int32_t>&)
{
    tellSourceChanged (nullptr);
}

void Processor::recordingStopped (const std::shared_ptr<Player::Source>& recording)
{
    // An undo step is opened only when there is a file name to clear.
    if (sourceValue.toString().isNotEmpty() && document.undoManager != nullptr)
        document.undoManager->beginNewTransaction ("record");

    tellSourceChanged (nullptr);
    listeners.call ([] (Listener& l) { l.loadStarted ({}, {}); });
    tellSourceChanged (recording);

    // Clearing "source" goes through valueChanged's empty-path branch, which keeps the recording
    // as long as the recorder reports a recorded length.
    sourceValue.setValue (juce::String());
    // Set without undo, so the range change stays out of the undo step.
    document.setValueWithoutUndo (ids::regionHrange.toString(),
                                  (double) recording->getNumFrames() / (double) recording->getSampleRate());
}

//==============================================================================
void Processor::handOver (std::shared_ptr<Player::Source> source)
{
    // Released here, outside the player's lock.
    auto previous = player.handOver (std::move (source));
    previous.reset();
}

void Processor::tellSourceChanged (const std::shared_ptr<Player::Source>& source)
{
    listeners.call ([&source] (Listener& l) { l.sourceChanged (source); });
}

// The folder is the patch's, read again at every relocation: the processor keeps the reference.
std::unique_ptr<ModuleProcessor> makeProcessor (ProcessorSettings settings, Document& document, const juce::File& patchFolder)
{
    return createUnitProcessor<Processor> (settings, document, patchFolder);
}

} // namespace tep::play
