#pragma once
// The MIDI client's host parameters: their indices, their table, the enum
// text that names them (and the editor tags) in stored states, and their
// display texts.

#include "Libraries/PlugBase/PlugParameter.h"

namespace midiclient {

enum ClientParameter {
    kBypass,
    kRetuningMethod,
    kVoiceMode,
    kRetuneType,
    kForceMono,
    kNotePriority,
    kGlideTriggerMode,
    kGlideTime,
    kGlideCurve,
    kGlideScaling,
    kPBUpRange,
    kPBDownRange,
    kInstPBUpRange,
    kInstPBDownRange,
    kChanLo,
    kChanHi,
    kPBThrottle,
    kMPEZone,
    kMPEReceive,
    kVSTDetuneTranspose,
    kSysexMode,
    kSysexDeviceID1,
    kSysexDeviceID2,
    kSysexDeviceID3,
    kTuningBankNum,
    kTuningProgNum,
    kSysexRealTime,
    kScaleOctByteFormat,
    kSendDump,
    kSysexPB,
    kAutoSendSysex,
    kSysexThrottle,
    kSingleLimit,
    kSysexChecksum,
    kCopyChanData,
    kContinuousRetune,
    kMPEVoices,
    kWaldorfModel,
    kNumParams
};

// Editor tags (after the A/B switch at 500).
enum ClientTag {
    kGUIABSwitch = 500,
    kPBInLink,
    kPBOutLink,
    kGUILinkPage,
    kGUIShowRealtime,
    kPBUpRangeSnap,
    kPBDownRangeSnap,
    kMidiOut,
    kGUIMidiOut,
    kGUIWaldorfMidiOut,
    kGUIPanicMenu,
    kPanicMenu,
    kGUIConnectionInfo,
    kGUIResize,
    kGUIResizeY,
    kGUIUndo,
    kGUIRedo,
    kGUIPresetMenu,
    kDefaultPresetFolderMenu,
    kGUITooltips,
    kGUIMIDILearn,
    kHideTooltips,
    kGUIDisableTooltips,
    kGUIAbout,
    kGUISetup,
    kGUIMode,
    kGUIABMenu,
    kGUIABMenuAlt,
    kGUICopyTo,
    kGUIPresetName,
    kGUIPresetPrev,
    kGUIPresetNext,
    kGUISave,
    kGUILoad,
    kGUISetupPage,
    kGUIPrefsChange,
    kGUIFrame,
    kGUIUIPrefsChange,
    kGUIPresetPage,
    kGUIPresetBox,
    kCancelMIDILearn
};

enum RetuningMethod { kMethodMidiPB, kMethodMtsSysex, kMethodVstDetune, kMethodFb01, kMethodWaldorf };
enum SysexMode { kSysexBulk, kSysexSingleNote, kSysexBulkSingle, kSysexScaleOct, kSysexScaleOctExt };
enum AutoSend { kAutoSendOff, kAutoSendScaleSelect, kAutoSendOn };
enum GlideTrigger { kGlideOff, kGlideLegato, kGlideAlways };

constexpr int kClientVersion = 109;
constexpr int kChannelKeep = 16;  // Channel Low "KEEP CHAN"

// The product's table of kNumParams records (defaults as plain values).
extern PlugParameter clientParameterTable[kNumParams];
// "kBypass, kRetuningMethod, ..., kNumParams, kNumPrograms=1, kGUIABSwitch=500, ...".
extern const char* const clientEnumText;

// The client's own display texts; false when the framework's text applies.
// plain: the parameter's plain value; flag: hexadecimal device ids;
// sysexMode: the current Sysex Mode (the bank reads "0" in Scale/Oct).
bool clientParameterText(int index, double plain, bool flag, int sysexMode, char* text, int size);

}  // namespace midiclient
