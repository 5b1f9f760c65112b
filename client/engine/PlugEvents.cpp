// The event road: every block of MIDI from the host is filtered, stamped with
// a time and rewritten by the selected retuning method into the output list.
#include "client/engine/Plug.h"
#include "Libraries/PlugBase/MidiBytes.h"

#include "Libraries/PlugBase/MidiMap.h"
#include "client/engine/OrvixClientBinding.h"
#include "Platform/os/Alerts.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace midiclient {

namespace {

// 0x80 is 128, one above the largest 7-bit key, so as a requested output key it means "no request"
// and cannot collide with any key from 0 to 127.
constexpr int kNoRequest = 0x80;

// Truncation loses a unit when a value that should be whole comes out a hair
// short (30 cents as 29.999999): snap first.
double snapToWhole(double value)
{
    // Only values within a millionth of an integer are snapped: 29.9999996 becomes 30, while 29.6
    // is returned unchanged for the caller to truncate to 29.
    const double nearest = std::round(value);
    return std::fabs(value - nearest) < 1e-6 ? nearest : value;
}

// Maps a frequency to the nearest equal-tempered key, with 440 Hz at key 69: 466.16 Hz gives 12 *
// log2(1.0595) + 69, about 70.
int nearestTwelveTet(double frequency)
{
    const double key = std::round(12.0 * std::log2(frequency / 440.0) + 69.0);
    // Results are clamped to 0..127. A zero frequency gives log2 of 0, which is minus infinity,
    // and a negative one gives NaN; both fall back to key 69.
    return std::isfinite(key) ? static_cast<int>(std::clamp(key, 0.0, 127.0)) : 69;
}

// A note-on with velocity 0 is not a note-on here; isNoteOff counts it as a release, as MIDI
// allows.
bool isNoteOn(int status, int velocity) { return (status & midi::kStatusMask) == midi::kNoteOn && velocity > 0; }
bool isNoteOff(int status, int velocity)
{
    return (status & midi::kStatusMask) == midi::kNoteOff ||
           ((status & midi::kStatusMask) == midi::kNoteOn && velocity == 0);
}

// The earliest frame among a block's events (0 for none).
int firstFrame(const VstEvents& events)
{
    // Starts at the int maximum so any event lowers it, and skips null slots. Events at frames 12
    // and 5 give 5, and a negative delta is raised to 0.
    int first = std::numeric_limits<int>::max();
    for (int i = 0; i < events.numEvents; ++i)
        if (const VstEvent* event = eventSlots(&events)[i]) first = std::min(first, event->deltaFrames);
    return first == std::numeric_limits<int>::max() ? 0 : std::max(0, first);
}

}  // namespace

// An injected clock takes precedence. Otherwise the steady clock is used, which never goes
// backwards, so only differences between two readings carry meaning.
double Plug::nowSeconds()
{
    if (clock) return clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// In real time, the frame offset becomes seconds after "now": delta 441 at 44100 Hz gives now +
// 0.01. A sample rate that is not positive falls back to 44100.
double Plug::eventTime(int deltaFrames, bool& available)
{
    const double rate = getSampleRate() > 0.0f ? getSampleRate() : 44100.0;
    available = true;
    // Offline rendering runs at no fixed speed, so the time comes from the host's song position
    // instead: (delta + samplePos) / sampleRate.
    if (isOffline()) {
        const VstTimeInfo* info = getTimeInfo(0);
        // The negated comparison also rejects a NaN rate. With no usable time, available is false
        // and handleMidi passes the event on unretuned.
        if (!info || !(info->sampleRate > 0.0)) {
            available = false;
            return 0.0;
        }
        return (deltaFrames + info->samplePos) / info->sampleRate;
    }
    return deltaFrames / rate + nowSeconds();
}

// ---- Emission -------------------------------------------------------------------------

void Plug::emitMidi(VstEventList& out, int status, int data1, int data2, int delta, double detune, int flags,
                    int noteLength, int noteOffset, int noteOffVelocity)
{
    // Notes take one of two forms. With the wrapper flag set, a tuned-note event carries the
    // detune as an unclamped float. Every other case becomes a MIDI event with whole cents.
    const int kind = status & midi::kStatusMask;
    if ((kind == midi::kNoteOff || kind == midi::kNoteOn) && getWrapperFlag()) {
        VstTunedNoteEvent note{};
        note.type = kVstTunedNoteType;
        note.byteSize = sizeof(VstTunedNoteEvent);
        note.deltaFrames = delta;
        const bool on = kind == midi::kNoteOn && data2 > 0;
        // Only a note-on with velocity above 0 sets the note-on bit, so a note-on with velocity 0
        // goes out as a release.
        note.flags = on ? (flags | VstTunedNoteEvent::kNoteOnBit) : (flags & ~VstTunedNoteEvent::kNoteOnBit);
        note.channel = static_cast<int16_t>(status & 0x0F);
        note.pitch = static_cast<int16_t>(data1 & 0x7F);
        note.tuning = static_cast<float>(detune);
        // Velocity is scaled to 0..1, and releases use noteOffVelocity rather than the data byte.
        note.velocity = (on ? data2 : noteOffVelocity) / 127.0f;
        note.length = 0;
        note.noteId = -1;
        out.add(reinterpret_cast<VstEvent*>(&note));
        return;
    }
    VstMidiEvent midi{};
    midi.type = midiType();
    midi.byteSize = sizeof(VstMidiEvent);
    midi.deltaFrames = delta;
    midi.flags = flags;
    midi.noteLength = noteLength;
    midi.noteOffset = noteOffset;
    midi.midiData[0] = static_cast<char>(status);
    midi.midiData[1] = static_cast<char>(data1 & 0x7F);
    midi.midiData[2] = static_cast<char>(data2 & 0x7F);
    // Cents are snapped, truncated toward zero and clamped to -64..63. For example, 30.0000001
    // gives 30, 45.7 gives 45, 80 gives 63, and NaN gives 0.
    const double cents = std::isfinite(detune) ? std::clamp(std::trunc(snapToWhole(detune)), -64.0, 63.0) : 0.0;
    midi.detune = static_cast<char>(cents);
    midi.noteOffVelocity = static_cast<char>(noteOffVelocity & 0x7F);
    out.add(reinterpret_cast<VstEvent*>(&midi));
}

// Builds a fresh three-byte event flagged realtime, with no detune or note lengths. sendBend uses
// it for the bends it generates.
void Plug::emitShort(VstEventList& out, int status, int data1, int data2, int delta)
{
    VstMidiEvent midi{};
    midi.type = midiType();
    midi.byteSize = sizeof(VstMidiEvent);
    midi.deltaFrames = delta;
    midi.flags = kVstMidiEventIsRealtime;
    midi.midiData[0] = static_cast<char>(status);
    midi.midiData[1] = static_cast<char>(data1 & 0x7F);
    midi.midiData[2] = static_cast<char>(data2 & 0x7F);
    out.add(reinterpret_cast<VstEvent*>(&midi));
}

// The incoming event with new bytes (time, flags and lengths kept).
void Plug::emitEvent(VstEventList& out, const VstMidiEvent& event, int status, int data1, int data2)
{
    // Frame, flags, lengths, detune and release velocity come from the incoming event. Only the
    // three bytes are replaced, with both data bytes masked to 7 bits.
    VstMidiEvent copy = event;
    copy.midiData[0] = static_cast<char>(status);
    copy.midiData[1] = static_cast<char>(data1 & 0x7F);
    copy.midiData[2] = static_cast<char>(data2 & 0x7F);
    out.add(reinterpret_cast<VstEvent*>(&copy));
}

// The timedOutput flag selects the container. Both forms carry a pointer to the caller's buffer
// together with its length, not a copy of the bytes inside the event.
void Plug::emitSysex(VstEventList& out, const unsigned char* bytes, int length, int delta, int flags)
{
    if (timedOutput.load(std::memory_order_relaxed)) {
        VstTimedDataEvent data{};
        data.type = kVstTimedDataType;
        data.byteSize = sizeof(VstTimedDataEvent);
        data.deltaFrames = delta;
        data.flags = flags;
        data.dataBytes = length;
        data.data = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
        out.add(reinterpret_cast<VstEvent*>(&data));
        return;
    }
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(VstMidiSysexEvent);
    sysex.deltaFrames = delta;
    sysex.flags = flags;
    sysex.dumpBytes = length;
    sysex.sysexDump = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    out.add(reinterpret_cast<VstEvent*>(&sysex));
}

// Sends a note as a 9-byte system-exclusive message. Byte 4 holds 0x10 with the channel in its low
// nibble, followed by the key, hundredths of a semitone above that key, and the velocity. A
// fraction of 0.25 gives 25 hundredths; 1.3 would give 130, which is clamped to 127.
void Plug::emitFb01Note(VstEventList& out, int delta, int flags, int channel, int key, double fraction, int velocity)
{
    // Above key 127's range the hundredths could reach a status byte.
    const int hundredths = static_cast<int>(std::clamp(std::trunc(snapToWhole(fraction * 100.0)), 0.0, 127.0));
    const unsigned char bytes[9] = {midi::kSysexStart,
                                    0x43,
                                    0x75,
                                    0x70,
                                    static_cast<unsigned char>(0x10 | (channel & 0x0F)),
                                    static_cast<unsigned char>(key & 0x7F),
                                    static_cast<unsigned char>(hundredths),
                                    static_cast<unsigned char>(velocity & 0x7F),
                                    midi::kSysexEnd};
    emitSysex(out, bytes, 9, delta, flags);
}

void Plug::sendToHost(VstEventList& list)
{
    // Empty lists are skipped, so the host is not called for a block that produced no output.
    if (list.getNumEvents() > 0) sendVstEventsToHost(list.getEvents());
}

void Plug::noteSent(int channel, int key, bool on)
{
    // Each key has a 16-bit mask with one bit per channel. A note-on for key 60 on channel 3 sets
    // 0x0008 in sounding[60]. Both indexes are masked, so out-of-range input cannot leave the
    // array.
    const auto bit = static_cast<std::uint16_t>(1u << (channel & 15));
    if (on)
        sounding[key & 127] |= bit;
    else
        sounding[key & 127] &= static_cast<std::uint16_t>(~bit);
}

// ---- processEvents ------------------------------------------------------------------------

int32_t Plug::processEvents(VstEvents* events)
{
    // A null block does nothing. Every path returns 1.
    if (!events) return 1;
    // Timed output takes every event in with its time; they wait for the
    // timed path's first step.
    if (timedOutput.load() || timedActive.load()) {
        receiveTimed(events);
        return 1;
    }

    VstEventList& out = outputList;
    // outputList is reused across blocks. While the applier runs, it is neither cleared nor sent
    // here (see the end of this method), so events build up until it is sent elsewhere.
    if (!applierRunning) out.clear();
    // The applier may send dumps: with the dump lock busy (see blockStep) the
    // new channels wait for a later call.
    std::unique_lock<std::recursive_mutex> dumps(dumpMutex, std::try_to_lock);
    // A master that arrived or retuned since the last block is heard on this
    // block's notes (a scale chosen on the beat of a chord), not a block late.
    followMasterPresence(dumps);
    // A tuning change taken here sets eventsDumped.
    if (takeTuningChange()) eventsDumped = true;
    const bool retuning = !mirrors.bypass && masterMirror && mirroredPitchBendRetuning();
    // The mode-change reset runs only while this call holds the dump lock. If the lock is busy,
    // the pending mask stays pending for a later block.
    if (retuning && dumps.owns_lock() && voices.applyPendingMask()) {
        // Its note-offs go before the block's events: a new note on a key
        // and channel it releases keeps sounding.
        resetOnModeChange(out, true, firstFrame(*events));
        out.clear();
    }
    // The lock covers only the master check and the reset; runEvents takes it again, per sysex
    // event and without waiting.
    if (dumps.owns_lock()) dumps.unlock();

    runEvents(events, out);
    if (!applierRunning) sendToHost(out);
    return 1;
}

void Plug::runEvents(VstEvents* events, VstEventList& out)
{
    MidiMap& learn = MidiMap::instance();
    // MIDI learn sees the whole block before any event is rewritten.
    if (learn.isLearning()) learn.processEvents(events, this);
    const bool live = !mirrors.bypass && masterMirror;
    const bool mpeIn = mirrors.voiceMode == kVoiceModeMPE && mirrors.mpeReceive;
    for (int i = 0; i < events->numEvents; ++i) {
        VstEvent* event = eventSlots(events)[i];
        if (!event) continue;
        VstMidiEvent midi{};
        if (takeMidi(*event, midi)) {
            // NaN as the known time tells handleMidi to work out the time from the event's delta
            // frames.
            handleMidi(out, midi, std::numeric_limits<double>::quiet_NaN(), *events);
        } else if (event->type == kVstSysExType || event->type == kVstTimedDataType) {
            // Without a master the client plays its own table, which these
            // messages retune. The tuning library changes under the dump lock
            // only; while it is busy, a later block parses the messages.
            if (!mirrors.bypass) {
                std::unique_lock<std::recursive_mutex> dumps(dumpMutex, std::try_to_lock);
                if (!dumps.owns_lock())
                    keepReceivedSysex(*event);
                else if (parseReceivedSysex(event))
                    readCurrentTuning();
            }
            // System-exclusive events are forwarded in every mode, whether or not they were
            // parsed.
            out.add(event);
        } else if (!live) {
            out.add(event);
        }
    }
    // A null "before" sends every bend still pending at the end of the block, whatever its frame.
    if (live && mpeIn) flushPendingMpe(out, nullptr);
}

bool Plug::takeMidi(const VstEvent& event, VstMidiEvent& midi) const
{
    // Plain MIDI events are copied whole. Timed MIDI events count only when timed output is on.
    // Every other type returns false and is left to the caller.
    if (event.type == kVstMidiType) {
        midi = reinterpret_cast<const VstMidiEvent&>(event);
    } else if (event.type == kVstTimedMidiType && timedOutput.load(std::memory_order_relaxed)) {
        // A timed event holds the fields of a MIDI event up to its bytes.
        midi = VstMidiEvent{};
        // Fields from detune onward stay zero from the value-initialisation above.
        std::memcpy(&midi, &event, offsetof(VstMidiEvent, detune));
    } else {
        return false;
    }
    // What passes on unchanged goes out in the form the output takes.
    midi.type = midiType();
    midi.byteSize = sizeof(VstMidiEvent);
    return true;
}

namespace {

// The bytes of a system-exclusive event (type 6 or 8).
std::pair<const unsigned char*, int> sysexBytes(const VstEvent& event)
{
    // Callers pass only these two types, so anything that is not a standard system-exclusive event
    // is read as a timed data event.
    if (event.type == kVstSysExType) {
        const auto& sysex = reinterpret_cast<const VstMidiSysexEvent&>(event);
        return {reinterpret_cast<const unsigned char*>(sysex.sysexDump), sysex.dumpBytes};
    }
    const auto& data = reinterpret_cast<const VstTimedDataEvent&>(event);
    return {reinterpret_cast<const unsigned char*>(data.data), data.dataBytes};
}

}  // namespace

void Plug::keepReceivedSysex(const VstEvent& event)
{
    // A null buffer is ignored, and a length of 0 or less gives no loop iteration.
    const auto [bytes, length] = sysexBytes(event);
    if (!bytes) return;
    // One slot per message: each starts at a start byte and runs to the next.
    for (int start = 0; start < length;) {
        int end = start + 1;
        while (end < length && bytes[end] != midi::kSysexStart) ++end;
        // Segments that do not begin with a start byte, or are longer than a slot, are skipped. A
        // 6-byte buffer with start bytes at 0 and 3 yields two 3-byte slots. A full queue counts
        // the loss for postDroppedSysexAlert.
        if (bytes[start] == midi::kSysexStart && end - start <= ReceivedSysex::kCapacity) {
            ReceivedSysex kept;
            kept.length = end - start;
            std::memcpy(kept.bytes, bytes + start, static_cast<std::size_t>(kept.length));
            if (!receivedSysex.push(kept)) droppedSysex.fetch_add(1, std::memory_order_relaxed);
        }
        start = end;
    }
}

bool Plug::parseReceivedSysex(const VstEvent* incoming)
{
    bool tuningMessage = false;
    ReceivedSysex kept;
    // Queued messages are parsed first, in the order they arrived, and then the incoming one, so a
    // tuning spread over several blocks is applied in order.
    while (receivedSysex.pop(kept))
        tuningMessage = clientParseMidiData(tuningClient, kept.bytes, kept.length) || tuningMessage;
    // The incoming event may be null, in which case the queue is only drained.
    if (incoming) {
        const auto [bytes, length] = sysexBytes(*incoming);
        tuningMessage = clientParseMidiData(tuningClient, bytes, length) || tuningMessage;
    }
    // Returns true only when some message carried a tuning and the client has no master; a
    // master's tuning is not read back here.
    return tuningMessage && !clientHasMaster(tuningClient);
}

void Plug::postDroppedSysexAlert()
{
    // exchange reads and resets the count in one step. Each loss is reported once, and losses that
    // arrive while posting go to the next alert.
    const int dropped = droppedSysex.exchange(0);
    if (dropped == 0) return;
    const std::string text = std::to_string(dropped) +
                             " received system-exclusive messages came faster than they could be taken in and "
                             "were lost: a tuning they carried may be partly applied.";
    Alerts::post(kAlertTitle, text.c_str());
}

void Plug::readTuningClient(const std::function<void(TuningClient*)>& read)
{
    // Unlike the audio path, this waits for the lock. Being recursive, it lets a thread that
    // already holds the lock call in again.
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    read(tuningClient);
}

void Plug::handleMidi(VstEventList& out, const VstMidiEvent& event, double knownTime, const VstEvents& block)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0];
    const int data1 = bytes[1] & 0x7F, data2 = bytes[2] & 0x7F;
    const bool live = !mirrors.bypass && masterMirror;

    // RPN tracking runs only while live, before any filtering, so a filtered or passed-through
    // controller still advances the tracker.
    if (live) trackRpn(bytes);
    // The learned Bypass controller applies every learned controller of its
    // block, and goes no further itself.
    if ((status & midi::kStatusMask) == midi::kControlChange && data1 == MidiMap::instance().controllerOf(kBypass)) {
        // The Bypass controller itself is not forwarded.
        MidiMap::instance().processEvents(&block, this);
        return;
    }
    if (!live) {
        // With emit false, retuneEvent only records which notes sound; the event then goes out as
        // received.
        retuneEvent(out, event, false, 0.0);
        out.add(reinterpret_cast<const VstEvent*>(&event));
        return;
    }

    // Filtered note-ons are dropped entirely. Note-offs are not checked here.
    if (isNoteOn(status, data2) && clientShouldFilterNote(tuningClient, data1, status & 0x0F)) return;
    // Bends queued at earlier frames go out before this event, and a wheel bend on a queued
    // channel may cancel its slot.
    if (mirrors.voiceMode == kVoiceModeMPE && mirrors.mpeReceive) flushPendingMpe(out, &event);
    bool available = true;
    const double time = std::isnan(knownTime) ? eventTime(event.deltaFrames, available) : knownTime;
    if (!available) {
        out.add(reinterpret_cast<const VstEvent*>(&event));
        return;
    }
    retuneEvent(out, event, true, time);
    // For MTS Sysex without bends, and for Waldorf, retuneEvent only tracks notes, so the original
    // event is added here. For Waldorf this puts it after the key message sent by trackHeldOnly.
    if ((mirrors.method == kMethodMtsSysex && !mirroredPitchBendRetuning()) || mirrors.method == kMethodWaldorf)
        out.add(reinterpret_cast<const VstEvent*>(&event));
}

// Pending per-note bends go out before any later event; a bend of the same
// channel that is not later than a pending one replaces it.
void Plug::flushPendingMpe(VstEventList& out, const VstMidiEvent* before)
{
    // A negative deltaFrames marks an empty slot. If the pending slot is at frame 10, an event at
    // frame 4 leaves it queued, while an event at 12 sends it first.
    for (int c = 0; c < 16; ++c) {
        VstMidiEvent& slot = pendingMpe[c];
        if (slot.deltaFrames < 0) continue;
        if (before) {
            const int status = static_cast<unsigned char>(before->midiData[0]);
            if ((status & midi::kStatusMask) == midi::kPitchBend && (status & 0x0F) == c &&
                before->deltaFrames <= slot.deltaFrames) {
                slot.deltaFrames = -1;
                continue;
            }
            if (slot.deltaFrames >= before->deltaFrames) continue;
        }
        out.add(reinterpret_cast<VstEvent*>(&slot));
        slot.deltaFrames = -1;
    }
}

// ---- RPN tracker --------------------------------------------------------------------------

// Only control changes make up or break a message: notes, bends and the like
// between its controllers (other voices playing on) leave it whole.
void Plug::trackRpn(const unsigned char* bytes)
{
    // States: 0 is idle, 1 means CC 100 came first, 2 means CC 101 with value 0 came first, 3
    // means a full parameter number is set, and 4 means the coarse pitch-bend range awaits CC 38.
    // Any other control change resets the state to 0.
    if ((bytes[0] & midi::kStatusMask) != midi::kControlChange) return;
    const int channel = bytes[0] & 0x0F, controller = bytes[1] & 0x7F, value = bytes[2] & 0x7F;
    const bool same = channel == rpn.channel;
    switch (rpn.state) {
        case 0:
            if (controller == 100) {
                // Rpn{1, channel, value, 0} stores CC 100's value as the parameter number while
                // waiting for CC 101.
                rpn = Rpn{1, channel, value, 0};
            } else if (controller == 101 && value == 0) {
                rpn = Rpn{2, channel, 0, 0};
            }
            return;
        case 1: rpn.state = same && controller == 101 && value == 0 ? 3 : 0; return;
        case 2:
            if (same && controller == 100) {
                rpn.parameter = value;
                rpn.state = 3;
            } else {
                rpn.state = 0;
            }
            return;
        case 3:
            // The state is reset before the data entry is handled, so each parameter selection
            // applies to at most one data-entry value.
            rpn.state = 0;
            if (!same || controller != 6) return;
            // Parameter 6 on channel 0 or 15 configures a zone. Values 1..15 enable MPE receive,
            // choose the zone from the channel, set the member count and give both bend ranges 48
            // semitones. A value of 0 turns receive off.
            if (rpn.parameter == 6 && (channel == 0 || channel == 15)) {
                if (value >= 1 && value <= 15) {
                    setPlain(kMPEReceive, 1);
                    setPlain(kMPEZone, channel == 0 ? 0 : 1);
                    setPlain(kMPEVoices, static_cast<float>(value));
                    setPlain(kPBUpRange, 48);
                    setPlain(kPBDownRange, 48);
                } else if (value == 0) {
                    setPlain(kMPEReceive, 0);
                }
            } else if (rpn.parameter == 0 && mirroredPitchBendRetuning() && mirrors.voiceMode == kVoiceModeMPE &&
                       mirrors.mpeReceive) {
                const int members = std::popcount(voices.channelMask());
                // Member channels run from 1 up to the member count in the lower zone, and from 15
                // - members to 14 in the upper zone. With 5 members, these are 1..5 and 10..14.
                const bool member =
                    mirrors.zone2 ? channel >= 15 - members && channel <= 14 : channel >= 1 && channel <= members;
                if (!member) return;
                // The coarse range is clamped to 0..96 and applied at once, so a missing CC 38
                // still leaves a whole-semitone range.
                const float range = static_cast<float>(std::clamp(value, 0, 96));
                setPlain(kPBUpRange, range);
                setPlain(kPBDownRange, range);
                rpn.semitones = value;
                rpn.state = 4;
            }
            return;
        case 4:
            rpn.state = 0;
            // Fine entry adds hundredths: 2 semitones with CC 38 at 50 gives 2.5. A fine value of
            // 0 is skipped because the coarse value already applied.
            if (same && controller == 38 && value != 0) {
                const float range = static_cast<float>(std::clamp(rpn.semitones + value / 100.0, 0.0, 96.0));
                setPlain(kPBUpRange, range);
                setPlain(kPBDownRange, range);
            }
            return;
        default: rpn.state = 0;
    }
}

// ---- Retuning ---------------------------------------------------------------------------------

void Plug::retuneEvent(VstEventList& out, const VstMidiEvent& event, bool emit, double time)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0], key = bytes[1] & 0x7F, velocity = bytes[2] & 0x7F;
    if (!emit) {
        // Bypassed or no master: the notes pass unchanged; remember what sounds,
        // and which notes a master that appears meanwhile must still let end.
        const auto bit = static_cast<std::uint16_t>(1u << (status & 0x0F));
        if (isNoteOn(status, velocity)) {
            noteSent(status & 0x0F, key, true);
            // passedThrough records notes sent unchanged, so bendNoteOff can still end them after
            // a master appears (see its stray note-off branch).
            passedThrough[key] |= bit;
        } else if (isNoteOff(status, velocity)) {
            noteSent(status & 0x0F, key, false);
            passedThrough[key] &= static_cast<std::uint16_t>(~bit);
        }
        return;
    }
    switch (mirrors.method) {
        case kMethodVstDetune: retuneByDetune(out, event); return;
        case kMethodFb01: retuneByFb01(out, event); return;
        case kMethodWaldorf: trackHeldOnly(out, event); return;
        case kMethodMtsSysex:
            if (!mirroredPitchBendRetuning()) {
                trackHeldOnly(out, event);
                return;
            }
            // MTS Sysex with pitch-bend retuning, and any method not listed, share the bend path.
            [[fallthrough]];
        default: retuneByBend(out, event, time); return;
    }
}

// MTS Sysex without bends and Waldorf: the notes pass; the held list and the
// sounding table follow them.
void Plug::trackHeldOnly(VstEventList& out, const VstMidiEvent& event)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0], channel = status & 0x0F, key = bytes[1] & 0x7F, velocity = bytes[2] & 0x7F;
    if (isNoteOn(status, velocity)) {
        // The held entry keeps the input key as its output key, with no offset.
        held.append(HeldNote{channel, key, key, velocity, 0.0});
        noteSent(channel, key, true);
        if (mirrors.method == kMethodWaldorf) sendWaldorfKey(out, key, event.deltaFrames, event.flags);
    } else if (isNoteOff(status, velocity)) {
        // removeAll ends every press of the key on that channel.
        held.removeAll(channel, key);
        noteSent(channel, key, false);
    }
}

void Plug::sendBend(VstEventList& out, int channel, int delta, bool pendingMpeSlot)
{
    // The channel's bend is converted with the instrument's bend ranges (not the input ranges used
    // for the wheel) and split into 7-bit LSB and MSB: 8192 goes out as 0x00, 0x40.
    const int value =
        bendValue(voices.channelBend(channel, true), getPlain(kInstPBDownRange), getPlain(kInstPBUpRange));
    emitShort(out, midi::kPitchBend | channel, value & 0x7F, (value >> 7) & 0x7F, delta);
    // In MPE receive, the same bend is queued again for frameAfter(delta), replacing any bend
    // already queued on that channel, and goes out when flushPendingMpe finds it due.
    if (pendingMpeSlot) {
        VstMidiEvent& slot = pendingMpe[channel & 15];
        slot = VstMidiEvent{};
        slot.type = midiType();
        slot.byteSize = sizeof(VstMidiEvent);
        slot.deltaFrames = frameAfter(delta);
        slot.flags = kVstMidiEventIsRealtime;
        slot.midiData[0] = static_cast<char>(midi::kPitchBend | channel);
        slot.midiData[1] = static_cast<char>(value & 0x7F);
        slot.midiData[2] = static_cast<char>((value >> 7) & 0x7F);
    }
}

void Plug::retuneByBend(VstEventList& out, const VstMidiEvent& event, double time)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0], kind = status & midi::kStatusMask, channel = status & midi::kChannelMask;
    const int data1 = bytes[1] & 0x7F, data2 = bytes[2] & 0x7F;
    const int mode = mirrors.voiceMode;
    const bool mpeIn = mode == kVoiceModeMPE && mirrors.mpeReceive;
    const int masterChannel = mirrors.zone2 ? 15 : 0;

    // A kind below note-off is not a status byte. A kind equal to the start byte covers every
    // system message, because masking leaves only the high nibble.
    if (kind < midi::kNoteOff || kind == midi::kSysexStart) {  // system messages
        out.add(reinterpret_cast<const VstEvent*>(&event));
        return;
    }
    if (kind == midi::kPolyPressure && mirrors.notePlusBend && mode != kVoiceModeMPE) {
        // Poly pressure goes to each active channel whose input key matches, using that voice's
        // output key. If no voice matches, it is dropped.
        for (int c = 0; c < 16; ++c) {
            const Channel& ch = voices.channel(c);
            if (ch.active && ch.inputKey == data1) emitEvent(out, event, midi::kPolyPressure | c, ch.outputKey, data2);
        }
        return;
    }
    if (mode == kVoiceModeMPE && !mirrors.mpeReceive) {
        if (kind == midi::kPolyPressure) return;
        // Kinds from control change up, pitch bend included, are moved to the master channel, so
        // bends in this mode never reach the wheel handling below.
        if (kind >= midi::kControlChange) {
            emitEvent(out, event, kind | masterChannel, data1, data2);
            return;
        }
    }
    if (mpeIn) {
        const int members = std::popcount(voices.channelMask());
        // Channels outside the zone pass unchanged. In the lower zone, the master channel 0 is not
        // "outside", so its controllers fall through to the handling below.
        const bool outside = mirrors.zone2 ? channel < 15 - members : channel > members;
        const bool masterNote =
            channel == masterChannel && (kind == midi::kNoteOff || kind == midi::kNoteOn || kind == midi::kPitchBend);
        if (outside || masterNote) {
            out.add(reinterpret_cast<const VstEvent*>(&event));
            return;
        }
    }
    if (isNoteOn(status, data2)) {
        bendNoteOn(out, event, time);
        return;
    }
    if (isNoteOff(status, data2)) {
        bendNoteOff(out, event, time);
        return;
    }
    if (kind == midi::kPitchBend) {
        // The 14-bit wheel value is rebuilt LSB-first and converted with the input bend ranges.
        // setWheel returns the channels whose bend must be resent.
        const double semitones = wheelSemitones(data1 | (data2 << 7), getPlain(kPBDownRange), getPlain(kPBUpRange));
        const std::uint16_t channels = voices.setWheel(channel, semitones);
        // In MPE receive, the resent bends move to frameAfter so they follow the events already
        // placed at that frame.
        const int delta = mpeIn ? frameAfter(event.deltaFrames) : event.deltaFrames;
        for (int c = 0; c < 16; ++c)
            if ((channels >> c) & 1u) sendBend(out, c, delta, false);
        return;
    }
    const std::uint16_t mask = voices.channelMask();
    const int low = paramInt(kChanLo);
    // In mono mode with a low channel below kChannelKeep, channel messages are moved to that
    // channel, but only while some voice channel is in the mask.
    if (mode == kVoiceModeMono && low < kChannelKeep && mask) {
        emitEvent(out, event, kind | low, data1, data2);
    } else if (mode == kVoiceModePoly && param(kCopyChanData) && kind != midi::kPolyPressure) {
        for (int c = 0; c < 16; ++c)
            if ((mask >> c) & 1u) emitEvent(out, event, kind | c, data1, data2);
    } else {
        out.add(reinterpret_cast<const VstEvent*>(&event));
    }
}

void Plug::bendNoteOn(VstEventList& out, const VstMidiEvent& event, double time)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int channel = bytes[0] & 0x0F, key = bytes[1] & 0x7F, velocity = bytes[2] & 0x7F;
    const int delta = event.deltaFrames;
    const int mode = mirrors.voiceMode;
    const bool mpeIn = mode == kVoiceModeMPE && mirrors.mpeReceive;
    const bool legatoMono = mode == kVoiceModeMono && !mirrors.forceMono;

    const StealResult stolen = voices.stealVoice(key, channel, mirrors.forceMono);
    // The key a legato take-over sent, which its note-off names later.
    int legatoKey = stolen.outputKey;
    // A channel of 255 means nothing was stolen.
    if (stolen.channel != 255) {
        if (!legatoMono) {
            // Outside legato mono, the stolen voice is ended before the new note starts.
            emitMidi(out, midi::kNoteOff | stolen.channel, stolen.outputKey, 0, delta, 0.0, event.flags);
            noteSent(stolen.channel, stolen.outputKey, false);
        } else {
            // In legato mono, the stolen channel gets a note-on instead, preferring the output key
            // already held for this input key, so the take-over keeps the pitch of a repeated
            // press.
            const int same = held.findKey(key);
            if (same >= 0 && held[same].outputKey >= 0) legatoKey = held[same].outputKey;
            emitMidi(out, midi::kNoteOn | stolen.channel, legatoKey, velocity, delta, 0.0, event.flags);
            noteSent(stolen.channel, legatoKey, true);
        }
    }
    // Without a request, voices choose the output key. MPE without receive reuses the output key
    // of an earlier press on the same channel and key; legato mono reuses one from any channel.
    int requested = kNoRequest;
    if (mode == kVoiceModeMPE && !mirrors.mpeReceive) {
        const int i = held.find(channel, key);
        if (i >= 0 && held[i].outputKey >= 0) requested = held[i].outputKey;
    } else if (legatoMono) {
        const int i = held.findKey(key);
        if (i >= 0 && held[i].outputKey >= 0) requested = held[i].outputKey;
    }
    const std::uint16_t channels =
        voices.noteOn(channel, key, requested, std::numeric_limits<double>::quiet_NaN(), time);
    int outputKey = key;
    bool first = true;
    for (int c = 0; c < 16; ++c) {
        if (!((channels >> c) & 1u)) continue;
        const int outKey = voices.channel(c).outputKey & 127;
        // The first channel's output key is the one the held entry records.
        if (first) outputKey = outKey;
        first = false;
        // The bend precedes the note-on so the note starts at the retuned pitch.
        sendBend(out, c, delta, mpeIn);
        emitMidi(out, midi::kNoteOn | c, outKey, velocity, delta, 0.0, event.flags);
        noteSent(c, outKey, true);
    }
    // When the legato take-over produced no new channel, the held entry records the key the
    // take-over sent.
    if (stolen.channel != 255 && legatoMono && channels == 0) outputKey = legatoKey;
    held.append(HeldNote{channel, key, outputKey, velocity, tuning.tuningOffset(outputKey)});
}

void Plug::bendNoteOff(VstEventList& out, const VstMidiEvent& event, double time)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0], channel = status & 0x0F, key = bytes[1] & 0x7F;
    const int releaseVelocity = bytes[2] & 0x7F;
    // The release keeps the form it arrived in. A note-on with velocity 0 goes out the same way,
    // with velocity 0; a note-off keeps its release velocity.
    const int offStatus = (status & midi::kStatusMask) == midi::kNoteOn ? midi::kNoteOn : midi::kNoteOff;
    const int delta = event.deltaFrames;
    const int mode = mirrors.voiceMode;
    const bool mpeIn = mode == kVoiceModeMPE && mirrors.mpeReceive;
    const bool legatoMono = mode == kVoiceModeMono && !mirrors.forceMono;

    const int entry = held.find(channel, key);
    // No held entry: a stray note-off, or the end of a note that went out
    // unchanged (before a master appeared). Neither may touch the voices, which
    // belong to other notes.
    if (entry < 0) {
        const auto bit = static_cast<std::uint16_t>(1u << channel);
        if (passedThrough[key] & bit) {
            passedThrough[key] &= static_cast<std::uint16_t>(~bit);
            emitEvent(out, event, status, key, releaseVelocity);
            noteSent(channel, key, false);
        }
        return;
    }
    // Only in mono mode is the released key checked against the one sounding; other modes leave
    // wasSounding false.
    const bool wasSounding = mode == kVoiceModeMono && voices.monoKey() == key;
    // Force Mono: a note that no longer sounds was ended when it was stolen (or
    // never started); its output key may now belong to the note that sounds.
    const bool alreadyEnded = mode == kVoiceModeMono && mirrors.forceMono && !wasSounding;
    const int heldOut = held[entry].outputKey;
    const std::uint16_t channels = voices.noteOff(channel, key);

    int heldBackChannel = -1, heldBackKey = -1;
    for (int c = 0; c < 16; ++c) {
        if (!((channels >> c) & 1u)) continue;
        int outKey;
        // MPE receive uses the held output key. Poly and MPE with note-plus-bend use the voice's
        // current key. Otherwise the held key is used, or the input key when none was stored.
        if (mpeIn)
            outKey = heldOut;
        else if ((mode == kVoiceModePoly || mode == kVoiceModeMPE) && mirrors.notePlusBend)
            outKey = voices.channel(c).outputKey;
        else
            outKey = heldOut >= 0 ? heldOut : key;
        outKey &= 127;
        // Legato mono defers its note-off, so it can be skipped if the next held note keeps the
        // same key and channel.
        if (legatoMono) {
            heldBackChannel = c;
            heldBackKey = outKey;
            continue;
        }
        if (alreadyEnded) continue;
        emitMidi(out, offStatus | c, outKey, offStatus == midi::kNoteOn ? 0 : releaseVelocity, delta, 0.0, event.flags,
                 0, 0, releaseVelocity);
        noteSent(c, outKey, false);
    }

    if (voices.isRotating()) {
        // One note-off ends every press of the key: the others leave the count too.
        const int dropped = held.removeAll(channel, key);
        if (dropped > 1) voices.forgetHeldNotes(dropped - 1);
    } else
        held.removeAt(entry);

    auto sendHeldBack = [&] {
        if (heldBackChannel < 0) return;
        emitMidi(out, offStatus | heldBackChannel, heldBackKey, offStatus == midi::kNoteOn ? 0 : releaseVelocity, delta,
                 0.0, event.flags, 0, 0, releaseVelocity);
        noteSent(heldBackChannel, heldBackKey, false);
    };

    // The method ends here when the mode is not mono, the released note was not sounding, or
    // nothing else is held; a deferred legato note-off is still sent.
    if (mode != kVoiceModeMono || !wasSounding || held.empty()) {
        if (legatoMono) sendHeldBack();
        return;
    }
    // Mono: the next held note by priority takes over.
    int next = held.size() - 1;
    const int priority = paramInt(kNotePriority);
    for (int i = 0; i < held.size(); ++i) {
        if (priority == kPriorityFirst) {
            next = 0;
            break;
        }
        if (priority == kPriorityLow && held[i].key < held[next].key) next = i;
        if (priority == kPriorityHigh && held[i].key > held[next].key) next = i;
    }
    HeldNote& note = held[next];
    if (mirrors.forceMono) {
        // The next note is restarted, and only on the first returned channel (the loop breaks).
        // Its held output key is updated so its own note-off names the right key.
        const std::uint16_t again = voices.handBack(note.channel, note.key, kNoRequest, time);
        for (int c = 0; c < 16; ++c) {
            if (!((again >> c) & 1u)) continue;
            const int outKey = voices.channel(c).outputKey & 127;
            sendBend(out, c, delta, false);
            emitMidi(out, midi::kNoteOn | c, outKey, note.velocity, delta, 0.0, event.flags);
            noteSent(c, outKey, true);
            note.outputKey = outKey;
            break;
        }
        return;
    }
    // Force Mono off: the instrument still holds that note; only bend to it.
    const int target = voices.monoChannel();
    // The deferred note-off is sent only if the next note's key or channel differs; otherwise that
    // note keeps sounding unbroken.
    if (note.outputKey != heldBackKey || target != heldBackChannel) sendHeldBack();
    const std::uint16_t again =
        voices.handBack(note.channel, note.key, note.outputKey >= 0 ? note.outputKey : kNoRequest, time);
    for (int c = 0; c < 16; ++c)
        if ((again >> c) & 1u) sendBend(out, c, delta, false);
}

void Plug::retuneByDetune(VstEventList& out, const VstMidiEvent& event)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0], kind = status & midi::kStatusMask, channel = status & midi::kChannelMask;
    const int key = bytes[1] & 0x7F, velocity = bytes[2] & 0x7F;
    if (isNoteOn(status, velocity)) {
        int outKey = key;
        // With transposing on, the key moves to the nearest equal-tempered key, and the detune
        // covers only what remains. A retuning of +1.3 semitones and an output key one higher
        // gives 30 cents. Without transposing, 130 cents is clamped to 63 in emitMidi.
        if (param(kVSTDetuneTranspose)) outKey = nearestTwelveTet(clientNoteToFrequency(tuningClient, key, channel));
        const double cents = (clientRetuningInSemitones(tuningClient, key, channel) - (outKey - key)) * 100.0;
        emitMidi(out, status, outKey, velocity, event.deltaFrames, snapToWhole(cents), event.flags, event.noteLength,
                 event.noteOffset);
        held.append(HeldNote{channel, key, outKey, velocity, 0.0});
        noteSent(channel, outKey, true);
        return;
    }
    if (isNoteOff(status, velocity)) {
        const int entry = held.find(channel, key);
        // The held entry lets the note-off reach the key the note-on was sent to. An unmatched
        // note-off uses the input key.
        const int outKey = entry >= 0 ? held[entry].outputKey : key;
        if (entry >= 0) held.removeAt(entry);
        // The release velocity is the note-off's own velocity byte.
        emitMidi(out, status, outKey, velocity, event.deltaFrames, 0.0, event.flags, event.noteLength, event.noteOffset,
                 velocity);
        noteSent(channel, outKey, false);
        return;
    }
    // Poly pressure is redirected only when transposing, because only then can the output key
    // differ from the input key.
    if (kind == midi::kPolyPressure && param(kVSTDetuneTranspose)) {
        const int entry = held.find(channel, key);
        emitMidi(out, status, entry >= 0 ? held[entry].outputKey : key, velocity, event.deltaFrames, 0.0, event.flags);
        return;
    }
    out.add(reinterpret_cast<const VstEvent*>(&event));
}

void Plug::retuneByFb01(VstEventList& out, const VstMidiEvent& event)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    const int status = bytes[0], channel = status & 0x0F;
    const int key = bytes[1] & 0x7F, velocity = bytes[2] & 0x7F;
    if (isNoteOn(status, velocity)) {
        // FB-01 always transposes to the nearest equal-tempered key, so the fraction is the
        // remainder above that key.
        int outKey = nearestTwelveTet(clientNoteToFrequency(tuningClient, key, channel));
        double fraction = snapToWhole(clientRetuningInSemitones(tuningClient, key, channel) - (outKey - key));
        // The hundredths byte can only raise a note, so a negative remainder moves the key one
        // lower. For example, -0.2 on key 61 becomes key 60 plus 0.8, i.e. 80 hundredths. At key
        // 0, the remainder is dropped instead.
        if (fraction < 0.0) {
            if (outKey == 0) {
                fraction = 0.0;
            } else {
                --outKey;
                fraction += 1.0;
            }
        }
        emitFb01Note(out, event.deltaFrames, event.flags, channel, outKey, fraction, velocity);
        held.append(HeldNote{channel, key, outKey, velocity, fraction});
        noteSent(channel, outKey, true);
        return;
    }
    if (isNoteOff(status, velocity)) {
        const int entry = held.find(channel, key);
        if (entry < 0) {
            // An unmatched release is sent for the input key with velocity 0 and no fraction.
            emitFb01Note(out, event.deltaFrames, event.flags, channel, key, 0.0, 0);
            return;
        }
        const HeldNote note = held[entry];
        held.removeAt(entry);
        // Velocity 0 marks the release. The key and fraction come from the held entry, so the
        // message matches the one that started the note.
        emitFb01Note(out, event.deltaFrames, event.flags, channel, note.outputKey, note.offset, 0);
        noteSent(channel, note.outputKey, false);
        return;
    }
    out.add(reinterpret_cast<const VstEvent*>(&event));
}

}  // namespace midiclient
