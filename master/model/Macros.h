#pragma once
// An ordered list of macros: macro i is driven by host parameter
// paramOffset + i. The master owns one global list (offset 8) and every scale
// one list (offset 154) through MacroController.

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <concurrentqueue.h>

#include "master/model/Macro.h"

namespace rareri {

class EngineServices;
struct MacroEvalContext;

constexpr int kNumMacros = 146;  // macros of one list that have host parameters
constexpr int kGlobalMacroParamOffset = 8;
constexpr int kScaleMacroParamOffset = 154;
constexpr int kMacroListVersion = 109;

// Change marks of one evaluation: bit s = step index s; bit m = macro m.
using MacroChangedSteps = std::bitset<kMacroTableSize>;
using MacroChangedMacros = std::bitset<kNumMacros>;

// A macro's destinations on the steps of its scale (bend amounts, switch
// values, random steps), as they stood before a step was inserted or
// removed: an undo of that edit puts them back as they were.
struct MacroStepReferences {
    int32_t macro = 0;
    std::vector<StepMod> stepMods;
    std::vector<DiscreteStepMod> discreteStepMods;
    std::vector<int32_t> randomModSteps;
};

class Macros {
public:
    Macros(EngineServices* owner, int64_t paramOffset);
    // Same owner, counts, offset and mode; deep copies of the macros (with
    // their random amounts); no default macro and nothing parked. Takes other's mutex while it copies:
    // a scale is copied under its own lock, which keeps out no list edit.
    Macros(const Macros& other);
    Macros& operator=(const Macros&) = delete;
    // Each macro draws new random amounts: for a copy the user makes as a
    // new scale, which a copy alone would not give (a copy keeps them).
    void redrawRandomValues();
    virtual ~Macros();

    // List edits. They lock nothing: the engine holds `mutex` around them.
    // An index must be 0..count and a list holds at most kNumMacros macros.
    bool insertNew(int index, int32_t type);
    // Takes the macro only when it is inserted; otherwise the caller keeps it.
    bool insert(int index, std::unique_ptr<Macro>& macro);
    // Takes macro i out of the list (it is parked: a reader may still hold
    // it) and moves the later ones down; ignored unless 0 <= i < count.
    void removeAt(int index);
    // Under the mutex: parks (or destroys) every macro and empties the list.
    void clear(bool park);

    // Step references follow the steps (they lock nothing either): a step
    // inserted before index moves the references at index or above up by
    // one; a step removed at index takes its references with it (a
    // destination left without steps goes) and moves those above down.
    void stepInserted(int index);
    void stepRemoved(int index);
    // The steps were put in another order: a reference to step index i moves
    // to to[i]; one whose step became the tonic (to[i] < 0) goes as a
    // removed step's does. References past the end of `to` stay.
    void stepsMoved(const std::vector<int32_t>& to);
    std::vector<MacroStepReferences> stepReferences() const;
    // Puts back the references of each macro the list still holds.
    void restoreStepReferences(const std::vector<MacroStepReferences>& references);

    // Macro i under the mutex, i clamped to the list (negative or NaN: 0);
    // the default macro when the list is empty, none for an empty copied
    // list. Do not keep the pointer beyond the current call: the editor's
    // idle frees parked macros.
    Macro* macroAt(double index);
    // Frees the parked macros (editor idle, UI thread).
    void drainParkedMacros();
    // Counts the macros parked by every list of the process: the editor
    // looks for parked macros only when it moved.
    static uint64_t parkedCount() { return parkings.load(std::memory_order_acquire); }

    void recountTypes();  // takes no lock
    // A Scale morph macro that follows the scale list's morph scale exists
    // (bypass is not looked at).
    bool hasMorphScaleMacro();
    int count() const { return static_cast<int>(macros.size()); }

    cJSON* toJSON() const;
    // Replaces the list with the stored one. A null node empties it. A node
    // that is not a usable macro list is refused with a message in *error and
    // the list stays as it was.
    bool fromJSON(const cJSON* node, bool skipAdjusters, int scaleCount, int stepCount, std::string* error = nullptr);
    // The checks fromJSON makes before it touches the list.
    static bool validateJSON(const cJSON* node, std::string* error);
    // Whether fromJSON with skipAdjusters leaves out this stored macro (a
    // Priority adjuster).
    static bool skippedAsAdjuster(const cJSON* element);

    // Evaluation (edit worker). i is a step index: −1 the tonic, 0..n−1 the
    // steps of the active scale, n−1 the period. Every answer −1 means "no
    // change". The change marks may be null.
    double macroStepRatio(int i, int m, double stepFactor, double periodFactor);
    // macroStepRatio for every step number t of stepFactors (0 the tonic,
    // the last the period): out[t] is the answer for step index t - 1 with
    // stepFactors[t] and the period's factor; one context for all of them.
    void macroStepRatios(int m, const std::vector<double>& stepFactors, std::vector<double>& out);
    double stepProduct(int i, MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                       bool* allMarked);
    double switchStepRatio(int i, MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                           bool* allMarked);
    double macroReferenceFactor(int m, bool editing, const std::vector<double>* adjustments);
    double referenceFactor(MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros, bool* allMarked);
    double macroNoteMorphFactor(int note, int m);
    double noteMorphFactor(int note, MacroChangedSteps* changedSteps, const MacroChangedMacros* changedMacros,
                           bool* allMarked);
    void updateSnapTables(int m, const std::vector<double>* adjustments);
    void updateSnapStep(int i, int m, const std::vector<double>* adjustments);
    // Marks every step index whose target (scale ratio times adjustment) is
    // not the one Snap to ratio macro m's snapped ratio was computed from;
    // a table not sized to the scale marks them all.
    void markMovedSnapSteps(int m, const std::vector<double>* adjustments, MacroChangedSteps& moved);

    std::vector<std::unique_ptr<Macro>> macros;
    moodycamel::ConcurrentQueue<Macro*> parkedMacros;  // owned
    std::unique_ptr<Macro> defaultMacro;
    EngineServices* owner;
    std::vector<int32_t> typeCounts;
    int64_t paramOffset;
    bool parallel = false;
    mutable std::mutex mutex;

private:
    void park(std::unique_ptr<Macro> macro);
    static inline std::atomic<uint64_t> parkings{0};
    bool canInsertAt(int index) const;
    double controlValue(int m) const;
    // One macro's whole-tuning factor within a prepared evaluation context.
    double referenceFactorIn(const MacroEvalContext& context, int m, bool editing,
                             const std::vector<double>* adjustments);
    int roundedPlainValue(int m) const;
};

// What gives the master and every scale their macro list.
class MacroController {
public:
    MacroController(EngineServices* owner, int64_t paramOffset) : macros(owner, paramOffset) {}
    MacroController(const MacroController& other) : macros(other.macros) {}
    MacroController& operator=(const MacroController&) = delete;
    ~MacroController() = default;

    Macros macros;
};

}  // namespace rareri
