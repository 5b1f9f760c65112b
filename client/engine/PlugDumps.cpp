// When and where tuning dumps go: the dump decision after a tuning change,
// full dumps and the Waldorf per-key updates.
#include "client/engine/Plug.h"

#include "client/engine/OrvixClientBinding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace midiclient {

DumpSettings Plug::dumpSettings()
{
    DumpSettings s;
    s.sysexMode = paramInt(kSysexMode);
    s.deviceId = paramInt(kSysexDeviceID1);
    s.bank = paramInt(kTuningBankNum);
    s.program = paramInt(kTuningProgNum);
    s.realTime = param(kSysexRealTime);
    s.twoByte = param(kScaleOctByteFormat);
    s.fixedChecksum = param(kSysexChecksum);
    s.singleLimit = paramInt(kSingleLimit);
    s.channelLow = paramInt(kChanLo);
    s.channelHigh = paramInt(kChanHi);
    s.microwave = param(kWaldorfModel);
    s.name = dumpState.lastName;
    return s;
}

// Dumps of the current tuning are held back while bypassed; 12-TET always goes.
bool Plug::sendDumpBytes(const unsigned char* bytes, int length, bool always, VstEventList* into, int delta)
{
    if (length <= 0 || (!always && param(kBypass))) return true;
    // A failed message is not retried, and the rest of its dump is not sent.
    if (openPortIndex.load() >= 0 && port) return sendToPort(bytes, length);
    if (into) {
        emitSysex(*into, bytes, length, delta);
        return true;
    }
    sendList.clear();
    emitSysex(sendList, bytes, length);
    sendToHost(sendList);
    sendList.clear();
    return true;
}

bool Plug::sendMtsDump(bool twelveTet, VstEventList* into, int delta)
{
    DumpSettings s = dumpSettings();
    int form = s.sysexMode == kSysexBulkSingle ? kSysexBulk : s.sysexMode;
    unsigned char buffer[kLargestDump];
    int key = 0;
    do {
        const int length = buildTuningSysex(buffer, form, s, tuning.current, key, nullptr, twelveTet);
        if (length == 0) break;
        if (!sendDumpBytes(buffer, length, twelveTet, into, delta)) return false;
    } while (form == kSysexSingleNote && key < 128);
    rememberDumpSent(twelveTet);
    return true;
}

void Plug::collectExportSysex(std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    const DumpSettings s = dumpSettings();
    const int form = s.sysexMode == kSysexBulkSingle ? kSysexBulk : s.sysexMode;
    unsigned char buffer[kLargestDump];
    int key = 0;
    do {
        const int length = buildTuningSysex(buffer, form, s, tuning.current, key, nullptr, false);
        if (length == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + length);
    } while (form == kSysexSingleNote && key < 128);
}

bool Plug::sendWaldorfDump(bool twelveTet, VstEventList* into, int delta)
{
    unsigned char buffer[kLargestDump];
    const int length = buildWaldorfDump(buffer, dumpSettings(), tuning.current, twelveTet);
    if (!sendDumpBytes(buffer, length, twelveTet, into, delta)) return false;
    rememberDumpSent(twelveTet);
    return true;
}

// What the instrument holds after a full dump: the Waldorf key updates send
// only keys that differ from it.
void Plug::rememberDumpSent(bool twelveTet)
{
    for (int key = 0; key < 128; ++key)
        dumpState.lastSent[key] = twelveTet ? twelveTetFrequency(key) : tuning.current[key];
}

void Plug::sendDumpRequest()
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    unsigned char buffer[8];
    const int length = buildDumpRequest(buffer, dumpSettings());
    sendList.clear();
    emitSysex(sendList, buffer, length);
    sendToHost(sendList);
    sendList.clear();
}

void Plug::sendTuningProgramSelect()
{
    std::lock_guard<std::recursive_mutex> lock(dumpMutex);
    const DumpSettings s = dumpSettings();
    // "KEEP CHAN" (16) and anything beyond name no channel of their own.
    const int low = std::clamp(s.channelLow, 0, 15), high = std::clamp(s.channelHigh, 0, 15);
    unsigned char buffer[kLargestProgramSelect];
    sendList.clear();
    for (int channel = low; channel <= high; ++channel) {
        const int length = buildTuningProgramSelect(buffer, s, channel);
        for (int i = 0; i < length; i += 3) emitShort(sendList, buffer[i], buffer[i + 1], buffer[i + 2], 0);
    }
    sendToHost(sendList);
    sendList.clear();
}

bool Plug::waldorfKeyUpdates()
{
    return mirrors.method == kMethodWaldorf && param(kWaldorfModel) && param(kSysexRealTime) && !param(kBypass);
}

// Only a key whose frequency differs from the one last sent for it is
// updated: the key byte first when its rounded key moved, then the fine byte.
// The frequency then counts as sent. Each message goes to the open port
// (portAllowed: the caller holds the dump lock), else into the list; a failed
// send ends the update and leaves the key to the next note.
void Plug::sendWaldorfKeyUpdate(VstEventList& out, int key, int delta, int flags, bool portAllowed)
{
    const double now = tuning.current[key];
    if (now == dumpState.lastSent[key]) return;
    const DumpSettings s = dumpSettings();
    unsigned char buffer[kWaldorfKeyMessageSize];
    for (int part = waldorfKeyByte(now) != waldorfKeyByte(dumpState.lastSent[key]) ? 0 : 1; part < 2; ++part) {
        const int length = buildWaldorfKeyMessage(buffer, s, now, key, part);
        if (!portAllowed || openPortIndex.load() < 0 || !port)
            emitSysex(out, buffer, length, delta, flags);
        else if (!sendToPort(buffer, length))
            return;
    }
    dumpState.lastSent[key] = now;
}

void Plug::sendWaldorfKey(VstEventList& out, int key, int delta, int flags)
{
    if (!waldorfKeyUpdates()) return;
    key &= 127;
    std::unique_lock<std::recursive_mutex> lock(dumpMutex, std::try_to_lock);
    if (!lock.owns_lock() && openPortIndex.load() >= 0) {
        // The main thread has the port: the update waits for the next block
        // rather than going to the host.
        waldorfKeysWaiting[key / 64].fetch_or(std::uint64_t{1} << (key % 64));
        return;
    }
    sendWaldorfKeyUpdate(out, key, delta, flags, lock.owns_lock());
}

void Plug::sendWaitingWaldorfKeys()
{
    sendList.clear();
    for (int half = 0; half < 2; ++half)
        for (std::uint64_t keys = waldorfKeysWaiting[half].exchange(0); keys != 0; keys &= keys - 1)
            if (waldorfKeyUpdates())
                sendWaldorfKeyUpdate(sendList, half * 64 + std::countr_zero(keys), 0, kVstMidiEventIsRealtime, true);
    sendToHost(sendList);
    sendList.clear();
}

bool Plug::sendTuningDump(bool requested)
{
    std::unique_lock<std::recursive_mutex> lock(dumpMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // Busy: the next block tries again.
        if (requested) dumpRequested.set();
        tuningChanged.set();
        return false;
    }
    const int method = paramInt(kRetuningMethod);
    const bool dumpMethod = method == kMethodMtsSysex || method == kMethodWaldorf;
    const int autoSend = paramInt(kAutoSendSysex);
    if (!requested && dumpMethod && autoSend == kAutoSendOn) {
        const auto slot = static_cast<std::int64_t>(millisecondClock() / std::max(1.0f, getPlain(kSysexThrottle)));
        if (slot == dumpState.autoSendSlot) {
            tuningChanged.set();
            return false;
        }
        dumpState.autoSendSlot = slot;
    }

    const char* name = clientScaleName(tuningClient);
    const bool nameChanged = std::strncmp(name, dumpState.lastName, sizeof dumpState.lastName - 1) != 0;
    bool changed[128];
    bool anyChanged = false;
    for (int key = 0; key < 128; ++key) {
        const double before = tuning.current[key];
        const double f = clientNoteToFrequency(tuningClient, key, 255);
        tuning.current[key] = std::isfinite(f) && f > 0.0 ? f : before;
        changed[key] = tuning.current[key] != before;
        anyChanged = anyChanged || changed[key];
    }
    std::snprintf(dumpState.lastName, sizeof dumpState.lastName, "%s", name);

    if (!requested) {
        if (!nameChanged && !anyChanged) return false;
        if (dumpMethod && !nameChanged && autoSend == kAutoSendScaleSelect) return true;
    }
    if (requested && dumpMethod) {
        tuning.takeCurrentAsInstrument();
        return method == kMethodWaldorf ? sendWaldorfDump(false) : sendMtsDump(false);
    }
    if (method == kMethodMtsSysex) {
        if (autoSend == kAutoSendOff) return true;
        if (autoSend == kAutoSendScaleSelect && nameChanged) tuning.takeCurrentAsInstrument();
        const DumpSettings s = dumpSettings();
        int form = s.sysexMode;
        if (form == kSysexBulkSingle) form = nameChanged ? kSysexBulk : kSysexSingleNote;
        unsigned char buffer[kLargestDump];
        int key = 0;
        do {
            const int length =
                buildTuningSysex(buffer, form, s, tuning.current, key, nameChanged ? nullptr : changed, false);
            if (length == 0) break;
            if (!sendDumpBytes(buffer, length, false)) return false;
        } while (form == kSysexSingleNote && key < 128);
        std::copy(tuning.current, tuning.current + 128, dumpState.lastSent);
    } else if (method == kMethodWaldorf && autoSend != kAutoSendOff) {
        return sendWaldorfDump(false);
    }
    return true;
}

}  // namespace midiclient
