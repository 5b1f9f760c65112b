#include "master/model/ScaleDefinition.h"

#include "master/model/ModelJSON.h"

#include <algorithm>
#include <span>
#include <cfloat>
#include <cmath>

namespace rareri {

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

bool isPositiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

// d mod m in 0..m-1, and the matching cycle floor(d / m).
int positiveModulo(int d, int m)
{
    const int r = d % m;
    return r < 0 ? r + m : r;
}

int floorDivide(int d, int m) { return (d - positiveModulo(d, m)) / m; }

bool isEmptySlot(const ScaleStep& step)
{
    const ScaleStep empty;
    return step.ratio.num == empty.ratio.num && step.ratio.den == empty.ratio.den && step.name.empty() &&
           step.col == empty.col;
}

}  // namespace

ScaleDefinition::ScaleDefinition() { reset(); }

void ScaleDefinition::reset()
{
    period = {2.0, 1.0};
    refkey = 60;
    tonickey = 60;
    octsize = 12;
    mapsize = 12;
    reffreq = kDefaultRefFreq;
    description = "Equal Temperament";
    name = "12-TET";
    steps.clear();
    steps.reserve(kStepSlots);
    for (int k = 1; k <= 11; ++k) {
        ScaleStep step;
        step.ratio = {std::exp2(k / 12.0), 1.0};
        step.name = kNoteNames[k];
        step.col = step.name.size() > 1 ? 0 : kDefaultStepColour;
        steps.push_back(step);
    }
    steps.resize(kStepSlots);
    mapping.resize(kNumKeys);
    for (int i = 0; i < kNumKeys; ++i) mapping[i] = i;
    computeFrequencies();
}

Ratio ScaleDefinition::stepRatio(int s) const
{
    if (s == octsize) return period;
    if (s <= 0 || s > kStepSlots) return {1.0, 1.0};
    return steps[static_cast<size_t>(s - 1)].ratio;
}

void ScaleDefinition::fromJSON(const cJSON* node)
{
    if (!node) return;
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "tonickey"))) tonickey = *v;
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "refkey"))) refkey = *v;
    if (auto v = jsonNumber(cJSON_GetObjectItem(node, "reffreq"))) reffreq = *v;
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "octsize"))) octsize = *v;
    if (auto v = jsonNumber(cJSON_GetObjectItem(node, "octscale"))) period.num = *v;
    if (auto v = jsonNumber(cJSON_GetObjectItem(node, "octscalediv"))) period.den = *v;
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "mapsize")))
        mapsize = *v;
    else
        mapsize = octsize;
    if (const cJSON* item = cJSON_GetObjectItem(node, "name"); cJSON_IsString(item)) name = item->valuestring;
    if (const cJSON* item = cJSON_GetObjectItem(node, "description"); cJSON_IsString(item))
        description = item->valuestring;

    if (const cJSON* array = cJSON_GetObjectItem(node, "steps"); cJSON_IsArray(array)) {
        steps.assign(kStepSlots, ScaleStep{});
        int i = 0;
        for (const cJSON* element = array->child; element && i < kStepSlots; element = element->next, ++i) {
            ScaleStep& step = steps[static_cast<size_t>(i)];
            if (auto v = jsonNumber(cJSON_GetObjectItem(element, "num"))) step.ratio.num = *v;
            if (auto v = jsonNumber(cJSON_GetObjectItem(element, "den"))) step.ratio.den = *v;
            if (const cJSON* item = cJSON_GetObjectItem(element, "name"); cJSON_IsString(item))
                step.name = item->valuestring;
            if (auto v = jsonInt(cJSON_GetObjectItem(element, "col"))) step.col = *v;
        }
    }

    if (const cJSON* array = cJSON_GetObjectItem(node, "mapping"); cJSON_IsArray(array)) {
        int i = 0;
        for (const cJSON* element = array->child; element && i < kNumKeys; element = element->next, ++i) {
            // A non-number entry counts as out of range (unmapped below).
            mapping[static_cast<size_t>(i)] = jsonInt(element).value_or(-2);
        }
    } else {
        for (int i = 0; i < kNumKeys; ++i) mapping[static_cast<size_t>(i)] = i;
    }
    bringIntoRange();
}

void ScaleDefinition::bringIntoRange()
{
    // Stored files may hold anything; the frequency computation and every
    // edit rely on these ranges (a map size of 0 would divide by zero, a
    // mapping entry beyond the slots would index out of bounds).
    steps.resize(kStepSlots);
    mapping.resize(kNumKeys, -1);
    octsize = std::clamp(octsize, 1, kMaxStepsPerPeriod);
    mapsize = std::clamp(mapsize, 1, kNumKeys);
    tonickey = std::clamp(tonickey, 0, kNumKeys - 1);
    refkey = std::clamp(refkey, 0, kNumKeys - 1);
    if (!isPositiveFinite(reffreq)) reffreq = kDefaultRefFreq;
    // Parts that are positive numbers can still divide to 0 or infinity.
    auto usable = [](const Ratio& r) {
        return isPositiveFinite(r.num) && isPositiveFinite(r.den) && isPositiveFinite(r.value());
    };
    if (!usable(period)) period = {2.0, 1.0};
    for (ScaleStep& step : steps) {
        if (!usable(step.ratio)) step.ratio = {1.0, 1.0};
    }
    // Used positions must name a step of the scale; the unused ones only
    // need to name a possible step (they come into use when the map grows and
    // are repaired then, as in any edit).
    for (int i = 0; i < kNumKeys; ++i) {
        int& entry = mapping[static_cast<size_t>(i)];
        const int limit = i < mapsize ? octsize : kMaxStepsPerPeriod;
        if (entry < -1 || entry >= limit) entry = -1;
    }
    // At least one used position must be mapped: take the first mapped entry
    // beyond the map size (kept below the step count), or the tonic.
    const auto used = mapping.begin() + mapsize;
    if (std::all_of(mapping.begin(), used, [](int e) { return e == -1; })) {
        const auto beyond = std::find_if(used, mapping.end(), [](int e) { return e != -1; });
        mapping[static_cast<size_t>(mapsize - 1)] = beyond == mapping.end() ? 0 : std::min(*beyond, octsize - 1);
    }
}

cJSON* ScaleDefinition::toJSON() const
{
    cJSON* node = cJSON_CreateObject();
    cJSON_AddNumberToObject(node, "tonickey", tonickey);
    cJSON_AddNumberToObject(node, "refkey", refkey);
    cJSON_AddNumberToObject(node, "reffreq", reffreq);
    cJSON_AddNumberToObject(node, "octsize", octsize);
    cJSON_AddNumberToObject(node, "octscale", period.num);
    cJSON_AddNumberToObject(node, "octscalediv", period.den);
    cJSON_AddNumberToObject(node, "mapsize", mapsize);
    cJSON_AddStringToObject(node, "name", name.c_str());
    cJSON_AddStringToObject(node, "description", description.c_str());
    cJSON* map = cJSON_AddArrayToObject(node, "mapping");
    for (int entry : mapping) cJSON_AddItemToArray(map, cJSON_CreateNumber(entry));
    // Slots past the last one that differs from an empty slot are left out:
    // reading fills every slot it is not given with an empty one.
    size_t used = steps.size();
    while (used > 0 && used > static_cast<size_t>(octsize - 1) && isEmptySlot(steps[used - 1])) --used;
    cJSON* stepArray = cJSON_AddArrayToObject(node, "steps");
    for (const ScaleStep& step : std::span(steps).first(used)) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "num", step.ratio.num);
        cJSON_AddNumberToObject(item, "den", step.ratio.den);
        cJSON_AddStringToObject(item, "name", step.name.c_str());
        cJSON_AddNumberToObject(item, "col", step.col);
        cJSON_AddItemToArray(stepArray, item);
    }
    return node;
}

void ScaleDefinition::computeFrequencies()
{
    // The editing operations keep these in range; guard anyway so that no
    // state can divide by zero or index outside the tables.
    const int M = std::clamp(mapsize, 1, kNumKeys);
    const double P = period.num / period.den;
    auto slotValue = [this](int s) {
        const size_t slot = static_cast<size_t>(s - 1);
        return slot < steps.size() ? steps[slot].ratio.num / steps[slot].ratio.den : 1.0;
    };
    auto entryAt = [this](int pos) {
        return static_cast<size_t>(pos) < mapping.size() ? mapping[static_cast<size_t>(pos)] : -1;
    };

    const int dRef = refkey - tonickey;
    const int sRef = entryAt(positiveModulo(dRef, M));
    tonicFreq = reffreq / std::pow(P, floorDivide(dRef, M));
    if (sRef > 0) tonicFreq /= slotValue(sRef);

    double last = -1.0;
    bool pending = false;
    // The keys rise in order, so each cycle's power of the period is taken once.
    int cycle = floorDivide(-tonickey, M);
    double cyclePower = std::pow(P, cycle);
    for (int k = 0; k < kNumKeys; ++k) {
        const int d = k - tonickey;
        const int s = entryAt(positiveModulo(d, M));
        if (s < 0) {
            if (last != -1.0)
                freqs[static_cast<size_t>(k)] = last;
            else
                pending = true;
            continue;
        }
        if (floorDivide(d, M) != cycle) {
            cycle = floorDivide(d, M);
            cyclePower = std::pow(P, cycle);
        }
        double f = tonicFreq * cyclePower;
        if (s != 0) f *= slotValue(s);
        if (!(std::isfinite(f) && f > 0.0)) {
            // A period or steps far from 1/1 over many cycles overflow (or
            // underflow the tonic to 0, and 0 times infinity is not a number):
            // measure from the reference through logarithms instead, and keep
            // the result a positive finite frequency.
            double logF = std::log(reffreq) + (floorDivide(d, M) - floorDivide(dRef, M)) * std::log(P);
            if (s != 0) logF += std::log(slotValue(s));
            if (sRef > 0) logF -= std::log(slotValue(sRef));
            f = std::clamp(std::exp(logF), DBL_MIN, DBL_MAX);
        }
        freqs[static_cast<size_t>(k)] = f;
        if (pending) {
            std::fill(freqs.begin(), freqs.begin() + k, f);
            pending = false;
        }
        last = f;
    }
}

}  // namespace rareri
