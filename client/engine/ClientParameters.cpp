/*
 * Defines the client's parameter records, the enum text naming parameter indices and editor tags,
 * and the display texts of parameters whose plain values read as names, channels, milliseconds or
 * device numbers. clientParameterText picks a text by index. option formats named choices, choice
 * formats two-way switches, and the other cases are formatted in place. Indices the switch does
 * not name return false, so the framework's text is used for them.
 */
#include "client/engine/ClientParameters.h"

#include "Libraries/PlugBase/Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace midiclient {

// Row i is the record of parameter i: its 38 rows match the enum's 38 entries, so adding a
// parameter means inserting a row here at the same position as its enum entry.
PlugParameter clientParameterTable[kNumParams] = {
    {"Bypass", "On/Off", 0, 0, 1, 6, 0, 0},
    {"Retuning Method", "", 0, 0, 4, 4, 0, 0},
    {"Voice Mode", "", 0, 0, 2, 4, 0, 0},
    {"Retune Type", "", 0, 0, 1, 6, 0, 0},
    {"Force Mono", "", 1, 0, 1, 6, 0, 0},
    {"Note Priority", "", 0, 0, 3, 4, 0, 0},
    {"Glide Trigger Mode", "", 0, 0, 2, 4, 0, 0},
    {"Glide Time", "seconds", 0.00099f, 0.00099f, 8, 11, 0, 0},
    {"Glide Curve", "%", 0, -100, 100, 8, 0, 0},
    {"Glide Scaling", "%", 0, 0, 100, 0, 0, 0},
    {"Wheel Bend Up Range", "", 0, 0, 96, 0, 0, 0},
    {"Wheel Bend Down Range", "", 0, 0, 96, 0, 0, 0},
    {"Inst Bend Up Range", "", 12, 0, 96, 4, 0, 0},
    {"Inst Bend Down Range", "", 12, 0, 96, 4, 0, 0},
    {"Channel Low", "", 0, 0, 16, 4, 0, 0},
    {"Channel High", "", 15, 0, 15, 4, 0, 0},
    {"Pitch Bend Throttle", "ms", 10, 1, 1000, 0, 0, 0},
    {"MPE Zone", "", 0, 0, 1, 6, 0, 0},
    {"MPE Receive", "", 0, 0, 1, 6, 0, 0},
    {"VST Detune Transpose", "", 0, 0, 1, 6, 0, 0},
    {"Sysex Mode", "", 0, 0, 4, 4, 0, 0},
    {"Sysex Device ID 1", "", 1, 1, 128, 4, 0, 0},
    {"Sysex Device ID 2", "", 0, 0, 128, 4, 0, 0},
    {"Sysex Device ID 3", "", 0, 0, 128, 4, 0, 0},
    {"Tuning Bank Number", "", 0, 0, 128, 4, 0, 0},
    {"Tuning Prog Number", "", 0, 0, 127, 4, 0, 0},
    {"Sysex Real Time", "", 0, 0, 1, 6, 0, 0},
    {"Scale/Octave Byte Format", "", 0, 0, 1, 6, 0, 0},
    {"Send Dump", "", 0, 0, 1, 6, 0, 0},
    {"Use MIDI PB", "", 0, 0, 1, 6, 0, 0},
    {"Auto-send Sysex", "", 2, 0, 2, 4, 0, 0},
    {"Auto-send Throttle", "ms", 10, 1, 5000, 0, 0, 0},
    {"Single note limit", "", 1, 1, 127, 4, 0, 0},
    {"Checksum", "", 0, 0, 1, 6, 0, 0},
    {"Poly Channel Data", "", 1, 0, 1, 6, 0, 0},
    {"Update", "", 1, 0, 1, 6, 0, 0},
    {"MPE Voices", "", 15, 1, 15, 4, 0, 0},
    {"Waldorf Model", "Wave/Microwave", 0, 0, 1, 6, 0, 0},
};

// Lists every name in enum order with the explicit values the enums give, so this text must change
// whenever either enum does.
const char* const clientEnumText =
    "kBypass, kRetuningMethod, kVoiceMode, kRetuneType, kForceMono, kNotePriority, kGlideTriggerMode, "
    "kGlideTime, kGlideCurve, kGlideScaling, kPBUpRange, kPBDownRange, kInstPBUpRange, kInstPBDownRange, "
    "kChanLo, kChanHi, kPBThrottle, kMPEZone, kMPEReceive, kVSTDetuneTranspose, kSysexMode, kSysexDeviceID1, "
    "kSysexDeviceID2, kSysexDeviceID3, kTuningBankNum, kTuningProgNum, kSysexRealTime, kScaleOctByteFormat, "
    "kSendDump, kSysexPB, kAutoSendSysex, kSysexThrottle, kSingleLimit, kSysexChecksum, kCopyChanData, "
    "kContinuousRetune, kMPEVoices, kWaldorfModel, kNumParams, kNumPrograms=1, kGUIABSwitch=500, kPBInLink, "
    "kPBOutLink, kGUILinkPage, kGUIShowRealtime, kPBUpRangeSnap, kPBDownRangeSnap, kMidiOut, kGUIMidiOut, "
    "kGUIWaldorfMidiOut, kGUIPanicMenu, kPanicMenu, kGUIConnectionInfo, kGUIResize, kGUIResizeY, kGUIUndo, "
    "kGUIRedo, kGUIPresetMenu, kDefaultPresetFolderMenu, kGUITooltips, kGUIMIDILearn, kHideTooltips, "
    "kGUIDisableTooltips, kGUIAbout, kGUISetup, kGUIMode, kGUIABMenu, kGUIABMenuAlt, kGUICopyTo, "
    "kGUIPresetName, kGUIPresetPrev, kGUIPresetNext, kGUISave, kGUILoad, kGUISetupPage, kGUIPrefsChange, "
    "kGUIFrame, kGUIUIPrefsChange, kGUIPresetPage, kGUIPresetBox, kCancelMIDILearn";

// Pins three tag numbers, so a tag inserted or removed before them stops the build instead of
// silently shifting them.
static_assert(kMidiOut == 507 && kPanicMenu == 511 && kGUIPresetMenu == 517);

namespace {

// Each array is indexed by the rounded plain value, so its order must follow its enum where one
// exists (RetuningMethod, SysexMode, AutoSend, GlideTrigger).
const char* const kMethodNames[] = {"MIDI PB", "MTS Sysex", "VST Detune", "Yamaha FB-01", "Waldorf"};
const char* const kVoiceModeNames[] = {"Mono", "Poly", "MPE"};
const char* const kPriorityNames[] = {"Last", "First", "Low", "High"};
const char* const kGlideTriggerNames[] = {"Off", "Legato", "Always"};
const char* const kSysexModeNames[] = {"Bulk", "Single Note", "Bulk+Single", "Scale/Oct", "Scale/Oct Ext"};
const char* const kAutoSendNames[] = {"Off", "Scale Select", "On"};

template <std::size_t N>
void option(const char* const (&names)[N], double plain, char* text, int size)
{
    // lround rounds halves away from zero, so 1.4 shows entry 1 and 2.5 shows entry 3. A value
    // outside the array gives an empty text instead of reading past its end.
    const long i = std::lround(plain);
    std::snprintf(text, static_cast<std::size_t>(size), "%s", i >= 0 && i < static_cast<long>(N) ? names[i] : "");
}

void choice(bool second, const char* first, const char* other, char* text, int size)
{
    std::snprintf(text, static_cast<std::size_t>(size), "%s", second ? other : first);
}

}  // namespace

bool clientParameterText(int index, double plain, bool flag, int sysexMode, char* text, int size)
{
    const auto n = static_cast<std::size_t>(size);
    // Two-way switches flip at 0.5: a plain value of 0.49 shows the first text and 0.5 the second.
    const bool on = plain >= 0.5;
    const int value = static_cast<int>(std::lround(plain));
    switch (index) {
        case kRetuningMethod: option(kMethodNames, plain, text, size); return true;
        case kVoiceMode: option(kVoiceModeNames, plain, text, size); return true;
        case kNotePriority: option(kPriorityNames, plain, text, size); return true;
        case kGlideTriggerMode: option(kGlideTriggerNames, plain, text, size); return true;
        case kSysexMode: option(kSysexModeNames, plain, text, size); return true;
        case kAutoSendSysex: option(kAutoSendNames, plain, text, size); return true;
        case kRetuneType: choice(on, "PB only", "Note + PB", text, size); return true;
        case kVSTDetuneTranspose: choice(on, "Detune only", "Note + Detune", text, size); return true;
        case kMPEZone: choice(on, "Zone 1", "Zone 2", text, size); return true;
        case kScaleOctByteFormat: choice(on, "1 byte", "2 byte", text, size); return true;
        case kSysexChecksum: choice(on, "Calculate", "7Fh", text, size); return true;
        case kCopyChanData: choice(on, "Pass Thru", "Copy To All", text, size); return true;
        case kWaldorfModel: choice(on, "Wave", "Microwave I", text, size); return true;
        case kGlideTime:
            // Glide Time is stored in seconds and shown in milliseconds, so 0.25 is passed to
            // truncatedWhole as 250.
            std::snprintf(text, n, "%ld ms", truncatedWhole(plain * 1000.0));
            return true;
        case kChanLo:
        case kChanHi:
            // Channels are stored from 0 and shown from 1, so 0 shows "1". Channel Low can reach
            // 16 (kChannelKeep), which shows KEEP CHAN instead of 17; Channel High stops at 15.
            if (value > 15)
                std::snprintf(text, n, "KEEP CHAN");
            else
                std::snprintf(text, n, "%d", value + 1);
            return true;
        case kPBThrottle:
        case kSysexThrottle: std::snprintf(text, n, "%ld ms", truncatedWhole(plain)); return true;
        case kSysexDeviceID1:
        case kSysexDeviceID2:
        case kSysexDeviceID3:
        case kTuningBankNum: {
            const bool bank = index == kTuningBankNum;
            // For these four parameters a stored 0 means OFF. The one exception is the bank in
            // Scale/Oct mode, where 0 is shown as the number 0.
            if (value == 0) {
                std::snprintf(text, n, "%s", bank && sysexMode == kSysexScaleOct ? "0" : "OFF");
                return true;
            }
            // Stored values are one above what is shown: stored 1 shows "0", or "00h" when device
            // ids are hexadecimal. The bank is always decimal.
            if (flag && !bank)
                std::snprintf(text, n, "%.2Xh", value - 1);
            else
                std::snprintf(text, n, "%d", value - 1);
            // Device ID 1 at its top value 128 shows "127" (or "7Fh") followed by " (ALL)". The
            // suffix is written after the existing text and only within the space left in the
            // buffer.
            if (index == kSysexDeviceID1 && value == 128) {
                const std::size_t used = std::strlen(text);
                if (used < n) std::snprintf(text + used, n - used, " (ALL)");
            }
            return true;
        }
        // Every other index, including the plain on/off switches, falls back to the framework's
        // text.
        default: return false;
    }
}

}  // namespace midiclient
