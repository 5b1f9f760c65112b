#pragma once
// The master's edit records, kinds 8 to 58: one class per kind that carries a
// payload; kinds that carry only their number are plain EDLEntry records.
// Every record owns what it carries and frees it with itself. describe()
// gives the one-line text the developer log receives.

#include "Libraries/PlugBase/EDLEntry.h"
#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "libTun/KbmMapping.h"
#include "master/model/Macro.h"
#include "master/model/Scale.h"
#include "master/model/ScaleDefinition.h"

#include <cJSON.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rareri {

enum MasterEDLKind : int32_t {
    kEDLScaleList = 8,
    kEDLScale = 9,
    kEDLScaleName = 10,
    kEDLScaleDescription = 11,
    kEDLSteps = 12,
    kEDLMap = 13,
    kEDLTonicLink = 14,
    kEDLRefFreq = 15,
    kEDLRefKey = 16,
    kEDLPeriod = 17,
    kEDLRatio = 18,
    kEDLReset = 19,
    kEDLTuningTable = 20,
    kEDLKeyboard = 21,
    kEDLKeyboardMenu = 22,
    kEDLKeyboardDrop = 23,
    kEDLMacroList = 24,
    kEDLMacro = 25,
    kEDLAdjusterRatio = 26,
    kEDLPublishRequest = 27,
    kEDLForcedPublishRequest = 28,
    kEDLReorderScale = 29,
    kEDLStatsBusyNotice = 30,
    kEDLStatsRequest = 31,
    kEDLEditorNotice32 = 32,
    kEDLHeldNotesNotice = 33,
    kEDLMidi = 34,
    kEDLFreqMacroReset = 35,
    kEDLAdjusterUpdateRequest = 36,
    kEDLAdjusterRefreshRequest = 37,
    kEDLScaleSelectMidi = 38,
    kEDLReferenceChangedNotice = 39,
    kEDLTableSelectionNotice = 40,
    kEDLSetMode = 41,
    kEDLController = 42,
    kEDLControllerSetup = 43,
    kEDLScaleCreator = 44,
    kEDLCreatorMode = 45,
    kEDLHarmonicStep = 46,
    kEDLSubPreset = 47,
    kEDLEditorStateNotice = 48,
    kEDLScaleSelectMidiNotice = 49,
    kEDLNoteFilterRequest = 50,
    kEDLBypassRequest = 51,
    kEDLDumpRequest = 52,
    kEDLLoadFromJSON = 53,
    kEDLReinitialiseRequest = 54,
    kEDLMacroParam = 55,
    kEDLMacroIntervalParam = 56,
    kEDLPrimeTableParam = 57,
    kEDLResetPrimeTable = 58,
    kEDLLastMasterKind = 58
};

using ScaleHandle = LockedAccessPtr<Scale>;
using ScaleHandlePtr = std::unique_ptr<ScaleHandle>;

// A plain record of a kind without payload (requests and notices), made with
// the new-edit flag clear.
EDLEntryPtr makePlainEntry(int32_t kind);

// ---- Kinds 8 to 23 ----

class ScaleListEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kSelect,
        kMove,
        kInsert,
        kInsertDefault,
        kInsertDefaultCreator,
        kInsertFiles,
        kRemove,
        kUndoRemove,
        kRemoveFiles,
        kLoad
    };
    explicit ScaleListEDLEntry(int32_t action = kNone, bool newEdit = true)
        : EDLEntry(kEDLScaleList, newEdit), action(action)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);

    int32_t action;
    int32_t scale = -1;
    std::vector<int32_t> indices;
    std::vector<int32_t> selection;
    std::vector<std::string> files;
    std::vector<ScaleHandlePtr> scales;
    bool reveal = false;
    bool allowRemoveAll = false;
    // An insert of files that ends a group replacing the whole list: when no
    // file loads, the group's earlier steps are undone, so the list is kept.
    bool replacesList = false;
    // Files of such an insert's folder that the list had no room for: how
    // many, and the first of them (named in the load's alert).
    int32_t leftOut = 0;
    std::string firstLeftOut;
    // In an insert that undoes a removal of the reference scale: the
    // reference index it had, put back with the scales (-1: none to restore).
    int32_t reference = -1;
};

class ScaleEDLEntry : public EDLEntry {
public:
    ScaleEDLEntry(int32_t scale, int32_t whichScale, bool newEdit = true)
        : EDLEntry(kEDLScale, newEdit), scale(scale), whichScale(whichScale)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t whichScale;  // 0 active, 1 morph, 2 reference
    bool update = false;
    bool updateAdjusters = false;
    bool force = false;
    // Made by the parameter pass from the Scale or Morph Scale parameter,
    // which therefore already names the scale.
    bool fromParameter = false;
};

class ScaleNameEDLEntry : public EDLEntry {
public:
    ScaleNameEDLEntry(int32_t scale, std::string name, bool newEdit = true)
        : EDLEntry(kEDLScaleName, newEdit), scale(scale), name(std::move(name))
    {}
    std::string describe() const override;
    int32_t scale;
    std::string name;
};

class ScaleDescriptionEDLEntry : public EDLEntry {
public:
    ScaleDescriptionEDLEntry(int32_t scale, std::string description, bool newEdit = true)
        : EDLEntry(kEDLScaleDescription, newEdit), scale(scale), description(std::move(description))
    {}
    std::string describe() const override;
    int32_t scale;
    std::string description;
};

class StepsEDLEntry : public EDLEntry {
public:
    StepsEDLEntry(int32_t scale, int32_t numSteps, bool update = true, bool newEdit = true)
        : EDLEntry(kEDLSteps, newEdit), scale(scale), numSteps(numSteps), update(update)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t numSteps;
    bool update;
};

class MapEDLEntry : public EDLEntry {
public:
    MapEDLEntry(int32_t scale, int32_t size, int32_t start, bool update = true, bool newEdit = true)
        : EDLEntry(kEDLMap, newEdit), scale(scale), size(size), start(start), update(update)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t size;   // -1 unchanged
    int32_t start;  // -1 unchanged
    bool update;
};

class TonicLinkEDLEntry : public EDLEntry {
public:
    TonicLinkEDLEntry(int32_t scale, bool linked, bool newEdit = true)
        : EDLEntry(kEDLTonicLink, newEdit), scale(scale), linked(linked)
    {}
    std::string describe() const override;
    int32_t scale;
    bool linked;
};

class RefFreqEDLEntry : public EDLEntry {
public:
    RefFreqEDLEntry(int32_t scale, double freq, bool update = true, bool newEdit = true)
        : EDLEntry(kEDLRefFreq, newEdit), scale(scale), freq(freq), update(update)
    {}
    std::string describe() const override;
    int32_t scale;
    double freq;
    bool update;
};

class RefKeyEDLEntry : public EDLEntry {
public:
    RefKeyEDLEntry(int32_t scale, int32_t noteNum, bool update = true, bool newEdit = true)
        : EDLEntry(kEDLRefKey, newEdit), scale(scale), noteNum(noteNum), update(update)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t noteNum;
    bool update;
};

struct IndexedRatio {
    int32_t index = 0;
    double num = 1.0;
    double den = 1.0;
};

class PeriodEDLEntry : public EDLEntry {
public:
    PeriodEDLEntry(int32_t scale, double num, double den, bool update = true, bool newEdit = true)
        : EDLEntry(kEDLPeriod, newEdit), scale(scale), num(num), den(den), update(update)
    {}
    std::string describe() const override;
    int32_t scale;
    double num;
    double den;
    bool update;
    // A drag of the period field: the field's position 0..1 the period
    // follows (num and den are then the period it gave), with rescale the
    // steps keep their place in the period. -1: the period is num/den.
    float slider = -1.0f;
    bool rescale = false;
    // Step slots set together with the period: the old ratios in the undo of
    // a drag that moved them, the new ones in the drag's record once applied.
    std::vector<IndexedRatio> steps;
};

class RatioEDLEntry : public EDLEntry {
public:
    RatioEDLEntry(int32_t ratioIndex, double num, double den, bool update, int32_t step, bool newEdit = true)
        : EDLEntry(kEDLRatio, newEdit), ratioIndex(ratioIndex), num(num), den(den), update(update), step(step)
    {}
    std::string describe() const override;
    int32_t ratioIndex;  // the scale index
    double num;
    double den;
    bool update;
    int32_t step;
};

class ResetEDLEntry : public EDLEntry {
public:
    enum Action : int32_t { kNone, kTable, kMapping, kAll };
    // Given a scale, keeps a full copy of it.
    ResetEDLEntry(int32_t action, int32_t scale, const Scale* copyFrom, bool newEdit = true);
    ~ResetEDLEntry() override;
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    int32_t scale;
    std::unique_ptr<Scale> savedScale;
};

// Carried by the undo and redo records of a step edit (an insert, a
// removal, a new order): the step references of the macros that played on
// the scale (its own, and the global ones when it was the active scale) as
// they were before, which the undo or redo puts back instead of moving them
// again.
struct MacroStepsRecord {
    bool restores = false;
    bool coversGlobalMacros = false;
    std::vector<MacroStepReferences> scaleMacros;
    std::vector<MacroStepReferences> globalMacros;
};

class TuningTableEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kInsertSingleTable,
        kInsertSingleTableUndo,
        kInsertSingleLine,
        kInsertSingleLineUndo,
        kRemoveSingleUndo,
        kInsertUndo,
        kRemove,
        kRemoveUndo
    };
    explicit TuningTableEDLEntry(int32_t action = kNone, int32_t scale = 0, bool newEdit = true)
        : EDLEntry(kEDLTuningTable, newEdit), action(action), scale(scale)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    int32_t scale;
    std::vector<IndexedRatio> ratios;
    std::vector<int32_t> selection;
    bool midLog = false;
    int32_t refKey = -1;
    // The reference frequency an undone removal of steps puts back (0: keep).
    double refFreq = 0.0;
    std::vector<int32_t> mapping;
    MacroStepsRecord macroSteps;
};

class KeyboardEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kNoteOn,
        kNoteOff,
        kMap,
        kUndoMap,
        kRedoMap,
        kRemoveMap,
        kMouseNoteOn,
        kMouseNoteOff
    };
    KeyboardEDLEntry(int32_t action, int32_t scale, int32_t noteNum, int32_t step = -1, bool newEdit = true)
        : EDLEntry(kEDLKeyboard, newEdit), action(action), scale(scale), noteNum(noteNum), step(step)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    int32_t scale;
    int32_t noteNum;
    int32_t step;
    int32_t refKey = -1;
    bool update = true;
};

class KeyboardDropEDLEntry : public EDLEntry {
public:
    KeyboardDropEDLEntry(int32_t scale, int32_t dragKey, bool altDown, bool newEdit = true)
        : EDLEntry(kEDLKeyboardDrop, newEdit), scale(scale), dragKey(dragKey), altDown(altDown)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t dragKey;
    bool altDown;
    std::vector<int32_t> dragSteps;
};

inline constexpr uint64_t kNoPresetTag = ~uint64_t{0};

class KeyboardMenuEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kMap,
        kUndoMap,
        kPresetMap,
        kUndoPresetMap,
        kKbmMap,
        kUndoKbmMap,
        kSetAutoMap,
        kUndoAutoMap,
        kUndoKeyboardDropMap
    };
    // presetTag: 601..612 for the preset actions, an automatic-mapping tag
    // (614..625) for the auto-mapping actions; never range-checked here.
    KeyboardMenuEDLEntry(int32_t action, int32_t scale, bool newEdit = true)
        : EDLEntry(kEDLKeyboardMenu, newEdit), action(action), scale(scale)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    uint64_t presetTag = kNoPresetTag;
    int32_t scale;
    int32_t mapStart = -1;
    int32_t mapSize = -1;
    int32_t refKey = -1;
    int32_t octaves = 0;
    double refFreq = -1.0;
    std::vector<int32_t> mapping;
    std::unique_ptr<KbmMapping> kbmMapping;
    std::unique_ptr<KeyboardDropEDLEntry> drop;
    bool update = true;
};

// ---- Kinds 24 to 58 ----

class MacroListEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kMove,
        kInsertSingle,
        kInsert,
        kInsertCopy,
        kRemove,
        kPaste,
        kPageGlobal,
        kPageScale,
        kPresetLoadedNotice  // sent to the editor after a macro preset load; has no name
    };
    MacroListEDLEntry(int32_t action, int32_t scale, int32_t macro, bool newEdit = true)
        : EDLEntry(kEDLMacroList, newEdit), action(action), scale(scale), macro(macro)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    int32_t scale;  // -1 global list
    int32_t macro;
    float editorPosition = 0.0f;
    std::vector<int32_t> indices;
    std::vector<std::unique_ptr<Macro>> macros;
    int32_t type = 0;
    std::vector<float> values;
    bool select = true;
};

class MacroEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kType,
        kOp,
        kScaling,
        kMidi,
        kGenerator,
        kGeneratorAmt,
        kGeneratorDiscreteVal,
        kRatioModRatioIndex,
        kRatioModDiscreteRatioIndex,
        kRatioModAmt,
        kRatioModDiscreteVal,
        kRatioModAllDiscreteVals,
        kInsertRatioMod,
        kRemoveRatioMod,
        kInsertDiscreteRatioMod,
        kRemoveDiscreteRatioMod,
        kMacroParam,
        kRandomRegen,
        kRandomStep,
        kRandomStepDrop,
        kRandomSeed,
        kParallel,
        kResetDrift,
        kResetDriftMidi
    };
    MacroEDLEntry(int32_t action, int32_t scale, int32_t macro, bool newEdit = true)
        : EDLEntry(kEDLMacro, newEdit), action(action), macro(macro), scale(scale)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    int32_t macro;
    double value = 0.0;
    double value2 = 0.0;
    int32_t scale;
    // A MIDI learn's record: its number among the learns (0 for any other),
    // by which the learn knows it when it is applied.
    uint64_t learnSerial = 0;
    int32_t stepModIndex = 0;
    int32_t discreteValIndex = 0;
    int32_t midiControl = 0;
    std::vector<std::unique_ptr<StepMod>> ratioMods;
    std::vector<std::unique_ptr<DiscreteStepMod>> discreteRatioMods;
    bool apply = true;
};

struct AdjusterStep {
    int32_t step = 0;
    double num = 1.0;
    double den = 1.0;
};

class AdjusterRatioEDLEntry : public EDLEntry {
public:
    explicit AdjusterRatioEDLEntry(int32_t scale, bool newEdit = true)
        : EDLEntry(kEDLAdjusterRatio, newEdit), scale(scale)
    {}
    std::string describe() const override;
    int32_t scale;
    bool apply = true;
    std::vector<AdjusterStep> steps;
};

class ReorderScaleEDLEntry : public EDLEntry {
public:
    explicit ReorderScaleEDLEntry(int32_t scale, bool newEdit = true);
    ~ReorderScaleEDLEntry() override;
    std::string describe() const override;
    int32_t scale;
    std::unique_ptr<Scale> savedScale;
    MacroStepsRecord macroSteps;
};

class MidiEDLEntry : public EDLEntry {
public:
    explicit MidiEDLEntry(bool internalSource = false) : EDLEntry(kEDLMidi, false), internalSource(internalSource) {}
    std::vector<uint8_t> messages;  // three bytes a message
    bool internalSource;
};

class FreqMacroResetEDLEntry : public EDLEntry {
public:
    explicit FreqMacroResetEDLEntry(int32_t scale, bool newEdit = true)
        : EDLEntry(kEDLFreqMacroReset, newEdit), scale(scale)
    {}
    int32_t scale;
    ScaleHandlePtr replacement;
};

class ScaleSelectMidiEDLEntry : public EDLEntry {
public:
    ScaleSelectMidiEDLEntry(bool morph, int32_t midiControl, int32_t midi, int32_t stepMidi, bool newEdit = true)
        : EDLEntry(kEDLScaleSelectMidi, newEdit), morph(morph), midiControl(midiControl), midi(midi), stepMidi(stepMidi)
    {}
    bool morph;
    int32_t midiControl;
    int32_t midi;
    int32_t stepMidi;
};

class SetModeEDLEntry : public EDLEntry {
public:
    SetModeEDLEntry(int32_t scale, int32_t step, bool newEdit = true);
    ~SetModeEDLEntry() override;
    std::string describe() const override;
    int32_t scale;
    int32_t step;
    std::unique_ptr<Scale> savedScale;
    MacroStepsRecord macroSteps;
};

class ControllerEDLEntry : public EDLEntry {
public:
    explicit ControllerEDLEntry(int32_t code) : EDLEntry(kEDLController, false), code(code) {}
    int32_t code;
    std::vector<uint8_t> message;
};

class ControllerSetupEDLEntry : public EDLEntry {
public:
    enum Action : int32_t { kSetModel = 1, kOpenInPort, kOpenOutPort, kOpenMidiOutPort, kSelectPortsFromPreferences };
    ControllerSetupEDLEntry(int32_t action, int32_t portIndex, std::string name)
        : EDLEntry(kEDLControllerSetup, false), action(action), portIndex(portIndex), name(std::move(name))
    {}
    int32_t action;
    int32_t portIndex;
    std::string name;
};

class ScaleCreatorEDLEntry : public EDLEntry {
public:
    enum Action : int32_t {
        kNone,
        kCreatorSelect,
        kParamChange,
        kParamChangeUndoRedo,
        kEnterScaleCreator,
        kExitScaleCreatorOk,
        kExitScaleCreatorCancel
    };
    // index: the creator index, or 100000 + creator x 1000 + parameter. It
    // hides the base record's own index, which stays -1 (read it through
    // EDLEntry when the base one is meant).
    ScaleCreatorEDLEntry(int32_t action, int32_t scale, int32_t creatorOrTag, bool newEdit = true)
        : EDLEntry(kEDLScaleCreator, newEdit), action(action), scale(scale), index(creatorOrTag)
    {}
    std::string describe() const override;
    static const char* actionName(int32_t action);
    int32_t action;
    int32_t scale;
    int32_t index;
    double paramVal1 = 0.0;
    double paramVal2 = 0.0;
    bool update = true;
    // False for a parameter change within a gesture: heard at once, it files
    // no undo record; the gesture's end files the one undo step.
    bool undoable = true;
    std::unique_ptr<ScaleDefinition> savedDefinition;
};

class CreatorModeEDLEntry : public EDLEntry {
public:
    explicit CreatorModeEDLEntry(int32_t scale, bool newEdit = true) : EDLEntry(kEDLCreatorMode, newEdit), scale(scale)
    {}
    std::string describe() const override;
    int32_t scale;
    std::vector<int32_t> creatorMode;
};

class HarmonicStepEDLEntry : public EDLEntry {
public:
    HarmonicStepEDLEntry(int32_t scale, int32_t step, bool enable, bool newEdit = true)
        : EDLEntry(kEDLHarmonicStep, newEdit), scale(scale), step(step), enable(enable)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t step;  // -1 every step
    bool enable;
};

struct CJSONDeleter {
    void operator()(cJSON* tree) const { cJSON_Delete(tree); }
};

class SubPresetEDLEntry : public EDLEntry {
public:
    SubPresetEDLEntry(int32_t type, int32_t scale, std::string filename, cJSON* json, bool newEdit = true)
        : EDLEntry(kEDLSubPreset, newEdit), type(type), scale(scale), filename(std::move(filename)), json(json)
    {}
    std::string describe() const override;
    int32_t type;  // 2: a macro preset
    int32_t scale;
    std::string filename;
    std::unique_ptr<cJSON, CJSONDeleter> json;
    std::vector<float> values;
    // How the list combined its macros before the load: its undo puts it back.
    bool parallelBefore = false;
};

// Copies the file name and takes the tree.
std::unique_ptr<SubPresetEDLEntry> makeSubPresetEntry(int32_t type, int32_t scale, const char* filename, cJSON* json);

class LoadFromJSONEDLEntry : public EDLEntry {
public:
    explicit LoadFromJSONEDLEntry(bool* done) : EDLEntry(kEDLLoadFromJSON, false), done(done) {}
    bool* done;  // the poster's completion flag
};

class MacroParamEDLEntry : public EDLEntry {
public:
    MacroParamEDLEntry(int32_t scale, int32_t macro, uint64_t tag, double paramValue, bool newEdit = true)
        : EDLEntry(kEDLMacroParam, newEdit), scale(scale), macro(macro), tag(tag), paramValue(paramValue)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t macro;
    uint64_t tag;
    double paramValue;
    bool apply = true;
};

class MacroIntervalParamEDLEntry : public EDLEntry {
public:
    MacroIntervalParamEDLEntry(int32_t scale, int32_t macro, uint64_t tag, double num, double den, bool newEdit = true)
        : EDLEntry(kEDLMacroIntervalParam, newEdit), scale(scale), macro(macro), tag(tag), paramValueNum(num),
          paramValueDen(den)
    {}
    std::string describe() const override;
    int32_t scale;
    int32_t macro;
    uint64_t tag;
    double paramValueNum;
    double paramValueDen;
    bool apply = true;
};

struct PrimeTableChange {
    int32_t index = 0;
    double value = 0.0;
};

class PrimeTableParamEDLEntry : public EDLEntry {
public:
    PrimeTableParamEDLEntry(uint64_t tableTag, uint64_t tag, int32_t scale, int32_t macro, bool newEdit = true)
        : EDLEntry(kEDLPrimeTableParam, newEdit), tableTag(tableTag), tag(tag), scale(scale), macro(macro)
    {}
    std::string describe() const override;
    uint64_t tableTag;  // 818 a macro's table, 819 the Setup table
    uint64_t tag;       // the column
    int32_t scale;
    int32_t macro;
    bool apply = true;
    std::vector<PrimeTableChange> paramChanges;
};

class ResetPrimeTableEDLEntry : public EDLEntry {
public:
    ResetPrimeTableEDLEntry(uint64_t tableTag, int32_t scale, int32_t macro, bool newEdit = true)
        : EDLEntry(kEDLResetPrimeTable, newEdit), tableTag(tableTag), scale(scale), macro(macro)
    {}
    std::string describe() const override;
    uint64_t tableTag;
    int32_t scale;
    int32_t macro;
};

// Writes the record's description to the developer log.
void logEntry(const EDLEntry& entry);

}  // namespace rareri
