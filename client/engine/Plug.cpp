// The client effect: identity, parameters with their texts and couplings,
// construction and teardown, state and the small host answers.
#include "client/engine/Plug.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/SupportFiles.h"
#include "Platform/os/Folders.h"
#include "Platform/os/ThreadTimerSource.h"
#include "client/engine/OrvixClientBinding.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace midiclient {

namespace {

// Both also name the product folder under the user's support folder.
constexpr const char* kProductName = "Orvix MIDI Client";
constexpr const char* kVendorName = "Halvane";

// Packs four characters into an int with the first in the top byte. Each character goes through
// unsigned char first, so one above 127 does not sign-extend over the other bytes.
constexpr int32_t fourCC(const char (&code)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

void registerClientNames()
{
    // A function-local static runs its initialiser once per process, even when instances are built
    // on several threads, so the names are registered only once.
    static const bool registered = [] {
        registerParameterNames(clientEnumText);
        return true;
    }();
    (void)registered;
}

// The user's support folder and the presets folder the editor's preset menu
// lists, made when missing; the user's group may write in them too.
void makeProductFolders()
{
    // 0775: owner and group may read, write and enter; others may read and enter.
    constexpr mode_t kFolderMode = 0775;
    if (const std::string support = userSupportFolder(); !support.empty())
        makeFolders(support + "/" + kVendorName + "/" + kProductName, kFolderMode);
    if (const std::string presets = userProductPresetsFolder(kProductName); !presets.empty())
        makeFolders(presets, kFolderMode);
}

}  // namespace

Plug::Plug(audioMasterCallback audioMaster, ClientEditorMaker makeEditor)
    : PlugBaseJSON(audioMaster, 1, kNumParams, kUniqueId, clientParameterTable, 0), PlugBaseThread(10)
{
    registerClientNames();
    setNumInputs(0);
    isSynth(true);
    // -1, before any frame, marks each of the 16 pending MPE slots as empty.
    for (VstMidiEvent& slot : pendingMpe) {
        slot = VstMidiEvent{};
        slot.deltaFrames = -1;
    }
    // Copied before readCurrentTuning replaces tuning.current, so lastSent keeps the starting
    // table, not the master's.
    for (int key = 0; key < 128; ++key) dumpState.lastSent[key] = tuning.current[key];
    makeProductFolders();
    // Learned controllers outlive the session, like the global preferences.
    MidiMap::instance().attachPreferences(kClientPreferenceDomain);
    if (makeEditor) editor = makeEditor(*this);
    // The "Default" startup preset loads before the tuning client registers; its path is kept for
    // getDefaultStatePath.
    loadStartupPreset("Default", "Factory", this, &defaultStatePath);

    tuningClient = registerTuningClient();
    masterMirror = clientHasMaster(tuningClient);
    // The instrument is taken to hold 12-TET (lastSent above) until a dump.
    readCurrentTuning();
    // "%s" with snprintf cuts a long scale name to the buffer and always ends it with a
    // terminator.
    std::snprintf(dumpState.lastName, sizeof dumpState.lastName, "%s", clientScaleName(tuningClient));
    lastRetuningKey.store(clientNotifyKeyForRetuning(tuningClient));
    lastDumpKey.store(clientNotifyKeyForDump(tuningClient));
    // Builds the channel mask and glide from the loaded state before resume.
    parametersChanged(true);
    resume();
    // Joins the idle timer only once construction is done; the destructor leaves it before
    // anything else.
    addIdleInstance(this);
}

Plug::~Plug()
{
    // The idle timer must not call an effect that is going away.
    removeIdleInstance(this);
    // The worker thread reads the whole effect.
    stop();
    // The editor goes first, while the effect it reads is whole.
    editor = nullptr;
    setEditor(nullptr);
    // exchange hands the name over so nothing else frees it too; free of null does nothing.
    std::free(pendingPortName.exchange(nullptr));
    useHostOutput();
    // Deregistered last, after the thread and editor that read the tuning client are gone.
    deregisterTuningClient(tuningClient);
}

void Plug::readCurrentTuning()
{
    for (int key = 0; key < 128; ++key) {
        const double f = clientNoteToFrequency(tuningClient, key, 255);
        // A NaN, infinite, zero or negative answer falls back to the key's 12-TET frequency, so
        // current holds only positive finite values.
        tuning.current[key] = std::isfinite(f) && f > 0.0 ? f : twelveTetFrequency(key);
    }
}

// ---- Identity --------------------------------------------------------------------

bool Plug::getEffectName(char* text)
{
    std::strcpy(text, kProductName);
    return true;
}

bool Plug::getVendorString(char* text)
{
    std::strcpy(text, kVendorName);
    return true;
}

bool Plug::getProductString(char* text)
{
    std::strcpy(text, kProductName);
    return true;
}

int32_t Plug::getPlugCategory() { return kPlugCategEffect; }

// Answers 1 for each listed capability, and 0 for null or unknown text.
int32_t Plug::canDo(char* text)
{
    static const char* const yes[] = {
        "receiveVstEvents",     "sendVstEvents",     "receiveVstMidiEvent", "sendVstMidiEvent",
        "receiveVstMidiEvents", "sendVstMidiEvents", "receiveVstTimeInfo",  "bypass"};
    if (!text) return 0;
    for (const char* name : yes)
        if (std::strcmp(text, name) == 0) return 1;
    // MPE is claimed only while pitch-bend retuning runs in MPE voice mode with MPE Receive on.
    if (std::strcmp(text, "MPE") == 0)
        return pitchBendRetuning() && paramInt(kVoiceMode) == kVoiceModeMPE && param(kMPEReceive) ? 1 : 0;
    return 0;
}

intptr_t Plug::vendorSpecific(int32_t index, intptr_t value, void* ptr, float /*opt*/)
{
    // KYRR: 1 when value is one of five four-character codes, else 0.
    if (index == fourCC("KYRR")) {
        const auto code = static_cast<int32_t>(value);
        for (const int32_t wanted : {fourCC("aftt"), fourCC("ctrl"), fourCC("mchc"), fourCC("mchn"), fourCC("pitc")})
            if (code == wanted) return 1;
        return 0;
    }
    if (index == fourCC("MPEC") && ptr) {
        // MPEC: names controllers 7, 10 and 74; any other controller, or a null ptr, answers 0.
        const char* name = value == 7 ? "Gain" : value == 10 ? "Pan" : value == 74 ? "Timbre" : nullptr;
        if (!name) return 0;
        // The longest name, "Timbre", needs 7 bytes at ptr.
        std::strcpy(static_cast<char*>(ptr), name);
        return 1;
    }
    return 0;
}

// ---- Parameters --------------------------------------------------------------------

bool Plug::pitchBendRetuning() const
{
    // param and paramInt are not const members; the cast lets this const query read them.
    auto* self = const_cast<Plug*>(this);
    const int method = self->paramInt(kRetuningMethod);
    // Example: MTS Sysex with Use MIDI PB on and Auto-send On is not pitch-bend retuning; with
    // Auto-send at any other setting it is.
    return method == kMethodMidiPB ||
           (method == kMethodMtsSysex && self->param(kSysexPB) && self->paramInt(kAutoSendSysex) != kAutoSendOn);
}

bool Plug::mirroredPitchBendRetuning() const
{
    // The same rule, read from the mirrors the audio thread keeps instead of from the parameters.
    return mirrors.method == kMethodMidiPB ||
           (mirrors.method == kMethodMtsSysex && mirrors.useMidiPB && !mirrors.autoSendOn);
}

void Plug::getParameterText(int32_t index, char* text, bool flag, int32_t precision, float normalised)
{
    if (!isValidIndex(index)) return;
    // Texts come from clientParameterText with the current Sysex Mode; when it returns false, the
    // base's text is used.
    if (!clientParameterText(index, toPlain(index, normalised), flag, paramInt(kSysexMode), text, kPlugTextSize))
        PlugBase::getParameterText(index, text, flag, precision, normalised);
}

void Plug::getDisplayText(int32_t index, char* text, bool flag, int32_t /*precision*/)
{
    // kMidiOut names the editor's output port; without an editor the text stays.
    if (index == kMidiOut && editor) {
        std::snprintf(text, 256, "%s", editor->selectedPortName().c_str());  // the editor's 256-byte buffer
        return;
    }
    // Precision -1 and the stored normalised value give the parameter's current text.
    if (isValidIndex(index)) getParameterText(index, text, flag, -1, getNormalised(index));
}

// Couplings between parameters, on plain values; other parameters move through
// the host-automated path.
void Plug::applyCoupling(int index, float& plain)
{
    // Read from the parameters as they are now, before the change under way takes effect.
    const bool monoPB = paramInt(kRetuningMethod) == kMethodMidiPB && paramInt(kVoiceMode) == kVoiceModeMono;
    switch (index) {
        case kRetuningMethod: {
            // Rounds to the nearest step, as paramInt does: 1.6 becomes method 2.
            const int method = static_cast<int>(plain + 0.5f);
            const bool staysMonoPB = method == kMethodMidiPB && paramInt(kVoiceMode) == kVoiceModeMono;
            // Channel Low above 15 exists only for mono pitch bend; any other combination pulls it
            // back to 15.
            if (!staysMonoPB && paramInt(kChanLo) > 15) setPlain(kChanLo, 15);
            // Waldorf takes tuning programs 0..3 only.
            if (method == kMethodWaldorf && paramInt(kTuningProgNum) > 3) setPlain(kTuningProgNum, 3);
            break;
        }
        case kVoiceMode: {
            const int mode = static_cast<int>(plain + 0.5f);
            // cut: Channel Low must stay within 0..15 in every voice mode but mono, and in mono
            // too with MTS Sysex in kSysexScaleOctExt mode.
            const bool cut = mode != kVoiceModeMono || (paramInt(kRetuningMethod) == kMethodMtsSysex &&
                                                        paramInt(kSysexMode) == kSysexScaleOctExt);
            if (cut && paramInt(kChanLo) > 15) setPlain(kChanLo, 15);
            // Mono with pitch bend lets Low sit above High; the other modes play Low..High.
            if (mode != kVoiceModeMono && paramInt(kChanHi) < paramInt(kChanLo)) setPlain(kChanHi, getPlain(kChanLo));
            break;
        }
        case kChanLo:
            // plain is clipped in place, so setParameter stores the clipped value.
            if (!monoPB && plain > 15.0f) plain = 15.0f;
            if (plain > getPlain(kChanHi))
                setPlain(kChanHi, 15.0f);  // the larger of 15 and the new value, within the range
            break;
        case kChanHi:
            // Outside mono pitch bend, a High below Low drags Low down to it.
            if (!monoPB && getPlain(kChanLo) > plain) setPlain(kChanLo, plain);
            break;
        case kTuningProgNum:
            // The same Waldorf limit, applied when the program number itself moves.
            if (paramInt(kRetuningMethod) == kMethodWaldorf && plain > 3.0f) plain = 3.0f;
            break;
        default: break;
    }
}

void Plug::setParameter(int32_t index, float normalised)
{
    // While a state loads, values go in as stored, with no coupling.
    if (isValidIndex(index) && !isLoading()) {
        float plain = toPlain(index, normalised);
        const float before = plain;
        applyCoupling(index, plain);
        // Only a changed value is converted back, so an untouched one keeps the host's exact
        // normalised value.
        if (plain != before) normalised = toNormalised(index, plain);
    }
    PlugBaseJSON::setParameter(index, normalised);
}

void Plug::parametersChanged(bool /*full*/)
{
    // A call that overlaps another leaves the work to the next idle call.
    if (inParametersChanged.exchange(true)) {
        pendingRefresh.set();
        return;
    }
    continuousMirror.store(param(kContinuousRetune));
    const int mode = paramInt(kVoiceMode);
    const int low = paramInt(kChanLo), high = paramInt(kChanHi);
    std::uint16_t mask = 0;
    if (mode == kVoiceModeMPE) {
        // MPE: 1..15 member channels, ending at channel 14 with kMPEZone on, else starting at
        // channel 1. Example: 3 voices give bits 0b111, shifted by 12 to channels 12..14 or by 1
        // to channels 1..3.
        const int count = std::clamp(paramInt(kMPEVoices), 1, 15);
        const unsigned bits = (1u << count) - 1u;
        mask = static_cast<std::uint16_t>(param(kMPEZone) ? bits << (15 - count) : bits << 1);
    } else if (mode == kVoiceModeMono) {
        // Mono: the single channel Channel Low; from kChannelKeep up, all 16 channels.
        mask = low >= kChannelKeep ? 0xFFFF : static_cast<std::uint16_t>(1u << std::clamp(low, 0, 15));
    } else {
        // A state saved in mono may hold Low above High: the range then starts and ends at Low.
        for (int c = std::clamp(low, 0, 15); c <= std::clamp(std::max(low, high), 0, 15); ++c)
            mask |= static_cast<std::uint16_t>(1u << c);
    }
    voices.setPendingMask(mask);

    const int trigger = paramInt(kGlideTriggerMode);
    // A Legato trigger passes false as the first flag; trigger Off passes glide time 0.
    voices.setGlide(trigger != kGlideLegato, trigger != kGlideOff ? getPlain(kGlideTime) : 0.0, getPlain(kGlideCurve),
                    getPlain(kGlideScaling));

    const float sendDump = getPlain(kSendDump);
    const int method = paramInt(kRetuningMethod);
    // Only the step of Send Dump up to 1 requests a dump, and only for MTS Sysex or Waldorf.
    // Staying at 1 does not send again, since lastSendDump holds the previous value.
    if ((method == kMethodMtsSysex || method == kMethodWaldorf) && lastSendDump != 1.0f && sendDump == 1.0f) {
        dumpRequested.set();
        tuningChanged.set();
    }
    lastSendDump = sendDump;
    // Cleared last, so a call that overlaps any of the work above is put off to idle.
    inParametersChanged.store(false);
}

void Plug::idle()
{
    resetLatency();
    MidiMap::instance().storeIfChanged();
    offerPendingPortName();
    monitorOutputPort();
    postTimedAlerts();
    postDroppedSysexAlert();
    // Redoes a parametersChanged call that was turned away while another ran.
    if (pendingRefresh.take()) parametersChanged(false);
}

void Plug::resetLatency()
{
    // The host hears of it on its own thread, not on our own timer's.
    if (cEffect.initialDelay != 0 && !onOwnTimerThread()) {
        setInitialDelay(0);
        // ioChanged tells the host of the new initial delay of 0.
        ioChanged();
    }
}

void Plug::offlineModeChanged(bool /*isOffline*/)
{
    offlineChanged.store(true);
    // throttleSlot 0 means none, so the bend throttle starts afresh.
    throttleSlot.store(0);
}

// ---- State ---------------------------------------------------------------------------

cJSON* Plug::createStateJSON(bool isPreset)
{
    cJSON* tree = PlugBaseJSON::createStateJSON(isPreset);
    // The version lets beforeReadState and migrateParameterValue read older states.
    if (tree) cJSON_AddNumberToObject(tree, "versionNumber", kClientVersion);
    // Editor settings are stored in the same tree, and parseStateJSON reads them back.
    if (tree && editor) editor->writeEditorSettings(tree);
    return tree;
}

cJSON* Plug::parseStateJSON(const char* text, size_t length, bool isPreset)
{
    cJSON* tree = PlugBaseJSON::parseStateJSON(text, length, isPreset);
    if (tree && editor) editor->readEditorSettings(tree);
    return tree;
}

bool Plug::isOwnStateTree(const cJSON* tree)
{
    // Any one of these master keys marks the tree as not the client's.
    for (const char* masterKey : {"scales", "activeScale", "morphScale", "refScaleIndex", "globalMacros"})
        if (cJSON_HasObjectItem(tree, masterKey)) return false;
    return true;
}

void Plug::beforeReadState(cJSON* tree)
{
    const cJSON* version = cJSON_GetObjectItem(tree, "versionNumber");
    // Without a number here, loadedVersionNumber keeps its previous value.
    if (cJSON_IsNumber(version)) loadedVersionNumber = version->valueint;
}

float Plug::migrateParameterValue(int32_t index, double stored)
{
    // Older versions had fewer steps: read the step they meant, then place it
    // on today's scale.
    auto restep = [&](double oldMaximum) {
        // Example: stored 0.5 with old maximum 15 gives floor(8.00001), step 8; stored 1.0 with 2
        // gives 3, clamped to 2. The small addend lifts a value lying a rounding error below a
        // step onto that step.
        const double step = std::clamp(std::floor(stored * (oldMaximum + 1.0) + 0.00001), 0.0, oldMaximum);
        return toNormalised(index, static_cast<float>(step));
    };
    // Channel Low had 16 steps up to version 104, and Retuning Method 3 steps up to version 107.
    if (index == kChanLo && loadedVersionNumber <= 104) return restep(15.0);
    if (index == kRetuningMethod && loadedVersionNumber <= 107) return restep(2.0);
    // Every other parameter, and states from later versions, keep the stored value.
    return static_cast<float>(stored);
}

}  // namespace midiclient
