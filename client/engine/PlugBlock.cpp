// Work between event blocks: the per-block step, the settings applier, the
// panic actions, the notify-key watch and the throttled glide and
// continuous-retune bends.
#include "client/engine/Plug.h"
#include "Libraries/PlugBase/MidiBytes.h"

#include "client/engine/OrvixClientBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace midiclient {

void Plug::processFloat(float** /*inputs*/, float** outputs, int32_t frames, double /*accumulate*/)
{
    blockStep(frames);
    // An instrument: silence on every output.
    for (int32_t c = 0; c < cEffect.numOutputs; ++c)
        if (outputs && outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0f);
}

void Plug::processDouble(double** /*inputs*/, double** outputs, int32_t frames, double /*accumulate*/)
{
    blockStep(frames);
    for (int32_t c = 0; c < cEffect.numOutputs; ++c)
        if (outputs && outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0);
}

double Plug::millisecondClock() { return nowSeconds() * 1000.0; }

void Plug::blockStep(int32_t frames)
{
    // The timed path does this work on its own timeline.
    if (timedActive.load()) return;
    applyBlockSettings(frames);
    // Both are taken: a dump the events sent must not count again in the next block.
    const bool changed = takeTuningChange();
    const bool dumped = std::exchange(eventsDumped, false) || changed;

    if (!mirroredPitchBendRetuning() || mirrors.bypass || !masterMirror) return;
    const VstTimeInfo* info = getTimeInfo(0);
    if (!info) return;
    const double throttle = std::max(1.0f, getPlain(kPBThrottle));
    const bool offline = isOffline() && info->sampleRate > 0.0;
    const double milliseconds = offline ? 1000.0 * info->samplePos / info->sampleRate : millisecondClock();
    stepBends(dumped, static_cast<std::int64_t>(std::floor(milliseconds / throttle)),
              offline ? info->samplePos / info->sampleRate : nowSeconds(), 0);
}

void Plug::applyBlockSettings(int32_t frames)
{
    // The panic dumps and the settings applier's dumps need the dump lock,
    // which the main thread holds while it opens, watches or closes a system
    // port: while it does, that work waits for a later block instead of the
    // audio thread.
    std::unique_lock<std::recursive_mutex> dumps(dumpMutex, std::try_to_lock);
    // This block's length first: the panic's messages are stamped inside it.
    blockFrames = frames;
    if (dumps.owns_lock()) handlePanicRequest();

    // The current tuning changes under the dump lock only: the editor's
    // export reads it under that lock from the UI thread.
    followMasterPresence(dumps);
    if (dumps.owns_lock() && parseReceivedSysex()) readCurrentTuning();
    if (dumps.owns_lock()) resetOnModeChange(outputList, offlineChanged.exchange(false), lastBlockFrame());
    if (dumps.owns_lock()) sendWaitingWaldorfKeys();
}

void Plug::followMasterPresence(const std::unique_lock<std::recursive_mutex>& dumps)
{
    const bool present = clientHasMaster(tuningClient);
    if (present != masterMirror && dumps.owns_lock()) {
        readCurrentTuning();
        masterMirror = present;
    }
}

bool Plug::takeTuningChange()
{
    pollNotifyKeys();
    return tuningChanged.take() && sendTuningDump(dumpRequested.take());
}

void Plug::stepBends(bool dumped, std::int64_t slot, double seconds, int delta)
{
    const bool sameSlot = throttleSlot.exchange(slot) == slot && slot != 0;
    if (dumped || continuousPending) {
        if (!sameSlot && continuousMirror.load()) sendContinuousBends(delta);
        continuousPending = sameSlot;
    }
    voices.advanceClock(seconds, noteLeadSeconds());
    if (!sameSlot) sendGlideBends(delta);
}

double Plug::noteLeadSeconds() const
{
    const double rate = getSampleRate() > 0.0f ? getSampleRate() : 44100.0;
    return std::max(static_cast<double>(blockFrames) / rate, getPeriod() / 1000.0);
}

void Plug::releaseAllSounding(VstEventList& out, int delta)
{
    for (int key = 0; key < 128; ++key) {
        for (int c = 0; c < 16; ++c)
            if ((sounding[key] >> c) & 1u)
                emitMidi(out, midi::kNoteOff | c, key, 0, delta, 0.0, kVstMidiEventIsRealtime);
        sounding[key] = 0;
        passedThrough[key] = 0;
    }
}

void Plug::resetOnModeChange(VstEventList& out, bool force, int delta)
{
    applierRunning = true;
    out.clear();

    Mirrors next;
    next.bypass = param(kBypass);
    next.masterPresent = masterMirror;
    next.method = paramInt(kRetuningMethod);
    next.voiceMode = std::clamp(paramInt(kVoiceMode), 0, 2);
    next.notePlusBend = param(kRetuneType);
    next.useMidiPB = param(kSysexPB);
    next.autoSendOn = paramInt(kAutoSendSysex) == kAutoSendOn;
    next.forceMono = param(kForceMono);
    next.mpeReceive = param(kMPEReceive);
    next.zone2 = param(kMPEZone);

    // Voice settings.
    const bool rotating = next.voiceMode == kVoiceModePoly || (next.voiceMode == kVoiceModeMPE && !next.mpeReceive);
    if (rotating != lastRotating || next.zone2 != lastZone2)
        mpeReconfigure = lastVoiceMode == kVoiceModeMPE;
    if (next.voiceMode != lastVoiceMode)
        mpeReconfigure = next.voiceMode == kVoiceModeMPE || lastVoiceMode == kVoiceModeMPE;
    if (rotating != lastRotating || next.notePlusBend != lastNotePlusBend || next.zone2 != lastZone2 ||
        next.voiceMode != lastVoiceMode)
        changedMark = true;
    voices.configure(next.voiceMode, paramInt(kNotePriority), next.mpeReceive, next.zone2, next.notePlusBend,
                     continuousMirror.load());
    if (voices.takeResetNeeded()) changedMark = true;
    if (voices.takeMpeReconfigure()) mpeReconfigure = true;
    lastRotating = rotating;
    lastNotePlusBend = next.notePlusBend;
    lastZone2 = next.zone2;
    lastVoiceMode = next.voiceMode;

    const bool bypassChanged = next.bypass != mirrors.bypass;
    const bool masterLeft = mirrors.masterPresent && !next.masterPresent;
    if (mirroredPitchBendRetuning()) {
        const bool same = !force && !bypassChanged && !masterLeft && next.method == mirrors.method &&
                          next.voiceMode == mirrors.voiceMode && next.notePlusBend == mirrors.notePlusBend &&
                          next.useMidiPB == mirrors.useMidiPB && next.forceMono == mirrors.forceMono;
        if (!same || changedMark) {
            changedMark = false;
            releaseAllSounding(out, delta);
            for (int c = 0; c < 16; ++c) emitShort(out, midi::kPitchBend | c, 0x00, 0x40, delta);
            // Queued timed events are not retuned yet: they stay queued and
            // meet the new settings when their time comes.
            forgetTimedNoteOffs();
            voices.reset();
            for (VstMidiEvent& slot : pendingMpe) slot.deltaFrames = -1;
        }
        if (mpeReconfigure) {
            mpeReconfigure = false;
            const int members = std::popcount(voices.pendingMask());
            auto configure = [&](int channel, int count) {
                emitShort(out, midi::kControlChange | channel, midi::kResetAllControllers, 0, 0);
                emitShort(out, midi::kControlChange | channel, midi::kRpnFine, 6, 0);
                emitShort(out, midi::kControlChange | channel, midi::kRpnCoarse, 0, 0);
                emitShort(out, midi::kControlChange | channel, midi::kDataEntry, count, 0);
            };
            if (next.voiceMode == kVoiceModeMPE && members > 0) {
                configure(next.zone2 ? 15 : 0, members);
            } else {
                configure(0, 0);
                configure(15, 0);
            }
        }
    }

    // The other methods cut their notes when they stop being the method.
    const int method = mirrors.method;
    if (method != kMethodMidiPB && (force || bypassChanged || masterLeft || next.method != method)) {
        if (method == kMethodFb01) {
            for (int i = 0; i < held.size(); ++i)
                if (held[i].outputKey >= 0)
                    emitFb01Note(out, delta, kVstMidiEventIsRealtime, held[i].channel, held[i].outputKey,
                                 held[i].offset, 0);
            held.clear();
            std::fill(sounding, sounding + 128, std::uint16_t{0});
        } else if (method != kMethodMtsSysex || !mirroredPitchBendRetuning()) {
            releaseAllSounding(out, delta);
            held.clear();
        }
        // Detune and FB-01 notes are retuned as they come out: their queued
        // events stay for the new settings.
        if (method != kMethodVstDetune && method != kMethodFb01) dropTimedQueue();
        forgetTimedNoteOffs();
    }

    // The dump follows the note-offs in the list: the released notes end in
    // the tuning they were played in.
    if ((method == kMethodMtsSysex || method == kMethodWaldorf) && bypassChanged) {
        if (next.bypass) {
            if (method == kMethodWaldorf)
                sendWaldorfDump(true, &out, delta);
            else
                sendMtsDump(true, &out, delta);
        } else {
            // The instrument held 12-TET while bypassed: it gets the whole
            // current tuning back (not only the keys of the last automatic
            // update), and the bends are measured from it again.
            tuning.takeCurrentAsInstrument();
            if (method == kMethodWaldorf)
                sendWaldorfDump(false, &out, delta);
            else
                sendMtsDump(false, &out, delta);
        }
    }

    sendToHost(out);
    out.clear();
    next.masterPresent = masterMirror;
    mirrors = next;
    tuning.instrumentHoldsDump = mirrors.method == kMethodMtsSysex;
    applierRunning = false;
}

void Plug::handlePanicRequest()
{
    const int action = panicRequest.exchange(-1);
    if (action < 0) return;
    const int delta = lastBlockFrame();
    if (action == 2) {
        tuning.resetInstrument();
        if (paramInt(kRetuningMethod) == kMethodWaldorf)
            sendWaldorfDump(true);
        else
            sendMtsDump(true);
        return;
    }
    if (action == 1) {
        resetOnModeChange(outputList, true, delta);
        outputList.clear();
        // The forced applier skips methods whose notes it does not own: all
        // keys the client sent go off here as well.
        releaseAllSounding(outputList, delta);
        held.clear();
        for (int c = 0; c < 16; ++c) emitShort(outputList, midi::kControlChange | c, midi::kAllNotesOff, 0, delta);
    } else {
        outputList.clear();
        for (int c = 0; c < 16; ++c) emitShort(outputList, midi::kPitchBend | c, 0x00, 0x40, delta);
    }
    sendToHost(outputList);
    outputList.clear();
}

void Plug::pollNotifyKeys()
{
    const int retuning = clientNotifyKeyForRetuning(tuningClient);
    const int dump = clientNotifyKeyForDump(tuningClient);
    if (lastRetuningKey.exchange(retuning) != retuning) tuningChanged.set();
    if (lastDumpKey.exchange(dump) != dump) {
        dumpRequested.set();
        tuningChanged.set();
    }
}

void Plug::sendContinuousBends(int delta)
{
    outputList.clear();
    const std::uint16_t mask = voices.pendingMask();
    for (int c = 0; c < 16; ++c) {
        if (!((mask >> c) & 1u)) continue;
        const int value = bendValue(voices.channelBend(c, false), getPlain(kInstPBDownRange), getPlain(kInstPBUpRange));
        emitShort(outputList, midi::kPitchBend | c, value & 0x7F, (value >> 7) & 0x7F, delta);
    }
    sendToHost(outputList);
    outputList.clear();
}

void Plug::sendGlideBends(int delta)
{
    outputList.clear();
    const std::uint16_t mask = voices.channelMask();
    for (int c = 0; c < 16; ++c) {
        if (!((mask >> c) & 1u) || !voices.isGliding(c)) continue;
        const int value = bendValue(voices.channelBend(c, true), getPlain(kInstPBDownRange), getPlain(kInstPBUpRange));
        if (isOffline())
            emitMidi(outputList, midi::kPitchBend | c, value & 0x7F, (value >> 7) & 0x7F, delta, 0.0, 0);
        else
            emitShort(outputList, midi::kPitchBend | c, value & 0x7F, (value >> 7) & 0x7F, delta);
    }
    sendToHost(outputList);
    outputList.clear();
}

}  // namespace midiclient
