// The checks a stored definition passes before it is read: a state or a
// scale file whose tuning holds values no edit could have made is damaged,
// and is refused whole rather than read as a different tuning.

#include "master/model/ScaleDefinition.h"

#include <cmath>
#include <string>

namespace rareri {

namespace {

const cJSON* item(const cJSON* node, const char* key) { return cJSON_GetObjectItem(node, key); }

bool isPositiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

// Absent: the field keeps `current`. Present: a number in lo..hi, truncated.
bool intInRange(const cJSON* it, int lo, int hi, int& value)
{
    if (!it) return true;
    if (!cJSON_IsNumber(it)) return false;
    const double v = std::trunc(it->valuedouble);
    if (!(v >= lo && v <= hi)) return false;
    value = static_cast<int>(v);
    return true;
}

// A positive, finite ratio whose value is positive and finite; absent parts
// keep the given ones.
bool ratioUsable(const cJSON* num, const cJSON* den, Ratio r)
{
    if ((num && !cJSON_IsNumber(num)) || (den && !cJSON_IsNumber(den))) return false;
    if (num) r.num = num->valuedouble;
    if (den) r.den = den->valuedouble;
    return isPositiveFinite(r.num) && isPositiveFinite(r.den) && isPositiveFinite(r.value());
}

}  // namespace

std::string ScaleDefinition::problemIn(const cJSON* node) const
{
    if (!node) return {};
    if (!cJSON_IsObject(node)) return "its tuning is not an object";
    int tonic = tonickey, reference = refkey, size = octsize;
    if (!intInRange(item(node, "tonickey"), 0, kNumKeys - 1, tonic)) return "its tonic key is not a key 0..127";
    if (!intInRange(item(node, "refkey"), 0, kNumKeys - 1, reference)) return "its reference key is not a key 0..127";
    if (const cJSON* f = item(node, "reffreq"); f && !(cJSON_IsNumber(f) && isPositiveFinite(f->valuedouble)))
        return "its reference frequency is not a positive number of hertz";
    if (!intInRange(item(node, "octsize"), 1, kMaxStepsPerPeriod, size)) return "its step count is not 1..2048";
    int map = size;
    if (!intInRange(item(node, "mapsize"), 1, kNumKeys, map)) return "its map size is not 1..128";
    if (!ratioUsable(item(node, "octscale"), item(node, "octscalediv"), period))
        return "its period is not a positive ratio";

    if (const cJSON* list = item(node, "steps")) {
        if (!cJSON_IsArray(list)) return "its steps are not a list";
        int s = 1;
        for (const cJSON* e = list->child; e && s <= kStepSlots; e = e->next, ++s) {
            if (!cJSON_IsObject(e) || !ratioUsable(item(e, "num"), item(e, "den"), Ratio{1.0, 1.0}))
                return "its step " + std::to_string(s) + " is not a positive ratio";
        }
    }
    if (const cJSON* list = item(node, "mapping")) {
        if (!cJSON_IsArray(list)) return "its mapping is not a list";
        // Used positions name a step of the scale (or -1, unmapped); the
        // unused ones keep any possible step for when the map grows.
        int i = 0;
        for (const cJSON* e = list->child; e && i < kNumKeys; e = e->next, ++i) {
            int entry = 0;
            const int last = i < map ? size - 1 : kMaxStepsPerPeriod - 1;
            if (!cJSON_IsNumber(e) || !intInRange(e, -1, last, entry))
                return "its mapping entry " + std::to_string(i) + " is not a step of the scale";
        }
    }
    return {};
}

}  // namespace rareri
