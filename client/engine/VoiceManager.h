#pragma once
// Decides on which output channels each note sounds, which voice gives way
// when channels run out, and the pitch bend every channel needs (tuning
// offset, wheel, MPE per-note bend and glide). Used on the audio thread; only
// setPendingMask and setGlide may be called from other threads.

#include "client/engine/GlideState.h"
#include "client/engine/Tuning.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace midiclient {

struct Channel {
    virtual ~Channel() = default;
    virtual void reset();

    bool active = false;
    int inputKey = 255;  // 255: none
    int outputKey = 255;
    double tuningOffset = 0.0;  // semitones, captured at note-on
    double wheel = 0.0;         // semitones, per-channel bend of MPE input
    double referenceFrequency = 0.0;
    GlideState glide;
};

struct StealResult {
    int outputKey = -1;
    int channel = 255;  // 255: nothing to turn off
    double monoOffset = 0.0;
};

enum VoiceMode { kVoiceModeMono = 0, kVoiceModePoly = 1, kVoiceModeMPE = 2 };
enum NotePriority { kPriorityLast = 0, kPriorityFirst = 1, kPriorityLow = 2, kPriorityHigh = 3 };

class VoiceManager {
public:
    explicit VoiceManager(Tuning& tuning);

    // Settings the effect applies between blocks.
    void configure(int voiceMode, int notePriority, bool mpeReceive, bool zone2, bool notePlusBend, bool continuous);

    void setPendingMask(std::uint16_t mask);
    bool applyPendingMask();
    std::uint16_t channelMask() const { return mask; }
    std::uint16_t pendingMask() const { return pending.load(); }

    // Offset NaN: measure the key's tuning offset. requestedOutKey with bit 7
    // set: none requested. Answers the channels the note now sounds on.
    std::uint16_t noteOn(int inChannel, int key, int requestedOutKey, double offset, double time);
    // Mono: a held note sounds again when the note that took over from it is
    // released; it stays counted once and glides under Legato.
    std::uint16_t handBack(int inChannel, int key, int requestedOutKey, double time);
    // Rotating voices end only when both input channel and key match.
    std::uint16_t noteOff(int inChannel, int key);
    StealResult stealVoice(int key, int inChannel, bool forceMono);
    std::uint16_t setWheel(int inChannel, double semitones);
    double channelBend(int channel, bool includeGlide);

    void setGlide(bool always, double seconds, double curve, double scaling);
    // Moves the glides to the clock now. A glide may start up to maxLead
    // seconds after now (a note later in the block than the block's clock);
    // one further ahead means the clock went back (a host loop), and it ends.
    void advanceClock(double now, double maxLead);
    bool isGliding(int channel) const;
    bool isKeySounding(int key, int channel) const;
    void reset();

    bool takeResetNeeded() { return resetNeeded.exchange(false); }
    bool takeMpeReconfigure() { return mpeReconfigure.exchange(false); }
    bool isRotating() const { return rotating; }
    int monoKey() const;
    int monoChannel() const;
    const Channel& channel(int c) const { return channels[c & 15]; }

    // Held notes whose note-offs will not come (a key pressed again before
    // its release ends with one note-off): they count as held no longer.
    void forgetHeldNotes(int n) { sharedGlide.heldNotes = std::max(0, sharedGlide.heldNotes - n); }

private:
    void recountChannels();
    struct Voice {
        int key;
        int channel;  // output channel
        double offset;
        int inChannel;
    };

    std::uint16_t startNote(int inChannel, int key, int requestedOutKey, double offset, double time, bool handBack);
    void applyPendingGlide();
    int outputKeyFor(int key, int requestedOutKey) const;
    void setMonoVoice(int key, int channel);
    void releaseVoiceAt(int index);
    double mpeWheelPart(const Channel& c) const;
    std::uint16_t targetMask(int inChannel) const;

    Tuning& tuning;
    // The mask and the mode are the audio thread's; setPendingMask (any
    // thread) compares with them, and its marks meet the audio thread's
    // exchange: all atomic, so no mark set in between is lost.
    std::atomic<std::uint16_t> mask{1};
    std::atomic<std::uint16_t> pending{1};
    std::atomic<bool> maskChanged{false};
    Voice voices[16];
    int voiceCount = 0;
    std::atomic<std::uint32_t> monoVoice;  // key (low 16 bits, 0xFFFF none) and channel (high)
    double monoOffset = 0.0;
    int rotationIndex = -1;
    int channelCount = 1;  // voices the channel set holds in this mode
    int notePriority = kPriorityLast;
    std::atomic<int> voiceMode{kVoiceModeMono};
    Channel channels[16];
    bool notePlusBend = false;
    std::atomic<bool> resetNeeded{false};
    bool rotating = false;
    std::atomic<bool> mpeReconfigure{false};
    bool zone2 = false;
    bool continuous = false;
    bool mpeReceive = false;
    double wheel = 0.0;
    GlideState sharedGlide;

    // Glide settings handed over from other threads.
    struct PendingGlide {
        std::atomic<bool> changed{false};
        std::atomic<bool> always{false};
        std::atomic<double> seconds{0.0}, curve{0.0}, scaling{0.0};
    } pendingGlide;
};

// The 14-bit bend for semitones within the instrument's ranges.
int bendValue(double semitones, double downRange, double upRange);
// An incoming 14-bit bend in semitones of the wheel's ranges.
double wheelSemitones(int value, double downRange, double upRange);

}  // namespace midiclient
