#pragma once
// The tuning master's effect: owns the scale list and the fallback scale, the
// global macros, the interval measure, the prime settings and the editor
// object; applies every edit record on the edit worker with its inverse for
// undo; publishes the active tuning through the shared tuning library.

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/PlugBase/InternalMidiEvent.h"
#include "Libraries/PlugBase/PlugBaseEDL.h"
#include "Libraries/PlugBase/ResizingRingBuffer.h"
#include "Libraries/PlugBase/VstEventList.h"
#include "Platform/midiport/MidiPort.h"
#include "master/model/EngineServices.h"
#include "master/model/LIMConvert.h"
#include "master/engine/HeldChord.h"
#include "master/engine/HostMidiBacklog.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/Macros.h"
#include "master/model/ModelError.h"
#include "master/engine/PlugRetiredScales.h"
#include "master/engine/PlugScaleList.h"
#include "master/engine/TagTextFormat.h"
#include "master/model/Primes.h"
#include "master/model/ScaleDefinition.h"
#include "master/creators/ScaleCreators.h"
#include "master/engine/synth/PreviewSynth.h"
#include "master/stats/ScaleStats.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <concurrentqueue.h>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace rareri {

class LaunchpadControl;
class EditorLink;
class Plug;
class PlugGridHost;
class Scale;
class ScaleDefinition;

inline constexpr int32_t kRareriNumParams = 300;
inline constexpr int32_t kRareriUniqueId = ('H' << 24) | ('Z' << 16) | ('V' << 8) | 'm';
inline constexpr int kRareriVersion = 109;
// Host parameters with their own actions and texts.
inline constexpr int32_t kParamBypass = 0;
inline constexpr int32_t kParamSendDump = 1;
inline constexpr int32_t kParamScale = 2;
inline constexpr int32_t kParamMorphScale = 3;
inline constexpr int32_t kParamSynthMode = 4;
inline constexpr int32_t kParamSynthRelease = 5;
inline constexpr int32_t kParamSynthLevel = 6;
inline constexpr int32_t kParamSynthVelSense = 7;
// The master's preference domain.
inline constexpr const char* kRareriPreferenceDomain = "com.halvane.OrvixRareri";
// Editor tags that learn a Randomise macro's regeneration trigger and a
// Transpose macro's drift-reset trigger through the MIDI learn slot.
inline constexpr int kLearnRandomRegenTag = 671;
inline constexpr int kLearnDriftResetTag = 693;
// Macro learn targets: kind x this + macro number (0..291).
inline constexpr int kMacroLearnKindStride = 292;
// Prime tables by editor tag.
inline constexpr uint64_t kGUIMacroPrimeTable = 818;
inline constexpr uint64_t kGUISetupPrimeTable = 819;

// Cuts a UTF-8 sequence that a bounded write left incomplete at the end.
void trimPartialCharacter(char* text);

// The master's 300-entry parameter table and its enum-name text.
PlugParameter* rareriParameterTable();
const char* rareriParameterNames();

// What changed since the last publication: the macro list (-1 the global
// list, -2 the global and the active scale's, else a scale-list index), one
// macro of it or all (-1), one step index or none (-1), and whether that
// list's snap tables stay as they are.
struct SnapRatioRequest {
    int scale = -2;
    int macro = -1;
    int step = -1;
    bool keepSnapTables = false;
};

// Per step number 0..N of the active scale (0 the tonic, N the period): the
// factor the global macros and the factor the scale's own macros moved it
// by. Swapped whole on every publication; readers take the mutex too.
struct StepAdjustments {
    std::recursive_mutex mutex;
    std::vector<std::pair<double, double>> pairs;
};

// What one publication gave step n: the global and the scale share of its
// adjustment, and the factor of the whole tuning.
struct StepPublication {
    double global = 1.0;
    double own = 1.0;
    double whole = 1.0;
    double adjustment() const { return global * own; }
};

// The macro classes a list edit touched that need follow-up work: Priority
// adjusters (global list), Scale morph tables, control notes (Switch,
// Randomise, Transpose) and Snap to ratio tables. Bypassed macros count for
// none.
struct MacroClasses {
    bool adjuster = false;
    bool morph = false;
    bool control = false;
    bool snap = false;
    void note(const Macro& macro, bool globalList);
};

// State-load hand-over between Plug::parseStateJSON and the edit worker.
struct StateLoadSignal {
    std::mutex mutex;
    std::condition_variable signal;
    bool loadActive = false;  // the worker is parked for a load
};

// One post of the hand-over, shared by the loader and its record: the record
// may outlive a loader that left because the worker stopped. Both flags are
// read and written under StateLoadSignal::mutex.
struct StateLoadTicket {
    bool done = false;     // the worker parked for this load
    bool dropped = false;  // the record was freed without being applied
};

// Kind 53 as the master posts it: marks its ticket dropped when freed
// without having been applied (the queue could not take it).
class StateLoadEntry : public LoadFromJSONEDLEntry {
public:
    StateLoadEntry(const std::shared_ptr<StateLoadTicket>& shared, StateLoadSignal* handshake)
        : LoadFromJSONEDLEntry(&shared->done), ticket(shared), handshake(handshake)
    {}
    ~StateLoadEntry() override;
    std::shared_ptr<StateLoadTicket> ticket;
    StateLoadSignal* handshake;
    bool applied = false;
};

// Builds the drawn editor of the effect, installs it as the effect's editor
// and answers its engine side.
using RareriEditorMaker = EditorLink* (*)(Plug& plug);

class Plug : public PlugBaseEDL, public MacroController, public EngineServices {
public:
    // makeEditor: builds the editor during construction (none: a viewless one).
    explicit Plug(audioMasterCallback audioMaster, RareriEditorMaker makeEditor = nullptr);
    ~Plug() override;
    Plug(const Plug&) = delete;
    Plug& operator=(const Plug&) = delete;

    // ---- Scale access: each answers the fallback scale when the index is out
    // of range, the entry is empty or the list is being replaced. Callers lock
    // the chosen scale for every use.
    ScaleHandle& activeScale() override;
    ScaleHandle& morphScale();
    ScaleHandle& scaleAt(int n);
    // -1: the fallback scale; -2: the morph scale; else a list entry.
    ScaleHandle& referenceScale();
    ScaleHandle& fallback() { return fallbackScale; }
    int scaleCount() const { return scales.size(); }
    // The index the scale of that identity has now; -1 when it is gone (a
    // dialog's answer finds the scale it was opened for this way).
    int indexOfScale(uint64_t identity);

    // ---- Edit-handler operations ----
    // A new scale (loaded from name unless it is null or "default") inserted
    // before position; false (list unchanged) when it cannot be made or the
    // list is full. A file that cannot be read is reported in *error when
    // that is given, else as an alert.
    bool insertNewScale(int position, const char* name = nullptr, ModelError* error = nullptr);
    // Wraps scale in a new handle at position; takes it only when it answers true.
    bool insertScale(int position, Scale* scale);
    // 819: the engine's prime settings; 818: macro's table (0..145 global,
    // 146.. the active scale's list); null otherwise.
    PrimeSettings* primeTable(uint64_t tag, int macro);
    // A ratio-valued setting of macro 0..291 (146.. the given scale's list,
    // the active scale's for -1 or an index past the list); null when the
    // macro or the setting does not exist.
    Ratio* macroRatioParam(int macro, uint64_t tag, int scale);
    virtual void setParameterEditing(int index, bool mark);
    bool isParameterEditing(int index) const;
    // A Scale morph macro that follows the morph scale in the global or the
    // active scale's list.
    bool hasActiveType4Macro();
    // Any thread (the editor during its gestures): while suspended the
    // engine starts no statistics. Posts the statistics notice (kind 30) when
    // suspending or when nothing changed, else a recomputation (kind 31).
    void setStatsSuspended(bool suspended, bool changed);
    // ---- Tuning publication (edit worker) ----
    // Posts kind 28 when a forced publication is pending, else kind 27.
    void postUpdateEntry();
    // Queues what changed for the next publication (dropped when the queue
    // cannot take it); post: also post the publication record.
    void requestTuningUpdate(bool post, int scale, int macro, int step, bool keepSnapTables);
    // Computes the active tuning with its macros, hands it to the editor's
    // table and to the library when this instance is the master and not
    // bypassed.
    void publishTuning(bool force);
    // Copies the last published table (128 Hz values, before clamping) under
    // the table's mutex, so the block cannot be freed mid-read.
    void copyPublishedTuning(double* out);
    // The macro adjustment of step number n (0 the tonic, N the period) of
    // the last publication: the product of the global and the scale share,
    // each of which the two other readers answer alone; 1 out of range.
    double stepMacroAdjustment(int n);
    double stepGlobalMacroAdjustment(int n);
    double stepScaleMacroAdjustment(int n);
    // Step n's two shares together with the whole-tuning factor, all taken
    // from one publication, for texts that combine them.
    StepPublication stepPublication(int n);
    // Swaps in a publication's step adjustments and stores its whole-tuning
    // factor with them, so that readers see both or neither.
    void publishStepAdjustments(std::vector<std::pair<double, double>>& pairs, double wholeFactor);
    // The 16 x 128 note bits of the control notes, then the filter the
    // clients receive, and the held-key count of every step.
    void rebuildControlNoteFilter();
    void publishNoteFilter();
    void countHeldSteps();
    // The chord of the held keys for the editor's interval text, built anew
    // and handed over through heldChord.
    void updateHeldNotesDisplay();
    // Whether a held key plays table step k (0 .. step count - 1) of the
    // active scale, after the mode shift of the Transpose macros: the
    // step's held-key count shifted by the mode offset.
    bool isStepSounding(int k);
    // The same for a scale of n steps and a mode shift the caller read once
    // (macroKeyOffset(false, true, nullptr)), for a walk over many steps.
    bool isStepSounding(int k, int shift, int n) const;
    // Whether key is held on any MIDI channel; any thread.
    bool isKeyHeld(int key) const;
    // Held keys the active scale's mapping leaves unmapped are released: one
    // group of keyboard note-offs applied at once with inverse, and their
    // note-offs to the preview synth.
    void releaseHeldNotes(EDLEntryList& inverse);
    // Rebuilds the Scale morph tables of list a (-1 the global list, -2 the
    // global and then the active scale's list), macro m or all (-1); raises
    // the forced-publication flag unless a names a scale that is not active.
    void rebuildMorphMacros(int a, int m);
    bool rebuildChangedMorphTables();
    // The macro evaluation of one publication: rewrites table in place and
    // fills the per-step pairs; answers the product of the whole-tuning
    // factors it applied.
    double evaluateMacros(std::vector<std::pair<double, double>>& adjustments, double* table,
                          MacroChangedSteps& changedSteps, MacroChangedMacros changedMacros[2], bool force);
    // Multiplies every key by the factor of the step it plays times whole;
    // unmapped keys copy the mapped key below them; the period's factor
    // applies once per whole period away from the tonic.
    void applyStepFactors(double* table, const std::vector<double>& factors, double whole);
    // The step index of the held key a Priority adjuster follows, or -1.
    int priorityStep(int priority, int priorityNum);
    void updateAdjusterTargets();
    // Brings adjusterRatios in line with the scale; record: the old ratios go
    // into an adjuster record (kind 26) that is applied with inverse or, with
    // none, posted.
    void updateAdjusterRatios(bool record, EDLEntryList* inverse, bool notNewEdit);
    void updateAdjusterRatio(int step, bool record, EDLEntryList* inverse);
    void refreshAdjusterRatios(bool force);
    // Posts what a changed reference must bring about (a reference that
    // follows the morph scale, Transpose drift scales that follow it).
    void postReferenceFollowUps();

    // ---- Host MIDI (audio thread) and MIDI control of macros (edit worker) ----
    int32_t processEvents(VstEvents* events) override;
    // Empties keyboardNoteRing or gridNoteRing: the notes go to the synth and
    // every message to handleMacroMidi.
    void drainNoteRing(ResizingRingBuffer<InternalMidiEvent>& ring);
    // One 3-byte message on the edit worker; internalSource is set for the
    // editor's keyboard and the grid controller.
    void handleMacroMidi(const uint8_t message[3], bool internalSource, EDLEntryList& inverse);
    // Arms (kind x 292 + macro) or disarms (negative) a macro MIDI learn.
    void setMacroLearnTarget(int target);
    int macroLearn() const { return macroLearnTarget.load(); }
    void applyControllerPickup(int macro, float value);
    // ---- Preferences (PlugPreferences.cpp) ----
    // Reads the global preferences into the engine: prime and snap settings,
    // the frequency upper limit, note texts and the MIDI flags.
    void applyGlobalPreferences();
    // The Setup's snap limits and error, read again from the preferences.
    void applySetupSnapPreferences();
    // The Setup prime table from and to the preference "Primes"; only records
    // that differ from {0, 0, true} are stored.
    void loadPrimeSettings();
    // The user's folders of the product (support, and presets with their
    // scale, macro-preset and mapping folders), made when missing; without a
    // chosen preset folder the preset menu starts at the machine's presets.
    static void createUserFolders();
    void savePrimeSettings();
    // The records below the snap prime limit are all {0, 0, true}.
    bool primeSettingsAreDefault();
    // Copies the prime table of a macro (scale -1: the global list) into the
    // Setup table and saves it.
    void copyMacroPrimesToSetup(int macro, int scale);
    // Key k as the "MIDI Note Format" says: a note name with its octave, the
    // decimal number or two hexadecimal digits and "h"; cut to fit size.
    void noteNumberText(int key, char* text, size_t size);
    PreviewSynth& previewSynth() { return synth; }
    // The key is set in the control-note filter for the channel.
    bool isControlNote(int channel, int key) const;
    bool isUnmappedKey(int key) const;
    void statsBusyChanged(bool busy);

    // ---- Parameters ----
    // Feeds a macro's triggers and requests the tuning update the parameter
    // (or the editor tag routed here) calls for.
    void setParameter(int32_t index, float normalised) override;
    // Editor tags go to setParameter without telling the host.
    void setParameterAutomated(int32_t index, float value) override;
    // The editing mark of the parameter plus the framework's gesture record;
    // true for indexes outside the table.
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    // Parameter changes the audio thread left for the main thread.
    void runPendingParameterWork();
    // The engine actions of the parameter set: bypass, the active and morph
    // scale selection, the dump trigger. One run at a time; a call during a
    // run leaves a pending run for the idle call.
    void parametersChanged(bool full) override;
    // A scale chosen by a selection record (the scale list, MIDI) becomes
    // the Scale or Morph Scale parameter's value, noted before the index
    // moves and written as soon as it has moved, on the thread that applies
    // the record: the state saves the selection through the parameter even
    // when no host thread runs (a closed editor in a DAW). The host hears of
    // it in a gesture of its own, which the adapter hands over on the host's
    // thread (no undo step: the selection is the edit).
    void noteSelectionToFollow(int32_t parameter, int index);
    void followSelection(int32_t parameter);
    // The index the parameter pass last selected, within the list as it is
    // now (a shorter list names its last scale for it, as for the value).
    int lastNamed(const std::atomic<int>& last);
    void getParameterText(int32_t index, char* text, bool flag, int32_t precision, float normalised) override;
    // The value text of an editor tag into a buffer of kTagTextSize; a tag
    // without a text of its own leaves the buffer as it is.
    void getDisplayText(int32_t tag, char* text, bool flag, int32_t precision) override;
    // How note texts name keys, as the preferences last chose.
    NoteNaming noteNaming() const { return makeNoteNaming(midiNoteFormat.load(), accidentalLabelling.load()); }
    // The held chord: new records from the edit worker, and the one the
    // editor's texts show (editor thread).
    HeldChordSlot heldChord;
    HeldChord shownHeldChord;
    // A parameter's normalised default; for a scale-creator tag (100000 +
    // 1000 creator + parameter) its default as the editor's control holds it.
    float getDefaultNormalised(int32_t tag) override;

    // ---- Effect interface ----
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kRareriVersion; }
    int32_t getProductCode() override { return fourCharCode('O', 'R', 'V', 'M'); }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t canDo(char* text) override;
    bool setBypass(bool on) override;
    // Reads the global preferences, then the framework's resume.
    void resume() override;
    void setSampleRate(float rate) override;
    void idle() override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    const char* getDefaultStatePath() override { return defaultStatePath.c_str(); }
    void processFloat(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;
    void processAudio(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processAudioDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;

    // ---- State ----
    // The engine's state, then the editor's keys: a project and a preset
    // alike bring the editor back as it was.
    cJSON* createStateJSON(bool isPreset) override;
    // Parks the edit worker for the load (kind 53), or loads directly when
    // the worker cannot take the hand-over.
    cJSON* parseStateJSON(const char* text, size_t length, bool isPreset) override;
    // False for a state with none of the master's keys (a client's state).
    bool isOwnStateTree(const cJSON* tree) override;

    // ---- Edit records ----
    void applyEntry(EDLEntryPtr& entry, EDLEntryList& inverse) override;
    // A gesture's group whose undo records would each set a value the model
    // already holds (the values it began with) leaves no undo step.
    bool undoChangesNothing(const std::vector<const EDLEntry*>& filed) override;
    EDLEntryPtr& peekNextEntry() override { return PlugBaseEDL::peekNextEntry(); }

    // ---- EngineServices ----
    void scaleChanged(Scale* scale) override;
    void updateScaleStats(Scale* scale) override;
    int macroKeyOffset(bool first, bool second, Macros* list) override;
    double parameterValue(int64_t index) override;
    double parameterPlainValue(int64_t index) override;
    LIMConvert intervalMeasure() override { return measure.get(); }
    LIMConvert getLIMConvert() { return measure.get(); }
    // The editor's choice of unit (cents, commas); any thread may read it.
    void setIntervalMeasure(const LIMConvert& chosen) { measure.set(chosen); }

    EditorLink* editorObject() const { return editorLink; }
    ScaleCreators& scaleCreators() { return creators; }

    std::atomic<int> activeIndex{0};
    std::atomic<int> morphIndex{0};
    std::atomic<int> referenceIndex{-1};
    std::atomic<bool> listBeingReplaced{false};
    std::atomic<bool> bypassed{false};
    std::atomic<bool> loadingState{false};
    std::atomic<bool> masterRegistered{false};
    std::atomic<bool> statsBusy{false};
    std::atomic<bool> statsOff{false};
    // Whether the generator search shows prime generators: the editor's
    // saved choice, which its settings reader hands on here.
    std::atomic<bool> showPrimeGenerators{true};
    // How many generators the last analysis found; 0 while the analyser
    // holds its results (never waits for it).
    int statsGeneratorCount() { return stats.generatorCount(); }
    // Snap settings: the prime limit (an index into the prime table), the
    // compound limit, the largest Tenney height (0: none) and error, and the
    // per-prime limits. The worker and the preference reads (on the host's
    // and the editor's thread) write them and the editor reads them: all
    // under setupSnapMutex, which no one holds for longer than a copy.
    std::recursive_mutex setupSnapMutex;
    int primeLimit = 5;
    int compoundLimit = 0;
    double maxTenneyHeight = 0.0;
    Ratio maxError{1.029302236643492, 1.0};
    PrimeSettings primeSettings;
    // The note text format (NoteFormat) and the flats of the black keys
    // (preferences "MIDI Note Format" and "Accidental Labelling"); set on the
    // host thread, read by the editor's texts.
    std::atomic<int> midiNoteFormat{kNoteFormatNames};
    std::atomic<int32_t> accidentalLabelling{kDefaultAccidentals};
    // Handles taken out of the list for good; the editor's idle step frees them.
    PlugRetiredScales retiredScales;
    // MIDI control of the active [0] and morph [1] scale selection: the
    // control kind (0 none, 3 controller, 5 note range, 6 program change),
    // its control word and the step-control word.
    struct ScaleSelectWords {
        int control = 0;
        int word = 0;
        int stepWord = -1;
    };
    // The same as the threads share it: the edit worker and state loads
    // write it, the audio thread's learn gestures and state saves read it.
    // The three words belong together: a sequence number, odd while a store
    // is under way, lets a reader take them as one without a lock (it reads
    // again when a store came in between).
    struct ScaleSelectMidi {
        std::atomic<uint32_t> sequence{0};
        std::atomic<int> control{0};
        std::atomic<int> word{0};
        std::atomic<int> stepWord{-1};
        // For the audio thread: a few tries, never waiting for a store that
        // another thread has under way; false when none read the words whole.
        bool tryLoad(ScaleSelectWords& out) const
        {
            for (int attempt = 0; attempt < 4; ++attempt) {
                const uint32_t before = sequence.load(std::memory_order_acquire);
                const ScaleSelectWords words{control.load(std::memory_order_relaxed),
                                             word.load(std::memory_order_relaxed),
                                             stepWord.load(std::memory_order_relaxed)};
                std::atomic_thread_fence(std::memory_order_acquire);
                if ((before & 1u) == 0 && sequence.load(std::memory_order_relaxed) == before) {
                    out = words;
                    return true;
                }
            }
            return false;
        }
        ScaleSelectWords load() const
        {
            ScaleSelectWords words;
            while (!tryLoad(words)) std::this_thread::yield();
            return words;
        }
        // Writers (never the audio thread) take turns.
        void store(const ScaleSelectWords& words)
        {
            uint32_t current = sequence.load(std::memory_order_relaxed);
            for (;;) {
                if ((current & 1u) != 0)
                    current = sequence.load(std::memory_order_relaxed);
                else if (sequence.compare_exchange_weak(current, current + 1, std::memory_order_acquire))
                    break;
            }
            std::atomic_thread_fence(std::memory_order_release);
            control.store(words.control, std::memory_order_relaxed);
            word.store(words.word, std::memory_order_relaxed);
            stepWord.store(words.stepWord, std::memory_order_relaxed);
            sequence.store(current + 2, std::memory_order_release);
        }
    };
    std::array<ScaleSelectMidi, 2> scaleSelectMidi{};
    // Keys held through the keyboard records, in the order pressed (edit
    // worker only), and how many held keys play each step: the worker counts,
    // the editor reads them for its sounding steps.
    std::vector<uint8_t> heldNotes;
    std::array<std::atomic<int>, kMaxStepsPerPeriod + 1> heldStepCounts{};
    // The parameter actions' memory: one run at a time, the Scale and Morph
    // Scale parameter values (rounded, not clamped to the list) last taken,
    // the last dump trigger value.
    std::atomic<bool> stateChangeBusy{false};
    std::atomic<int> lastScaleParameter{0};
    std::atomic<int> lastMorphParameter{0};
    // The scale a selection record chose that the Scale (0) or Morph Scale
    // (1) parameter does not name yet, -1 none: until the parameter takes
    // it, a parameter pass on another thread does not select the
    // parameter's old scale again.
    std::array<std::atomic<int>, 2> selectionToFollow{-1, -1};
    float lastDumpParameter = 0.0f;
    // Queued changes the next publication consumes (any thread produces).
    moodycamel::ConcurrentQueue<SnapRatioRequest> tuningRequests{192};
    // The last published table (128 doubles); replaced by exchange, freed
    // only under publishedTuningMutex, which every reader holds while reading.
    std::atomic<double*> publishedTuning{nullptr};
    std::mutex publishedTuningMutex;
    StepAdjustments stepAdjustments;
    // Product of the whole-tuning factors of the last evaluation, stored
    // once with its step adjustments.
    std::atomic<double> referenceFactor{1.0};
    std::atomic<double> frequencyUpperLimit{0.0};  // Hz; 1 or less: no upper limit
    // Control notes, 16 channels x 4 words of key bits (bit k % 32 of word
    // 4c + k / 32); rebuilt on the edit worker.
    std::array<uint32_t, 64> controlNoteFilter{};
    std::atomic<bool> filterControlNotes{false};
    std::atomic<bool> filterUnmappedNotes{false};
    // Where the worker's note-offs for the preview synth go (a held key that
    // became a control note or lost its step); set once, while the worker is held.
    std::function<void(int channel, int key)> synthNoteOff;
    // Per key, bit c while it is held on MIDI channel c.
    std::array<std::atomic<uint16_t>, kNumKeys> heldKeys{};
    // The scale ratio each Priority adjuster holds, per step index; -1/1 for
    // a step no adjuster holds. Written through holdAdjusterRatio, under the
    // mutex, because the host thread's macro takeover reads it.
    std::vector<Ratio> adjusterRatios = std::vector<Ratio>(kMaxStepsPerPeriod, Ratio{-1.0, 1.0});
    std::mutex adjusterRatiosMutex;
    void holdAdjusterRatio(int step, Ratio ratio);

    // MIDI rings: to the host's MIDI output (edit worker to audio thread),
    // and the notes of the editor's keyboard and the grid controller.
    ResizingRingBuffer<InternalMidiEvent> hostMidiRing{32};
    ResizingRingBuffer<InternalMidiEvent> keyboardNoteRing{32};
    ResizingRingBuffer<InternalMidiEvent> gridNoteRing{32};
    // Samples left in the bypass fade (1000 after a bypass change), and the
    // bypass state the audio thread fades toward (audio thread only).
    std::atomic<int> bypassFade{0};
    bool fadeTowardBypass = false;
    std::atomic<bool> audioStarted{false};
    // Learn records the audio thread dropped for want of a spare, and host
    // messages that found the waiting room full (their MIDI still reached the
    // preview synth); the idle step logs new drops.
    std::atomic<uint64_t> droppedAudioRecords{0};
    static constexpr size_t kSpareMidiEntries = 256;  // made at construction
    static constexpr size_t kHostMidiBacklogMessages = 4096;
    // Preferences "Controller To Synth" and "MIDI CC Pickup".
    std::atomic<bool> controllerToSynth{true};  // on when the preference is missing
    std::atomic<bool> midiCcPickup{false};
    // controlNoteFilter as the audio thread reads it.
    std::array<std::atomic<uint32_t>, 64> controlNoteBits{};
    // Keys the active scale leaves unmapped, refreshed by each publication.
    std::array<std::atomic<uint32_t>, 4> unmappedKeys{};

    // ---- Grid controller (PlugGrid.cpp) ----
    // The port name the open editor shows for role 0 (in), 1 (LED out) or 2
    // (MIDI out); empty without an open editor.
    std::string gridPortName(int role);
    // Asks the open editor to select name (none when null) in that role's
    // port menu; true when it took the change.
    bool selectGridPortInEditor(int role, const char* name);
    // A note the grid plays: to its note output port when open, else to the
    // host; a retrigger note-off for a held key and the note itself into
    // gridNoteRing, which is drained at once.
    void sendGridNote(const std::vector<uint8_t>& message);
    // The same in parts: the first step alone, the first three without the
    // drain, and the drain.
    void outputGridNote(const std::vector<uint8_t>& message);
    void queueGridNote(const std::vector<uint8_t>& message);
    void drainGridNotes();
    // After the active scale changed: the grid follows its steps and layout.
    void refreshGridController();
    LaunchpadControl* gridController() const { return gridDevice.get(); }
    // Makes the grid controller's ports; tests hand in ports in memory.
    MidiPortFactory gridPortFactory = systemMidiPortFactory();

private:
    friend class PlugTagText;
    // What a parameter change sets going beyond its value: macro triggers,
    // tuning updates, the reference frequency. passed: the values a global
    // macro's parameter took on the way (see macroTakeover).
    void parameterWork(int32_t index, float normalised, std::span<const float> passed = {});
    // Global macro n's takeover value against the new value v of its
    // parameter, after the values it passed on the way since the idle step
    // last looked (its lowest and highest).
    void macroTakeover(int n, float v, std::span<const float> passed = {});
    // The Randomise and Transpose triggers of the macro the parameter moves,
    // given its new value (normalised and plain).
    void feedMacroTriggers(int32_t index, float normalised, int plain);
    // The global macros' and the active scale's macros' triggers take their
    // parameters' values as last seen, firing nothing (after a state load).
    void seeMacroTriggerValues();
    // Parameters the audio thread set, left for the idle step, and those of
    // them that were at 0 on the way.
    std::array<std::atomic<uint64_t>, (kRareriNumParams + 63) / 64> pendingParameterWork{};
    std::array<std::atomic<uint64_t>, (kRareriNumParams + 63) / 64> pendingParameterZero{};
    // The last value at the middle key (64, which 0.5 gives) a macro's
    // parameter took while its work waited, -1 for none: the middle is where
    // the operator-2 Randomise and the drift reset trigger.
    struct KeptCentre {
        std::atomic<float> value{-1.0f};
    };
    std::array<KeptCentre, 2 * kNumMacros> pendingParameterCentre{};
    // The lowest and highest value a macro's parameter took while its work
    // waited for the idle step: the triggers, and a global macro's takeover,
    // must still see a 0 or a crossing that came and went in between.
    struct PassedValues {
        std::atomic<float> low{2.0f};
        std::atomic<float> high{-1.0f};
        static_assert(std::atomic<float>::is_always_lock_free);
        // Audio thread: lock-free.
        void note(float v);
        // Idle step: the lowest and highest noted since the last take into
        // out, clearing them; answers how many (0 or 2).
        size_t take(std::array<float, 2>& out);
    };
    std::array<PassedValues, 2 * kNumMacros> passedValues{};
    // Sets the takeover point of macro m of a list (scale -1: the global
    // one). A global macro's takeover starts there: the values its parameter
    // passed before, still waiting for the idle step, no longer reach it.
    void setTakeover(Macro& macro, int scale, int m, float value);

    // The scale objects at the active, morph and reference index before a
    // list change (null where there is none).
    struct NotedSelection {
        Scale* active = nullptr;
        Scale* morph = nullptr;
        Scale* reference = nullptr;
    };
    NotedSelection noteSelection();
    // Re-selects what moved: forceActive etc. say whether the object test
    // counts or only the index.
    void fixUpSelection(const NotedSelection& noted, int newActive, int newMorph, int newReference, bool byObject,
                        bool force, EDLEntryList& inverse);
    // The reference part of that: stored and relayed to the editor.
    void fixUpReference(const NotedSelection& noted, int newReference, bool byObject);
    bool isActive(int scale) const { return scale == activeIndex.load(); }
    bool isMorph(int scale) const { return scale == morphIndex.load(); }
    bool isEffectiveReference(int scale) const;
    void morphRule(int scale);
    void referenceNotice(int scale);
    // After an edit of the active scale: adjusters, publication, note filter
    // and held steps.
    void activeRefresh();
    // After a change of the step count or the map: the active refresh with
    // a plain publication, else the morph rule.
    void stepsOrMapRefresh(int scale);
    // Before an edit of the active scale outside an edit group: the
    // adjusters record the ratios they held.
    void adjustersBeforeEdit(int scale);
    void storeUndo(EDLEntryPtr& entry, EDLEntryList& inverse);

    // Handlers by kind.
    void applyScaleList(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListMove(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListInsert(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListInsertDefault(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListInsertFiles(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListRemove(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    // Applies and drops the inverses a group gathered so far (a list-replacing
    // insert is always the last child of its group), leaving no undo step.
    void undoStepsSoFar(EDLEntryList& inverse);
    void applyScaleListRemoveFiles(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListLoad(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleSelect(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleText(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applySteps(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyMap(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyTonicLink(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyRefFreq(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyRefKey(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyPeriodOrRatio(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyReset(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyEngineRequest(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyBypass();
    void applyRelink(EDLEntryPtr& entry);
    void applyMacroList(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyMacroListAction(EDLEntryPtr& entry, EDLEntryList& inverse);
    // A removal's macro from the editor's selection in its list (-1 none);
    // false when the editor shows no selection of that list.
    bool fillSelectionOfList(MacroListEDLEntry& e);
    // Adjusters, morph tables and control notes after a list edit; the
    // publication (or snap refresh of scale) after it.
    void macroFollowUps(const MacroClasses& touched, int scale, int macro, EDLEntryList& inverse);
    void publishAfterMacroEdit(bool snap, int scale);
    void applyMacroParam(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyMacroIntervalParam(EDLEntryPtr& entry, EDLEntryList& inverse);
    // What a new ratio setting of a shown macro brings about.
    void intervalFollowUps(Macro& macro, int scale, int m, int32_t tag, float value, EDLEntryList& inverse);
    void applyPrimeTableParam(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyResetPrimeTable(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleCopyEdit(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyFreqMacroReset(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyCreatorMode(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyHarmonicStep(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyAdjusterRatio(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyTuningTable(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyController(EDLEntryPtr& entry);
    void applyControllerSetup(EDLEntryPtr& entry);
    void closeGridController();
    // The grid takes the bypass state; on leaving bypass it follows the scale.
    void followBypassOnGrid();
    // After a state load the grid follows the new active scale and goes home.
    void followStateLoadOnGrid();
    // After a change of a scale's steps (or the whole scale): republish and
    // tell the editor when it is the active scale, else the morph rule; then
    // the reference notice.
    void tableRefresh(int scale, EDLEntryPtr& entry);
    // The macros' step references after a step edit of the scale: put back
    // from the edit's record when it carries them, else moved by follow; the
    // undo record receives them as they were.
    void macroStepsFollow(int scale, const MacroStepsRecord& edit, MacroStepsRecord& undo,
                          const std::function<void(Macros&)>& follow);
    void applyKeyboard(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyKeyboardMenu(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyKeyboardDrop(EDLEntryPtr& entry, EDLEntryList& inverse);
    void mappingRefresh(int scale, EDLEntryPtr undo, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applySubPreset(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyMacroEdit(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleSelectMidi(EDLEntryPtr& entry, EDLEntryList& inverse);
    // The editor's macro page shows the list of scale s (-1 the global list).
    bool editorShowsMacros(int s);
    void applyScaleCreator(EDLEntryPtr& entry, EDLEntryList& inverse);
    void creatorRefresh(int scale, EDLEntryPtr& entry);
    // The macro list of scale index s (-1 the global list); null when s names no scale.
    Macros* macroList(int s);
    ScaleHandle& entryOrFallback(int index);
    bool validScale(int index) const { return index >= 0 && index < scales.size(); }
    // The record's selected scale when it names one, else the followed index.
    int chosenActive(const std::vector<int32_t>& selection, int followed) const
    {
        return !selection.empty() && validScale(selection.front()) ? selection.front() : followed;
    }
    void retire(ScaleHandlePtr handle);
    void publishDefaultTuning();
    template <typename Sample>
    void processBlock(Sample** inputs, Sample** outputs, int32_t frames, double accumulate);
    template <typename Sample>
    void renderBlock(Sample** inputs, Sample** outputs, int32_t frames, double accumulate);
    // The synth settings of parameters 4..7, when they changed (audio thread).
    void followSynthParameters();
    // Host-event learn gestures of the scale selection and the editor's
    // trigger-learn buttons.
    // True when the armed learn is one of the editor's own (a MIDI selection
    // of a scale, a macro trigger): the host-parameter map then leaves it.
    bool learnFromHostEvents(const VstEvents* events);
    void postScaleSelectLearn(bool morph, int32_t control, int32_t word, int32_t stepWord);
    // Audio thread: hands the waiting host messages to the worker in spare
    // records, oldest first, as far as spares and the queue allow; a record
    // the queue cannot take is kept back, whole, and goes first next time.
    void postHostMidi();
    // A learn record for the audio thread from its spares; empty (and counted
    // as dropped) when none is left.
    EDLEntryPtr takeLearnEntry(moodycamel::ConcurrentQueue<EDLEntryPtr>& spares);
    // Posts a learn record without locking or allocating; one the queue
    // cannot take is dropped (and counted).
    void postAudioRecord(EDLEntryPtr& entry);
    // Worker: makes the learn spares the audio thread used up again.
    void topUpLearnSpares();
    void applyMidiEntry(EDLEntryPtr& entry, EDLEntryList& inverse);
    // Tells the synth's host queue about one host MIDI event.
    void feedSynth(const VstMidiEvent& event, const uint8_t* bytes);
    void refreshUnmappedKeys(const ScaleDefinition& definition);
    // Keyboard note-offs (kind 21) for the {key, channel} pairs as one group
    // applied at once with inverse, each also sent to the preview synth on its
    // channel; nothing when the list is empty.
    void releaseKeys(const std::vector<std::pair<int, int>>& keys, EDLEntryList& inverse);

    // Macro MIDI (edit worker).
    bool learnMacro(const uint8_t* m);
    void setDriven(int macro, float value, bool viaPickup);
    void selectScaleByNote(int key, int channel, bool& matched);
    void selectScaleByController(int controller, int value);
    void fireTriggers(int number, int channel, int trigger, bool& matched);
    void stepParameter(int parameter, int stepWord, int d1, int d2);
    // Selects scale index (clamped to the list) as the active (0) or morph
    // (1) scale, and its parameter with it, at once.
    void selectFromMidi(int which, int index);
    void playKey(const uint8_t* m, int channel, EDLEntryList& inverse);
    // The key on channel leaves the host's held-key list.
    void forgetHostKey(int key, int channel);
    // A host's All Notes Off or All Sound Off: every held key let go.
    void releaseAllHeldKeys(EDLEntryList& inverse);
    Macro* macroOf(int macro);
    // Reads the state's scales (at most 128) and checks its global macros and
    // the indexes it names; false, with loaded empty, when the text or any
    // part is unreadable or out of range, or the state holds no scale.
    // Values read in a repaired form are said in repairs.
    bool readStateScales(const char* text, size_t length, std::vector<ScaleHandlePtr>& loaded,
                         std::vector<std::string>& repairs);
    // Loads the checked state: on the worker's hand-over, or at once when
    // the worker cannot take it.
    cJSON* handOverStateLoad(const char* text, size_t length, bool isPreset, std::vector<ScaleHandlePtr>& loaded);
    // The framework's tree and the master's keys; null without a tree.
    cJSON* engineStateJSON(bool isPreset);
    // Installs the scales read before (an empty set keeps the list) with the
    // rest of the tree.
    void loadStateTree(cJSON* tree, std::vector<ScaleHandlePtr>& loaded);
    cJSON* parseDirectly(const char* text, size_t length, bool isPreset, std::vector<ScaleHandlePtr>& loaded);
    void applyStateLoad(EDLEntryPtr& entry);

    PlugScaleList scales;
    ScaleHandle fallbackScale;
    SharedIntervalMeasure measure;
    PreviewSynth synth;
    // Filled on the audio thread, so its records are made here; messages go
    // out whole.
    VstEventList outgoing{32, 0x7FFFFFFF};
    InternalMidiEvent ringScratch;  // audio thread
    std::array<float, 4> synthParameterCache{-1, -1, -1, -1};
    // Records the audio thread fills, all made off it: it never allocates.
    // MIDI records come back after their turn; learn records are made anew by
    // the worker (a learn gesture is rare).
    static constexpr size_t kMidiEntryBytes = 3 * 16;
    static constexpr size_t kSpareLearnEntries = 4;
    moodycamel::ConcurrentQueue<EDLEntryPtr> spareMidiEntries{2 * kSpareMidiEntries};
    moodycamel::ConcurrentQueue<EDLEntryPtr> spareScaleSelectEntries{32};
    moodycamel::ConcurrentQueue<EDLEntryPtr> spareTriggerEntries{32};
    EDLEntryPtr keptBackMidiEntry;  // audio thread
    HostMidiBacklog hostMidiBacklog{kHostMidiBacklogMessages};  // audio thread
    uint64_t loggedDrops = 0;       // idle step
    // Macro MIDI state (edit worker).
    std::atomic<int> macroLearnTarget{-1};
    // A controller learn that controller + 32 may still turn into a 14-bit
    // learn: only while the learn's own record is the newest edit.
    struct PendingLearn {
        int macro = -1;
        int scale = -1;
        int controller = -1;
        uint64_t serial = 0;  // the learn's record while it waits in the queue, 0 once applied
    } pendingLearn;
    uint64_t lastLearnSerial = 0;  // numbers the learn records (edit worker)
    // Any edit, undo or redo other than the learn's own record ends a pending learn.
    void followPendingLearn(const EDLEntry& entry, const EDLEntryList& inverse);
    // Macro n (0..291) of the global list or of the list of scale `scale`.
    Macro* macroOfScale(int macro, int scale);
    std::vector<std::pair<uint8_t, uint8_t>> heldMidiKeys;  // {key, channel}, most recent first
    // Host keys (channel x 128 + key) whose note-on played nothing, being a
    // control note with "Filter Control Notes" on: their note-off plays
    // nothing either, or it would release a step another key still holds.
    std::bitset<16 * 128> filteredControlKeys;
    int lastController = -1;
    int lastControllerValue = 0;
    std::vector<int> drivenMacros;
    std::vector<int> fourteenBitMacros;
    // Controller pickup per macro: the value a user's gesture left to be
    // picked up (-1 none: MIDI moves the parameter at once), written on the
    // gesture's thread; and the last MIDI value (-1 none), edit worker only.
    std::array<std::atomic<float>, 2 * kNumMacros> pickupTarget{};
    std::array<float, 2 * kNumMacros> pickupLastSeen{};
    // No target (at construction and after a state load).
    void clearPickupTargets();
    // Whether the MIDI macro control of this effect is setting a parameter
    // on the calling thread just now.
    bool settingFromMidiControl() const;
    std::string defaultStatePath;
    AtomicFlag forcedPublication;
    // A scale was recomputed since the morph tables were last rebuilt: they
    // are rebuilt at the next publication, where no scale's lock is held.
    AtomicFlag morphSourcesChanged;
    StateLoadSignal stateLoad;
    // Set on the gesture's thread, read by the pickup and the evaluation.
    std::array<std::atomic<bool>, kRareriNumParams> editingMarks{};
    ScaleStats stats;
    ScaleCreators creators;
    EditorLink* editorLink = nullptr;  // owned through the effect's editor pointer
    std::unique_ptr<PlugGridHost> gridHost;
    std::unique_ptr<LaunchpadControl> gridDevice;  // edit worker
};

}  // namespace rareri
