/*
 * Shows a recording as it grows: each notifier callback and each resize calls refresh, which reads
 * how many frames have reached the overview and stretches the waveform and the time axis over that
 * many seconds.
 */
#include "units/play/SampleRecordOverview.h"

#include "units/play/PlayProcessor.h"
#include "units/play/SampleOverviewContent.h"

namespace tep::play
{

SampleRecordOverview::SampleRecordOverview (Processor& processorToUse, const ChannelInfos& channelInfos,
                                            ScopesProcessor& overview, std::atomic<int32_t>& fedLengthToUse)
    : Notifier::GraphicalListener (this, 60, { &overview.notifier }),
      processor (processorToUse),
      recording (processorToUse.getRecorder().getRecordingSource()),
      fedLength (fedLengthToUse),
      waveform (overview, channelInfos, SampleOverviewContent::waveformSettings (0.5f, 2.0f)),
      timeAxis (SampleOverviewContent::timeAxisSettings())
{
    // Neither the view nor its children take clicks.
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (waveform);
    addAndMakeVisible (timeAxis);
    refresh();
}

SampleRecordOverview::~SampleRecordOverview() = default;

void SampleRecordOverview::resized()
{
    waveform.setBounds (getLocalBounds());
    timeAxis.setBounds (getLocalBounds());
    refresh();
}

void SampleRecordOverview::refresh()
{
    // Fed frames over the sample rate: 96000 frames at 48 kHz give a 2 s span.
    const auto seconds = (float) fedLength.load (std::memory_order_acquire) / processor.getSettings().sampleRate;
    waveform.timeRange = seconds;
    waveform.timeOffset = 0.0f;
    waveform.rebuild();
    waveform.repaint();
    // With nothing fed yet, the axis keeps its last range rather than take an empty one from 0 to
    // 0.
    if (seconds > 0.0f)
        timeAxis.setRange (juce::NormalisableRange<float> (0.0f, seconds, 0.0f, 1.0f));
    timeAxis.repaint();
}

} // namespace tep::play
