// The stored form of one macro: writer and reader.

#include <cJSON.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>

#include "master/model/Macro.h"

namespace rareri {

namespace {

// Writers omit a value equal to its default.
void addNumberUnless(cJSON* object, const char* key, double value, double omitted)
{
    if (value != omitted) cJSON_AddNumberToObject(object, key, value);
}

void addTrueOnly(cJSON* object, const char* key, bool value)
{
    if (value) cJSON_AddTrueToObject(object, key);
}

void addRatio(cJSON* object, const char* numKey, const char* denKey, const Ratio& r)
{
    addNumberUnless(object, numKey, r.num, 1.0);
    addNumberUnless(object, denKey, r.den, 1.0);
}

cJSON* intArray(const std::vector<int32_t>& values)
{
    cJSON* array = cJSON_CreateArray();
    for (int32_t v : values) cJSON_AddItemToArray(array, cJSON_CreateNumber(v));
    return array;
}

const cJSON* item(const cJSON* node, const char* key) { return cJSON_GetObjectItem(node, key); }

// Integer members: the stored number truncated towards zero (saturating);
// an absent or non-numeric item gives the default.
int32_t readInt(const cJSON* node, const char* key, int32_t fallback)
{
    const cJSON* it = item(node, key);
    if (!cJSON_IsNumber(it)) return fallback;
    const double v = std::trunc(it->valuedouble);
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double readDouble(const cJSON* node, const char* key, double fallback)
{
    const cJSON* it = item(node, key);
    return cJSON_IsNumber(it) && std::isfinite(it->valuedouble) ? it->valuedouble : fallback;
}

bool readBool(const cJSON* node, const char* key)
{
    const cJSON* it = item(node, key);
    return it != nullptr && !cJSON_IsFalse(it);
}

// A ratio setting is a positive, finite interval; anything else is repaired
// to the default.
Ratio readRatio(const cJSON* node, const char* numKey, const char* denKey, Ratio fallback)
{
    const Ratio r{readDouble(node, numKey, 1.0), readDouble(node, denKey, 1.0)};
    const double v = r.num / r.den;
    return std::isfinite(v) && v > 0.0 ? r : fallback;
}

// A step index is kept when it names a step: never negative or beyond the
// 2048 steps a scale can have, and below stepCount when that is given.
bool stepAccepted(int32_t step, int stepCount)
{
    if (step < 0 || step >= kMacroTableSize) return false;
    return stepCount < 0 || step < stepCount;
}

std::vector<int32_t> readSteps(const cJSON* array, int stepCount)
{
    std::vector<int32_t> steps;
    const cJSON* element = nullptr;
    if (!cJSON_IsArray(array)) return steps;
    cJSON_ArrayForEach(element, array)
    {
        if (!cJSON_IsNumber(element)) continue;
        const double v = std::trunc(element->valuedouble);
        if (v < 0.0 || v >= kMacroTableSize) continue;
        const int32_t step = static_cast<int32_t>(v);
        if (stepAccepted(step, stepCount)) steps.push_back(step);
    }
    return steps;
}

// The stored random amounts: exactly one number in [−1, 1] per entry of
// the table, else none (the amounts drawn stay).
bool readRandomTable(const cJSON* array, std::array<double, kMacroTableSize>& table)
{
    if (!cJSON_IsArray(array) || cJSON_GetArraySize(array) != kMacroTableSize) return false;
    size_t k = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, array)
    {
        if (!cJSON_IsNumber(element) || !(std::fabs(element->valuedouble) <= 1.0)) return false;
        table[k++] = element->valuedouble;
    }
    return true;
}

// The stored generator state of the random amounts: exactly one integer
// per word, each in the range the generator keeps it in.
bool readRandomState(const cJSON* array, RandomState& origin)
{
    if (!cJSON_IsArray(array) || cJSON_GetArraySize(array) != kRandomStateWords) return false;
    size_t k = 0;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, array)
    {
        const double v = cJSON_IsNumber(element) ? element->valuedouble : 0.5;
        if (v != std::trunc(v) || !(std::fabs(v) < 4294967296.0)) return false;
        origin[k++] = static_cast<int64_t>(v);
    }
    return isRandomStateValid(origin);
}

// True when the draws that follow origin are the table, entry for entry.
bool replaysTo(const RandomState& origin, const std::array<double, kMacroTableSize>& table)
{
    if (!isRandomStateValid(origin)) return false;
    RandomReplay draws(origin);
    return std::all_of(table.begin(), table.end(), [&draws](double value) { return draws.nextBipolar() == value; });
}

// A Switch destination writes its values in index order, each as a ratio
// ({"num":-1} when unset), up to the last one that is set: a reader leaves
// the values past the end of the array unset, so a step holding a few low
// values costs a few objects, not 128, and one holding none an empty array.
void addSwitchValues(cJSON* entry, const DiscreteStepMod& mod)
{
    const size_t count = mod.values.extent();
    cJSON* values = cJSON_AddArrayToObject(entry, "discreteVals");
    for (size_t k = 0; k < count; ++k) {
        cJSON* value = cJSON_CreateObject();
        addRatio(value, "num", "den", mod.values[k]);
        cJSON_AddItemToArray(values, value);
    }
}

// The values of a Switch destination: the first up to 128 elements of
// "discreteVals" in order; values past its end stay unset. −1 marks a value
// unset; any other value must be a positive interval, else it reads as unset.
void readSwitchValues(const cJSON* entry, DiscreteStepMod& mod)
{
    const cJSON* values = item(entry, "discreteVals");
    if (!cJSON_IsArray(values)) return;
    size_t k = 0;
    const cJSON* value = nullptr;
    cJSON_ArrayForEach(value, values)
    {
        if (k >= mod.values.size()) break;
        const Ratio r{readDouble(value, "num", 1.0), readDouble(value, "den", 1.0)};
        const double v = r.num / r.den;
        mod.values.set(k++, (v == -1.0 || (std::isfinite(v) && v > 0.0)) ? r : SwitchValues::kUnset);
    }
}

cJSON* primeSettingJSON(const PrimeSetting& s)
{
    cJSON* object = cJSON_CreateObject();
    addNumberUnless(object, "minExponent", s.minExponent, 0);
    addNumberUnless(object, "maxExponent", s.maxExponent, 0);
    if (!s.enabled) cJSON_AddFalseToObject(object, "enabled");
    return object;
}

}  // namespace

cJSON* Macro::toJSON() const
{
    cJSON* o = cJSON_CreateObject();
    addTrueOnly(o, "bypass", bypass);
    addNumberUnless(o, "type", type, 0);
    addNumberUnless(o, "operator", macroOperator, 0);
    addNumberUnless(o, "midiControl", midiControl, 0);
    addNumberUnless(o, "midiCC", midiCC, 0);
    addNumberUnless(o, "stepCC", stepCC, -1);

    if (!stepMods.empty()) {
        cJSON* array = cJSON_AddArrayToObject(o, "stepMods");
        for (const StepMod& mod : stepMods) {
            cJSON* entry = cJSON_CreateObject();
            cJSON_AddItemToObject(entry, "steps", intArray(mod.steps));
            addRatio(entry, "amountNum", "amountDen", mod.amount);
            cJSON_AddItemToArray(array, entry);
        }
    }
    if (!discreteStepMods.empty()) {
        cJSON* array = cJSON_AddArrayToObject(o, "discreteStepMods");
        for (const DiscreteStepMod& mod : discreteStepMods) {
            cJSON* entry = cJSON_CreateObject();
            cJSON_AddNumberToObject(entry, "discreteStep", mod.step);
            addSwitchValues(entry, mod);
            cJSON_AddItemToArray(array, entry);
        }
    }
    cJSON* randomMod = cJSON_AddObjectToObject(o, "randomMod");
    cJSON_AddItemToObject(randomMod, "steps", intArray(randomModSteps));
    addRatio(randomMod, "amountNum", "amountDen", randomModAmount);
    // A Randomise macro keeps the amounts it plays, so that a project sounds
    // as it was saved; only its triggers draw new ones. A table drawn by the
    // generator is kept as the generator state it was drawn from (a few
    // integers, replayed exactly when read); any other, as its values.
    if (type == kMacroTypeRandomise) {
        // One whole table with its origin: a redraw meanwhile is not mixed in.
        const RandomTable table = randomTableNow();
        if (table.owed || replaysTo(table.origin, table.values)) {
            cJSON* words = cJSON_AddArrayToObject(randomMod, "generator");
            for (int64_t word : table.origin)
                cJSON_AddItemToArray(words, cJSON_CreateNumber(static_cast<double>(word)));
        } else {
            cJSON* values = cJSON_AddArrayToObject(randomMod, "values");
            for (const double v : table.values) cJSON_AddItemToArray(values, cJSON_CreateNumber(v));
        }
    }

    addNumberUnless(o, "regenTrigger", regenTrigger, 0);
    addNumberUnless(o, "regenMidi", regenMidi, 0);
    addNumberUnless(o, "randomMode", randomMode, 0);
    addRatio(o, "refFreqRangeNum", "refFreqRangeDen", refFreqRange);
    addRatio(o, "refFreqStepNum", "refFreqStepDen", refFreqStep);
    addNumberUnless(o, "scaleMorphType", scaleMorphType, 0);
    addNumberUnless(o, "scaleMorphMode", scaleMorphMode, 0);
    addRatio(o, "scaleMorphShiftNum", "scaleMorphShiftDen", scaleMorphShift);
    addTrueOnly(o, "fixedScale", fixedScale);
    addNumberUnless(o, "scaleIndex", scaleIndex, 0);
    addRatio(o, "expandRangeNum", "expandRangeDen", expandRange);
    addRatio(o, "collapseRangeNum", "collapseRangeDen", collapseRange);
    addNumberUnless(o, "primeLimit", primeLimit, 5);
    addNumberUnless(o, "convertErrorNum", convertError.num, kDefaultConvertError);
    addNumberUnless(o, "convertErrorDen", convertError.den, 1.0);
    addNumberUnless(o, "tenneyHeight", tenneyHeight, 0.0);
    addNumberUnless(o, "compoundLimit", compoundLimit, 0);

    cJSON* primes = nullptr;
    for (size_t k = 0; primeSettings.isOwn() && k < primeSettings.size(); ++k) {
        if (primeSettings[k].isDefault()) continue;
        if (!primes) primes = cJSON_AddObjectToObject(o, "snapPrimes");
        cJSON_AddItemToObject(primes, std::to_string(k).c_str(), primeSettingJSON(primeSettings[k]));
    }

    addNumberUnless(o, "transposeType", transposeType, 0);
    addTrueOnly(o, "modIntervals", modIntervals);
    addTrueOnly(o, "allowDrift", allowDrift);
    addNumberUnless(o, "resetDriftTrigger", resetDriftTrigger, 0);
    addNumberUnless(o, "resetDriftMidi", resetDriftMidi, 0);
    addNumberUnless(o, "driftScale", driftScale, -3);
    addNumberUnless(o, "priority", priority, 0);
    addNumberUnless(o, "priorityNum", priorityNum, 0);
    addRatio(o, "adjusterRangeNum", "adjusterRangeDen", adjusterRange);
    addNumberUnless(o, "pickup", pickup, 0);
    addTrueOnly(o, "adjusterTemporary", adjusterTemporary);
    return o;
}

bool Macro::readRandomValues(const cJSON* randomMod)
{
    RandomState origin{};
    if (readRandomState(item(randomMod, "generator"), origin)) {
        drawRandomValuesFrom(origin, true);
        return true;
    }
    std::array<double, kMacroTableSize> table{};
    if (!readRandomTable(item(randomMod, "values"), table)) return false;
    std::lock_guard<std::mutex> lock(randomTableMutex);
    RandomAmounts& own = randomValues.edit();
    for (size_t k = 0; k < table.size(); ++k) own[k].store(table[k], std::memory_order_relaxed);
    randomValuesOwed.store(false, std::memory_order_release);
    return true;
}

void Macro::fromJSON(const cJSON* node, int scaleCount, int stepCount, int version)
{
    if (!node) return;
    stepMods.clear();
    discreteStepMods.clear();
    randomModSteps.clear();
    if (primeSettings.isOwn()) std::fill(primeSettings.edit().begin(), primeSettings.edit().end(), PrimeSetting{});
    resetRunTimeState();

    bypass = readBool(node, "bypass");
    type = readInt(node, "type", kMacroTypeBend);
    macroOperator = readInt(node, "operator", 0);
    midiControl = readInt(node, "midiControl", 0);
    midiCC = readInt(node, "midiCC", 0);
    stepCC = readInt(node, "stepCC", -1);

    const cJSON* element = nullptr;
    const cJSON* mods = item(node, "stepMods");
    if (cJSON_IsArray(mods)) {
        cJSON_ArrayForEach(element, mods)
        {
            if (stepMods.size() >= kMaxMacroDestinations) break;  // a macro holds no more groups
            StepMod mod;
            mod.steps = readSteps(item(element, "steps"), stepCount);
            if (mod.steps.empty()) continue;
            mod.amount = readRatio(element, "amountNum", "amountDen", Ratio{1.0, 1.0});
            stepMods.push_back(std::move(mod));
        }
    }
    const cJSON* discrete = item(node, "discreteStepMods");
    if (cJSON_IsArray(discrete)) {
        std::unordered_map<int32_t, size_t> discreteSlots;  // step -> its entry
        cJSON_ArrayForEach(element, discrete)
        {
            if (!cJSON_IsNumber(item(element, "discreteStep"))) continue;
            const int32_t step = readInt(element, "discreteStep", -1);
            if (!stepAccepted(step, stepCount)) continue;
            // One destination per step: a later element replaces an earlier
            // one in its place, so a file repeating a step cannot make the
            // list grow beyond one entry per step.
            const auto [slot, added] = discreteSlots.try_emplace(step, discreteStepMods.size());
            if (added) discreteStepMods.emplace_back();
            DiscreteStepMod& mod = discreteStepMods[slot->second];
            mod = DiscreteStepMod{};
            mod.step = step;
            readSwitchValues(element, mod);
        }
    }
    const cJSON* randomMod = item(node, "randomMod");
    if (randomMod) {
        randomModSteps = readSteps(item(randomMod, "steps"), stepCount);
        randomModAmount = readRatio(randomMod, "amountNum", "amountDen", Ratio{1.0, 1.0});
    }
    // Only a Randomise macro holds random values: the stored ones, else new.
    // Values kept as a generator state, and new ones, are drawn into the
    // table when the macro is first played.
    if (type == kMacroTypeRandomise && !readRandomValues(randomMod))
        drawRandomValuesFrom(takeRandomBipolarRun(kMacroTableSize), true);

    regenTrigger = readInt(node, "regenTrigger", 0);
    regenMidi = readInt(node, "regenMidi", 0);
    randomMode = readInt(node, "randomMode", 0);
    if (type == kMacroTypeSnapToRatio && version >= 1 && version <= 104) randomMode = 1;
    refFreqRange = readRatio(node, "refFreqRangeNum", "refFreqRangeDen", Ratio{1.0, 1.0});
    refFreqStep = readRatio(node, "refFreqStepNum", "refFreqStepDen", Ratio{1.0, 1.0});
    scaleMorphType = readInt(node, "scaleMorphType", 0);
    scaleMorphMode = readInt(node, "scaleMorphMode", 0);
    scaleMorphShift = readRatio(node, "scaleMorphShiftNum", "scaleMorphShiftDen", Ratio{1.0, 1.0});
    fixedScale = readBool(node, "fixedScale");
    scaleIndex = std::max(0, readInt(node, "scaleIndex", 0));
    if (scaleCount >= 0) scaleIndex = std::max(0, std::min(scaleIndex, scaleCount - 1));
    expandRange = readRatio(node, "expandRangeNum", "expandRangeDen", Ratio{1.0, 1.0});
    collapseRange = readRatio(node, "collapseRangeNum", "collapseRangeDen", Ratio{1.0, 1.0});
    primeLimit = readInt(node, "primeLimit", 5);
    convertError =
        Ratio{readDouble(node, "convertErrorNum", kDefaultConvertError), readDouble(node, "convertErrorDen", 1.0)};
    if (!(std::isfinite(convertError.value()) && convertError.value() > 0.0))
        convertError = Ratio{kDefaultConvertError, 1.0};
    tenneyHeight = readDouble(node, "tenneyHeight", 0.0);
    compoundLimit = readInt(node, "compoundLimit", 0);

    const cJSON* primes = item(node, "snapPrimes");
    if (cJSON_IsObject(primes)) {
        const cJSON* entry = nullptr;
        cJSON_ArrayForEach(entry, primes)
        {
            const int k = primeSettingIndex(entry->string);
            if (k < 0) continue;
            // A macro takes a prime table of its own only for an entry that
            // differs from the shared one.
            PrimeSetting setting = primeSettings[static_cast<size_t>(k)];
            readPrimeSetting(setting, entry);
            const PrimeSetting& kept = primeSettings[static_cast<size_t>(k)];
            if (setting.minExponent != kept.minExponent || setting.maxExponent != kept.maxExponent ||
                setting.enabled != kept.enabled)
                primeSettings.edit()[static_cast<size_t>(k)] = setting;
        }
    }

    transposeType = readInt(node, "transposeType", 0);
    modIntervals = readBool(node, "modIntervals");
    allowDrift = readBool(node, "allowDrift");
    resetDriftTrigger = readInt(node, "resetDriftTrigger", 0);
    if (resetDriftTrigger == 1) resetDriftTrigger = 0;
    resetDriftMidi = readInt(node, "resetDriftMidi", 0);
    driftScale = std::max(-3, readInt(node, "driftScale", -3));
    if (scaleCount >= 0) driftScale = std::min(driftScale, scaleCount - 1);
    priority = readInt(node, "priority", 0);
    priorityNum = readInt(node, "priorityNum", 0);
    adjusterRange = readRatio(node, "adjusterRangeNum", "adjusterRangeDen", Ratio{1.0, 1.0});
    adjusterTemporary = readBool(node, "adjusterTemporary");
    pickup = readInt(node, "pickup", 0);
    if (pickup == 2 && !adjusterTemporary) pickup = 0;
}

}  // namespace rareri
