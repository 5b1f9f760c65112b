// VST3Wrap: the host's parameter list (effect parameters, the program and
// the MIDI pseudo-parameters), value conversions and texts, units, the
// program list and the MIDI controller mapping.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <optional>

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "Libraries/PlugBase/DeveloperLog.h"
#include "Libraries/PlugBase/MidiBytes.h"
#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/vst3wrap/VST3WrapEditorView.h"
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "Platform/vst3/Strings.h"

namespace {

// The host takes normalised values in 0..1 only: plain values beyond the
// range give its ends, NaN gives 0.
ParamValue unitRange(ParamValue v) { return v >= 0 ? std::min(v, 1.0) : 0.0; }

ParamValue pitchBendToPlain(ParamValue v)
{
    return v <= 0.5 ? std::trunc(v * 16384) : std::trunc((2 * v - 1) * 8191 + 8192);
}
ParamValue pitchBendToNormalised(ParamValue p)
{
    return unitRange(p > 8192 ? (p - 8192) * 0.5 / 8191 + 0.5 : p / 16384);
}
ParamValue sevenBitToPlain(ParamValue v) { return v <= 0.5 ? std::trunc(v * 128) : std::trunc((2 * v - 1) * 63 + 64); }
ParamValue sevenBitToNormalised(ParamValue p) { return unitRange(p > 64 ? (p - 64) * 0.5 / 63 + 0.5 : p / 128); }

// "%f" as the C locale writes it, whatever the host's locale.
void fixedSixDecimals(char* text, size_t size, double value)
{
    auto [end, error] = std::to_chars(text, text + size - 1, value, std::chars_format::fixed, 6);
    *(error == std::errc() ? end : text) = 0;
}

// Whole values from host numbers, which may be out of range or NaN.
int clampToInt(ParamValue v, int high)
{
    if (!(v >= 0)) return 0;  // also NaN
    return v > high ? high : int(v);
}

}  // namespace

VST3Wrap::Pseudo VST3Wrap::pseudoOf(ParamID id) const
{
    if (id >= kControllerId && id < kControllerId + 2048) return {PseudoKind::Controller, int32(id - kControllerId)};
    if (id >= kPitchBendId && id < kPitchBendId + 16) return {PseudoKind::PitchBend, int32(id - kPitchBendId)};
    if (id >= kAftertouchId && id < kAftertouchId + 16) return {PseudoKind::Aftertouch, int32(id - kAftertouchId)};
    if (id >= kProgramChangeId && id < kProgramChangeId + 16)
        return {PseudoKind::ProgramChange, int32(id - kProgramChangeId)};
    return {PseudoKind::None, 0};
}

int32 VST3Wrap::pitchBendCount() const
{
    return receivesMidi && wantsPitchBend ? (multiChannelControllers ? 16 : 1) : 0;
}
int32 VST3Wrap::aftertouchCount() const
{
    return receivesMidi && wantsAftertouch ? (multiChannelControllers ? 16 : 1) : 0;
}
int32 VST3Wrap::controllerCount() const
{
    return receivesMidi && wantsControllers ? (multiChannelControllers ? 2048 : 128) : 0;
}
// Program changes travel with the controllers (a host maps them the same way).
int32 VST3Wrap::programChangeCount() const
{
    return receivesMidi && wantsControllers ? (multiChannelControllers ? 16 : 1) : 0;
}
int32 VST3Wrap::effectUnitCount() const { return effect->getNumUnits(); }
bool VST3Wrap::hasMidiUnit() const { return wantsPitchBend || wantsAftertouch || wantsControllers; }

int32 VST3Wrap::getParameterCount()
{
    return int32(numParams) + 1 + pitchBendCount() + aftertouchCount() + controllerCount() + programChangeCount();
}

tresult VST3Wrap::getParameterInfo(int32 index, ParameterInfo& info)
{
    const int32 n = int32(numParams);
    char title[128];
    auto fill = [&](ParamID id, const char* name, int32 steps, double def, UnitID unit, int32 flags) {
        info.id = id;
        toUtf16(name, info.title, 128);
        toUtf16(name, info.shortTitle, 128);
        info.stepCount = steps;
        info.defaultNormalizedValue = def;
        info.unitId = unit;
        info.flags = flags;
        return kResultOk;
    };
    if (index > n && index < getParameterCount()) {
        // The units text is left as the host gave it.
        UnitID midiUnit = effectUnitCount() + 1;
        bool multi = multiChannelControllers != 0;
        int32 k = index - n - 1;
        if (k < pitchBendCount()) {
            if (multi) std::snprintf(title, sizeof title, "Pitch Bend Chan %d", k + 1);
            return fill(kPitchBendId + ParamID(k), multi ? title : "Pitch Bend", 0, 0.5, midiUnit, 0);
        }
        k -= pitchBendCount();
        if (k < aftertouchCount()) {
            if (multi) std::snprintf(title, sizeof title, "Aftertouch Chan %d", k + 1);
            return fill(kAftertouchId + ParamID(k), multi ? title : "Aftertouch", 0, 0, midiUnit, 0);
        }
        k -= aftertouchCount();
        if (k >= controllerCount()) {
            k -= controllerCount();
            if (multi) std::snprintf(title, sizeof title, "Program Change Chan %d", k + 1);
            return fill(kProgramChangeId + ParamID(k), multi ? title : "Program Change", 0, 0, midiUnit, 0);
        }
        if (multi)
            std::snprintf(title, sizeof title, "CC%d Chan %d", k % 128, k / 128 + 1);
        else
            std::snprintf(title, sizeof title, "CC%d", k);
        return fill(kControllerId + ParamID(k), title, 0, 0, midiUnit, 0);
    }
    if (index == n)
        return fill(kProgramId, "Program", int32(numPrograms), 0, kRootUnitId,
                    ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange);
    if (index < 0 || index >= getParameterCount()) return kResultFalse;
    char name[256] = {};
    effect->getParameterName(index, name);
    int32 steps = effect->getStepCount(index);
    if (steps > 1 && moduleEntered) --steps;  // VST3 counts the steps between values
    info.units[0] = 0;
    int32 flags = ParameterInfo::kCanAutomate;
    if (std::strcmp(name, "Bypass") == 0) flags |= ParameterInfo::kIsBypass;
    // The default in the host's scale, like every value the host sees: stepped
    // parameters look linear in their steps, so the raw default would land on
    // a neighbouring step when the host resets the parameter.
    double def = effect->convertHostValue(index, true, effect->getDefaultNormalised(index));
    return fill(ParamID(index), name, steps, def, effectUnitCount() ? effect->getParameterUnit(index) : 0, flags);
}

ParamValue VST3Wrap::normalizedParamToPlain(ParamID id, ParamValue v)
{
    switch (pseudoOf(id).kind) {
        case PseudoKind::PitchBend: return pitchBendToPlain(v);
        case PseudoKind::Aftertouch:
        case PseudoKind::Controller:
        case PseudoKind::ProgramChange: return sevenBitToPlain(v);
        case PseudoKind::None: break;
    }
    // k / count, as hosts send program k, can land just below k when
    // multiplied back (1 / 49 * 49 < 1): a tiny margin keeps program k.
    if (id == kProgramId) return std::trunc(v * double(numPrograms) + 1e-9);
    return effect->toPlain(int32_t(id), effect->convertHostValue(int32_t(id), false, float(v)));
}

ParamValue VST3Wrap::plainParamToNormalized(ParamID id, ParamValue p)
{
    switch (pseudoOf(id).kind) {
        case PseudoKind::PitchBend: return pitchBendToNormalised(p);
        case PseudoKind::Aftertouch:
        case PseudoKind::Controller:
        case PseudoKind::ProgramChange: return sevenBitToNormalised(p);
        case PseudoKind::None: break;
    }
    if (id == kProgramId) return numPrograms > 0 ? unitRange(p / double(numPrograms)) : 0;
    return effect->convertHostValue(int32_t(id), true, effect->toNormalised(int32_t(id), float(p)));
}

tresult VST3Wrap::getParamStringByValue(ParamID id, ParamValue v, String128 string)
{
    char text[256] = {};
    PseudoKind kind = pseudoOf(id).kind;
    if (kind == PseudoKind::PitchBend)
        fixedSixDecimals(text, sizeof text, 2 * v - 1);
    else if (id == kProgramId)
        std::snprintf(text, sizeof text, "%d", clampToInt(normalizedParamToPlain(id, v), INT32_MAX - 1) + 1);
    else if (kind != PseudoKind::None)
        std::snprintf(text, sizeof text, "%d", clampToInt(normalizedParamToPlain(id, v), 16383));
    else
        effect->getParameterText(int32_t(id), text, false, -1, effect->convertHostValue(int32_t(id), false, float(v)));
    toUtf16(text, string, 128);
    return kResultOk;
}

tresult VST3Wrap::getParamValueByString(ParamID id, TChar* string, ParamValue& v)
{
    char text[129];
    toUtf8(string, text, sizeof text);
    // Whatever the host's locale: "1.5" and "1,5" read as 1.5, "2k" as 2000
    // and "1k5" as 1500; a text without a number as 0. The words "inf" and
    // "nan" are refused: of the texts parseLeadingTypedNumber refuses, only
    // they read as a number. A number beyond a double's range ("1e400") is
    // infinite with its sign and so goes to that end of the range.
    const std::optional<double> typed = parseLeadingTypedNumber(text);
    if (!typed && parseNumber(text) != 0) return kResultFalse;
    v = plainParamToNormalized(id, typed.value_or(0));
    return kResultOk;
}

ParamValue VST3Wrap::getParamNormalized(ParamID id)
{
    if (id == kProgramId) return plainParamToNormalized(id, effect->getProgram());
    if (id < numParams) return parameterCache[id].load(std::memory_order_relaxed);
    Pseudo p = pseudoOf(id);
    bool multi = multiChannelControllers != 0;
    double last;
    switch (p.kind) {
        case PseudoKind::PitchBend:
            last = lastPitchBend[multi ? p.index : 0].value.load(std::memory_order_relaxed);
            return last < 0 ? 0.5 : last;
        case PseudoKind::Aftertouch:
            last = lastAftertouch[multi ? p.index : 0].value.load(std::memory_order_relaxed);
            return last < 0 ? 0 : last;
        case PseudoKind::Controller:
            last = lastController[multi ? p.index : p.index % 128].value.load(std::memory_order_relaxed);
            return last < 0 ? 0 : last;
        case PseudoKind::ProgramChange:
            last = lastProgramChange[multi ? p.index : 0].value.load(std::memory_order_relaxed);
            return last < 0 ? 0 : last;
        case PseudoKind::None: break;
    }
    return effect->convertHostValue(int32_t(id), true, effect->getParameter(int32_t(id)));
}

tresult VST3Wrap::setParamNormalized(ParamID id, ParamValue v)
{
    if (pseudoOf(id).kind != PseudoKind::None) {
        sendControllerAsMidi(id, false, v);
    } else if (id == kProgramId) {
        const HeldDelivery held(*this);
        settingProgram.store(true);
        effect->setProgram(clampToInt(normalizedParamToPlain(id, v), INT32_MAX));
        settingProgram.store(false);
        refreshParameterValues();
    } else if (id < numParams) {
        parameterCache[id].store(v, std::memory_order_relaxed);  // reaches the effect through process
    }
    return kResultOk;
}

size_t VST3Wrap::hostCallSlot(ParamID id) const
{
    if (id < numParams) return size_t(id);
    return size_t(numParams) + (id == kProgramId ? 0 : 1);
}

tresult VST3Wrap::beginEdit(ParamID id)
{
    hostCalls->beginEdit(hostCallSlot(id));
    hostCallsReported();
    return kResultOk;
}

tresult VST3Wrap::performEdit(ParamID id, ParamValue v)
{
    if (id < numParams) parameterCache[id].store(v, std::memory_order_relaxed);
    hostCalls->performEdit(hostCallSlot(id), v);
    hostCallsReported();
    return kResultOk;
}

tresult VST3Wrap::endEdit(ParamID id)
{
    hostCalls->endEdit(hostCallSlot(id));
    hostCallsReported();
    return kResultOk;
}

tresult VST3Wrap::setComponentHandler(IComponentHandler* handler)
{
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return SingleComponentEffect::setComponentHandler(handler);
}

void VST3Wrap::hostCallsReported()
{
    if (onUiThread() && deliveryHeld == 0) deliverHostCalls();
}

void VST3Wrap::deliverHostCalls()
{
    if (!onUiThread()) return;
    // Slots name the effect's parameters, then the program.
    struct ToHost : HostCallQueue::Host {
        VST3Wrap& wrap;
        explicit ToHost(VST3Wrap& w) : wrap(w) {}
        ParamID idOf(size_t slot) const { return slot < size_t(wrap.numParams) ? ParamID(slot) : kProgramId; }
        void hostBeginEdit(size_t slot) override { wrap.SingleComponentEffect::beginEdit(idOf(slot)); }
        void hostPerformEdit(size_t slot, double value) override
        {
            wrap.SingleComponentEffect::performEdit(idOf(slot), value);
        }
        void hostEndEdit(size_t slot) override { wrap.SingleComponentEffect::endEdit(idOf(slot)); }
        void hostRestart(int32_t flags) override
        {
            if (wrap.componentHandler) wrap.componentHandler->restartComponent(flags);
        }
    } host(*this);
    hostCalls->deliver(host);
    const uint64_t dropped = droppedEventCount() + droppedSysexCount();
    if (dropped != loggedDrops) {
        writeDebugLog("The host's event rings were full: %llu events dropped\n",
                      static_cast<unsigned long long>(dropped - loggedDrops));
        loggedDrops = dropped;
    }
}

void VST3Wrap::sendControllerAsMidi(ParamID id, bool fromProcess, double v, int32 frame)
{
    Pseudo p = pseudoOf(id);
    bool multi = multiChannelControllers != 0;
    unsigned char message[3] = {};
    SentValue* last = nullptr;
    switch (p.kind) {
        case PseudoKind::PitchBend: {
            int value = clampToInt(normalizedParamToPlain(id, v), 16383);
            int channel = multi ? p.index : 0;
            message[0] = (unsigned char)(midi::kPitchBend | channel);
            message[1] = (unsigned char)(value & 0x7F);
            message[2] = (unsigned char)((value >> 7) & 0x7F);
            last = &lastPitchBend[size_t(channel)];
            break;
        }
        case PseudoKind::Aftertouch: {
            int channel = multi ? p.index : 0;
            message[0] = (unsigned char)(midi::kChannelPressure | channel);
            message[1] = (unsigned char)clampToInt(normalizedParamToPlain(id, v), 127);
            last = &lastAftertouch[size_t(channel)];
            break;
        }
        case PseudoKind::Controller:
            message[0] = (unsigned char)(midi::kControlChange | (multi ? p.index / 128 : 0));
            message[1] = (unsigned char)(p.index % 128);
            message[2] = (unsigned char)clampToInt(normalizedParamToPlain(id, v), 127);
            last = &lastController[size_t(multi ? p.index : p.index % 128)];
            break;
        case PseudoKind::ProgramChange: {
            int channel = multi ? p.index : 0;
            message[0] = (unsigned char)(midi::kProgramChange | channel);
            message[1] = (unsigned char)clampToInt(normalizedParamToPlain(id, v), 127);
            last = &lastProgramChange[size_t(channel)];
            break;
        }
        case PseudoKind::None: return;
    }
    // A host may deliver a mapped controller's value both through the
    // processing call and through setParamNormalized, in either order. The
    // processing call carries every value the player sent, repeats included
    // (an RPN message names its parameter anew each time): each goes, unless
    // it is the echo of the value the controller path sent ahead of it, in
    // the call that handed that value over.
    if (fromProcess) {
        const bool echo = last->handedInCall == processCalls && last->handedValue == v;
        last->handedInCall = 0;
        if (echo) return;
        last->value.store(v, std::memory_order_relaxed);
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.deltaFrames = frame;
        std::memcpy(midi.midiData, message, 3);
        inputBlock->addMidi(midi, p.kind == PseudoKind::PitchBend ? InputBlock::Rank::PitchBend
                                                                   : InputBlock::Rank::Controller);
        return;
    }
    // Here a value equal to the last one sent is the echo of one the
    // processing call delivered.
    const double before = last->value.exchange(v, std::memory_order_relaxed);
    if (before == v) return;
    QueuedController queued{};
    std::memcpy(queued.bytes, message, 3);
    queued.value = v;
    queued.sent = last;
    if (!controllerQueue.push(queued)) {
        // Not sent: the value stays unsent, so that the host's next delivery
        // of it sends it.
        droppedEvents.fetch_add(1, std::memory_order_relaxed);
        double expected = v;
        last->value.compare_exchange_strong(expected, before, std::memory_order_relaxed);
    }
}

void VST3Wrap::reportProgramChange(int32 program, bool stateLoad)
{
    if (settingProgram.load()) return;  // the host's own change
    // The effect may switch programs inside process: the values are read
    // here (relaxed atomic stores), and the host reads them anew on its UI
    // thread, as it hears of the edit.
    refreshParameterValues();
    if (stateLoad) return;
    beginEdit(kProgramId);
    performEdit(kProgramId, plainParamToNormalized(kProgramId, program));
    endEdit(kProgramId);
}

void VST3Wrap::reportStateEdited()
{
    if (!componentHandler) return;
    IComponentHandler2* handler2 = nullptr;
    if (componentHandler->queryInterface(IComponentHandler2_iid.bytes, reinterpret_cast<void**>(&handler2)) !=
            kResultOk ||
        !handler2)
        return;
    handler2->setDirty(true);
    handler2->release();
}

tresult VST3Wrap::getMidiControllerAssignment(int32, int16 channel, CtrlNumber number, ParamID& id)
{
    bool multi = multiChannelControllers != 0;
    ParamID ch = ParamID(channel & 0x0F);
    if (number == kPitchBend && wantsPitchBend) {
        id = kPitchBendId + (multi ? ch : 0);
        return kResultOk;
    }
    if (number == kAfterTouch && wantsAftertouch) {
        id = kAftertouchId + (multi ? ch : 0);
        return kResultOk;
    }
    if (number == kCtrlProgramChange && wantsControllers) {
        id = kProgramChangeId + (multi ? ch : 0);
        return kResultOk;
    }
    if (number >= 0 && number < 128 && wantsControllers) {
        id = kControllerId + ParamID(number) + (multi ? ch * 128 : 0);
        return kResultOk;
    }
    return kResultFalse;
}

int32 VST3Wrap::getUnitCount() { return effectUnitCount() + 1 + (hasMidiUnit() ? 1 : 0); }

tresult VST3Wrap::getUnitInfo(int32 index, UnitInfo& info)
{
    int32 u = effectUnitCount();
    info.programListId = 0;
    if (index >= 1 && index <= u) {
        info.id = index;
        info.parentUnitId = kRootUnitId;
        const char* name = effect->getUnitName(index - 1);
        toUtf16(name ? name : "", info.name, 128);
    } else if (index == u + 1 && hasMidiUnit()) {
        info.id = u + 1;
        info.parentUnitId = kRootUnitId;
        toUtf16("MIDI", info.name, 128);
    } else {
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        toUtf16("Unit", info.name, 128);
    }
    return kResultOk;
}

int32 VST3Wrap::getProgramListCount() { return 1; }

tresult VST3Wrap::getProgramListInfo(int32, ProgramListInfo& info)
{
    info.id = 0;
    toUtf16("Presets", info.name, 128);
    info.programCount = int32(numPrograms);
    return kResultOk;
}

tresult VST3Wrap::getProgramName(ProgramListID, int32 programIndex, String128 name)
{
    char text[256] = {};
    effect->getProgramNameIndexed(0, programIndex, text);
    toUtf16(text, name, 128);
    return kResultOk;
}

tresult VST3Wrap::getProgramInfo(ProgramListID, int32, CString, String128) { return kResultFalse; }
tresult VST3Wrap::hasProgramPitchNames(ProgramListID, int32) { return kResultFalse; }
tresult VST3Wrap::getProgramPitchName(ProgramListID, int32, int16, String128) { return kResultFalse; }
UnitID VST3Wrap::getSelectedUnit() { return kRootUnitId; }
tresult VST3Wrap::selectUnit(UnitID unitId) { return unitId == kRootUnitId ? kResultOk : kResultFalse; }
tresult VST3Wrap::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) { return kResultFalse; }
tresult VST3Wrap::setUnitProgramData(int32, int32, IBStream*) { return kResultOk; }

IPlugView* VST3Wrap::createView(FIDString)
{
    auto* editor = dynamic_cast<VGEditor*>(effect->getEditor());
    if (!editor) return nullptr;
    return new VST3WrapEditorView(this, editor);
}
