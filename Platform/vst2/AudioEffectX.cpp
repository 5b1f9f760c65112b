/*
 * Gives the AEffect record plain entry functions that find the AudioEffect through the record's
 * object field and forward each call to it. The AudioEffect constructor fills the record with
 * those entries and with default counts and flags, which a derived constructor may then change.
 * Each dispatcher turns an opcode into a virtual call, checking null pointers and program ranges
 * before it. AudioEffectX handles the extended opcodes and passes every other opcode to
 * AudioEffect. The host-facing helpers all go through callHost, so with no host callback they
 * answer 0, false or null.
 */
#include "Platform/vst2/AudioEffectX.h"

namespace {

// A null record, or a record whose object was never set, gives null, so every entry below then
// does nothing and answers 0.
AudioEffect* effectOf(AEffect* record)
{
    return record != nullptr ? static_cast<AudioEffect*>(record->object) : nullptr;
}

// With no effect behind the record, every opcode answers 0.
intptr_t dispatchEntry(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AudioEffect* effect = effectOf(record);
    return effect != nullptr ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void processEntry(AEffect* record, float** inputs, float** outputs, int32_t frames)
{
    if (AudioEffect* effect = effectOf(record)) effect->process(inputs, outputs, frames);
}

void processReplacingEntry(AEffect* record, float** inputs, float** outputs, int32_t frames)
{
    if (AudioEffect* effect = effectOf(record)) effect->processReplacing(inputs, outputs, frames);
}

void processDoubleReplacingEntry(AEffect* record, double** inputs, double** outputs, int32_t frames)
{
    if (AudioEffect* effect = effectOf(record)) effect->processDoubleReplacing(inputs, outputs, frames);
}

void setParameterEntry(AEffect* record, int32_t index, float value)
{
    if (AudioEffect* effect = effectOf(record)) effect->setParameter(index, value);
}

// Without an effect, every parameter reads as 0.0.
float getParameterEntry(AEffect* record, int32_t index)
{
    AudioEffect* effect = effectOf(record);
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// ---- AudioEffect ------------------------------------------------------------

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // One input and two outputs until the derived constructor calls setNumInputs or setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // effectOf reads this back. The record is a member of the effect, so its address stays valid
    // for as long as the effect lives.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

// The effect owns its editor, so the editor goes with it.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // Installing the current editor again would otherwise delete it and keep a pointer to freed
    // memory.
    if (newEditor == editor) return;
    delete editor;
    editor = newEditor;
    // The has-editor flag follows the pointer, so setEditor(nullptr) both frees the editor and
    // clears the flag.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

// For example, flags 1 with effFlagsCanReplacing (16) set gives 17, and clearing it gives 1 again.
// Other bits are left as they are.
void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Passes this effect's own record, so the host can tell which effect is calling.
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

int32_t AudioEffect::getMasterVersion() { return static_cast<int32_t>(callHost(audioMasterVersion)); }

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The effect stores the value before the host hears of it. With numParams 8, index 8 reaches
    // only setParameter.
    setParameter(index, value);
    // Indices beyond the parameter table are the editor's own tags: the host
    // knows no such parameter.
    if (index >= 0 && index < numParams) callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        case effSetProgram:
            // Out-of-range programs are ignored: with 4 programs, value 5 leaves curProgram as it
            // was. The answer is 0 either way.
            if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName:
            // The text opcodes skip the call when ptr is null, and they answer 0 in every case.
            if (ptr != nullptr) setProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetProgramName:
            if (ptr != nullptr) getProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetParamLabel:
            if (ptr != nullptr) getParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamDisplay:
            if (ptr != nullptr) getParameterDisplay(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamName:
            if (ptr != nullptr) getParameterName(index, static_cast<char*>(ptr));
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
        case effMainsChanged:
            // Any non-zero value resumes and only 0 suspends.
            if (value != 0)
                resume();
            else
                suspend();
            return 0;
        case effEditGetRect:
            // Answers 1 only when there is an editor, ptr is non-null and the editor reports a
            // rectangle.
            return editor != nullptr && ptr != nullptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen: return editor != nullptr && editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor != nullptr) editor->close();
            return 0;
        case effEditIdle:
            if (editor != nullptr) editor->idle();
            return 0;
        // A non-zero index asks for a preset chunk. The answer is the chunk's size, or 0 when ptr
        // is null.
        case effGetChunk: return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        // value carries the chunk's byte size and index the preset flag. The effect's answer is
        // passed on as it is.
        case effSetChunk: return setChunk(ptr, static_cast<int32_t>(value), index != 0);
        default: return 0;
    }
}

// ---- AudioEffectX -----------------------------------------------------------

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // ptr seen as text for the string opcodes; each of them checks it for null.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effProcessEvents: return processEvents(static_cast<VstEvents*>(ptr));
        case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter: return text != nullptr && string2parameter(index, text) ? 1 : 0;
        case effGetProgramNameIndexed:
            return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
        case effGetInputProperties:
            return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case effGetOutputProperties:
            return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case effGetPlugCategory: return getPlugCategory();
        case effSetBypass: return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName: return text != nullptr && getEffectName(text) ? 1 : 0;
        case effGetVendorString: return text != nullptr && getVendorString(text) ? 1 : 0;
        case effGetProductString: return text != nullptr && getProductString(text) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
        // canDo's 1, -1 or 0 goes to the host unchanged.
        case effCanDo: return text != nullptr ? canDo(text) : 0;
        case effGetTailSize: return getGetTailSize();
        // A fixed version answer, whatever the effect overrides.
        case effGetVstVersion: return 2400;
        case effEditKeyDown:
        case effEditKeyUp: {
            if (editor == nullptr) return 0;
            // The character comes from index, the virtual key from value and the modifier from
            // opt, which is converted to unsigned char.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
        }
        case effStartProcess: return startProcess();
        case effStopProcess: return stopProcess();
        // Falling through to AudioEffect lets the base opcodes, such as effOpen or effGetChunk,
        // reach their handlers.
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The host's answer is read as a pointer, with the filter passed in value. Without a host this
    // is null, because callHost answers 0.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

// Hosts differ in what they answer here; the events were handed over when
// there is a host at all.
bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    if (audioMaster == nullptr || events == nullptr) return false;
    callHost(audioMasterProcessEvents, 0, 0, events);
    return true;
}

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

int32_t AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // Empties the text first, so it holds an empty string if the host writes nothing. text must
    // point to writable memory.
    text[0] = 0;
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    text[0] = 0;
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t arg1, intptr_t arg2, void* ptr, float opt)
{
    return callHost(audioMasterVendorSpecific, arg1, arg2, ptr, opt);
}

// The host's answer is reduced to 1 for any non-zero value and 0 otherwise.
int32_t AudioEffectX::canHostDo(char* text) { return callHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0; }

// The filter travels in value, and the host's answer is dropped.
void AudioEffectX::wantEvents(int32_t filter) { callHost(audioMasterWantMidi, 0, filter); }
