/*
 * Reads and writes the editor's saved view state in cJSON: each area's object lives in "uiState"
 * under "settings". Reading finds it there or falls back to a top-level "uiState", while writing
 * always goes under settings and makes the objects on the way. replaceMember keeps a name to one
 * member, and keepLastMembers thins states that already repeat names. Scroll positions are stored
 * as a fraction and read back clamped to 0..1.
 */
#include "master/editor/EditorArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rareri {

namespace {

// parent's object member key; made (replacing a member of another kind) when
// create is set, else null when missing.
cJSON* objectMember(cJSON* parent, const char* key, bool create)
{
    if (!parent) return nullptr;
    cJSON* item = cJSON_GetObjectItemCaseSensitive(parent, key);
    // A member of that name but of another kind counts as missing when reading and is overwritten
    // when creating.
    if (cJSON_IsObject(item) || !create) return cJSON_IsObject(item) ? item : nullptr;
    cJSON* made = cJSON_CreateObject();
    replaceMember(parent, key, made);
    return made;
}

}  // namespace

void replaceMember(cJSON* object, const char* name, cJSON* item)
{
    if (!object || !name) {
        // The item is owned, so it is freed even when it cannot be added.
        cJSON_Delete(item);
        return;
    }
    while (cJSON_GetObjectItemCaseSensitive(object, name)) cJSON_DeleteItemFromObjectCaseSensitive(object, name);
    if (item) cJSON_AddItemToObject(object, name, item);
}

void keepLastMembers(cJSON* object)
{
    if (!cJSON_IsObject(object)) return;
    for (cJSON* member = object->child; member;) {
        // Taken before the member may be deleted.
        cJSON* next = member->next;
        bool later = false;
        for (const cJSON* other = next; other && !later; other = other->next)
            later = member->string && other->string && std::strcmp(member->string, other->string) == 0;
        // Only a member with a later namesake is removed; survivors are recursed into, so nested
        // objects are thinned too.
        if (later)
            cJSON_Delete(cJSON_DetachItemViaPointer(object, member));
        else
            keepLastMembers(member);
        member = next;
    }
}

// Keys are matched in their exact case: the state's engine keys differ from
// some view names only in case ("scaleList").
const cJSON* savedViewStates(const cJSON* state)
{
    // The cast only lets objectMember be shared; with create false it changes nothing.
    auto* root = const_cast<cJSON*>(state);
    if (const cJSON* views = objectMember(objectMember(root, "settings", false), "uiState", false)) return views;
    // Older states kept the views' states beside the settings.
    return objectMember(root, "uiState", false);
}

const cJSON* savedViewState(const cJSON* state, const char* name)
{
    return cJSON_GetObjectItemCaseSensitive(savedViewStates(state), name);
}

cJSON* viewStatesForWriting(cJSON* state)
{
    return objectMember(objectMember(state, "settings", true), "uiState", true);
}

cJSON* freshViewState(cJSON* state, const char* name)
{
    cJSON* views = viewStatesForWriting(state);
    if (!views) return nullptr;
    cJSON* made = cJSON_CreateObject();
    replaceMember(views, name, made);
    return made;
}

void writeScrollState(cJSON* uiState, const char* name, float scroll)
{
    if (!uiState || !name) return;
    cJSON* state = cJSON_CreateObject();
    cJSON_AddNumberToObject(state, "scroll", scroll);
    replaceMember(uiState, name, state);
}

std::optional<float> readScrollState(const cJSON* uiState, const char* name)
{
    const cJSON* state = uiState && name ? cJSON_GetObjectItemCaseSensitive(uiState, name) : nullptr;
    const cJSON* scroll = cJSON_IsObject(state) ? cJSON_GetObjectItemCaseSensitive(state, "scroll") : nullptr;
    // A missing, non-number or non-finite scroll reads as none; a stored 1.7 reads back as 1.
    if (!cJSON_IsNumber(scroll) || !std::isfinite(scroll->valuedouble)) return std::nullopt;
    return float(std::clamp(scroll->valuedouble, 0.0, 1.0));
}

}  // namespace rareri
