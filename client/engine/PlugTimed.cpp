// The timed-output path, for a host that places the client's output by time
// and drives the thread and timing hooks (the VST3 adapter calls none of
// them). processEvents stamps each MIDI event with its sample position and
// hands it over through a lock-free inbox; the events wait in a time-ordered
// queue, and a note-on with a length leaves its note-off in a second one.
// When the timeline reaches them they are retuned and sent, each placed in
// the host's output block by the host's answer to
// audioMasterTimeOfSamplePosition: offline by renderOffline for the
// positions of each rendered block, in real time by the worker thread on the
// master's transport. A step back on the timeline (a loop) or a flush drops
// the queue and ends the held timed notes.
#include "client/engine/Plug.h"

#include "Libraries/PlugBase/MidiBytes.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "Platform/os/Alerts.h"
#include "client/engine/OrvixClientBinding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace midiclient {

namespace {

constexpr const char* kAutomationAlert =
    "Automation of tuning in Orvix Rareri detected during offline render.\n\n"
    "Please select \"Real-Time Export\" to correctly render tuning automation changes when using Orvix MIDI "
    "Client as a MIDI insert effect.";

// In the inbox: what was queued before it is dropped.
constexpr std::int64_t kFlushMark = std::numeric_limits<std::int64_t>::min();

bool startsNote(const VstMidiEvent& event)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(event.midiData);
    return (bytes[0] & midi::kStatusMask) == midi::kNoteOn && (bytes[2] & 0x7F) > 0;
}

}  // namespace

// ---- Hooks ------------------------------------------------------------------------------

void Plug::startThread() { start(); }

void Plug::setThreadRunning(bool running) { timedOutput.store(running); }

void Plug::setTimedSource(int64_t stopAt)
{
    int sources = timedSources.load();
    do {
        if (sources >= 2) return;
    } while (!timedSources.compare_exchange_weak(sources, sources + 1));
    // The first source sets the stop; a second one can only move it later.
    std::int64_t stop = stopPosition.load();
    while ((sources == 0 || stopAt > stop) && !stopPosition.compare_exchange_weak(stop, stopAt)) {}
}

void Plug::setHostPosition(int64_t position)
{
    hostPositionSeconds.store(nowSeconds());
    hostPosition.store(position);
    freeRunning.store(true);
}

void Plug::requestTimedFlush() { timedFlush.store(true); }

void Plug::armTimedRelease() { releaseCounter.store(kTimedReleaseBlocks); }

// ---- Taking events in (audio thread) ---------------------------------------------------------

void Plug::receiveTimed(VstEvents* events)
{
    MidiMap& learn = MidiMap::instance();
    if (learn.isLearning()) learn.processEvents(events, this);
    const VstTimeInfo* info = getTimeInfo(0);
    const std::int64_t blockStart = info ? std::llround(info->samplePos) : hostPosition.load();
    VstEventList& out = secondaryList;  // the timed step owns the main list
    out.clear();
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = eventSlots(events)[i];
        if (!event) continue;
        TimedMidi timed;
        if (takeMidi(*event, timed.event)) {
            timed.position = blockStart + timed.event.deltaFrames;
            // A flush asked for before this event drops only what came earlier.
            if (timedFlush.exchange(false)) {
                TimedMidi mark;
                mark.position = kFlushMark;
                if (!timedInbox.push(mark)) timedFlush.store(true);
            }
            timedInbox.push(timed);  // a full inbox drops the event
        } else if (event->type == kVstSysExType || event->type == kVstTimedDataType) {
            // The current frequencies belong to the timed step: it reads them again.
            if (!param(kBypass)) {
                std::unique_lock<std::recursive_mutex> dumps(dumpMutex, std::try_to_lock);
                if (!dumps.owns_lock())
                    keepReceivedSysex(*event);
                else if (parseReceivedSysex(event))
                    rereadTuning.store(true);
            }
            const bool sysex = event->type == kVstSysExType;
            const auto* bytes = reinterpret_cast<const unsigned char*>(
                sysex ? reinterpret_cast<const VstMidiSysexEvent*>(event)->sysexDump
                      : reinterpret_cast<const VstTimedDataEvent*>(event)->data);
            const int length = sysex ? reinterpret_cast<const VstMidiSysexEvent*>(event)->dumpBytes
                                     : reinterpret_cast<const VstTimedDataEvent*>(event)->dataBytes;
            emitSysex(out, bytes, length, event->deltaFrames, event->flags);
        }
    }
    sendToHost(out);
    out.clear();
}

// ---- Offline: the positions of each rendered block --------------------------------------------

void Plug::renderOffline(int64_t firstSample, int64_t lastSample, bool blockStart)
{
    timedActive.store(true);
    // The worker may be ending a real-time tick: this block's work then
    // waits for the next call, which handles every position up to its own.
    std::unique_lock<std::mutex> lock(timedMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const VstTimeInfo* info = getTimeInfo(0);
    const double rate = info && info->sampleRate > 0.0 ? info->sampleRate : getSampleRate();
    const Timeline timeline{rate > 0.0 ? rate : 44100.0, 0.0};

    // An armed release counts the master's blocks.
    const VstTimeInfo* master = clientTimeInfo(tuningClient, 0);
    if (blockStart && master && master->samplePos > lastMasterPosition) {
        lastMasterPosition = master->samplePos;
        int count = releaseCounter.load();
        if (count > 0 && releaseCounter.compare_exchange_strong(count, count - 1) && count == 1) {
            releaseCounter.store(-1);
            outputList.clear();
            endTimedNotes(firstSample, timeline);
            sendOutputList();
        }
    }
    if (!isOffline()) {
        // A render just ended: its tuning changes could not all be placed.
        // The alert is posted on the main thread (posting allocates).
        if (automationSeen) {
            automationSeen = false;
            automationAlert.set();
        }
        return;
    }
    if (offlineChanged.load()) renderUnderway = false;
    applyBlockSettings(static_cast<int32_t>(lastSample - firstSample + 1));
    prepareTimedStep(firstSample, timeline);
    renderPositions(firstSample, lastSample, timeline);
}

void Plug::renderPositions(std::int64_t from, std::int64_t upTo, const Timeline& timeline)
{
    const double throttle = std::max(1.0f, getPlain(kPBThrottle));
    const double samplesPerSlot = timeline.rate * throttle / 1000.0;
    for (std::int64_t p = from; p <= upTo;) {
        // Once per throttle slot (and at the block's start): the master's
        // tuning, then glides.
        const auto slot = static_cast<std::int64_t>(std::floor(static_cast<double>(p) / samplesPerSlot));
        sendOutputList();
        pollNotifyKeys();
        bool dumped = false;
        const bool pitchBend = mirroredPitchBendRetuning();
        if (tuningChanged.take()) {
            // A change from before the render is no automation.
            if (renderUnderway && (pitchBend || mirrors.method == kMethodVstDetune)) automationSeen = true;
            dumped = sendTuningDump(dumpRequested.take());
        }
        renderUnderway = true;
        if (pitchBend && !mirrors.bypass && masterMirror) stepBends(dumped, slot, timeline.seconds(p), hostFrameOf(p));
        const auto nextSlot = static_cast<std::int64_t>(std::ceil(static_cast<double>(slot + 1) * samplesPerSlot));
        const std::int64_t end = std::min(upTo, std::max(p, nextSlot - 1));
        releaseTimed(end, timeline);
        p = end + 1;
    }
    sendOutputList();
}

void Plug::postTimedAlerts()
{
    if (automationAlert.take()) Alerts::post(kAlertTitle, kAutomationAlert);
}

// ---- Real time: the worker thread ----------------------------------------------------------------

void Plug::run()
{
    if (!timedActive.load()) {
        // Only notices a change; the audio block acts on it.
        pollNotifyKeys();
        return;
    }
    if (isOffline()) return;  // renderOffline places every event of a render
    std::lock_guard<std::mutex> lock(timedMutex);
    const double throttle = std::max(1.0f, getPlain(kPBThrottle));
    setPeriod(static_cast<int32_t>(std::min(throttle, 10.0)));
    applyBlockSettings(blockFrames);
    const bool dumped = takeTuningChange();

    // The master's transport, or the host's position running on by our clock.
    const VstTimeInfo* master = clientTimeInfo(tuningClient, 0);
    const double rate = master && master->sampleRate > 0.0 ? master->sampleRate : getSampleRate();
    const double now = nowSeconds();
    std::int64_t position = master ? std::llround(master->samplePos) : 0;
    if (master && (master->flags & kVstTransportPlaying))
        freeRunning.store(false);
    else if (freeRunning.load())
        position = hostPosition.load() + std::llround((now - hostPositionSeconds.load()) * rate);
    const Timeline timeline{rate > 0.0 ? rate : 44100.0, now - static_cast<double>(position) / rate};

    outputList.clear();
    prepareTimedStep(position, timeline);
    // What falls before the next tick goes now; the host places it.
    const auto ahead = static_cast<std::int64_t>(std::ceil(getPeriod() * timeline.rate / 1000.0));
    releaseTimed(position + ahead - 1, timeline);
    sendOutputList();
    if (mirroredPitchBendRetuning() && !mirrors.bypass && masterMirror)
        stepBends(dumped, static_cast<std::int64_t>(std::floor(now * 1000.0 / throttle)), now, hostFrameOf(position));
}

// ---- The timed step (under timedMutex) --------------------------------------------------------------

void Plug::prepareTimedStep(std::int64_t from, const Timeline& timeline)
{
    outputList.clear();
    if (lastTimedFrom >= 0 && from < lastTimedFrom) flushTimedNow(from, timeline);  // a loop
    lastTimedFrom = from;
    flushTimedEvents(from, timeline);
    takeTimedInbox(from, timeline);
    std::unique_lock<std::recursive_mutex> dumps(dumpMutex, std::try_to_lock);
    if (dumps.owns_lock()) {
        const bool received = parseReceivedSysex();
        if (rereadTuning.exchange(false) || received) readCurrentTuning();
        sendWaitingWaldorfKeys();
    }
    // A new channel mask, which processEvents takes over outside this path.
    const bool retuning = !mirrors.bypass && masterMirror && mirroredPitchBendRetuning();
    if (retuning && dumps.owns_lock() && voices.applyPendingMask())
        resetOnModeChange(outputList, true, lastBlockFrame());
    sendOutputList();
}

void Plug::flushTimedEvents(std::int64_t at, const Timeline& timeline)
{
    const VstTimeInfo* info = getTimeInfo(0);
    const bool playing = info && (info->flags & kVstTransportPlaying);
    const bool stopped = hostPlaying && !playing;
    hostPlaying = playing;
    if (timedFlush.exchange(false) || stopped) flushTimedNow(at, timeline);
}

void Plug::takeTimedInbox(std::int64_t at, const Timeline& timeline)
{
    TimedMidi timed;
    while (timedInbox.pop(timed)) {
        if (timed.position == kFlushMark) {
            flushTimedNow(at, timeline);
            continue;
        }
        if (!timedQueue.insert(timed) || timed.event.noteLength <= 0 || !startsNote(timed.event)) continue;
        // The note's end, at its length.
        TimedMidi off = timed;
        off.position = timed.position + timed.event.noteLength;
        off.event.midiData[0] = static_cast<char>(midi::kNoteOff | (timed.event.midiData[0] & midi::kChannelMask));
        off.event.midiData[2] = static_cast<char>(timed.event.noteOffVelocity & 0x7F);
        off.event.noteLength = 0;
        timedNoteOffs.insert(off);
    }
}

void Plug::releaseTimed(std::int64_t upTo, const Timeline& timeline)
{
    const std::int64_t stop = stopPosition.load();
    const std::int64_t last = stop >= 0 ? std::min(upTo, stop - 1) : upTo;
    for (;;) {
        // At equal times a note ends before the next one starts.
        const bool offFirst = !timedNoteOffs.empty() &&
                              (timedQueue.empty() || timedNoteOffs.front().position <= timedQueue.front().position);
        TimedEvents& list = offFirst ? timedNoteOffs : timedQueue;
        if (list.empty() || list.front().position > last) break;
        const TimedMidi due = list.front();
        list.popFront();
        emitTimed(due, timeline);
    }
    if (stop >= 0 && stop <= upTo) {
        // The sources stop: their held notes end there, later events go.
        flushTimedNow(stop, timeline);
        timedSources.store(0);
        stopPosition.store(-1);
    }
}

void Plug::emitTimed(const TimedMidi& due, const Timeline& timeline)
{
    VstMidiEvent event = due.event;
    event.deltaFrames = hostFrameOf(due.position);
    // Its block was taken apart when it was queued: the event is its own block.
    VstEvents one{};
    one.numEvents = 1;
    one.events[0] = reinterpret_cast<VstEvent*>(&event);
    handleMidi(outputList, event, timeline.seconds(due.position), one);
}

void Plug::flushTimedNow(std::int64_t at, const Timeline& timeline)
{
    dropTimedQueue();
    endTimedNotes(at, timeline);
    releaseCounter.store(-1);
}

void Plug::endTimedNotes(std::int64_t at, const Timeline& timeline)
{
    for (int i = 0; i < timedNoteOffs.size(); ++i) {
        TimedMidi off = timedNoteOffs[i];
        off.position = at;
        emitTimed(off, timeline);
    }
    timedNoteOffs.clear();
}

void Plug::forgetTimedNoteOffs()
{

    for (int i = 0; i < timedNoteOffs.size(); ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(timedNoteOffs[i].event.midiData);
        held.removeAll(bytes[0] & midi::kChannelMask, bytes[1] & 0x7F);
    }
    timedNoteOffs.clear();
    releaseCounter.store(-1);
}

int Plug::hostFrameOf(std::int64_t position)
{
    return static_cast<int>(callHost(audioMasterTimeOfSamplePosition, 0, static_cast<intptr_t>(position)));
}

void Plug::sendOutputList()
{
    sendToHost(outputList);
    outputList.clear();
}

}  // namespace midiclient
