#pragma once
// The tuning master's effect: owns the scale list and the fallback scale, the
// global macros, the interval measure, the prime settings and the editor
// object; applies every edit record on the edit worker with its inverse for
// undo; publishes the active tuning through the shared tuning library.

#include "Libraries/PlugBase/InternalMidiEvent.h"
#include "Libraries/PlugBase/PlugBaseEDL.h"
#include "Libraries/PlugBase/ResizingRingBuffer.h"
#include "Platform/midiport/MidiPort.h"
#include "master/model/EngineServices.h"
#include "master/model/LIMConvert.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/Macros.h"
#include "master/engine/PlugRetiredScales.h"
#include "master/engine/PlugScaleList.h"
#include "master/model/Primes.h"
#include "master/creators/ScaleCreators.h"
#include "master/stats/ScaleStats.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LaunchpadControl;
class PlugEd;
class PlugGridHost;
class Scale;

inline constexpr int32_t kRareriNumParams = 300;
inline constexpr int32_t kRareriUniqueId = ('H' << 24) | ('Z' << 16) | ('V' << 8) | 'm';
inline constexpr int kRareriVersion = 109;
// Host parameters the scale list drives.
inline constexpr int32_t kParamBypass = 0;
inline constexpr int32_t kParamScale = 2;
inline constexpr int32_t kParamMorphScale = 3;
// Prime tables by editor tag.
inline constexpr uint64_t kGUIMacroPrimeTable = 818;
inline constexpr uint64_t kGUISetupPrimeTable = 819;

// The master's 300-entry parameter table and its enum-name text.
PlugParameter* rareriParameterTable();
const char* rareriParameterNames();

// State-load hand-over between Plug::parseStateJSON and the edit worker.
struct StateLoadSignal {
    std::mutex mutex;
    std::condition_variable signal;
    bool loadActive = false;      // the worker is parked for a load
    uint64_t discardedPosts = 0;  // load records freed before they were applied
};

// Kind 53 as the master posts it: counts itself as discarded when freed
// without having been applied (the queue could not take it).
class StateLoadEntry : public LoadFromJSONEDLEntry {
public:
    StateLoadEntry(bool* done, StateLoadSignal* handshake) : LoadFromJSONEDLEntry(done), handshake(handshake) {}
    ~StateLoadEntry() override;
    StateLoadSignal* handshake;
    bool applied = false;
};

class Plug : public PlugBaseEDL, public MacroController, public EngineServices {
public:
    explicit Plug(audioMasterCallback audioMaster);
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

    // ---- Edit-handler operations ----
    // A new scale (loaded from name unless it is null or "default") inserted
    // before position; false (list unchanged) when it cannot be made or the
    // list is full.
    bool insertNewScale(int position, const char* name = nullptr);
    // Wraps scale in a new handle at position; takes it only when it answers true.
    bool insertScale(int position, Scale* scale);
    // 819: the engine's prime settings; 818: macro's table (0..145 global,
    // 146.. the active scale's list); null otherwise.
    PrimeSettings* primeTable(uint64_t tag, int macro);
    // A ratio-valued setting of macro 0..291 (146.. the given scale's list,
    // -1 for the active scale); null when the macro does not exist.
    Ratio* macroRatioParam(int macro, uint64_t tag, int scale);
    virtual void setParameterEditing(int index, bool mark);
    bool isParameterEditing(int index) const;
    // A Scale morph macro that follows the morph scale in the global or the
    // active scale's list.
    bool hasActiveType4Macro();
    // Posts kind 28 when a forced publication is pending, else kind 27.
    void postUpdateEntry();
    void requestTuningUpdate(bool post, int scale, int macro, int step, bool keepSnapTables);
    // Computes the active tuning and hands it to the library when this
    // instance is the master and not bypassed.
    void publishTuning(bool force);
    const double* tuningTable() const { return publishedTuning.load(); }
    void statsBusyChanged(bool busy);

    // ---- Effect interface ----
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kRareriVersion; }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t canDo(char* text) override;
    bool setBypass(bool on) override;
    void setSampleRate(float rate) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    const char* getDefaultStatePath() override { return defaultStatePath.c_str(); }
    void processFloat(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;
    void processAudio(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processAudioDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;

    // ---- State ----
    cJSON* createStateJSON(bool isPreset) override;
    // Parks the edit worker for the load (kind 53), or loads directly when
    // the worker cannot take the hand-over.
    cJSON* parseStateJSON(const char* text, size_t length, bool isPreset) override;

    // ---- Edit records ----
    void applyEntry(EDLEntryPtr& entry, EDLEntryList& inverse) override;
    EDLEntryPtr& peekNextEntry() override { return PlugBaseEDL::peekNextEntry(); }

    // ---- EngineServices ----
    void scaleChanged(Scale* scale) override;
    void updateScaleStats(Scale* scale) override;
    int macroKeyOffset(bool first, bool second, Macros* list) override;
    double parameterValue(int64_t index) override;
    double parameterPlainValue(int64_t index) override;
    LIMConvert intervalMeasure() override { return measure; }
    LIMConvert getLIMConvert() { return measure; }

    PlugEd* editorObject() const { return plugEd; }

    std::atomic<int> activeIndex{0};
    std::atomic<int> morphIndex{0};
    std::atomic<int> referenceIndex{-1};
    std::atomic<bool> listBeingReplaced{false};
    std::atomic<bool> bypassed{false};
    std::atomic<bool> loadingState{false};
    std::atomic<bool> masterRegistered{false};
    std::atomic<bool> statsBusy{false};
    std::atomic<bool> statsOff{false};
    double frequencyUpperLimit = 0.0;
    int primeLimit = 5;
    PrimeSettings primeSettings;
    // Handles taken out of the list for good; the editor's idle step frees them.
    PlugRetiredScales retiredScales;
    // MIDI control of the active [0] and morph [1] scale selection: the
    // control kind (0 none, 3 controller, 5 note range, 6 program change),
    // its control word and the step-control word.
    struct ScaleSelectMidi {
        int control = 0;
        int word = 0;
        int stepWord = -1;
    };
    std::array<ScaleSelectMidi, 2> scaleSelectMidi{};
    // Keys held through the keyboard records, in the order pressed, and how
    // many held keys play each step (edit worker only).
    std::vector<uint8_t> heldNotes;
    std::array<int, kMaxStepsPerPeriod + 1> heldStepCounts{};
    // Tuning requests queued since the last publication.
    std::atomic<int> pendingTuningRequests{0};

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
    // Messages for the host's MIDI output (the audio thread sends them).
    ResizingRingBuffer<InternalMidiEvent> hostMidiRing{32};
    // The grid's notes, written and drained on the edit worker.
    ResizingRingBuffer<InternalMidiEvent> gridNoteRing{32};
    // Per key, the MIDI channels that hold it (edit worker).
    std::array<uint16_t, 128> heldKeys{};
    // Where the grid's drained notes go (the MIDI handling of macros and the
    // preview synth take them there).
    std::function<void(const InternalMidiEvent&)> gridNoteConsumer;
    // Makes the grid controller's ports; tests hand in ports in memory.
    MidiPortFactory gridPortFactory = systemMidiPortFactory();
    // The global preference of that name ("Grid Controller In", ...), empty
    // when it has no text.
    std::function<std::string(const char* name)> gridPreference;

private:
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
    bool isActive(int scale) const { return scale == activeIndex.load(); }
    bool isMorph(int scale) const { return scale == morphIndex.load(); }
    bool isEffectiveReference(int scale) const;
    void morphRule(int scale);
    void referenceNotice(int scale);
    void activeRefresh();
    void storeUndo(EDLEntryPtr& entry, EDLEntryList& inverse);

    // Handlers by kind.
    void applyScaleList(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListMove(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListInsert(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListInsertDefault(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListInsertFiles(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyScaleListRemove(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse);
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
    void applyMacroParam(EDLEntryPtr& entry, EDLEntryList& inverse);
    void applyMacroIntervalParam(EDLEntryPtr& entry, EDLEntryList& inverse);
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
    void processBlock(Sample** outputs, int32_t frames, double accumulate);
    // Reads the state's scales (at most 128) and checks its global macros;
    // false, with loaded empty, when the text or any part is unreadable.
    bool readStateScales(const char* text, size_t length, std::vector<ScaleHandlePtr>& loaded);
    // Installs the scales read before (an empty set keeps the list) with the
    // rest of the tree.
    void loadStateTree(cJSON* tree, std::vector<ScaleHandlePtr>& loaded);
    cJSON* parseDirectly(const char* text, size_t length, bool isPreset, std::vector<ScaleHandlePtr>& loaded);
    void applyStateLoad(EDLEntryPtr& entry);

    PlugScaleList scales;
    ScaleHandle fallbackScale;
    LIMConvert measure{"cents", 1200.0, 2.0, 1.0};
    std::atomic<double*> publishedTuning{nullptr};
    std::mutex publishedTuningMutex;
    std::string defaultStatePath;
    AtomicFlag forcedPublication;
    StateLoadSignal stateLoad;
    std::vector<uint8_t> editingMarks = std::vector<uint8_t>(kRareriNumParams, 0);
    ScaleStats stats;
    ScaleCreators creators;
    PlugEd* plugEd = nullptr;  // owned through the effect's editor pointer
    std::unique_ptr<PlugGridHost> gridHost;
    std::unique_ptr<LaunchpadControl> gridDevice;  // edit worker
};
