#pragma once
// VST3Wrap runs one framework effect (a PlugBase on the VST 2 AudioEffectX)
// as a VST3 single-component plug-in: one object is the host's component,
// audio processor and edit controller. The effect talks back through
// hostCallback, which finds its adapter through the AEffect user pointer.
//
// Threads: the host's main thread calls the component and controller
// operations; process (and setProcessing) may come on the audio thread.
// parameterCache and the last-sent MIDI values are relaxed atomics written
// by both. Events the effect sends (from any thread) travel to the next
// process call through two bounded lock-free rings; what a full ring cannot
// take is counted. Edits and restarts the effect reports (from any thread)
// reach the host on its UI thread only, through hostCalls: at once when
// reported there, else at the next idle step there. What the audio thread
// learns that needs work which allocates (processing restarted, a new sample
// rate in the process context) becomes a request the effect carries out on
// the main thread (PlugBase::takeHostRequests).

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/vst3wrap/EventRing.h"
#include "Libraries/vst3wrap/HostCallQueue.h"
#include "Libraries/vst3wrap/HostTimerSource.h"
#include "Libraries/vst3wrap/InputBlock.h"
#include "Libraries/vst3wrap/PendingWork.h"
#include "Platform/vst2/VstRecords.h"
#include "Platform/vst3/SingleComponentEffect.h"

using namespace vst3;

// The product's effect; the caller owns it.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

class VST3Wrap : public SingleComponentEffect,
                 public IUnitInfo,
                 public IMidiMapping,
                 public IGainReductionInfo,
                 public IInfoListener,
                 public IPendingWork {
public:
    // Four-character ids of the program and the MIDI pseudo-parameters.
    static constexpr ParamID kProgramId = 0x70726F67;     // 'prog'
    static constexpr ParamID kPitchBendId = 0x70697463;   // 'pitc' + channel
    static constexpr ParamID kAftertouchId = 0x61667474;  // 'aftt' + channel
    static constexpr ParamID kControllerId = 0x6374726C;  // 'ctrl' + channel * 128 + controller
    static constexpr ParamID kProgramChangeId = 0x70726763;  // 'prgc' + channel
    // The rings hold the largest bursts the products send between two
    // process calls, with room to spare: the MIDI client's Single Note dump
    // is 128 messages (one a key), and one block may carry three dumps (the
    // 12-TET dump of a bypass, the dump of the tuning on its end, an
    // automatic update); its pitch bends, notes and tuning program selects
    // on 16 channels stay far below the short-event ring.
    static constexpr int32 kSysexSlots = 512;
    static constexpr int32 kEventSlots = 4096;
    // Controller values a host sets between two process calls (a lane drawn
    // by hand, a control surface's burst).
    static constexpr int32 kControllerSlots = 1024;
    // The events and MIDI-controller points of one processing call that
    // reach the effect as one block (a longer burst goes as further blocks).
    static constexpr int32 kInputSlots = 4096;

    VST3Wrap();
    ~VST3Wrap() override;

    // FUnknown
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return SingleComponentEffect::addRef(); }
    uint32 release() override { return SingleComponentEffect::release(); }

    // Component. A host context that offers a run loop gets the shared idle
    // timer on it (as a view's frame does), from initialize to terminate.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    uint32 getTailSamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    // Component and controller state are the same chunk here. A state the
    // effect refuses answers kResultFalse and changes nothing; an accepted one
    // refreshes the controller's values and tells the host.
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    // The component's state already reached the effect through setState:
    // only the controller's values are refreshed.
    tresult setComponentState(IBStream* state) override;
    tresult setChannelContextInfos(IAttributeList* list) override;
    // Mean of the effect's two channels in dB; offered only while the effect
    // reports a gain reduction for channel 0.
    double getGainReductionValueInDb() override;
    tresult process(ProcessData& data) override;

    // Edit controller
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // Edit notifications to the host, from any thread: the parameter's value
    // is cached at once; the host hears of it on its UI thread (answer
    // kResultOk), and not of ids outside the parameters and the program.
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;

    // Units and program list
    int32 getUnitCount() override;
    tresult getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 getProgramListCount() override;
    tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                           String128 attributeValue) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) override;
    UnitID getSelectedUnit() override;
    tresult selectUnit(UnitID unitId) override;
    tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) override;
    tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

    // Our own host's wait between blocks.
    tresult waitUntilApplied() override;

    // MIDI mapping
    tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                        ParamID& id) override;

    // The adapter's own operations.
    // Any thread; the host is told on its UI thread, as edits are.
    virtual tresult requestRestart(int32 flags);
    // Reads every parameter value anew from the effect (after a state or
    // program load) and tells the host that they changed.
    void refreshParameterValues();
    // The effect's program changed, its values set without edits: unless
    // the host set the program itself, the values are read anew and the
    // host restarts them; a change of the effect's own (not a state load)
    // is an edit of the program besides.
    virtual void reportProgramChange(int32 program, bool stateLoad);
    // The host's UI thread (its idle step, or a host call there): hands the
    // host the edits and restarts waiting for it; elsewhere nothing.
    void deliverHostCalls();
    // Events the rings could not take since construction: short events and
    // sysex messages.
    uint64_t droppedEventCount() const { return droppedEvents.load(std::memory_order_relaxed); }
    uint64_t droppedSysexCount() const { return droppedSysex.load(std::memory_order_relaxed); }
    // The effect's state changed with no parameter to show it: the host's
    // IComponentHandler2 is told the project is dirty. A host without it
    // learns of the change from the next state it asks for, which the
    // effect then makes afresh. Main thread.
    void reportStateEdited();

    // The VST 2 host callback the effect is created with.
    static intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // Applies the parameter queues of the effect's parameters: each takes
    // its last point's value (the points of MIDI pseudo-parameters are
    // messages, passed with the call's events).
    void applyParameterChanges(IParameterChanges* changes);
    // Turns a pseudo-parameter value into a MIDI message for the effect.
    // From the processing call every value goes, repeated or not, into the
    // call's input block at its frame; from any other thread (the host's
    // controller calls) only a value that differs from the last one sent
    // goes, waiting in a ring for the next processing call, so the effect
    // handles MIDI on its audio thread only. A host may hand one value both
    // ways, in either order: it is sent once. Its echo on the processing
    // path comes in the call that hands the controller's value over; a later
    // repeat of the value there is the player's and goes.
    void sendControllerAsMidi(ParamID id, bool fromProcess, double value, int32 frame = 0);

    PlugBase* getEffect() const { return effect.get(); }

private:
    // The last normalised value sent as MIDI for one pseudo-parameter (-1
    // while none was), and the last value set through the controller that a
    // processing call handed over, with that call's number (0: none; audio
    // thread). A host echoes such a value in the parameter changes of the
    // call that hands it over, or not at all.
    struct SentValue {
        std::atomic<double> value{-1.0};
        double handedValue = 0.0;
        uint64_t handedInCall = 0;
    };
    // A controller message set off the audio thread, waiting for it, with
    // the value it carries and the pseudo-parameter's record.
    struct QueuedController {
        char bytes[3];
        double value;
        SentValue* sent;
    };
    // One event the effect sent, kept by value until a process call takes it.
    union QueuedEvent {
        VstMidiEvent midi;
        VstTunedNoteEvent tuned;
    };
    // Sysex bytes up to this size travel inside the ring record, so an effect
    // sending them from process allocates nothing (the framework's event list
    // splits longer messages into pieces of 1024 bytes).
    static constexpr int32 kInlineSysex = 1024;
    struct QueuedSysex {
        VstMidiSysexEvent record;  // sysexDump unused in the ring
        char* large;               // a heap copy of a longer message, else null
        char bytes[kInlineSysex];
    };
    // The frames from..to-1 of a block whose last frame is last; a message's
    // frame outside the block counts as its nearest frame.
    struct FrameRun {
        int32 from, to, last;
        bool holds(int32 frame) const
        {
            const int32 f = frame < 0 ? 0 : frame > last ? last : frame;
            return f >= from && f < to;
        }
    };
    enum class PseudoKind { None, PitchBend, Aftertouch, Controller, ProgramChange };
    struct Pseudo {
        PseudoKind kind;
        int32 index;  // channel (pitch bend, aftertouch, program change) or channel * 128 + controller
    };

    Pseudo pseudoOf(ParamID id) const;
    int32 pitchBendCount() const;
    int32 aftertouchCount() const;
    int32 controllerCount() const;
    int32 programChangeCount() const;
    int32 effectUnitCount() const;
    bool hasMidiUnit() const;
    void queueEvents(VstEvents* events);
    void updateTimeInfo(const ProcessContext& context);
    // The call's parameter changes and events, after the values queued
    // through the controller: the effect's parameters take their values, and
    // the MIDI messages go to the effect in frame order, as one block, or as
    // a block for each run of frames that fits in one.
    void passCallMessages(IParameterChanges* changes, IEventList* events, int32 frames);
    // The MIDI messages of the call whose frames lie in run.
    int64_t messagesIn(IParameterChanges* changes, IEventList* events, const FrameRun& run) const;
    void passMidiPoints(IParameterChanges* changes, const FrameRun& run);
    void passInputEvents(IEventList* events, const FrameRun& run);
    void passQueuedControllers();
    void processAudio(ProcessData& data, int32 cIn);
    // One processReplacing (or processDoubleReplacing) call of the effect.
    void runEffect(bool is64, void** ins, void** outs, int32 frames);
    void sendOutputEvents(IEventList* events);
    void releaseSentSysex();
    void refreshParameterCache();
    void addAudioBuses(SpeakerArrangement arrangement, const char* in, const char* out);
    void withdrawContextTimer();
    bool onUiThread() const { return std::this_thread::get_id() == uiThread.load(std::memory_order_relaxed); }
    // The queue's slot of a parameter id: the effect's parameters, then the
    // program; the slot count for any other id.
    size_t hostCallSlot(ParamID id) const;
    // Delivers at once on the UI thread, unless a host's call there holds
    // delivery: then the next idle step there delivers.
    void hostCallsReported();
    // Held for the length of a host's call that loads values (a state, the
    // program): what the load reports reaches the host at its next idle step,
    // not inside its own call. A host may hold its locks across the call and
    // take them again in restartComponent (a preset load in Ardour 7 would
    // wait on itself for good).
    class HeldDelivery {
    public:
        explicit HeldDelivery(VST3Wrap& owner) : wrap(owner) { ++wrap.deliveryHeld; }
        ~HeldDelivery() { --wrap.deliveryHeld; }
        HeldDelivery(const HeldDelivery&) = delete;
        HeldDelivery& operator=(const HeldDelivery&) = delete;

    private:
        VST3Wrap& wrap;
    };

    EventRing<QueuedEvent> eventQueue{kEventSlots};
    EventRing<QueuedSysex> sysexQueue{kSysexSlots};
    EventRing<QueuedController> controllerQueue{kControllerSlots};
    std::atomic<uint64_t> droppedEvents{0}, droppedSysex{0};
    uint64_t loggedDrops = 0;  // UI thread
    std::unique_ptr<HostCallQueue> hostCalls;
    // The thread the host calls the controller on: the adapter is made
    // there, and initialize and setComponentHandler come from there.
    std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};
    int deliveryHeld = 0;  // UI thread
    std::unique_ptr<PlugBase> effect;
    HostTimerSource* contextTimer = nullptr;  // the idle timer on the host context's run loop
    int64_t numPrograms = 0;
    int64_t numParams = 0;
    int64_t receivesMidi = 0;
    VstTimeInfo timeInfo{};
    bool canMono = false;
    std::atomic<bool> offline{false};
    std::atomic<bool> settingProgram{false};
    std::atomic<bool> processing{true};
    // The rate the effect runs at or was asked to take; 0 before any setup.
    std::atomic<double> knownSampleRate{0.0};
    int32 wantsPitchBend = 0, wantsAftertouch = 0, wantsControllers = 0, multiChannelNotes = 0,
          multiChannelControllers = 0;
    std::unique_ptr<std::atomic<double>[]> parameterCache;
    std::unique_ptr<SentValue[]> lastPitchBend, lastAftertouch, lastController, lastProgramChange;
    std::unique_ptr<InputBlock> inputBlock;  // audio thread
    uint64_t processCalls = 0;               // audio thread: the number of the current call

    // Sysex bytes handed to the host in the last process call, valid until
    // the start of the next one (the host reads them after process returns):
    // one slot of kInlineSysex bytes per message, and the longer messages'
    // heap copies, freed then.
    std::vector<char> sentBytes;
    int32 sentCount = 0;
    std::vector<char*> sentLarge;
    // Buffers for channels the effect declares but the host's bus lacks: a
    // zeroed input and a discarded output per channel, inputs first, then
    // outputs, each as long as the scratch's frames (its size over the
    // channels). Made at construction for kLeastScratchFrames and again in
    // setupProcessing for the host's longest block; a longer call runs in
    // pieces.
    static constexpr int32 kLeastScratchFrames = 256;
    std::vector<float> scratch32;
    std::vector<double> scratch64;
};
