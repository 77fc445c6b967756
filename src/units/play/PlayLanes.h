#pragma once

#include "units/play/Playhead.h"

#include <cstdint>

namespace tep::play
{

// The per-sample loops of a playhead's block, eight samples (or eight outputs) side by side in
// vector lanes; the widest vector unit the processor has is chosen when the program loads. Each
// does the arithmetic of its plain per-sample form, lane by lane in the same order, so that the
// results are those of the plain form. Audio thread; nothing allocates.

// gains[i] = envelope.gainAt (t + i × step) for i < n (n at most 64; gains holds 64, of which
// those up to the next multiple of eight may be written). A run that lies wholly in the
// envelope's flat top, or wholly outside it, is filled without a per-sample look, and a fade
// that stays at 1 over the run is not computed.
void envelopeGains (const Playhead::Envelope& envelope, int64_t t, int64_t step, int n, float* gains) noexcept;

// Limits gains[i] to a ramp's gain for each i < n (gains as above) whose ramp position
// r + i × distance (distance at least 0) is still under the ramp's length: the envelope's curve
// over the ramp with only a rise, or only a fall when it fades out, eased by the exponent. rate
// is 1 / length in frames, per frame.
void limitByRamp (float* gains, int n, int64_t r, int64_t distance, int64_t length, float rate, bool fadesOut,
                  float exponent) noexcept;

// Adds, into every channel's render block from frame offset on, the source's cubic read at
// position + i × step (32.32 frames) times gains[i], for i < n (offset + n at most 64). A read
// before the source's start, or closer than four frames to its end, adds nothing. The channels
// share the work of finding the reads.
void addCubicReads (Player::Source& source, int offset, int64_t position, int64_t step, int n,
                    const float* gains) noexcept;

// Adds a playhead's rendered block into the outputs (blocks of 64 samples one after another):
// output o gets c(o, i) × g(i) × voices[o][i], where the gain g and output o's channel gain
// c(o) move by gainIncrement and channelSteps[o] per sample, each a running sum from gain and
// channelGains[o] as a per-sample loop makes it. Leaves the channel gains where they end;
// returns where the gain ends. rows is room for mixRowsSize (numOutputs) floats, which the
// moving channel gains pass through (made resident beforehand, off the audio thread).
float mixPlayhead (const float* const* voices, float* outputs, int numOutputs, float gain, float gainIncrement,
                   float* channelGains, const float* channelSteps, float* rows) noexcept;

// How many floats mixPlayhead's rows need for the outputs.
int mixRowsSize (int numOutputs) noexcept;

} // namespace tep::play
