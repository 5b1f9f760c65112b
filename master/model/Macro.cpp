/*
 * Implements a macro's settings access, its value for each step and its run-time triggers, along
 * with the curve and interval helpers used to edit macro settings. Settings are addressed by
 * editor tag ids. paramRow gives each id's kind and clamp range, and intField and boolField map
 * the id to its field, so getParam and setParam work from the same ids. The random table, the
 * morph factors and the prime settings start as shared static tables until written through edit().
 * A Randomise macro's table can also be owed: its origin is stored, but its values are filled only
 * when randomAmounts() first reads them. Both trigger kinds compare each new parameter value with
 * lastControlValue, which they share.
 */
#include "master/model/Macro.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rareri {

namespace {

// Indexed by MacroType, so the order of both tables must match the enum values 0 to 9.
const char* const kTypeNames[kNumMacroTypes] = {
    "Bend",          "Switch",    "Randomise",         "Ref freq bend", "Scale morph", "Expand/contract",
    "Snap to ratio", "Transpose", "Priority Adjuster", "Ref freq step"};
const char* const kTypeShortNames[kNumMacroTypes] = {"BEND",    "SWITCH", "RANDOM", "REF BEND", "MORPH",
                                                     "EXP/CON", "SNAP",   "TRANS",  "PRIORITY", "REF STEP"};

// MIDI control modes each type accepts.
bool midiModeAllowed(int32_t type, int32_t mode)
{
    // setType resets midiControl and midiCC to 0 when the current mode falls outside the set
    // allowed for the new type.
    switch (type) {
        case kMacroTypeSwitch:
        case kMacroTypeTranspose: return mode == 0 || mode == 3 || mode == 5;
        case kMacroTypeRefFreqStep: return mode == 0 || mode == 3;
        case kMacroTypePriorityAdjuster: return mode != 7 && mode != 8;
        case kMacroTypeBend:
        case kMacroTypeRandomise: return mode != 5;
        default: return mode != 5 && mode != 8;
    }
}

enum class ParamKind { None, Int, Double, Bool };

struct ParamRow {
    ParamKind kind;
    bool clamped;
    double lo, hi;
};

// Ids of kind None are refused by setParam. Int ids without a clamp (priority number, morph scale,
// drift scale) are stored as given, after truncation.
ParamRow paramRow(int32_t id)
{
    switch (id) {
        case kMacroPAdjPriority: return {ParamKind::Int, true, 0, 4};
        case kMacroPAdjPriorityNum: return {ParamKind::Int, false, 0, 0};
        case kMacroPAdjPickup: return {ParamKind::Int, true, 0, 3};
        case kMacroPAdjMode: return {ParamKind::Bool, false, 0, 0};
        case kMacroScaleMorphType: return {ParamKind::Int, true, 0, 2};
        case kMacroScaleMorphMode: return {ParamKind::Int, true, 0, 2};
        case kMacroScaleMorphFixedScale: return {ParamKind::Bool, false, 0, 0};
        case kMacroScaleMorphScale: return {ParamKind::Int, false, 0, 0};
        case kMacroRandomMode: return {ParamKind::Int, true, 0, 3};
        case kMacroSnapPrimeLimit: return {ParamKind::Int, true, 2, 1230};
        case kMacroSnapTenneyHeight: return {ParamKind::Double, true, 0, 100};
        case kMacroSnapCompoundLimit: return {ParamKind::Int, true, 0, 10};
        case kMacroTransposeType: return {ParamKind::Int, true, 0, 4};
        case kMacroTransposeAdaptive: return {ParamKind::Bool, false, 0, 0};
        case kMacroTransposeAllowDrift: return {ParamKind::Bool, false, 0, 0};
        case kMacroTransposeDriftScale: return {ParamKind::Int, false, 0, 0};
        default: return {ParamKind::None, false, 0, 0};
    }
}

// intField and boolField must cover the same ids as the Int and Bool rows of paramRow, because
// setParam dereferences their result without checking it.
int32_t* intField(Macro& m, int32_t id)
{
    switch (id) {
        case kMacroPAdjPriority: return &m.priority;
        case kMacroPAdjPriorityNum: return &m.priorityNum;
        case kMacroPAdjPickup: return &m.pickup;
        case kMacroScaleMorphType: return &m.scaleMorphType;
        case kMacroScaleMorphMode: return &m.scaleMorphMode;
        case kMacroScaleMorphScale: return &m.scaleIndex;
        case kMacroRandomMode: return &m.randomMode;
        case kMacroSnapPrimeLimit: return &m.primeLimit;
        case kMacroSnapCompoundLimit: return &m.compoundLimit;
        case kMacroTransposeType: return &m.transposeType;
        case kMacroTransposeDriftScale: return &m.driftScale;
        default: return nullptr;
    }
}

bool* boolField(Macro& m, int32_t id)
{
    switch (id) {
        case kMacroPAdjMode: return &m.adjusterTemporary;
        case kMacroScaleMorphFixedScale: return &m.fixedScale;
        case kMacroTransposeAdaptive: return &m.modIntervals;
        case kMacroTransposeAllowDrift: return &m.allowDrift;
        default: return nullptr;
    }
}

// NaN fails both comparisons, so NaN and values outside the int32 range become INT32_MIN. Other
// values truncate toward zero: 3.9 gives 3 and -3.9 gives -3.
int32_t truncateToInt32(double v)
{
    if (!(v >= static_cast<double>(INT32_MIN) && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool contains(const std::vector<int32_t>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The value curves the macro settings are edited through: 0 linear, 4 integer steps.
double curveToNormalised(int curve, double lo, double hi, double v)
{
    const double r = hi - lo;
    // Example: the prime limit (integer curve, 2..1230, r = 1228) maps 2 to 0 and 1230 to
    // 1228/1229, about 0.99919. On the linear curve, a Tenney height of 50 maps to 0.5.
    return curve == 4 ? (v - lo) / (r + 1.0) : (v - lo) / r;
}

double curveToPlain(int curve, double lo, double hi, double x)
{
    // NaN is read as 0 and the input is clamped to 0..1 before any scaling.
    x = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    const double r = hi - lo;
    if (curve != 4) return lo + r * x;
    // Example: the prime limit at x = 0.5 gives 614.5 + 2 = 616.5, which floors to 616. At x = 1
    // it gives 1231, which min caps at 1230. The small addition lifts a sum lying just under a
    // whole number onto it before the floor.
    const float sum = static_cast<float>(x * (r + 1.0)) + static_cast<float>(lo);
    return std::min(std::floor(static_cast<double>(sum) + 0.00001), hi);
}

// Only the snap settings and the prime table exponents have a curve; every other id converts to 0
// in both directions.
bool curveOf(int32_t id, int& curve, double& lo, double& hi)
{
    switch (id) {
        case kMacroSnapPrimeLimit:
            curve = 4;
            lo = 2;
            hi = 1230;
            return true;
        case kMacroSnapTenneyHeight:
            curve = 0;
            lo = 0;
            hi = 100;
            return true;
        case kMacroSnapCompoundLimit:
            curve = 4;
            lo = 0;
            hi = 10;
            return true;
        case kMacroSnapPrimeTableMinExp:
        case kMacroSnapPrimeTableMaxExp:
        case kSetupPrimeTableMinExp:
        case kSetupPrimeTableMaxExp:
            curve = 4;
            lo = -2048;
            hi = 2048;
            return true;
        default: return false;
    }
}

// The tables a macro reads until it writes its own.
const RandomAmounts& noRandomAmounts()
{
    // A function-local static is built once, on first use and without data races, and lives until
    // the process ends, so every macro can share it.
    static const RandomAmounts zeros{};
    return zeros;
}

const MorphFactors& unitMorphFactors()
{
    // The lambda fills the table once; because it is const, no macro writes to the shared copy.
    static const MorphFactors ones = [] {
        MorphFactors table;
        table.fill(1.0);
        return table;
    }();
    return ones;
}

const PrimeSettings& defaultPrimeSettings()
{
    static const PrimeSettings defaults(kPrimeSettingCount, PrimeSetting{});
    return defaults;
}

}  // namespace

// An out-of-range type answers an empty string instead of indexing past the tables.
const char* macroTypeName(int32_t type, bool shortForm)
{
    if (type < 0 || type >= kNumMacroTypes) return "";
    return shortForm ? kTypeShortNames[type] : kTypeNames[type];
}

// Only a Randomise macro draws a table here; every other type keeps the shared zeros.
Macro::Macro(int32_t t)
    : type(t), primeSettings(defaultPrimeSettings()), randomValues(noRandomAmounts()),
      morphFactors(unitMorphFactors())
{
    if (type == kMacroTypeRandomise) redrawRandomValues();
}

// The tables start shared, and fromJSON then overwrites whatever the node stores.
Macro::Macro(const cJSON* node, int scaleCount, int stepCount, int version)
    : primeSettings(defaultPrimeSettings()), randomValues(noRandomAmounts()), morphFactors(unitMorphFactors())
{
    fromJSON(node, scaleCount, stepCount, version);
}

// randomValues and morphFactors start shared here, while morphAdjustments and the atomic run-time
// fields keep their defaults; the random state is then taken under the lock below.
Macro::Macro(const Macro& o)
    : bypass(o.bypass), type(o.type), macroOperator(o.macroOperator), midiControl(o.midiControl), midiCC(o.midiCC),
      stepCC(o.stepCC), stepMods(o.stepMods), discreteStepMods(o.discreteStepMods), randomModAmount(o.randomModAmount),
      randomModSteps(o.randomModSteps), regenTrigger(o.regenTrigger), randomMode(o.randomMode), regenMidi(o.regenMidi),
      refFreqRange(o.refFreqRange), refFreqStep(o.refFreqStep), scaleMorphType(o.scaleMorphType),
      scaleMorphMode(o.scaleMorphMode), scaleMorphShift(o.scaleMorphShift), fixedScale(o.fixedScale),
      scaleIndex(o.scaleIndex), expandRange(o.expandRange), collapseRange(o.collapseRange), primeLimit(o.primeLimit),
      convertError(o.convertError), tenneyHeight(o.tenneyHeight), compoundLimit(o.compoundLimit),
      primeSettings(o.primeSettings), transposeType(o.transposeType), modIntervals(o.modIntervals),
      allowDrift(o.allowDrift), resetDriftTrigger(o.resetDriftTrigger), driftScale(o.driftScale),
      resetDriftMidi(o.resetDriftMidi), priority(o.priority), priorityNum(o.priorityNum),
      adjusterRange(o.adjusterRange), pickup(o.pickup), adjusterTemporary(o.adjusterTemporary),
      randomValues(noRandomAmounts()), morphFactors(unitMorphFactors()), snappedRatios(o.snappedRatios),
      snappedTargets(o.snappedTargets)
{
    // Holding other's lock makes its origin, owed flag and table read as one whole, even while
    // another thread redraws.
    std::lock_guard<std::mutex> lock(o.randomTableMutex);
    // other has no random state of its own, so the copy keeps the shared zeros.
    if (!o.randomValues.isOwn() && !o.randomValuesOwed.load(std::memory_order_relaxed)) return;
    // A copy owes what other owes: it keeps the origin alone.
    randomValuesOwed.store(o.randomValuesOwed.load(std::memory_order_relaxed), std::memory_order_release);
    // The origin is copied both for an owed table and for an own one, so the copy can still be
    // filled or saved from it.
    for (size_t k = 0; k < randomOrigin.size(); ++k)
        randomOrigin[k].store(o.randomOrigin[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
    // An owed table is copied as its origin alone and fills on the copy's first randomAmounts();
    // an own table is copied value by value into a new table of the copy's own.
    if (!o.randomValues.isOwn()) return;
    RandomAmounts& own = randomValues.edit();
    for (size_t k = 0; k < own.size(); ++k)
        own[k].store(o.randomValues[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void Macro::resetRunTimeState()
{
    // A shared morph table is already all 1 and is left shared.
    if (morphFactors.isOwn()) morphFactors.edit().fill(1.0);
    lastTransposeSteps = 0;
    driftFactor = 1.0;
    // -1 means no control value has been seen yet; stepValue's pickup check and both triggers
    // compare against it.
    lastControlValue = -1.0f;
}

bool Macro::hasRandomValues() const { return randomValues.isOwn() || randomValuesOwed.load(std::memory_order_acquire); }

void Macro::drawRandomValuesIfShared()
{
    // An own table or an owed origin is kept; only a macro with neither draws.
    if (!hasRandomValues()) redrawRandomValues();
}

// Only a Randomise macro plays its table: another keeps none of its own, and
// becoming a Randomise macro draws one.
void Macro::redrawRandomValues()
{
    if (type != kMacroTypeRandomise) return;
    // The run is taken from the process-wide generator, and the state it starts from becomes the
    // origin the table is filled from.
    drawRandomValuesFrom(takeRandomBipolarRun(kMacroTableSize));
}

void Macro::drawRandomValuesFrom(const RandomState& origin, bool later)
{
    std::lock_guard<std::mutex> lock(randomTableMutex);
    setRandomOrigin(origin);
    // Filling is deferred only for a macro without its own table; a macro that has one refills at
    // once even when later is true.
    if (later && !randomValues.isOwn())
        randomValuesOwed.store(true, std::memory_order_release);
    else
        fillRandomTable(origin);
}

void Macro::fillRandomTable(const RandomState& origin)
{
    RandomReplay draws(origin);
    // edit() gives the macro its own table before the values are written. The owed flag is cleared
    // afterwards with release ordering, so a reader that sees false also sees the values.
    for (auto& value : randomValues.edit()) value.store(draws.nextBipolar(), std::memory_order_relaxed);
    randomValuesOwed.store(false, std::memory_order_release);
}

const RandomAmounts& Macro::randomAmounts()
{
    // Double-checked: the relaxed recheck under the lock stops two readers from filling the same
    // table twice.
    if (randomValuesOwed.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(randomTableMutex);
        if (randomValuesOwed.load(std::memory_order_relaxed)) {
            RandomState origin{};
            // The atomic origin words are copied into a plain RandomState, which fillRandomTable
            // replays.
            for (size_t k = 0; k < origin.size(); ++k) origin[k] = randomOrigin[k].load(std::memory_order_relaxed);
            fillRandomTable(origin);
        }
    }
    // A macro that never drew answers the shared table of zeros.
    return randomValues.get();
}

Macro::RandomTable Macro::randomTableNow() const
{
    RandomTable table;
    std::lock_guard<std::mutex> lock(randomTableMutex);
    // Taken under the lock, so the origin, the flag and the values belong to one draw.
    for (size_t k = 0; k < table.origin.size(); ++k) table.origin[k] = randomOrigin[k].load(std::memory_order_relaxed);
    table.owed = randomValuesOwed.load(std::memory_order_relaxed);
    for (size_t k = 0; k < table.values.size(); ++k) table.values[k] = randomValues[k].load(std::memory_order_relaxed);
    return table;
}

void Macro::setRandomOrigin(const RandomState& origin)
{
    for (size_t k = 0; k < origin.size(); ++k) randomOrigin[k].store(origin[k], std::memory_order_relaxed);
}

void Macro::setType(int32_t t)
{
    // Bypass leaves type and the MIDI settings unchanged.
    if (t == -1) {
        bypass = true;
        return;
    }
    if (t < 0 || t >= kNumMacroTypes) return;  // not a type: nothing changes
    bypass = false;
    // Its random values are in place before the macro reads as Randomise.
    if (t == kMacroTypeRandomise) drawRandomValuesIfShared();
    type = t;
    // Example: a macro in mode 5 that becomes Switch keeps its mode, but one that becomes Ref freq
    // step has midiControl and midiCC set to 0.
    if (!midiModeAllowed(t, midiControl)) {
        midiControl = 0;
        midiCC = 0;
    }
}

double Macro::getParam(int32_t id) const
{
    // intField and boolField take a non-const Macro; through them this method only reads.
    Macro& self = const_cast<Macro&>(*this);
    // Tenney height is the one double setting and has no int or bool field.
    if (id == kMacroSnapTenneyHeight) return tenneyHeight;
    if (int32_t* i = intField(self, id)) return *i;
    if (bool* b = boolField(self, id)) return *b ? 1.0 : 0.0;
    return 0.0;
}

double Macro::setParam(int32_t id, double value)
{
    const ParamRow row = paramRow(id);
    if (row.kind == ParamKind::None) return 0.0;
    // NaN and 0 store false, and any other value stores true; the stored flag is answered as 0 or
    // 1.
    if (row.kind == ParamKind::Bool) {
        bool* field = boolField(*this, id);
        *field = !std::isnan(value) && value != 0.0;
        return *field ? 1.0 : 0.0;
    }
    // NaN becomes the prime limit's lower bound (2), or 0 for every other id.
    if (std::isnan(value)) value = id == kMacroSnapPrimeLimit ? row.lo : 0.0;
    if (row.clamped) {
        // Negatives become 0 before the range clamp, so a prime limit of -5 goes to 0 and then to
        // 2.
        if (value < 0.0) value = 0.0;
        value = std::clamp(value, row.lo, row.hi);
    }
    if (row.kind == ParamKind::Double) {
        tenneyHeight = value;
        return tenneyHeight;
    }
    // Unclamped Int ids keep any value after truncation: a drift scale of 7.8 stores 7, and 1e12
    // stores INT32_MIN.
    int32_t* field = intField(*this, id);
    *field = truncateToInt32(value);
    return *field;
}

Ratio* Macro::ratioParamPtr(int32_t id)
{
    switch (id) {
        case kMacroRefFreqRange: return &refFreqRange;
        case kMacroRefFreqStep: return &refFreqStep;
        case kMacroPAdjRange: return &adjusterRange;
        case kMacroScaleMorphShift: return &scaleMorphShift;
        case kMacroRandomRange: return &randomModAmount;
        case kMacroExpandRange: return &expandRange;
        case kMacroCollapseRange: return &collapseRange;
        case kMacroSnapError: return &convertError;
        default: return nullptr;
    }
}

void Macro::setRatioParam(int32_t id, double num, double den)
{
    Ratio* field = ratioParamPtr(id);
    // The quotient is checked as well as the parts: 3 and -2 give -1.5, and 0 and 0 give NaN, so
    // both are refused and the field is unchanged.
    const double value = num / den;
    // A ratio setting is a positive interval; anything else is refused.
    if (!field || !std::isfinite(num) || !std::isfinite(den) || !std::isfinite(value) || value <= 0.0) return;
    *field = Ratio{num, den};
}

double Macro::stepValue(int i, double x) const
{
    // A bypassed macro answers 1 for every step and type.
    if (bypass) return 1.0;
    switch (type) {
        case kMacroTypeBend: {
            if (i == -1) return -1.0;
            // When a step appears in several groups, the last matching group wins.
            double result = -1.0;
            for (const StepMod& mod : stepMods)
                if (contains(mod.steps, i)) result = mod.amount.value();
            return result;
        }
        case kMacroTypeSwitch: {
            const DiscreteStepMod* match = nullptr;
            for (const DiscreteStepMod& mod : discreteStepMods)
                if (mod.step == i) match = &mod;
            // x must lie in [0, kSwitchValueCount), and the cast truncates it, so 3.7 picks entry
            // 3; NaN fails the range test.
            if (!match || !(x >= 0.0 && x < kSwitchValueCount)) return -1.0;
            return match->values[static_cast<size_t>(x)].value();
        }
        case kMacroTypeRandomise:
            if (i == -1) return 1.0;
            // Modes 0 and 1 apply the amount to every step, mode 2 only to the listed steps, and
            // any other mode gives 1.
            if (randomMode == 0 || randomMode == 1) return randomModAmount.value();
            if (randomMode == 2) return contains(randomModSteps, i) ? randomModAmount.value() : 1.0;
            return 1.0;
        case kMacroTypeScaleMorph:
            if (i == -1 || scaleMorphType != 0) return 1.0;
            // Steps beyond the morph table get 1, as does every step when scaleMorphType is not 0.
            return i >= 0 && i < kMacroTableSize ? morphFactors[static_cast<size_t>(i)] : 1.0;
        case kMacroTypeExpandContract:
            if (i == -1) return 1.0;
            if (macroOperator == 0) return expandRange.value();
            if (macroOperator == 1) return 1.0 / collapseRange.value();
            // Operator 2 takes the sign of x: 0 gives 1, positive gives the expand range, and
            // negative gives the inverse of the collapse range.
            if (macroOperator == 2) return x == 0.0 ? 1.0 : x > 0.0 ? expandRange.value() : 1.0 / collapseRange.value();
            return 1.0;
        case kMacroTypeSnapToRatio:
            if (i == -1) return 1.0;
            // An index past snappedRatios, such as a step added after the last snap, gives -1 for
            // no change.
            if (i < 0 || i >= static_cast<int>(snappedRatios.size())) return -1.0;
            if (randomMode == 0 || randomMode == 1) return snappedRatios[static_cast<size_t>(i)].value();
            if (randomMode == 2)
                return contains(randomModSteps, i) ? snappedRatios[static_cast<size_t>(i)].value() : -1.0;
            return -1.0;
        case kMacroTypePriorityAdjuster:
            if (i == -1) return -1.0;
            // With pickup on, the adjuster has no effect until a control value has been seen.
            if (pickup != 0 && lastControlValue.load() == -1.0f) return -1.0;
            // Only the step in adjusterStep gets the range, and only while adjusterTemporary is
            // set.
            return i == adjusterStep.load() && adjusterTemporary ? adjusterRange.value() : -1.0;
        default: return 1.0;
    }
}

bool Macro::randomiseTriggerArmed() const { return !bypass && type == kMacroTypeRandomise && regenTrigger == 1; }

bool Macro::driftResetArmed() const
{
    return !bypass && type == kMacroTypeTranspose && transposeType >= 2 && allowDrift && resetDriftTrigger == 1;
}

void Macro::seeTriggerValue(double v, int p)
{
    // One field serves both triggers: it holds the normalised v for Randomise and the rounded p
    // for the drift reset.
    if (randomiseTriggerArmed())
        lastControlValue = static_cast<float>(v);
    else if (driftResetArmed())
        lastControlValue = static_cast<float>(p);
}

bool Macro::checkRandomiseTrigger(double v)
{
    if (!randomiseTriggerArmed()) return false;
    const double last = lastControlValue.load();
    bool redraw;
    if (macroOperator == 2) {
        // Bipolar: a redraw happens when v lands on 0.5 or crosses it. Last 0.7 then v 0.3
        // redraws; last 0.5 then v 0.3 does not, because the centre was already counted.
        redraw = v == 0.5 || (last != 0.5 && ((v < 0.5 && last >= 0.5) || (v > 0.5 && last <= 0.5)));
    } else {
        // The other operators redraw only when the value reaches 0.
        redraw = v == 0.0;
    }
    if (redraw) redrawRandomValues();
    // The new value is stored whether or not a redraw happened, so the next change is judged
    // against it.
    lastControlValue = static_cast<float>(v);
    return redraw;
}

bool Macro::checkDriftReset(int p)
{
    if (!driftResetArmed()) return false;
    const float last = lastControlValue.load();
    // Example: last 70 and p 60 crosses 64, so it resets; last 64 and p 60 does not. From the
    // unseen mark -1, p 70 resets but p 30 does not.
    bool reset = p == 64;
    if (!reset && last != 64.0f) reset = (p <= 63 && last >= 64.0f) || (p > 64 && last <= 64.0f);
    if (reset) {
        lastTransposeSteps = 0;
        driftFactor = 1.0;
    }
    lastControlValue = static_cast<float>(p);
    return reset;
}

bool switchStepTaken(const std::vector<DiscreteStepMod>& mods, int32_t s, int except)
{
    // except lets the caller test a destination's own step without that destination matching
    // itself.
    for (size_t i = 0; i < mods.size(); ++i)
        if (mods[i].step == s && static_cast<int>(i) != except) return true;
    return false;
}

bool isMacroRatioParam(int32_t id, bool includeSnapError)
{
    switch (id) {
        case kMacroRefFreqRange:
        case kMacroRefFreqStep:
        case kMacroPAdjRange:
        case kMacroScaleMorphShift:
        case kMacroRandomRange:
        case kMacroExpandRange:
        case kMacroCollapseRange: return true;
        case kMacroSnapError: return includeSnapError;
        default: return false;
    }
}

bool isMacroSnapIntegerParam(int32_t id)
{
    return id == kMacroSnapPrimeLimit || id == kMacroSnapTenneyHeight || id == kMacroSnapCompoundLimit;
}

double macroParamToNormalised(int32_t id, double plain)
{
    int curve;
    double lo, hi;
    return curveOf(id, curve, lo, hi) ? curveToNormalised(curve, lo, hi, plain) : 0.0;
}

double macroParamFromNormalised(int32_t id, double normalised)
{
    int curve;
    double lo, hi;
    return curveOf(id, curve, lo, hi) ? curveToPlain(curve, lo, hi, normalised) : 0.0;
}

double intervalToNormalised(Ratio r)
{
    if (r.num / r.den == -1.0) return 0.00040833668531399915;  // half a cent
    // Maps 0.01 cent to 0 and 1200 cents to 1: a ratio of 2/1 gives (1200 - 0.01) / 1199.99 = 1.
    return (1200.0 * std::log2(r.num / r.den) - 0.01) / 1199.99;
}

Ratio clampIntervalRatio(double num, double den)
{
    constexpr double kSmallest = 1.000005776243187;  // 0.01 cent
    const double q = num / den;
    Ratio r{num, den};
    // Example: 3/1 becomes 2/1, and 1/1 becomes kSmallest/1, which the reduction below leaves as
    // it is.
    if (q > 2.0)
        r = Ratio{2.0, 1.0};
    else if (q < kSmallest)
        r = Ratio{kSmallest, 1.0};
    constexpr double kLimit = 18446744073709551616.0;  // 2^64
    // Only whole positive parts below 2^64 are reduced, so the uint64 casts keep their values
    // exactly; 6/4 becomes 3/2.
    if (isIntegral(r.num) && isIntegral(r.den) && r.num > 0 && r.den > 0 && r.num < kLimit && r.den < kLimit) {
        const uint64_t g = binaryGcd(static_cast<uint64_t>(r.num), static_cast<uint64_t>(r.den));
        if (g >= 2) {
            r.num /= static_cast<double>(g);
            r.den /= static_cast<double>(g);
        }
    }
    return r;
}

}  // namespace rareri
