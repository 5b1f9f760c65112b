/*
 * Declares the interfaces and records through which a host drives audio processing. IComponent
 * describes buses and state. IAudioProcessor agrees on speaker arrangements and a ProcessSetup,
 * then receives one ProcessData per block. That record points to the block's audio buffers,
 * parameter change queues, event lists and transport context. The records cross the binary
 * interface by pointer or reference, so static_asserts pin their sizes and key offsets.
 */
#pragma once
// Component, audio processor and the records of one processing call.

#include "Platform/vst3/Base.h"

namespace vst3 {

// Values passed as MediaType, BusDirection and BusType to getBusCount, getBusInfo and activateBus.
enum MediaTypes : MediaType { kAudio = 0, kEvent = 1 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1u << 0, kIsControlVoltage = 1u << 1 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};
// 4 + 4 + 4 + 256 + 4 + 4 = 276; every member is at most 4-byte aligned, so there is no padding.
static_assert(sizeof(BusInfo) == 276);

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};
static_assert(sizeof(RoutingInfo) == 12);

// Extends IPluginBase, so initialize and terminate come first in its vtable; getControllerClassId
// writes a 16-byte TUID.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};
ORVIX_VST3_IID(IComponent, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

// Speaker arrangements (bit sets, one bit per speaker) the adapter names.
namespace Speakers {
inline constexpr Speaker kSpeakerL = 1ull << 0, kSpeakerR = 1ull << 1, kSpeakerM = 1ull << 19;
inline constexpr SpeakerArrangement kMono = kSpeakerM, kStereo = kSpeakerL | kSpeakerR, k41Music = 59, k50 = 55,
                                    k60Cine = 311, k61Music = 1595, k70Cine = 247, k70Music = 1591, k80Cine = 503,
                                    k80Music = 1847;
// Counts the set bits: kStereo has two bits and gives 2, and kMono has only bit 19 and gives 1.
inline int32 getChannelCount(SpeakerArrangement arr) { return __builtin_popcountll(arr); }
}  // namespace Speakers

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };

// Passed to setupProcessing; processMode takes a ProcessModes value and symbolicSampleSize a
// SymbolicSampleSizes value.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
// Three int32 take 12 bytes, and 4 bytes of padding align sampleRate to 16, ending the record at
// 24.
static_assert(sizeof(ProcessSetup) == 24);

struct AudioBusBuffers {
    int32 numChannels;
    // One bit per channel of the bus.
    uint64 silenceFlags;
    // Which pointer is valid follows the block's symbolicSampleSize: kSample32 uses
    // channelBuffers32, and kSample64 uses channelBuffers64.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
// numChannels is padded to 8, so silenceFlags sits at 8 and the union at 16, giving 24.
static_assert(sizeof(AudioBusBuffers) == 24);

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};
struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};

// Transport state for one block; each group of fields means something only when its Valid bit is
// set in state.
struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18
    };
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};
// state is padded to 8, and nine 8-byte fields then put tempo at 72. The time-signature ints, the
// 4-byte chord, the subframe offset and the 8-byte frameRate bring samplesToNextClock to 104, and
// alignment rounds 108 up to 112.
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);

// Points are read by index from 0 to getPointCount() minus one, each with its sample offset within
// the block.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};
ORVIX_VST3_IID(IParamValueQueue, 0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};
ORVIX_VST3_IID(IParameterChanges, 0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

struct NoteOnEvent {
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};
struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};
struct DataEvent {
    enum DataTypes : uint32 { kMidiSysEx = 0 };
    uint32 size;
    uint32 type;
    const uint8* bytes;
};
struct PolyPressureEvent {
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};
struct NoteExpressionValueEvent {
    uint32 typeId;
    int32 noteId;
    double value;
};
struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};
struct ChordEvent {
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};
struct ScaleEvent {
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};
struct LegacyMIDICCOutEvent {
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};
// For example, NoteExpressionTextEvent has three 4-byte fields, then 4 bytes of padding, then the
// 8-byte text pointer: 24 in all.
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16 && sizeof(DataEvent) == 16 &&
              sizeof(PolyPressureEvent) == 12 && sizeof(NoteExpressionTextEvent) == 24 &&
              sizeof(LegacyMIDICCOutEvent) == 4);

// type selects which union member holds the payload; for example, kNoteOnEvent means noteOn.
struct Event {
    enum EventFlags : uint16 { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };
    enum EventTypes : uint16 {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535
    };
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};
// ppqPosition aligns to 8, flags and type sit at 16 and 18, and the union, aligned to 8 by its
// pointers, starts at 24; its largest member is 24 bytes, so Event is 48.
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);

class IEventList : public FUnknown {
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
};
ORVIX_VST3_IID(IEventList, 0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

// numInputs and numOutputs count the AudioBusBuffers entries that inputs and outputs point to.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80);
// Five int32 fill 20 bytes, and 4 bytes of padding put inputs at 24; seven 8-byte pointers end the
// record at 80.
static_assert(offsetof(ProcessData, inputs) == 24);

// Derives from FUnknown, not from IComponent, so a host reaches it with queryInterface; its vtable
// holds these eight methods in this order.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
};
ORVIX_VST3_IID(IAudioProcessor, 0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

// The host's track information for a channel strip.
class IInfoListener : public FUnknown {
public:
    // The host hands in the list, and its values are read by attribute id through the
    // IAttributeList getters.
    virtual tresult setChannelContextInfos(IAttributeList* list) = 0;
};
ORVIX_VST3_IID(IInfoListener, 0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);

// A host extension (first defined by PreSonus) through which a plug-in
// reports its current gain reduction for the host's meters.
class IGainReductionInfo : public FUnknown {
public:
    virtual double getGainReductionValueInDb() = 0;
};
ORVIX_VST3_IID(IGainReductionInfo, 0x8E3C292C, 0x95924F9D, 0xB2590B1E, 0x100E4198);

}  // namespace vst3
