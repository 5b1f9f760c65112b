/*
 * Serialises and checks the list's private drag data as JSON. write takes the engine's header
 * object, adds this list's token and the row numbers, and prints it. read parses the bytes and
 * accepts them only when the token equals this object's token and the header's "plug" string
 * equals a freshly made header's. It then keeps only whole, in-range rows, sorted and without
 * duplicates. The token is drawn once per object, so text written by another ScaleListDragData
 * fails the check even when the plug strings agree.
 */
#include "master/editor/ScaleList/ScaleListDragData.h"

#include "Libraries/PlugBase/PlugBaseJSON.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace rareri {

namespace {

// Two draws over the full uint64_t range, joined by "-", serve as this object's token.
std::string drawToken()
{
    std::random_device device;
    std::uniform_int_distribution<uint64_t> draw;
    return std::to_string(draw(device)) + "-" + std::to_string(draw(device));
}

}  // namespace

ScaleListDragData::ScaleListDragData(PlugBaseJSON& plug) : plug(plug), token(drawToken()) {}

std::string ScaleListDragData::write(const std::vector<int32_t>& rows) const
{
    cJSON* root = plug.createHeaderJSON();
    // Without a header, the result is an empty string, which read rejects because of its zero
    // length.
    if (!root) return {};
    cJSON_AddStringToObject(root, "token", token.c_str());
    cJSON* list = cJSON_AddArrayToObject(root, "scalelist");
    for (int32_t row : rows) cJSON_AddItemToArray(list, cJSON_CreateNumber(row));
    char* text = cJSON_Print(root);
    cJSON_Delete(root);
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

std::optional<std::vector<int32_t>> ScaleListDragData::read(const void* bytes, size_t length, int count) const
{
    if (!bytes || length == 0 || length > kMaxLength) return std::nullopt;
    // The parse is bounded by length, so the bytes need no terminating zero. Malformed text leaves
    // root null, and the lookups below then find nothing.
    cJSON* root = cJSON_ParseWithLength(static_cast<const char*>(bytes), length);
    std::optional<std::vector<int32_t>> rows;
    const cJSON* mark = cJSON_GetObjectItemCaseSensitive(root, "token");
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root, "scalelist");
    cJSON* own = plug.createHeaderJSON();
    const cJSON* ownPlug = cJSON_GetObjectItemCaseSensitive(own, "plug");
    const cJSON* theirPlug = cJSON_GetObjectItemCaseSensitive(root, "plug");
    const bool ours = cJSON_IsString(mark) && mark->valuestring == token && cJSON_IsString(theirPlug) &&
                      cJSON_IsString(ownPlug) && std::strcmp(theirPlug->valuestring, ownPlug->valuestring) == 0;
    if (ours && cJSON_IsArray(list)) {
        std::vector<int32_t> found;
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list)
        {
            if (!cJSON_IsNumber(item)) continue;
            const double v = item->valuedouble;
            // Only whole numbers from 0 up to count - 1 are kept. For example, with count 5, [3,
            // 1, 3, 7, 2.5, -1] becomes [1, 3] after the sort and the removal of duplicates.
            if (v >= 0 && v < count && v == std::floor(v)) found.push_back(int32_t(v));
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        // An empty result is returned as no rows, not as an empty vector.
        if (!found.empty()) rows = std::move(found);
    }
    cJSON_Delete(own);
    cJSON_Delete(root);
    return rows;
}

}  // namespace rareri
