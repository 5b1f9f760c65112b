#pragma once
// Orvix MIDI Client: placed in front of a 12-tone instrument, it reads the
// master's tuning through the shared tuning library and rewrites the MIDI it
// receives so that the instrument plays in tune: by pitch bend over allocated
// channels, by the detune of tuned notes, by Yamaha FB-01 messages, or by
// MIDI Tuning Standard and Waldorf dumps.
//
// Threads: all retuning runs on the audio thread (processEvents and the
// per-block step of processFloat/processDouble). processEvents is meant for
// that thread only: it has no queue for events handed over on another one,
// and the host (the VST3 adapter) calls it from its processing call. Settings
// reach the engine through mirrors that the settings applier copies between
// blocks. The audio thread takes no lock that another thread can hold: the
// dump mutex only by try-lock.
//
// The timed-output path (PlugTimed.cpp) is for a host that places the
// client's output by time itself and drives the thread and timing hooks; the
// VST3 adapter calls none of them. Once that path is active it owns the
// retuning: processEvents only stamps events and hands them over lock-free,
// and the worker thread (real time) or renderOffline (offline) retunes them
// under the timed lock, which the audio thread only try-locks.

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/PlugBaseThread.h"
#include "Libraries/PlugBase/SpscRing.h"
#include "Libraries/PlugBase/VstEventList.h"
#include "Platform/midiport/MidiPort.h"
#include "client/engine/ClientEditorLink.h"
#include "client/engine/ClientParameters.h"
#include "client/engine/HeldNotes.h"
#include "client/engine/TimedEvents.h"
#include "client/engine/TuningClient.h"
#include "client/engine/TuningDumps.h"
#include "client/engine/VoiceManager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace midiclient {

// The client's preference domain: its global preferences and its MIDI learn.
inline constexpr const char* kClientPreferenceDomain = "com.halvane.OrvixMidiClient";

class Plug : public PlugBaseJSON, public PlugBaseThread {
public:
    static constexpr int32_t kUniqueId = 0x485A5663;  // 'HZVc'

    // makeEditor: builds the editor during construction (none: no editor).
    explicit Plug(audioMasterCallback audioMaster, ClientEditorMaker makeEditor = nullptr);
    ~Plug() override;

    // ---- Host interface -------------------------------------------------------
    int32_t processEvents(VstEvents* events) override;
    void setComingBlockFrames(int32_t frames) override { comingBlockFrames.store(frames, std::memory_order_relaxed); }
    void processFloat(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;
    void setParameter(int32_t index, float normalised) override;
    void getParameterText(int32_t index, char* text, bool flag, int32_t precision, float normalised) override;
    void getDisplayText(int32_t index, char* text, bool flag, int32_t precision) override;
    void parametersChanged(bool full) override;
    void idle() override;
    void offlineModeChanged(bool isOffline) override;
    const char* getDefaultStatePath() override { return defaultStatePath.c_str(); }
    int32_t canDo(char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kClientVersion; }
    int32_t getProductCode() override { return fourCharCode('O', 'R', 'V', 'C'); }
    int32_t getPlugCategory() override;

    // ---- State ------------------------------------------------------------------
    cJSON* createStateJSON(bool isPreset) override;
    // A master's state (it carries the master's scale list, scale indexes or
    // global macros) is not a client state.
    bool isOwnStateTree(const cJSON* tree) override;
    // Reads the editor's settings too; a port name that changed with them is
    // handed to the engine, which selects it on its next idle call.
    cJSON* parseStateJSON(const char* text, size_t length, bool isPreset) override;
    void beforeReadState(cJSON* tree) override;
    float migrateParameterValue(int32_t index, double stored) override;

    // ---- Timed output: hooks for a host that places output by time ---------------
    // Starts the worker thread (10 ms ticks).
    void startThread() override;
    // Called for every block with its first and last sample position: marks
    // the timed path active; offline, retunes and sends every queued event
    // and note-off due in the block, each placed by the host.
    void renderOffline(int64_t firstSample, int64_t lastSample, bool blockStart) override;
    // Up to two sources; the timeline stops at the later one's stop position:
    // held timed notes end there and later events are dropped.
    void setTimedSource(int64_t stopAt) override;
    // The worker runs on from this position by its own clock until the
    // master's transport plays.
    void setHostPosition(int64_t position) override;
    // The next queue step drops the queue and ends the held timed notes.
    void requestTimedFlush() override;
    // After kTimedReleaseBlocks blocks of the master, the held timed notes end.
    void armTimedRelease() override;
    // While running, MIDI and system-exclusive output goes out as the
    // framework's timed events (types 7 and 8), and timed MIDI is taken in.
    void setThreadRunning(bool running) override;
    // Before the timed path is active: watches the notify keys. Then, in real
    // time, the timed step (see renderOffline) on the master's transport.
    void run() override;
    // The wall clock in seconds that real-time work reads; tests give their own
    // before any thread starts.
    void setClock(std::function<double()> seconds) { clock = std::move(seconds); }
    static constexpr const char* kAlertTitle = "Orvix MIDI Client";  // of the client's alerts
    static constexpr int kTimedReleaseBlocks = 2;
    static constexpr int kTimedCapacity = 1024;

    // ---- Engine -------------------------------------------------------------------
    // The master's presence is the library's to answer on any thread; the
    // client's own table and scale name change under the dump lock, so the
    // UI thread reads them through readTuningClient.
    TuningClient* getTuningClient() { return tuningClient; }
    void readTuningClient(const std::function<void(TuningClient*)>& read);
    void resetLatency();
    // Pitch bend retuning: MIDI PB, or MTS Sysex with Use MIDI PB on and
    // Auto-send not On (from the parameters, or from the mirrors).
    bool pitchBendRetuning() const;
    bool mirroredPitchBendRetuning() const;
    // 0 reset pitch bend, 1 all notes off, 2 12-TET dump; taken by the next block.
    void requestPanic(int action) { panicRequest.store(action); }
    int loadedVersion() const { return loadedVersionNumber; }
    // The messages "Export SysEx..." writes: the current tuning in the
    // current Sysex Mode as a full dump builds it (Bulk+Single as Bulk;
    // Single Note: all 128 keys in messages of up to Single note limit
    // keys), appended one after another. Takes the dump lock (UI thread).
    void collectExportSysex(std::vector<unsigned char>& bytes);
    ClientEditorLink* editorLink() const { return editor; }
    // Two messages nothing in the client sends on its own, both to the host
    // at once: the MIDI Tuning Standard dump request of Tuning Prog Number
    // (and Tuning Bank Number), and the tuning program select (with a bank,
    // the bank select first) on every channel from Channel Low to Channel
    // High, limited to the 16 MIDI channels.
    void sendDumpRequest();
    void sendTuningProgramSelect();

    // ---- MIDI port output (the editor's port menu drives it) ----------------------
    // Dumps and Waldorf key updates go to the open port instead of the host.
    // Index below 0 closes it. False (with an alert) when the port cannot be opened.
    bool openOutputPort(int index, const char* name);
    void useHostOutput();
    int outputPortIndex() const { return openPortIndex.load(); }
    // The system's output ports, for the editor's port menu (main thread;
    // under the dump lock, the port object is made on first use).
    int outputPortCount();
    std::string outputPortName(int index);
    // Replaces the port object (the system's is made on the first request).
    void setOutputPort(std::unique_ptr<MidiPort> replacement);
    std::uint16_t soundingChannels(int key) const { return sounding[key & 127]; }
    int heldNoteCount() const { return held.size(); }
    const Tuning& tunings() const { return tuning; }
    const VoiceManager& voiceManager() const { return voices; }
    // Any thread: a port name read from a state, for the editor's port menu.
    void offerPortName(const std::string& name);

private:
    struct Mirrors {
        bool bypass = false;
        bool masterPresent = false;
        int method = kMethodMidiPB;
        int voiceMode = kVoiceModeMono;
        bool notePlusBend = false;
        bool useMidiPB = false;
        bool autoSendOn = true;
        bool forceMono = true;
        bool mpeReceive = false;
        bool zone2 = false;
    };
    struct Rpn {
        int state = 0;
        int channel = 0;
        int parameter = 0;
        int semitones = 0;
    };
    // One received system-exclusive message. The longest tuning message (a
    // single-note change of 127 keys with its bank) has 517 bytes.
    struct ReceivedSysex {
        static constexpr int kCapacity = 640;
        int length = 0;
        unsigned char bytes[kCapacity];
    };

    bool param(int index) { return getPlain(index) >= 0.5f; }
    int paramInt(int index) { return static_cast<int>(getPlain(index) + 0.5f); }
    void setPlain(int index, float plain) { setPlainValue(index, plain, false); }
    void applyCoupling(int index, float& plain);
    double nowSeconds();
    double eventTime(int deltaFrames, bool& available);
    void readCurrentTuning();

    // Event road.
    void runEvents(VstEvents* events, VstEventList& out);
    // A MIDI event of the host (type 1, or 7 while timed output runs) as a
    // VstMidiEvent; false for other events.
    bool takeMidi(const VstEvent& event, VstMidiEvent& midi) const;
    // The audio thread, with the dump lock busy: keeps each system-exclusive
    // message of an event (type 6 or 8) for the tuning library, which the
    // lock guards. A message longer than a slot holds no tuning; what a full
    // ring cannot take is counted in droppedSysex.
    void keepReceivedSysex(const VstEvent& event);
    // Under the dump lock: the kept messages, then the whole dump of
    // incoming (when given), go to the tuning library in the order they came;
    // true when one was a tuning message and no master supplies the tuning
    // (the current tuning is then read again by its owner: the block, or the
    // timed step while timed output runs).
    bool parseReceivedSysex(const VstEvent* incoming = nullptr);
    // The main thread: alerts once about received messages that were lost.
    void postDroppedSysexAlert();
    // knownTime: the event's time in seconds, NaN to take it from the host.
    // block: the event's incoming block, which the learned Bypass controller
    // hands to the learn map.
    void handleMidi(VstEventList& out, const VstMidiEvent& event, double knownTime, const VstEvents& block);
    void flushPendingMpe(VstEventList& out, const VstMidiEvent* before);
    void trackRpn(const unsigned char* bytes);
    void retuneEvent(VstEventList& out, const VstMidiEvent& event, bool emit, double time);
    void retuneByBend(VstEventList& out, const VstMidiEvent& event, double time);
    void bendNoteOn(VstEventList& out, const VstMidiEvent& event, double time);
    void bendNoteOff(VstEventList& out, const VstMidiEvent& event, double time);
    void retuneByDetune(VstEventList& out, const VstMidiEvent& event);
    void retuneByFb01(VstEventList& out, const VstMidiEvent& event);
    void trackHeldOnly(VstEventList& out, const VstMidiEvent& event);
    void sendBend(VstEventList& out, int channel, int delta, bool pendingMpe);
    void noteSent(int channel, int key, bool on);

    // Emission.
    void emitMidi(VstEventList& out, int status, int data1, int data2, int delta, double detune, int flags,
                  int noteLength = 0, int noteOffset = 0, int noteOffVelocity = 0);
    void emitShort(VstEventList& out, int status, int data1, int data2, int delta);
    void emitEvent(VstEventList& out, const VstMidiEvent& event, int status, int data1, int data2);
    void emitSysex(VstEventList& out, const unsigned char* bytes, int length, int delta = 0, int flags = 1);
    void emitFb01Note(VstEventList& out, int delta, int flags, int channel, int key, double fraction, int velocity);
    void sendToHost(VstEventList& list);
    int midiType() const { return timedOutput.load(std::memory_order_relaxed) ? kVstTimedMidiType : kVstMidiType; }

    // Per-block work.
    void blockStep(int32_t frames);
    // The per-block work before the retuning: panic request, master refresh,
    // settings applier.
    void applyBlockSettings(int32_t frames);
    // Notify keys and, after a tuning change, the dump decision (its answer).
    bool takeTuningChange();
    // The master's arrival or departure read into the current tuning (under
    // the dump lock, when it is free).
    void followMasterPresence(const std::unique_lock<std::recursive_mutex>& dumps);
    // Continuous-retune and glide bends, at most once per throttle slot.
    void stepBends(bool dumped, std::int64_t slot, double seconds, int delta);
    // The furthest a note's time can lie after the clock of the work that
    // follows its events: one block, or one step of the timed worker.
    double noteLeadSeconds() const;
    // delta: the frame its note-offs and bends go out at.
    void resetOnModeChange(VstEventList& out, bool force, int delta);
    // The block's last frame: work between blocks goes after the block's notes.
    int lastBlockFrame() const { return std::max(0, blockFrames - 1); }
    // The frame after delta, held to the last frame of the events' block: the
    // length the adapter told (a call of no samples has frame 0 only), else
    // the last block's.
    int frameAfter(int delta) const
    {
        const int32_t coming = comingBlockFrames.load(std::memory_order_relaxed);
        return std::max(delta, std::min(delta + 1, coming >= 0 ? std::max(coming - 1, 0) : lastBlockFrame()));
    }
    void releaseAllSounding(VstEventList& out, int delta);
    void handlePanicRequest();
    void pollNotifyKeys();
    bool sendTuningDump(bool requested);
    void sendContinuousBends(int delta);
    void sendGlideBends(int delta);
    // Timed output (under timedMutex).
    void receiveTimed(VstEvents* events);
    // A timeline's time in seconds: base + position / rate.
    struct Timeline {
        double rate;
        double base;
        double seconds(std::int64_t position) const { return base + static_cast<double>(position) / rate; }
    };
    void prepareTimedStep(std::int64_t from, const Timeline& timeline);
    void renderPositions(std::int64_t from, std::int64_t upTo, const Timeline& timeline);
    void flushTimedEvents(std::int64_t at, const Timeline& timeline);
    void takeTimedInbox(std::int64_t at, const Timeline& timeline);
    void releaseTimed(std::int64_t upTo, const Timeline& timeline);
    void emitTimed(const TimedMidi& due, const Timeline& timeline);
    void flushTimedNow(std::int64_t at, const Timeline& timeline);
    void endTimedNotes(std::int64_t at, const Timeline& timeline);
    void dropTimedQueue() { timedQueue.clear(); }
    void forgetTimedNoteOffs();
    // Main thread (idle): the alert of an offline render that met tuning automation.
    void postTimedAlerts();
    int hostFrameOf(std::int64_t position);
    void sendOutputList();
    // Dumps.
    DumpSettings dumpSettings();
    // Without an open port the bytes go into the given list at delta, or to
    // the host at once when there is none.
    // False when the open port failed: the dump stops there (not retried).
    bool sendDumpBytes(const unsigned char* bytes, int length, bool always, VstEventList* into = nullptr,
                       int delta = 0);
    // The caller holds the dump mutex (the audio thread by a try-lock).
    // False when the port failed during the dump.
    bool sendMtsDump(bool twelveTet, VstEventList* into = nullptr, int delta = 0);
    bool sendWaldorfDump(bool twelveTet, VstEventList* into = nullptr, int delta = 0);
    void rememberDumpSent(bool twelveTet);
    // A note-on's single-key update, with the note's delta frames and flags.
    void sendWaldorfKey(VstEventList& out, int key, int delta, int flags);
    // Waldorf with "Microwave I", Sysex Real Time on and Bypass off.
    bool waldorfKeyUpdates();
    void sendWaldorfKeyUpdate(VstEventList& out, int key, int delta, int flags, bool portAllowed);
    // Under the dump lock: the updates that waited while the main thread had the port.
    void sendWaitingWaldorfKeys();
    double millisecondClock();
    // Main thread (idle): follows the open port when the system's ports move,
    // gives the output back to the host when it went away, and closes it with
    // an alert after a failed send; the editor's port menu shows each change.
    void monitorOutputPort();
    // Main thread: offers a port name read from a state to the editor.
    void offerPendingPortName();

    // Under the dump mutex: sends to the open port; on failure the output
    // falls back to the host at once and the main thread closes the port.
    bool sendToPort(const unsigned char* bytes, int length);
    void closePortLocked();
    // The port object, made on first use; null when there is no MIDI system.
    MidiPort* portLocked();

    std::string defaultStatePath;
    ClientEditorLink* editor = nullptr;  // owned by the effect as its AEffEditor
    // A port name read from a state, waiting for the editor to select it
    // (malloc'ed; whoever takes it frees it).
    std::atomic<char*> pendingPortName{nullptr};
    Tuning tuning;
    VoiceManager voices{tuning};
    TuningClient* tuningClient = nullptr;
    // System-exclusive messages reach the host whole, never split in pieces.
    static constexpr int32_t kWholeMessages = 0x7FFFFFFF;
    VstEventList outputList{512, kWholeMessages};
    VstEventList secondaryList{512, kWholeMessages};
    VstEventList sendList{64, kWholeMessages};
    HeldNotes held;
    std::uint16_t sounding[128] = {};
    // Per input key, the input channels of notes that went out unchanged
    // (bypassed or without a master) and still wait for their note-off.
    std::uint16_t passedThrough[128] = {};
    VstMidiEvent pendingMpe[16];
    Rpn rpn;
    TuningDumps dumpState;
    Mirrors mirrors;
    bool masterMirror = false;
    int loadedVersionNumber = kClientVersion;
    float lastSendDump = 0.0f;
    int32_t blockFrames = 0;
    // The length of the block whose events come next (-1: not told; 0 is a
    // host's parameter flush); told on the audio thread, apart from the block
    // work the timed worker runs.
    std::atomic<int32_t> comingBlockFrames{-1};
    bool eventsDumped = false;  // a tuning change taken before this block's events sent a dump
    bool applierRunning = false;
    bool changedMark = false;  // voice settings changed since the last reset
    bool mpeReconfigure = false;
    int lastVoiceMode = kVoiceModeMono;
    bool lastRotating = false, lastNotePlusBend = false, lastZone2 = false;
    std::atomic<bool> offlineChanged{false};
    std::atomic<bool> inParametersChanged{false};
    std::atomic<std::int64_t> throttleSlot{0};  // pitch-bend throttle slot, 0: none
    bool continuousPending = false;
    std::atomic<bool> continuousMirror{true};
    AtomicFlag tuningChanged;
    AtomicFlag dumpRequested;
    // Received system-exclusive messages that came while the dump lock was
    // busy: the audio thread keeps them, the holder of the dump lock parses
    // them (the audio thread itself when it gets the lock). Room for a whole
    // keyboard of single-note changes twice over, made up front.
    static constexpr std::size_t kReceivedSysexSlots = 256;
    SpscRing<ReceivedSysex> receivedSysex{kReceivedSysexSlots};
    std::atomic<int> droppedSysex{0};  // messages a full ring could not take
    std::atomic<int> panicRequest{-1};
    std::atomic<int> lastRetuningKey{0};
    std::atomic<int> lastDumpKey{0};
    // Held by the main thread while it opens, watches or closes the port; the
    // audio thread only try-locks it and leaves the work to a later block.
    std::recursive_mutex dumpMutex;
    AtomicFlag portFailed;
    // Keys (bit per key, two words) whose single-key update waits for the dump lock.
    std::atomic<std::uint64_t> waldorfKeysWaiting[2] = {};
    std::unique_ptr<MidiPort> port;  // guarded by dumpMutex
    std::string openPortName;        // guarded by dumpMutex
    std::atomic<int> openPortIndex{-1};
    int lastPortCount = 0;
    double lastPortCheck = 0.0;

    std::function<double()> clock;
    // Timed output. The inbox has one producer (the audio thread's
    // processEvents) and one consumer at a time (the holder of timedMutex).
    std::mutex timedMutex;
    SpscRing<TimedMidi> timedInbox{kTimedCapacity};
    TimedEvents timedQueue{kTimedCapacity};     // guarded by timedMutex
    TimedEvents timedNoteOffs{kTimedCapacity};  // guarded by timedMutex
    std::atomic<bool> timedOutput{false};
    std::atomic<bool> timedActive{false};
    std::atomic<bool> timedFlush{false};
    std::atomic<bool> rereadTuning{false};  // a received tuning message, for the timed step
    std::atomic<int> timedSources{0};
    std::atomic<std::int64_t> stopPosition{-1};
    std::atomic<std::int64_t> hostPosition{0};
    std::atomic<double> hostPositionSeconds{0.0};
    std::atomic<bool> freeRunning{false};
    std::atomic<int> releaseCounter{-1};
    // Guarded by timedMutex.
    std::int64_t lastTimedFrom = -1;  // where the last step began: an earlier start is a loop
    double lastMasterPosition = -1.0;
    bool hostPlaying = false;
    bool renderUnderway = false;  // past the first throttle slot of an offline render
    bool automationSeen = false;
    AtomicFlag automationAlert;
};

}  // namespace midiclient
