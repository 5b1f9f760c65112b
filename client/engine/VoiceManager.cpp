/*
 * Assigns incoming notes to the sixteen output channels in Mono, Poly or MPE mode, and works out
 * each channel's pitch bend. startNote and noteOff fill and clear the Channel slots, and while
 * rotating they keep a voices list in start order. stealVoice frees a slot first when every
 * channel is busy. channelBend sums the channel's tuning offset, the interval between its input
 * and output keys, the wheel part for the mode and the glide offset. Mask and glide settings
 * arrive as atomic pending values that applyPendingMask and advanceClock take over, and the mono
 * voice's key and channel share one atomic word.
 */
#include "client/engine/VoiceManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace midiclient {

namespace {

constexpr std::uint16_t kKeepChannel = 0xFFFF;  // Channel Low "KEEP CHAN": notes stay on their input channel
constexpr std::uint32_t kNoMonoKey = 0xFFFF;

// The key goes in the low 16 bits (0xFFFF when no key is held) and the channel in bits 16..23, so
// both change together in one atomic store.
std::uint32_t packMono(int key, int channel)
{
    return (key < 0 ? kNoMonoKey : static_cast<std::uint32_t>(key)) |
           (static_cast<std::uint32_t>(channel & 0xFF) << 16);
}

// Negative values and values with bit 0x80 set, such as the 0x80 stealVoice passes, mean no output
// key was requested.
bool requested(int outKey) { return outKey >= 0 && (outKey & 0x80) == 0; }

}  // namespace

void Channel::reset()
{
    active = false;
    // An input key of 255 marks an empty channel, and channelBend then leaves out its tuning part.
    inputKey = outputKey = 255;
    tuningOffset = wheel = referenceFrequency = 0.0;
    glide.reset();
}

VoiceManager::VoiceManager(Tuning& tuning) : tuning(tuning), monoVoice(packMono(-1, 0))
{
    // Every channel's glide reads the same tuning and starts by following the shared glide.
    sharedGlide.tuning = &tuning;
    for (Channel& c : channels) {
        c.glide.tuning = &tuning;
        c.glide.shared = &sharedGlide;
        c.glide.followsShared = true;
    }
}

void VoiceManager::configure(int mode, int priority, bool receive, bool secondZone, bool plusBend, bool follow)
{
    voiceMode = std::clamp(mode, 0, 2);
    notePriority = std::clamp(priority, 0, 3);
    mpeReceive = receive;
    zone2 = secondZone;
    notePlusBend = plusBend;
    continuous = follow;
    // Rotating modes hand each note its own channel from the mask. MPE with receive on keeps each
    // note on its input channel.
    rotating = voiceMode == kVoiceModePoly || (voiceMode == kVoiceModeMPE && !mpeReceive);
    // The same channel set means one voice in Mono ("KEEP CHAN") and sixteen
    // in Poly: a mode change recounts it, whichever came first.
    recountChannels();
}

void VoiceManager::recountChannels()
{
    // KEEP CHAN is 0xFFFF, which counts 16 channels by popcount in Poly but only one voice in
    // Mono.
    channelCount = voiceMode == kVoiceModeMono && mask == kKeepChannel ? 1 : std::popcount(mask.load());
}

void VoiceManager::setPendingMask(std::uint16_t newMask)
{
    pending.store(newMask);
    // resetNeeded and mpeReconfigure are raised only when the mask really differs, but maskChanged
    // is raised on every call.
    if (newMask != mask) {
        resetNeeded = true;
        if (voiceMode == kVoiceModeMPE) mpeReconfigure = true;
    }
    maskChanged.store(true);
}

bool VoiceManager::applyPendingMask()
{
    // exchange clears the flag as it reads it, so each pending change is applied exactly once.
    if (!maskChanged.exchange(false)) return false;
    const std::uint16_t next = pending.load();
    const bool changed = next != mask.exchange(next);
    recountChannels();
    if (voiceMode == kVoiceModeMono && next == kKeepChannel)
        setMonoVoice(monoKey(), 0);
    else
        setMonoVoice(monoKey(), next ? 15 - std::countl_zero(next) : 0);
    return changed;
}

int VoiceManager::monoKey() const
{
    const std::uint32_t packed = monoVoice.load();
    return (packed & 0xFFFF) == kNoMonoKey ? -1 : static_cast<int>(packed & 0xFFFF);
}

int VoiceManager::monoChannel() const { return static_cast<int>(monoVoice.load() >> 16); }

void VoiceManager::setMonoVoice(int key, int channel) { monoVoice.store(packMono(key, channel)); }

int VoiceManager::outputKeyFor(int key, int requestedOutKey) const
{
    // Without note+bend the output key is the input key. With it, the output key is a valid
    // requested key or else the key nearest the tuned frequency.
    if (!notePlusBend) return key;
    if (requested(requestedOutKey)) return requestedOutKey;
    return tuning.nearestKey(tuning.current[key & 127]);
}

std::uint16_t VoiceManager::targetMask(int inChannel) const
{
    const std::uint16_t inUse = mask;
    // With KEEP CHAN the note stays on its own input channel.
    return inUse == kKeepChannel ? static_cast<std::uint16_t>(1u << (inChannel & 15)) : inUse;
}

std::uint16_t VoiceManager::noteOn(int inChannel, int key, int requestedOutKey, double offset, double time)
{
    return startNote(inChannel, key, requestedOutKey, offset, time, false);
}

std::uint16_t VoiceManager::handBack(int inChannel, int key, int requestedOutKey, double time)
{
    return startNote(inChannel, key, requestedOutKey, std::numeric_limits<double>::quiet_NaN(), time, true);
}

std::uint16_t VoiceManager::startNote(int inChannel, int key, int requestedOutKey, double offset, double time,
                                      bool handBack)
{
    key &= 127;
    inChannel &= 15;
    // handBack passes NaN, so its offset is taken from the tuning at this point.
    if (std::isnan(offset)) offset = tuning.tuningOffset(key);

    std::uint16_t target = 0;
    int glideChannel = inChannel;
    if (voiceMode == kVoiceModeMono) {
        // While a mono note sounds, a new note is only counted as held, and 0 tells the caller
        // that no channel was assigned.
        if (monoKey() >= 0) {
            // The sounding note stays; the new one is held all the same.
            ++sharedGlide.heldNotes;
            return 0;
        }
        target = targetMask(inChannel);
        monoOffset = offset;
        // The mono voice follows the input channel under KEEP CHAN and keeps its channel
        // otherwise.
        setMonoVoice(key, mask == kKeepChannel ? inChannel : monoChannel());
    } else if (rotating) {
        // A note no channel takes is held all the same: its note-off lowers the count.
        if (voiceCount >= channelCount || voiceCount >= 16) {
            ++sharedGlide.heldNotes;
            return 0;
        }
        int found = -1;
        // The search starts after the last channel used and reaches that channel itself last. For
        // example, with rotationIndex 3 and mask 0x00F0, channel 4 is tried first.
        for (int probe = 1; probe <= 16 && found < 0; ++probe) {
            const int c = (rotationIndex + probe) & 15;
            if ((mask >> c) & 1u && !channels[c].active) found = c;
        }
        if (found < 0) {
            ++sharedGlide.heldNotes;
            return 0;
        }
        rotationIndex = found;
        // Voices are appended in start order, so index 0 is the oldest; stealVoice's Last priority
        // relies on this.
        voices[voiceCount++] = Voice{key, found, offset, inChannel};
        target = static_cast<std::uint16_t>(1u << found);
        glideChannel = found;
    } else {
        target = static_cast<std::uint16_t>(1u << inChannel);
    }

    const int outKey = outputKeyFor(key, requestedOutKey);
    for (int c = 0; c < 16; ++c) {
        if (!((target >> c) & 1u)) continue;
        Channel& channel = channels[c];
        channel.active = true;
        channel.inputKey = key;
        channel.tuningOffset = offset;
        channel.outputKey = outKey;
        // The reference frequency is the tuned pitch at note-on, which mpeWheelPart uses when not
        // following the tuning continuously.
        channel.referenceFrequency = tuning.current[outKey & 127];
        // In MPE each new note starts with its channel's wheel at zero.
        if (voiceMode == kVoiceModeMPE) channel.wheel = 0.0;
    }

    if (voiceMode != kVoiceModeMono) sharedGlide.offset();
    channels[glideChannel].glide.start(key, time, handBack);
    sharedGlide.start(key, time, handBack);
    return target;
}

std::uint16_t VoiceManager::noteOff(int inChannel, int key)
{
    key &= 127;
    inChannel &= 15;
    std::uint16_t released = 0;
    if (voiceMode == kVoiceModeMono) {
        if (monoKey() == key) setMonoVoice(-1, monoChannel());
        // In Mono the note-off targets the mask even when the released key was not the sounding
        // one.
        released = targetMask(inChannel);
    } else if (rotating) {
        // Every voice matching both key and input channel is removed, and the copy keeps the rest
        // in start order.
        for (int i = 0; i < voiceCount;) {
            if (voices[i].key == key && voices[i].inChannel == inChannel) {
                released |= static_cast<std::uint16_t>(1u << voices[i].channel);
                std::copy(voices + i + 1, voices + voiceCount, voices + i);
                --voiceCount;
            } else {
                ++i;
            }
        }
    } else {
        released = static_cast<std::uint16_t>(1u << inChannel);
    }

    for (int c = 0; c < 16; ++c)
        if ((released >> c) & 1u) channels[c].glide.heldNotes = std::max(0, channels[c].glide.heldNotes - 1);
    // Mono channels go inactive only once no mono key remains, and any channel goes inactive only
    // if it still holds this key.
    if (voiceMode != kVoiceModeMono || monoKey() < 0) {
        for (int c = 0; c < 16; ++c)
            if ((released >> c) & 1u && channels[c].inputKey == key) channels[c].active = false;
    }
    // The held counts stop at zero, so an extra note-off cannot drive them negative.
    sharedGlide.heldNotes = std::max(0, sharedGlide.heldNotes - 1);
    return released;
}

void VoiceManager::releaseVoiceAt(int index)
{
    Channel& channel = channels[voices[index].channel];
    channel.active = false;
    channel.glide.heldNotes = std::max(0, channel.glide.heldNotes - 1);
    // The stolen key is still held: its own note-off lowers the shared count.
    std::copy(voices + index + 1, voices + voiceCount, voices + index);
    --voiceCount;
}

StealResult VoiceManager::stealVoice(int key, int inChannel, bool forceMono)
{
    key &= 127;
    inChannel &= 15;
    StealResult result;
    if (rotating && voiceMode != kVoiceModeMono) {
        // A voice is stolen only when the voices fill every counted channel.
        if (voiceCount < channelCount || voiceCount == 0) return result;
        int victim = -1;
        switch (notePriority) {
            // Last steals the oldest voice.
            case kPriorityLast: victim = 0; break;
            // First never steals, so the new note is dropped.
            case kPriorityFirst: break;
            case kPriorityLow:
            case kPriorityHigh: {
                const bool keepLow = notePriority == kPriorityLow;
                int chosen = 0;  // the oldest of the highest (Low) or lowest (High) held keys
                // Ties keep the earliest voice because the comparison is strict. Under Low, with
                // 60, 67 and 64 held, key 62 steals 67, while key 70 steals nothing.
                for (int i = 1; i < voiceCount; ++i)
                    if (keepLow ? voices[i].key > voices[chosen].key : voices[i].key < voices[chosen].key) chosen = i;
                const bool newKeyLoses = keepLow ? key > voices[chosen].key : key < voices[chosen].key;
                if (!newKeyLoses) victim = chosen;
                break;
            }
        }
        if (victim < 0) return result;
        const Channel& channel = channels[voices[victim].channel];
        result.outputKey = channel.outputKey;
        result.channel = voices[victim].channel;
        releaseVoiceAt(victim);
        return result;
    }
    if (voiceMode != kVoiceModeMono) return result;

    const int sounding = monoKey();
    if (sounding < 0) return result;
    bool take = false;
    switch (notePriority) {
        case kPriorityLast: take = true; break;
        // Low and High take over on equal keys as well, while First takes over only on the same
        // key.
        case kPriorityFirst: take = key == sounding; break;
        case kPriorityLow: take = key <= sounding; break;
        case kPriorityHigh: take = key >= sounding; break;
    }
    const int channelNumber = monoChannel();
    if (take) {
        Channel& channel = channels[channelNumber & 15];
        // An inactive channel has no stored output key, so the sounding input key stands in for
        // it.
        const int soundingOut = channel.active ? channel.outputKey : sounding;
        channel.active = false;
        // Its key is still held: the held-note count stays.
        result.monoOffset = monoOffset;
        setMonoVoice(-1, channelNumber);
        result.outputKey = soundingOut;
        // 255 means no channel unless forceMono asks for the mono channel.
        result.channel = forceMono ? channelNumber : 255;
        return result;
    }
    if (!forceMono) {
        // When the new note does not take over, the result names the output key and channel it
        // would use.
        result.outputKey = outputKeyFor(key, 0x80);
        result.channel = mask == kKeepChannel ? inChannel : channelNumber;
    }
    return result;
}

std::uint16_t VoiceManager::setWheel(int inChannel, double semitones)
{
    inChannel &= 15;
    // The shared wheel is stored in every mode, and channelBend uses it when no per-channel wheel
    // applies.
    wheel = semitones;
    const bool ownWheel =
        (voiceMode == kVoiceModeMPE && mpeReceive) || (voiceMode == kVoiceModeMono && mask == kKeepChannel);
    if (ownWheel) {
        channels[inChannel].wheel = semitones;
        return static_cast<std::uint16_t>(1u << inChannel);
    }
    for (int c = 0; c < 16; ++c)
        if ((mask >> c) & 1u) channels[c].wheel = semitones;
    return mask;
}

double VoiceManager::mpeWheelPart(const Channel& c) const
{
    const int o = c.outputKey & 127;
    const double w = c.wheel;
    const double h = continuous ? tuning.current[o] : c.referenceFrequency;
    // An unusable reference frequency or a non-finite wheel adds no bend.
    if (!(h > 0.0) || !std::isfinite(w)) return 0.0;
    // A per-note bend of whole semitones lands on the neighbouring keys' tuned pitches.
    auto pitchOf = [&](double step) {
        const int index = static_cast<int>(std::clamp(o + step, 0.0, 127.0));
        return 12.0 * std::log2(tuning.current[index] / h);
    };
    const double t = pitchOf(std::floor(w));
    const double u = pitchOf(std::ceil(w));
    const double frac = std::fabs(w - std::trunc(w));
    // The bend is interpolated between the tuned pitches of the neighbouring keys. In 12-TET on
    // key 60, w = 1.5 gives 1.5, and w = -0.5 gives (-1 - 0) × 0.5 + 0 = -0.5.
    return w >= 0.0 ? (u - t) * frac + t : (t - u) * frac + u;
}

double VoiceManager::channelBend(int channelNumber, bool includeGlide)
{
    Channel& c = channels[channelNumber & 15];
    double bend = 0.0;
    if (c.inputKey != 255) {
        const int i = c.inputKey & 127, o = c.outputKey & 127;
        // The tuning offset is the live value when following continuously and the note-on value
        // otherwise. The log2 term adds the interval from the output key's instrument frequency to
        // the input key's.
        bend += (continuous ? tuning.tuningOffset(i) : c.tuningOffset) +
                12.0 * std::log2(tuning.instrumentFrequency(i) / tuning.instrumentFrequency(o));
    }
    if (voiceMode == kVoiceModeMPE && mpeReceive)
        bend += mpeWheelPart(c);
    else if (voiceMode == kVoiceModeMono && mask == kKeepChannel)
        bend += c.wheel;
    else
        bend += wheel;
    // Mono bends with the shared glide and the other modes with each channel's own glide.
    if (includeGlide) bend += voiceMode == kVoiceModeMono ? sharedGlide.offset() : c.glide.offset();
    return bend;
}

void VoiceManager::setGlide(bool always, double seconds, double curve, double scaling)
{
    pendingGlide.always.store(always);
    pendingGlide.seconds.store(seconds);
    pendingGlide.curve.store(curve);
    pendingGlide.scaling.store(scaling);
    pendingGlide.changed.store(true);
}

void VoiceManager::applyPendingGlide()
{
    // The glide settings are applied only when setGlide has marked them changed, and they go to
    // the shared glide and all sixteen channel glides.
    if (!pendingGlide.changed.exchange(false)) return;
    auto apply = [&](GlideState& g) {
        g.always = pendingGlide.always.load();
        g.scaling = pendingGlide.scaling.load();
        g.setCurve(pendingGlide.curve.load());
        g.setTime(pendingGlide.seconds.load());
    };
    apply(sharedGlide);
    for (Channel& c : channels) apply(c.glide);
}

void VoiceManager::advanceClock(double now, double maxLead)
{
    applyPendingGlide();
    // A note later in the block than the block's clock starts its glide
    // after now: until the clock reaches its start the glide stands at its
    // start, not at a negative time that a fractional curve exponent cannot
    // raise. A start further ahead than a block can lead was left behind by a
    // clock that went back: that glide is over, not held at its start until
    // the clock comes round again.
    auto tick = [now, maxLead](GlideState& g) {
        if (!g.gliding) return;
        const double elapsed = now - g.startTime;
        // With maxLead 0.01, a start of 5.0 and now at 4.0, the elapsed time is -1, so the glide
        // counts as finished.
        g.elapsed = elapsed < -maxLead ? g.effectiveTime() : std::max(0.0, elapsed);
    };
    tick(sharedGlide);
    for (Channel& c : channels) tick(c.glide);
}

bool VoiceManager::isGliding(int channelNumber) const
{
    const GlideState& g = voiceMode == kVoiceModeMono ? sharedGlide : channels[channelNumber & 15].glide;
    // A glide still waiting for its start time does not count as gliding.
    return g.gliding && g.elapsed > 0.0;
}

bool VoiceManager::isKeySounding(int key, int channelNumber) const
{
    // Channel numbers 0..15 check that one channel; any other number searches all channels.
    if (channelNumber >= 0 && channelNumber <= 15)
        return channels[channelNumber].active && channels[channelNumber].inputKey == key;
    for (const Channel& c : channels)
        if (c.active && c.inputKey == key) return true;
    return false;
}

void VoiceManager::reset()
{
    for (Channel& c : channels) c.reset();
    sharedGlide.reset();
    voiceCount = 0;
    // The mono key is cleared but its channel is kept.
    setMonoVoice(-1, monoChannel());
    monoOffset = 0.0;
}

int bendValue(double semitones, double downRange, double upRange)
{
    if (!std::isfinite(semitones)) return 8192;
    const double s = std::clamp(semitones, -std::max(downRange, 0.0), std::max(upRange, 0.0));
    // A zero range in the bend's direction leaves the bend at centre.
    if (s < 0.0) return downRange > 0.0 ? static_cast<int>(std::trunc(s * 8192.0 / downRange + 8192.0)) : 8192;
    return upRange > 0.0 ? static_cast<int>(std::trunc(s * 8191.0 / upRange + 8192.0)) : 8192;
}

double wheelSemitones(int value, double downRange, double upRange)
{
    value = std::clamp(value, 0, 16383);
    // This is the inverse of bendValue: 0 gives -downRange, 8192 gives 0 and 16383 gives +upRange.
    if (value < 8192) return -(8192 - value) / 8192.0 * downRange;
    return (value - 8192) / 8191.0 * upRange;
}

}  // namespace midiclient
