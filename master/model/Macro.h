#pragma once
// One tuning modulation of the master: what it changes (its type), how its
// host parameter drives it (polarity/operator, MIDI assignment) and the
// settings of its type. Stored in the effect state, in every scale and in
// ".DorireZariri" macro presets.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "master/model/Primes.h"
#include "master/model/Random.h"
#include "master/model/Ratio.h"
#include "master/model/SharedTable.h"
#include "master/model/SwitchValues.h"

struct cJSON;

namespace rareri {

class Scale;

enum MacroType : int32_t {
    kMacroTypeBend = 0,
    kMacroTypeSwitch = 1,
    kMacroTypeRandomise = 2,
    kMacroTypeRefFreqBend = 3,
    kMacroTypeScaleMorph = 4,
    kMacroTypeExpandContract = 5,
    kMacroTypeSnapToRatio = 6,
    kMacroTypeTranspose = 7,
    kMacroTypePriorityAdjuster = 8,
    kMacroTypeRefFreqStep = 9,
    kNumMacroTypes = 10
};

// The display names of a type ("Bend", "BEND"); "" for an unknown type.
const char* macroTypeName(int32_t type, bool shortForm = false);

// Editor control tags that address a macro's numeric settings (edit records
// of the macro parameter kinds carry them).
enum MacroParamId : int32_t {
    kMacroRefFreqRange = 655,
    kMacroRefFreqStep = 658,
    kMacroPAdjPriority = 659,
    kMacroPAdjPriorityNum = 660,
    kMacroPAdjRange = 661,
    kMacroPAdjPickup = 663,
    kMacroPAdjMode = 664,
    kMacroScaleMorphType = 665,
    kMacroScaleMorphMode = 666,
    kMacroScaleMorphShift = 667,
    kMacroScaleMorphFixedScale = 668,
    kMacroScaleMorphScale = 669,
    kMacroRandomRange = 670,
    kMacroRandomMode = 673,
    kMacroExpandRange = 683,
    kMacroCollapseRange = 684,
    kMacroSnapPrimeLimit = 686,
    kMacroSnapError = 687,
    kMacroSnapTenneyHeight = 688,
    kMacroSnapCompoundLimit = 689,
    kMacroTransposeType = 690,
    kMacroTransposeAdaptive = 691,
    kMacroTransposeAllowDrift = 692,
    kMacroTransposeDriftScale = 701,
    kMacroSnapPrimeTableMinExp = 706,
    kMacroSnapPrimeTableMaxExp = 707,
    kSetupPrimeTableMinExp = 713,
    kSetupPrimeTableMaxExp = 714
};

constexpr int kMacroTableSize = 2048;                       // random values and morph factors per macro
constexpr double kDefaultConvertError = 1.029302236643492;  // 50 cents
// Bend groups, and Switch destinations, a macro holds at most: one for each
// step a scale can have. It bounds what one macro adds to a stored state.
constexpr size_t kMaxMacroDestinations = kMacroTableSize;

// A Bend destination: the amount applied to the listed step indices.
struct StepMod {
    Ratio amount{1.0, 1.0};
    std::vector<int32_t> steps;
};

// A Switch destination: one of 128 values (−1/1 = unset) chosen by the
// rounded plain value of the macro's parameter, for one step index.
struct DiscreteStepMod {
    SwitchValues values;
    int32_t step = 0;
};

using RandomAmounts = std::array<std::atomic<double>, kMacroTableSize>;
using MorphFactors = std::array<double, kMacroTableSize>;

class Macro {
public:
    explicit Macro(int32_t type);
    // Defaults, then the stored settings of node (see fromJSON).
    Macro(const cJSON* node, int scaleCount, int stepCount, int version);
    // Copies every stored setting and keeps other's random amounts (a copy
    // sounds as other does); the rest of the run-time state starts afresh.
    // A copy the user makes as a new macro draws new amounts itself.
    Macro(const Macro& other);
    Macro& operator=(const Macro&) = delete;
    virtual ~Macro() = default;

    // −1 only bypasses; any other type also drops MIDI control modes the type
    // does not allow.
    void setType(int32_t t);

    double getParam(int32_t id) const;
    // Clamps, stores and answers the stored value (0 for ids it does not own).
    double setParam(int32_t id, double value);
    Ratio* ratioParamPtr(int32_t id);
    void setRatioParam(int32_t id, double num, double den);

    cJSON* toJSON() const;
    // Reads the stored settings; a null node leaves the macro unchanged.
    // Run-time state starts afresh; a Randomise macro takes its random values
    // from the node when it holds a whole table of them, else draws new ones.
    // scaleCount and stepCount < 0 mean "no clamping or filtering".
    void fromJSON(const cJSON* node, int scaleCount, int stepCount, int version);

    // The raw value of the macro for a step index at position x (Switch: the
    // value index; Expand/contract: the sign of v − 0.5); −1 = no change.
    double stepValue(int i, double x) const;

    // Run-time triggers fed by every change of the macro's host parameter
    // (v normalised, p its rounded plain value).
    bool checkRandomiseTrigger(double v);
    bool checkDriftReset(int p);
    // Takes v or p as the value the triggers last saw, as a change to it
    // would have, without redrawing or resetting anything: a macro read from
    // a state then judges the next change against its parameter's value.
    void seeTriggerValue(double v, int p);

    // Refills the morph factors of a Scale morph macro. adjustments: per-step
    // (entry i + 1 for step index i) for per-step morphing, per-note (entry k
    // for note k, 128 entries) for per-note morphing; empty counts as all 1.
    void rebuildMorphTable(Scale* active, Scale* target, const std::vector<double>& adjustments);

    // Draws a new table of random values, one run of the process-wide
    // generator, and keeps the state the run started from. The first draw
    // gives the macro its own table (not on the audio thread).
    void redrawRandomValues();
    // The random values the macro plays. A macro read from a state or a
    // preset takes its run of the generator as it is read but fills its
    // table only here, when it is first played (not on the audio thread):
    // a state of many Randomise macros holds a table for those played only.
    const RandomAmounts& randomAmounts();

    // Stored settings.
    bool bypass = false;
    int32_t type = kMacroTypeBend;
    int32_t macroOperator = 0;  // 0 positive, 1 negative, 2 bipolar (Expand/contract: expand, contract, both)
    int32_t midiControl = 0;
    int32_t midiCC = 0;
    int32_t stepCC = -1;
    std::vector<StepMod> stepMods;
    std::vector<DiscreteStepMod> discreteStepMods;
    Ratio randomModAmount{1.0, 1.0};
    std::vector<int32_t> randomModSteps;
    int32_t regenTrigger = 0;
    int32_t randomMode = 0;
    int32_t regenMidi = 0;
    Ratio refFreqRange{1.0, 1.0};
    Ratio refFreqStep{1.0, 1.0};
    int32_t scaleMorphType = 0;
    int32_t scaleMorphMode = 0;
    Ratio scaleMorphShift{1.0, 1.0};
    bool fixedScale = false;
    int32_t scaleIndex = 0;
    Ratio expandRange{1.0, 1.0};
    Ratio collapseRange{1.0, 1.0};
    int32_t primeLimit = 5;
    Ratio convertError{kDefaultConvertError, 1.0};
    double tenneyHeight = 0.0;
    int32_t compoundLimit = 0;
    // Shared with every macro at the defaults until written (edit()).
    SharedTable<PrimeSettings> primeSettings;
    int32_t transposeType = 0;
    bool modIntervals = false;
    bool allowDrift = false;
    int32_t resetDriftTrigger = 0;
    int32_t driftScale = -3;
    int32_t resetDriftMidi = 0;
    int32_t priority = 0;
    int32_t priorityNum = 0;
    Ratio adjusterRange{1.0, 1.0};
    int32_t pickup = 0;
    bool adjusterTemporary = false;

    // Run-time state, not stored except the random values of a Randomise
    // macro (a state without them draws new ones). The random values and
    // the small fields are written by the parameter thread (triggers) and
    // read by the edit worker, hence atomic. A macro draws its random
    // values when it is or becomes a Randomise macro (or on a redraw): until
    // then it reads the shared table of zeros. The values played are read
    // through randomAmounts(), which fills a table still owed.
    SharedTable<RandomAmounts> randomValues;
    // The generator state randomValues were last drawn from. The stored form
    // keeps these few words in place of the table whenever replaying them
    // gives the table exactly (not so for a table read as values).
    std::array<std::atomic<int64_t>, kRandomStateWords> randomOrigin{};
    // Held around every write of the table and its origin, and by a save or
    // a copy reading them, which so take one whole table with its origin.
    // The parameter thread and the edit worker redraw (the audio thread
    // only hands its parameter changes on), and the evaluation reads the
    // values without it.
    mutable std::mutex randomTableMutex;
    // randomOrigin holds the macro's values and its table is still to be
    // filled from it (then the table is the shared one). Written under
    // randomTableMutex.
    std::atomic<bool> randomValuesOwed{false};
    // All 1 (shared) until the first rebuild of a Scale morph macro.
    SharedTable<MorphFactors> morphFactors;
    // The adjustments morphFactors was last built from (edit worker only; a
    // copy starts without, as its factors start at 1).
    std::vector<double> morphAdjustments;
    std::vector<Ratio> snappedRatios;
    // The target each entry of snappedRatios was snapped from (the step's
    // ratio times its adjustment then), entry for entry.
    std::vector<double> snappedTargets;
    std::atomic<int32_t> lastTransposeSteps{0};
    std::atomic<double> driftFactor{1.0};
    std::atomic<int32_t> adjusterStep{-1};
    std::atomic<int32_t> previousAdjusterStep{-1};  // the step the adjuster targeted before
    std::atomic<float> lastControlValue{-1.0f};

private:
    void resetRunTimeState();
    // A Randomise macro has a table of its own: drawn unless it has one.
    void drawRandomValuesIfShared();
    // Whether a change of the parameter is judged by the Randomise trigger or
    // by the drift reset.
    bool randomiseTriggerArmed() const;
    bool driftResetArmed() const;
    // Takes the stored random table of a "randomMod" node: replayed from
    // its generator state, else its explicit values; anything else (or no
    // node) leaves the table and answers false.
    bool readRandomValues(const cJSON* randomMod);
    // Fills the table with the draws that follow a valid origin; a macro
    // without a table of its own only keeps the origin when later is true
    // (its values are owed until randomAmounts()).
    void drawRandomValuesFrom(const RandomState& origin, bool later = false);
    // Fills the table with the draws that follow origin; the caller holds
    // randomTableMutex.
    void fillRandomTable(const RandomState& origin);
    // Whether the macro holds random values, drawn or owed.
    bool hasRandomValues() const;
    // The table and its origin as one whole, under randomTableMutex (the
    // values are zeros while they are owed).
    struct RandomTable {
        RandomState origin{};
        bool owed = false;
        std::array<double, kMacroTableSize> values{};
    };
    RandomTable randomTableNow() const;
    // The caller holds randomTableMutex.
    void setRandomOrigin(const RandomState& origin);
};

// Whether a Switch destination of mods other than entry except is on step
// s: a Switch macro keeps at most one destination per step.
bool switchStepTaken(const std::vector<DiscreteStepMod>& mods, int32_t s, int except = -1);

bool isMacroRatioParam(int32_t id, bool includeSnapError);
bool isMacroSnapIntegerParam(int32_t id);
double macroParamToNormalised(int32_t id, double plain);
double macroParamFromNormalised(int32_t id, double normalised);
// Macro ratio settings are edited as intervals of 0.01 cent to 2/1.
double intervalToNormalised(Ratio r);
Ratio clampIntervalRatio(double num, double den);

}  // namespace rareri
