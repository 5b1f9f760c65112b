/*
 * Reads and writes each view's object under state["settings"]["uiState"], and can create that path
 * on demand. child walks one level at a time and hands every new or replaced member to
 * replaceMember. boundedNumber reads numbers through bounds, and setNumber and setBool write
 * single members.
 */
#include "master/editor/Graphs/ViewState.h"

#include "master/editor/EditorArea.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

cJSON* child(cJSON* parent, const char* key, bool create)
{
    if (!parent) return nullptr;
    cJSON* item = cJSON_GetObjectItemCaseSensitive(parent, key);
    // A member that is not an object counts as absent; with create, an empty object takes its
    // place.
    if (cJSON_IsObject(item)) return item;
    if (!create) return nullptr;
    cJSON* made = cJSON_CreateObject();
    replaceMember(parent, key, made);
    return made;
}

}  // namespace

cJSON* viewStateObject(cJSON* state, const char* view, bool create)
{
    // A null state or any missing level yields null, because child passes null straight through.
    return child(child(child(state, "settings", create), "uiState", create), view, create);
}

const cJSON* viewStateObject(const cJSON* state, const char* view) { return savedViewState(state, view); }

void putViewState(cJSON* state, const char* view, const cJSON* object)
{
    cJSON* uiState = child(child(state, "settings", true), "uiState", true);
    if (!uiState) return;
    // The stored object is a deep copy, so the caller keeps its own; a null object goes to
    // replaceMember as null.
    replaceMember(uiState, view, object ? cJSON_Duplicate(object, true) : nullptr);
}

std::optional<double> boundedNumber(const cJSON* object, const char* key, double low, double high, double nanValue)
{
    const cJSON* item = object ? cJSON_GetObjectItemCaseSensitive(object, key) : nullptr;
    if (!cJSON_IsNumber(item)) return std::nullopt;
    const double v = item->valuedouble;
    // NaN returns nanValue unclamped; infinities clamp to low or high.
    if (std::isnan(v)) return nanValue;
    return std::clamp(v, low, high);
}

void setNumber(cJSON* object, const char* key, double value)
{
    if (object) replaceMember(object, key, cJSON_CreateNumber(value));
}

void setBool(cJSON* object, const char* key, bool value)
{
    if (object) replaceMember(object, key, cJSON_CreateBool(value));
}

}  // namespace rareri
