#pragma once
// The framework's effect base: a VST 2 effect with a table of parameters
// described by PlugParameter records, value curves, display texts, programs,
// A/B comparison slots, a parameter undo stack and the hooks that the VST3
// adapter, the editor and the products call.
//
// Threads: parameter values are single floats written whole (relaxed atomic
// accesses), so setParameter/getParameter may run on the audio thread and the
// main thread at once. The undo and redo stacks and undoRedoActive are guarded
// by one recursive mutex (undoMutex()), since gestures arrive on the main
// thread, on the editor's wheel-gesture thread and on the edit worker.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/PlugBase/PlugParameter.h"
#include "Libraries/PlugBase/ValueCurves.h"
#include "Platform/vst2/AudioEffectX.h"

// Undo-stack marker indices (entries with an index >= 0 name a parameter).
constexpr int64_t kUndoGroupBegin = -1000;
constexpr int64_t kUndoGroupEnd = -1001;
constexpr int64_t kUndoEditorNotice = -1002;  // notices the editor gives a meaning of its own
constexpr int64_t kUndoEditorNoticePresetLoad = -1003;

// Text buffers passed to the display-text operations hold at least this many bytes.
constexpr int kPlugTextSize = 64;

struct UndoEntry {
    int64_t index;
    float value;  // normalised value (0 for markers)
    bool operator==(const UndoEntry&) const = default;
};

// The names of one channel of the current bus arrangement.
struct ChannelName {
    int32_t speaker;
    std::string name;
    std::string alternativeName;
};

class PlugBase : public AudioEffectX {
public:
    // table: the product's static array of numParams records; its normalised
    // fields are filled in here from each default.
    PlugBase(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams, int32_t uniqueId,
             PlugParameter* table, int64_t numABSlots);

    // True on a thread inside the host's process call: work that may lock or
    // allocate is then left for the main thread. The adapter marks the call.
    static bool onAudioThread() { return audioThreadMark; }
    struct AudioThreadScope {
        AudioThreadScope() { audioThreadMark = true; }
        ~AudioThreadScope() { audioThreadMark = false; }
        AudioThreadScope(const AudioThreadScope&) = delete;
        AudioThreadScope& operator=(const AudioThreadScope&) = delete;
    };
    ~PlugBase() override;

    // ---- VST 2 operations ----------------------------------------------------
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    float getParameter(int32_t index) override;
    void setParameter(int32_t index, float normalised) override;
    // Moves with every value setParameter stores (any thread): a view that
    // polls parameter values reads them again only when it moved.
    uint64_t parameterWriteCount() const { return parameterWrites.load(std::memory_order_acquire); }
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;

    void resume() override;
    void setSampleRate(float rate) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t frames) override;

    void setProgram(int32_t index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    // Changes whenever the current program or a program's name changes, so
    // that an editor shows the current name again (any thread).
    uint32_t programNameSerial() const { return programNameChanges.load(); }

    // Gestures: the parameter undo stack records them (see undoRedo).
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;

    bool getInputProperties(int32_t index, VstPinProperties* pin) override;
    bool getOutputProperties(int32_t index, VstPinProperties* pin) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t getPlugCategory() override;

    // ---- Parameters ------------------------------------------------------------
    // Every per-parameter operation answers a neutral value for an index outside
    // 0..numParams-1 (0; -1 for the curve; 1 for the maximum and the step size).
    virtual float getDefaultNormalised(int32_t index);
    virtual void setProgramNameIndexed(const char* name, int32_t program);
    virtual float toNormalised(int32_t index, float plain);
    virtual float toPlain(int32_t index, float normalised);
    virtual float getNormalised(int32_t index);
    virtual float getPlain(int32_t index);
    virtual void getDisplayText(int32_t index, char* text, bool flag, int32_t precision);
    // Display text of a value: the whole number and the label for stepped
    // curves, "Off"/"On", Hz/kHz, dB, % or the number and the label (the
    // number alone when there is no label); a negative precision picks each
    // rule's default.
    virtual void getParameterText(int32_t index, char* text, bool flag, int32_t precision, float normalised);
    virtual int32_t getCurve(int32_t index);
    virtual float getMinimum(int32_t index);
    virtual float getMaximum(int32_t index);
    virtual int32_t getStepCount(int32_t index);
    virtual int32_t getStepSize(int32_t index);
    // Stepped parameters (curves 4, 5, 7) look linear in their steps to a host.
    virtual float convertHostValue(int32_t index, bool toHost, float value);
    virtual int32_t getParameterUnit(int32_t index);
    // Path of the default-state file; the base has none.
    virtual const char* getDefaultStatePath();

    // ---- Programs and A/B slots -------------------------------------------------
    virtual void loadABSlot(int64_t slot);
    virtual void storeABSlot(int64_t slot);
    virtual int64_t getCurrentABSlot();
    virtual void setCurrentProgramIndex(int32_t program);
    virtual void setABSwitchParameter(int64_t index);
    virtual void selectABSlot(int64_t slot);
    // Called every 10 ms on the main thread by the shared idle timer.
    virtual void idle() {}
    // Returns once the work handed to the effect so far (a state, parameter
    // work its idle step posted, MIDI) has been applied: a host that runs
    // faster than real time waits here between blocks. The base has no
    // worker and applies everything at once.
    virtual void waitUntilWorkApplied() {}

    // ---- Host requests from the audio thread -------------------------------------
    // A host may restart processing or report a new sample rate on its audio
    // thread, where resume and setSampleRate must not run (they may allocate,
    // post records or free state text). These only raise a request; the
    // shared idle timer carries the requests out on the main thread
    // (takeHostRequests), the new rate first.
    void requestResume() { resumeRequested.set(); }
    void requestSampleRate(float rate);
    void takeHostRequests();

    // The user changed what the state saves in a way no parameter shows (an
    // edit in the editor, a folder or preset load, a setting kept with the
    // project). Any thread: the next idle step on the host's own thread tells
    // the host once, so that it marks the project changed and asks before it
    // quits unsaved.
    void noteEdited() { editedRequested.set(); }
    // The host-callback code (vendor specific) of that notice.
    static constexpr int32_t kProjectChangedCode = fourCharCode('d', 'r', 't', 'y');

    // ---- Value setters and parameter undo -------------------------------------
    virtual void setPlainValue(int32_t index, float plain, bool noUndo);
    virtual void setPlainValueGrouped(int32_t index, float plain, bool noUndo);
    // One user gesture: begin-edit, automated set, end-edit. With noUndo only
    // the host is told, and no undo entry is made.
    virtual void setValueWithGesture(int32_t index, bool noUndo, float normalised);
    virtual void setValueWithGestureGrouped(int32_t index, bool noUndo, float normalised);
    virtual void beginUndoGroup();
    virtual void endUndoGroup();
    virtual void undo();
    virtual void redo();
    virtual bool canUndo();
    virtual bool canRedo();
    virtual void clearUndoHistory();

    // ---- Host hooks ----------------------------------------------------------------
    // -1: no gain reduction to report.
    virtual float getGainReduction(int32_t channel);
    // Custom bus arrangements (beyond mono and stereo); none by default.
    virtual bool acceptsBusArrangement(uint64_t arrangement);
    virtual void setChannelNames(const std::vector<ChannelName>& names);
    virtual void offlineModeChanged(bool isOffline);
    // Asks the host's process level, tracks offline rendering; answers the level.
    virtual int32_t updateOfflineMode();
    virtual void setTrackName(const char* name);
    virtual int32_t getNumUnits();
    virtual const char* getUnitName(int32_t unit);
    // The product's four-character code (first character in the high byte)
    // that names it in the framework's page-table dump; 0 for none.
    virtual int32_t getProductCode() { return 0; }

    // Thread and host-timing hooks for products that drive their own output
    // timing; nothing calls them in the base.
    virtual void startThread() {}
    virtual void renderOffline(int64_t /*firstSample*/, int64_t /*lastSample*/, bool /*blockStart*/) {}
    virtual void setTimedSource(int64_t /*position*/) {}
    virtual void setHostPosition(int64_t /*position*/) {}
    virtual void requestTimedFlush() {}
    virtual void armTimedRelease() {}
    virtual void setThreadRunning(bool /*running*/) {}

    virtual void setWrapperFlag(bool state);
    // The length of the block whose events come next, told by the adapter
    // before it passes them (audio thread): the events of a block arrive
    // before its processing call. 0 for a host's parameter flush, whose
    // events all lie at frame 0.
    virtual void setComingBlockFrames(int32_t /*frames*/) {}
    // Called after parameters or state changed; full asks for a complete
    // refresh (program change, A/B load, resume, state load, first set of a
    // parameter), otherwise a single change or a sample-rate change.
    virtual void parametersChanged(bool /*full*/) {}
    // Moves the newest step (an entry, or a whole group) from the undo stack to
    // the redo stack (redo false) or back (redo true), applying its values.
    virtual void undoRedo(bool redo);
    // The product's audio: accumulate is 1 for the accumulating VST 2 call,
    // 0 for the replacing calls.
    virtual void processFloat(float** inputs, float** outputs, int32_t frames, double accumulate) = 0;
    virtual void processDouble(double** inputs, double** outputs, int32_t frames, double accumulate) = 0;

    // ---- Access for the adapter, the editor and derived effects -------------------
    std::recursive_mutex& undoMutex() { return undoStackMutex; }
    std::vector<UndoEntry> undoEntries();
    std::vector<UndoEntry> redoEntries();
    // Forgets every step that could be redone (a new edit came after them).
    void clearRedoStack();
    bool isLoading() const { return loading.load(); }
    bool isOffline() const { return offline.load(); }
    const PlugProgram& program(int32_t index) const { return programs[static_cast<size_t>(index)]; }
    const PlugProgram& abSlot(int64_t slot) const { return abSlots[static_cast<size_t>(slot)]; }
    std::vector<ChannelName> getChannelNames() const { return channelNameList; }
    bool getWrapperFlag() const { return wrapperFlag; }

    // Raised by products for a deferred parametersChanged that the idle call takes.
    AtomicFlag pendingRefresh;

private:
    static inline thread_local bool audioThreadMark = false;

protected:
    bool isValidIndex(int32_t index) const { return index >= 0 && index < numParams; }
    bool isValidIndex(int64_t index) const { return index >= 0 && index < numParams; }
    // The value a gesture records for a parameter: its normalised value, or for
    // the A/B switch parameter the normalised value of the current slot.
    float gestureValue(int64_t index);
    // Sends begin-edit, automated set, end-edit of one parameter to the host.
    void automate(int32_t index, float normalised);
    // Stores a program or slot value snapped to its parameter's curve.
    float snapped(int32_t index, float normalised);
    void updateEditor(int32_t index, float value);

    // Parameter-undo pieces for derived effects; each takes undoMutex().
    void pushUndoEntry(int64_t index, float value);
    // Removes the newest entry of this parameter when it holds exactly the
    // current value (a gesture that changed nothing); true when removed.
    bool dropUnchangedGesture(int64_t index);
    // Pops a group-begin marker that is still the newest entry; true when popped.
    bool dropEmptyGroupBegin();

    std::vector<PlugProgram> programs;
    std::vector<PlugParameter> parameters;
    std::vector<PlugProgram> abSlots;
    std::atomic<int64_t> currentABSlot{0};
    int64_t numABSlots;
    PlugParameter* parameterTable;
    std::atomic<bool> loading{false};
    std::atomic<uint64_t> parameterWrites{0};
    std::atomic<int64_t> abSwitchParameter{-1};
    bool undoRedoActive = false;       // guarded by undoMutex()
    std::vector<UndoEntry> undoStack;  // guarded by undoMutex()
    std::vector<UndoEntry> redoStack;  // guarded by undoMutex()
    std::vector<ChannelName> channelNameList;
    std::atomic<bool> offline{false};
    std::vector<std::string> unitNames;
    bool wrapperFlag = false;
    std::unique_ptr<std::atomic<bool>[]> firstSetSeen;

private:
    std::recursive_mutex undoStackMutex;
    // The program names: the host, the editor and a state load on another
    // thread read and write them.
    mutable std::mutex programNamesMutex;
    std::atomic<uint32_t> programNameChanges{0};
    AtomicFlag resumeRequested;
    AtomicFlag sampleRateRequested;
    AtomicFlag editedRequested;
    std::atomic<float> requestedSampleRate{0.0f};
};
