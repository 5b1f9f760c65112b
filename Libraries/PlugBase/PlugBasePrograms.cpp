// PlugBase: programs, A/B slots and the host hooks (resume, sample rate,
// processing calls, offline mode, pins, names).
#include <cstdio>
#include <cstring>

#include "Libraries/PlugBase/HostTurn.h"
#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/PlugBase/PlugBaseRelaxed.h"
#include "Platform/os/ThreadTimerSource.h"

namespace {

constexpr int32_t kPinAllFlags = kVstPinIsActive | kVstPinIsStereo | kVstPinUseSpeaker;
constexpr int32_t kPinMonoFlags = kVstPinIsActive | kVstPinUseSpeaker;

}  // namespace

float PlugBase::snapped(int32_t index, float normalised) { return toNormalised(index, toPlain(index, normalised)); }

void PlugBase::automate(int32_t index, float normalised)
{
    AudioEffectX::beginEdit(index);
    setParameterAutomated(index, normalised);
    AudioEffectX::endEdit(index);
}

// A program load (a state load applies its program the same way) sets the
// values without reporting each as an edit, which a host writing automation
// would record as points on every lane; the program notice, sent once the
// values are in place, has the host read them all anew (its opt is 1 for a
// state load: the program itself then is no edit either).
void PlugBase::setProgram(int32_t index)
{
    if (index < 0 || index >= numPrograms) return;
    const bool wasLoading = loading.exchange(true);
    relaxedStore(curProgram, index);
    programNameChanges.fetch_add(1);

    const int64_t abSwitch = abSwitchParameter.load();
    std::vector<float>& values = programs[index].values;
    for (int32_t i = 0; i < numParams; ++i) {
        if (i == abSwitch && !wasLoading) continue;
        const float value = snapped(i, relaxedLoad(values[i]));
        relaxedStore(values[i], value);
        setParameter(i, value);
    }
    hostVendorSpecific(kProgramChangeCode, index, nullptr, StateChunkScope::active() ? 1.0f : 0.0f);
    loading.store(false);
    parametersChanged(true);
}

void PlugBase::setProgramName(char* name) { setProgramNameIndexed(name, relaxedLoad(curProgram)); }

void PlugBase::getProgramName(char* text)
{
    if (!getProgramNameIndexed(0, relaxedLoad(curProgram), text)) text[0] = 0;
}

bool PlugBase::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text)
{
    if (index < 0 || index >= numPrograms) return false;
    std::lock_guard<std::mutex> guard(programNamesMutex);
    copyName(text, programs[index].name, PlugProgram::kNameSize);
    return true;
}

void PlugBase::setCurrentProgramIndex(int32_t program)
{
    relaxedStore(curProgram, program);
    programNameChanges.fetch_add(1);
}

// ---- A/B slots ----------------------------------------------------------------

void PlugBase::loadABSlot(int64_t slot)
{
    if (slot < 0 || slot >= numABSlots) return;
    loading.store(true);
    currentABSlot.store(slot);
    std::vector<float>& values = abSlots[slot].values;
    for (int32_t i = 0; i < numParams; ++i) relaxedStore(values[i], snapped(i, relaxedLoad(values[i])));

    const int64_t abSwitch = abSwitchParameter.load();
    for (int32_t i = 0; i < numParams; ++i)
        if (i != abSwitch) automate(i, relaxedLoad(values[i]));
    if (editor != nullptr)
        for (int32_t i = 0; i < numParams; ++i)
            if (i != abSwitch) editor->setParameter(i, getParameter(i));
    loading.store(false);
    parametersChanged(true);
}

void PlugBase::storeABSlot(int64_t slot)
{
    if (slot < 0 || slot >= numABSlots) return;
    for (int32_t i = 0; i < numParams; ++i) relaxedStore(abSlots[slot].values[i], getNormalised(i));
}

int64_t PlugBase::getCurrentABSlot() { return currentABSlot.load(); }

void PlugBase::setABSwitchParameter(int64_t index) { abSwitchParameter.store(index); }

void PlugBase::selectABSlot(int64_t slot)
{
    const int64_t abSwitch = abSwitchParameter.load();
    if (!isValidIndex(abSwitch)) return;
    const auto index = static_cast<int32_t>(abSwitch);
    setParameterAutomated(index, toNormalised(index, static_cast<float>(slot)));
}

// ---- Host hooks ------------------------------------------------------------------

void PlugBase::resume()
{
    updateOfflineMode();
    wantEvents(1);
    for (int32_t i = 0; i < numParams; ++i) firstSetSeen[i].store(false);
    parametersChanged(true);
}

void PlugBase::requestSampleRate(float rate)
{
    if (!(rate > 0.0f)) return;
    requestedSampleRate.store(rate);
    sampleRateRequested.set();
}

void PlugBase::takeHostRequests()
{
    // A new rate comes with a restart, as when the host sets it up itself.
    bool restart = false;
    if (sampleRateRequested.take()) {
        setSampleRate(requestedSampleRate.load());
        restart = true;
    }
    if (resumeRequested.take()) restart = true;
    if (restart) {
        suspend();
        resume();
    }
    // The host takes its calls on its own thread: a step on our own timer
    // thread (no host timer offered) keeps them for a step on the host's.
    if (onOwnTimerThread()) return;
    callHost(audioMasterVendorSpecific, kHostTurnCode);
    if (editedRequested.take()) callHost(audioMasterVendorSpecific, kProjectChangedCode);
}

void PlugBase::setSampleRate(float rate)
{
    if (rate == 0.0f) return;
    AudioEffectX::setSampleRate(rate);
    parametersChanged(false);
}

void PlugBase::process(float** inputs, float** outputs, int32_t frames)
{
    updateOfflineMode();
    processFloat(inputs, outputs, frames, 1.0);
}

void PlugBase::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    updateOfflineMode();
    processFloat(inputs, outputs, frames, 0.0);
}

void PlugBase::processDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    updateOfflineMode();
    processDouble(inputs, outputs, frames, 0.0);
}

int32_t PlugBase::updateOfflineMode()
{
    const int32_t level = getCurrentProcessLevel();
    const bool nowOffline = level == kVstProcessLevelOffline;
    if (offline.exchange(nowOffline) != nowOffline) offlineModeChanged(nowOffline);
    return level;
}

void PlugBase::offlineModeChanged(bool /*isOffline*/) {}

bool PlugBase::getInputProperties(int32_t index, VstPinProperties* pin)
{
    const int32_t inputs = cEffect.numInputs;
    if (index < 0 || index >= inputs) return false;
    static constexpr int32_t kArrangementByCount[4] = {kSpeakerArrMono, kSpeakerArrStereo, kSpeakerArr30Music,
                                                       kSpeakerArr40Music};
    std::snprintf(pin->label, sizeof(pin->label), "Input %d", index + 1);
    pin->flags = cEffect.numOutputs == 2 ? kPinAllFlags : kPinMonoFlags;
    pin->arrangementType = kArrangementByCount[(inputs + 3) % 4];
    // These hosts mis-handle the speaker flag on inputs.
    char hostVendor[kVstMaxLabelLen] = {};
    getHostVendorString(hostVendor);
    if (std::strcmp(hostVendor, "Ableton") == 0 || std::strcmp(hostVendor, "Cakewalk, Inc") == 0)
        pin->flags &= ~kVstPinUseSpeaker;
    return true;
}

bool PlugBase::getOutputProperties(int32_t index, VstPinProperties* pin)
{
    const int32_t outputs = cEffect.numOutputs;
    if (index < 0 || index >= outputs) return false;
    std::snprintf(pin->label, sizeof(pin->label), "Output %d", index + 1);
    pin->flags = outputs == 2 ? kPinAllFlags : kPinMonoFlags;
    pin->arrangementType = outputs == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    return true;
}

bool PlugBase::getEffectName(char* text) { return getProductString(text); }

bool PlugBase::getVendorString(char* text)
{
    std::strcpy(text, "KyrrAudio");
    return true;
}

bool PlugBase::getProductString(char* /*text*/) { return false; }

intptr_t PlugBase::vendorSpecific(int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }

int32_t PlugBase::getPlugCategory() { return kPlugCategEffect; }

float PlugBase::getGainReduction(int32_t /*channel*/) { return -1.0f; }

bool PlugBase::acceptsBusArrangement(uint64_t /*arrangement*/) { return false; }

void PlugBase::setChannelNames(const std::vector<ChannelName>& names) { channelNameList = names; }

void PlugBase::setTrackName(const char* /*name*/) {}

int32_t PlugBase::getNumUnits() { return static_cast<int32_t>(unitNames.size()); }

const char* PlugBase::getUnitName(int32_t unit)
{
    if (unit < 0 || unit >= static_cast<int32_t>(unitNames.size())) return nullptr;
    return unitNames[static_cast<size_t>(unit)].c_str();
}

void PlugBase::setWrapperFlag(bool state) { wrapperFlag = state; }
