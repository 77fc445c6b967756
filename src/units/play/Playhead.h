#pragma once

#include "engine/Buffers.h"
#include "engine/ModulatedValueReader.h"
#include "model/DoubleBufferedSnapshot.h"
#include "model/DynArray.h"
#include "model/Float.h"
#include "model/Notifier.h"
#include "units/play/Player.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace tep
{
class ActiveParameter;
class Document;
} // namespace tep

namespace tep::play
{

// One of the player's sixteen playheads: reads its parameters once per block, turns them into a
// play region with a crossfading envelope, runs its play/pause states and renders its two voices
// into the unit's outputs. Positions are source frames with 32 fractional bits. Everything runs
// on the audio thread but the editor's reads: the notifiers, the display snapshot, the voices'
// playing flags, shown positions and levels, and the idle position.
class Playhead
{
public:
    static constexpr int64_t oneFrame = int64_t { 1 } << 32;

    // The lengths of a playhead's envelope, as last given to its voices.
    struct Envelope
    {
        int64_t length = 0;       // E
        int64_t period = 0;       // P: from one loop start to the next
        int64_t fadeIn = 0;
        int64_t fadeOut = 0;
        float exponent = 1.0f;    // of the fades' easing
        int64_t fadeOutStart = 0; // E - fade-out
        int64_t loopEnd = 0;      // E - P: where a backward loop starts the next voice
        float fadeInRate = 0.0f;  // per frame
        float fadeOutRate = 0.0f;

        // From the lengths: the derived positions and the rates (1 / fade in frames, 10^7 for
        // fades under 10^-7 frames).
        static Envelope make (int64_t length, int64_t period, int64_t fadeIn, int64_t fadeOut, float exponent) noexcept;

        // The gain at t (from the region's start): 0 outside [0, E]; inside, the lesser of the
        // rise and the fall, eased by the exponent, then shaped as (2 - x) x.
        float gainAt (int64_t t) const noexcept;
        // Its two fades at t, each clamped to 0..1: the rise (1 without a fade-in) and the fall
        // (1 without a fade-out).
        float riseAt (int64_t t) const noexcept;
        float fallAt (int64_t t) const noexcept;

        // What makes the voices take a new envelope.
        bool sameShape (const Envelope& other) const noexcept
        {
            return length == other.length && fadeIn == other.fadeIn && fadeOut == other.fadeOut
                   && exponent == other.exponent;
        }
    };

    // What the editor draws of a playhead, published once per block.
    struct DisplaySnapshot
    {
        int64_t envelopeStart = 0, envelopeEnd = 0;
        int64_t length = 0, period = 0, fadeIn = 0, fadeOut = 0;
        float exponent = 1.0f;
        int64_t fadeOutStart = 0, loopEnd = 0;
        float fadeInRate = 0.0f, fadeOutRate = 0.0f;
        float pitch = 0.0f; // the last value read, in semitones, modulation included
        int64_t stoppedPosition = 0;
        bool hasStoppedPosition = false;
    };

    // One read position moving through the source inside a region, shaped by the envelope and
    // by a declick ramp. Two per playhead: loops and region changes crossfade between them.
    class Voice
    {
    public:
        explicit Voice (Playhead& owner) noexcept : playhead (owner) {}

        Voice (const Voice&) = delete;
        Voice& operator= (const Voice&) = delete;

        // Hands a playing voice the playhead's new bounds and envelope; a voice in the middle of
        // a loop crossfade, or outside the new region, keeps what it plays.
        void setRegion (int64_t start, int64_t end, const Envelope& envelope) noexcept;

        // Adds this block's frames into the source's render blocks; returns how many.
        int render (Player::Source& source, float speed, float targetGain) noexcept;

        // Fades a playing voice out over length (under a frame: stops it at once), from the
        // level it has now.
        void fadeOut (int64_t length) noexcept;
        // Turns a fade-out back into a fade-in at the same level, over fadeInLength.
        void fadeBackIn (int64_t fadeInLength) noexcept;
        void stop() noexcept { playing.store (false, std::memory_order_relaxed); }

        // Any thread.
        bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
        int64_t getShownPosition() const noexcept { return shownPosition.load (std::memory_order_relaxed); }
        float getLevel() const noexcept { return level.load (std::memory_order_relaxed); }

        // Audio thread, and tests.
        int64_t getPosition() const noexcept { return position; }
        int64_t getRegionStart() const noexcept { return regionStart; }
        int64_t getRegionEnd() const noexcept { return regionEnd; }
        bool isFading() const noexcept { return fading; }
        bool hasRamp() const noexcept { return rampLength.has_value(); }
        int64_t getRampLength() const noexcept { return rampLength.value_or (0); }
        int64_t getRampPosition() const noexcept { return rampPosition; }
        bool isRampFadingOut() const noexcept { return rampFadesOut; }
        int getOffset() const noexcept { return offset; }

    private:
        friend class Playhead;

        // Starts at the position in the region, at the block frame offset, with a fade-in ramp
        // of that length (none when absent or 0).
        void begin (int64_t start, int64_t newRegionStart, int64_t newRegionEnd, const Envelope& newEnvelope, int blockOffset,
                    std::optional<int64_t> fadeInRamp) noexcept;

        Playhead& playhead;
        int64_t regionStart = 0, regionEnd = 0;
        int64_t position = 0;
        bool outside = false;
        Envelope envelope;
        float jumpGain = 0.0f;
        bool jumpPending = false;
        int32_t offset = 0; // 0..64: the block frame at which the voice starts
        std::atomic<bool> playing { false };
        bool fading = false;
        int64_t rampPosition = 0;
        std::optional<int64_t> rampLength;
        bool rampFadesOut = false;
        std::atomic<float> level { 0.0f };
        std::atomic<int64_t> shownPosition { 0 };
    };

    // Binds the playhead's parameters (std::invalid_argument when one is missing) and sizes its
    // buffers for the output channels. Message thread.
    Playhead (Player& player, ProcessorSettings settings, Document& document, int index);
    ~Playhead();

    Playhead (const Playhead&) = delete;
    Playhead& operator= (const Playhead&) = delete;

    // Audio thread, once per block before any playhead is processed: follows the activity switch
    // and says whether the playhead needs rendering.
    bool prepare() noexcept;

    // Audio thread: reads the parameters, renders the voices and adds them into the outputs.
    // rank is this playhead's place among the numRendered ones rendered in this block.
    void process (Player::Source& source, int rank, int numRendered, IOBuffers<Float, 64>& block) noexcept;

    // Switches the fifteen readers, as the parameters' modulation counts them.
    void setParametersActive (bool active) noexcept;

    // Starts the voice that is not current at the block frame offset (0..64), at the envelope's
    // start (or end, backwards), at the stopped position when one is set, or at a random place of
    // the loop period. Waits while that voice still plays.
    void startVoice (int offset, bool random) noexcept;

    // Any thread: the next block starts again from the idle position, as after a new source
    // (the editor's stop action).
    void requestRestart() noexcept;

    // Editor reads, any thread.
    Notifier& getDisplayNotifier() noexcept { return displayNotifier; }
    Notifier& getStateNotifier() noexcept { return stateNotifier; }
    DisplaySnapshot getDisplaySnapshot() const { return display.read(); }
    const Voice& getVoice (int i) const noexcept { return *voices[(size_t) i]; }
    int getCurrentVoiceIndex() const noexcept { return currentVoice; }
    int64_t getIdlePosition() const noexcept { return idlePosition.load (std::memory_order_relaxed); }
    bool isResetPending() const noexcept { return reset.load(); }
    ActiveParameter& getActiveParameter() const noexcept { return *activeParameter; }
    // The play switch as the audio thread last read it (1 or 0).
    const ModulatedValueReader& getPlayReader() const noexcept { return readers[playReader]; }
    int getIndex() const noexcept { return index; }
    // Whether the playhead plays, as the audio thread last decided; the state notifier follows
    // every change. Read by the cursor's play button.
    const bool& getPlayState() const noexcept { return lastShouldPlay; }

    // Audio thread, and tests.
    int64_t getEnvelopeStart() const noexcept { return envelopeStart; }
    int64_t getEnvelopeEnd() const noexcept { return envelopeEnd; }
    int64_t getRegionLength() const noexcept { return regionLength; }
    const Envelope& getEnvelope() const noexcept { return envelope; }
    int64_t getDeclickLength() const noexcept { return declickLength; }
    bool isStopped() const noexcept { return stopped; }
    std::optional<int64_t> getStoppedPosition() const noexcept { return stoppedPosition; }
    float getCurrentSpeed() const noexcept { return currentSpeed; }
    float getChannelGain (int output) const noexcept { return channelGains[output]; }
    float getTargetChannelGain (int output) const noexcept { return targetChannelGains[output]; }

private:
    enum Reader
    {
        startReader,
        pitchReader,
        gainReader,
        globalGainReader,
        rateReader,
        positionReader,
        durationReader,
        fadeReader,
        declickReader,
        slantReader,
        easingReader,
        spreadReader,
        globalPlayReader,
        playReader,
        loopReader,
        numReaders
    };

    void readParameters (int64_t numFrames) noexcept;
    // The fade of a stop: the fade-out forwards, the fade-in backwards.
    int64_t stopLength() const noexcept;
    bool anyVoicePlaying() const noexcept;
    void mix (Player::Source& source, IOBuffers<Float, 64>& block, float targetGain) noexcept;
    void publishDisplay() noexcept;

    Voice& current() noexcept { return *voices[(size_t) currentVoice]; }
    Voice& other() noexcept { return *voices[(size_t) (1 - currentVoice)]; }

    Notifier displayNotifier, stateNotifier;
    Player& player;
    const ProcessorSettings settings;
    const int index;

    ActiveParameter* activeParameter;
    std::array<ModulatedValueReader, numReaders> readers;

    bool lastActive = false;

    // The playhead's own gain (linear), moved per sample.
    float gain = 0.0f, gainIncrement = 0.0f;

    // This block's geometry.
    int64_t envelopeStart = 0, envelopeEnd = 0, regionLength = 0;
    double regionFrames = 0.0;
    std::atomic<int64_t> idlePosition { 0 };
    float startValue = 0.0f, speed = 0.0f, levelDecibels = 0.0f, spread = 0.0f, pitch = 0.0f;
    Envelope newEnvelope;
    int64_t declickLength = 0;
    bool playing = false, loop = false;

    std::array<std::unique_ptr<Voice>, 2> voices;
    int currentVoice = 0;

    // A playhead starts stopped: only a switch of its play state starts it.
    bool pendingStart = false, pendingStartIsRandom = false, needsRender = false, stopped = true;
    std::atomic<bool> reset { false }, sourceChanged { false };
    std::optional<int64_t> stoppedPosition;

    DynBuffer<Float> mixBuffer;
    DynArray<float> targetChannelGains, channelGains, channelGainSteps;
    // Per output: the render block, or the sum in mixBuffer, that the mix reads.
    DynArray<const Float*> mixSources;
    // Where the mix runs the moving channel gains.
    DynArray<float> mixRows;
    // What the target channel gains were computed for; they change only with these.
    int weightsRank = -1, weightsCount = 0, weightsOutputs = 0;
    float weightsSpread = 0.0f;

    int64_t previousEnvelopeStart = 0, previousEnvelopeEnd = 0;
    Envelope envelope;

    DoubleBufferedSnapshot<DisplaySnapshot> display;

    bool lastShouldPlay = false;
    float previousStart = 0.0f;
    bool startTracked = false;
    float currentSpeed = 0.0f;

    friend class Player;
};

} // namespace tep::play
