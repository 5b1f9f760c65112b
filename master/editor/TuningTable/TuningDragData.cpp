/*
 * Writes and reads the JSON drag payload of tuning-table rows. writeTuningTableDragText prints the
 * instance's header and the step list. readTuningTableDragData refuses oversized, unparsable,
 * foreign or malformed texts whole, and draggedTuningTableSteps walks a drag's items for the first
 * acceptable one. tuningDragPictureText turns a step list into the drag picture's words.
 */
#include "master/editor/TuningTable/TuningDragData.h"

#include <algorithm>

#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Platform/kit/CDragContainer.h"

#include <cJSON.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace rareri {

namespace {

using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The header's checks accept a match of any one of its keys, the program name
// included; data of another product must not pass on a shared program name.
bool sameProduct(PlugBaseJSON& plug, const cJSON* tree)
{
    // A zeroed buffer that getEffectName fills with this instance's name for the comparison.
    char own[256] = {};
    plug.getEffectName(own);
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(tree, "plugname");
    // A missing or non-string "plugname" fails just as a different name does.
    return cJSON_IsString(name) && std::strcmp(name->valuestring, own) == 0;
}

}  // namespace

std::optional<std::string> writeTuningTableDragText(PlugBaseJSON& plug, const std::vector<int>& steps)
{
    if (steps.empty()) return std::nullopt;
    // The unique_ptr deletes the tree on every return below.
    JsonTree tree(plug.createHeaderJSON(), cJSON_Delete);
    if (!tree) return std::nullopt;
    cJSON* list = cJSON_AddArrayToObject(tree.get(), kTuningTableDragKey);
    // Steps are written unchecked and in the given order; the reader enforces the range.
    for (int s : steps) cJSON_AddItemToArray(list, cJSON_CreateNumber(s));
    char* printed = cJSON_Print(tree.get());
    if (!printed) return std::nullopt;
    std::string text(printed);
    // The printed text is copied, then freed with cJSON_free.
    cJSON_free(printed);
    return text;
}

std::optional<std::vector<int>> readTuningTableDragData(PlugBaseJSON& plug, const void* bytes, int size)
{
    // The size is checked before parsing, so an oversized text costs no parse; the explicit length
    // means the bytes need no terminating NUL.
    if (!bytes || size <= 0 || size > kMaxTuningDragBytes) return std::nullopt;
    JsonTree tree(cJSON_ParseWithLength(static_cast<const char*>(bytes), size_t(size)), cJSON_Delete);
    if (!tree || !cJSON_IsObject(tree.get()) || !plug.checkHeaderJSON(tree.get()) || !sameProduct(plug, tree.get()))
        return std::nullopt;
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(tree.get(), kTuningTableDragKey);
    if (!cJSON_IsArray(list) || cJSON_GetArraySize(list) == 0) return std::nullopt;
    std::vector<int> steps;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list)
    {
        if (!cJSON_IsNumber(item)) return std::nullopt;
        const double v = item->valuedouble;
        // One bad item refuses everything. [0, 3, 2.5] or [0, 2049] give none, while [0, 3, 2048]
        // gives all three.
        if (v != std::floor(v) || v < 0 || v > kLargestTableStep) return std::nullopt;
        steps.push_back(int(v));
    }
    return steps;
}

std::optional<std::vector<int>> draggedTuningTableSteps(CDragContainer* drag, PlugBaseJSON& plug,
                                                        const std::function<bool(const std::vector<int>&)>& accepts)
{
    if (!drag) return std::nullopt;
    int32_t size = 0, kind = 0;
    // Items are walked until first or next reports kError; only private items are parsed.
    for (void* data = drag->first(size, kind); kind != CDragContainer::kError; data = drag->next(size, kind))
        if (kind == CDragContainer::kPrivate)
            if (auto steps = readTuningTableDragData(plug, data, size); steps && (!accepts || accepts(*steps)))
                return steps;
    return std::nullopt;
}

std::string tuningDragPictureText(std::vector<int> steps, int stepCount)
{
    // Example: {5, 3, 0, 1, 2, 9, 3} with stepCount 8 becomes {0, 1, 2, 3, 5}: 9 is dropped, then
    // the list is sorted and the duplicate 3 removed.
    steps.erase(std::remove_if(steps.begin(), steps.end(), [&](int s) { return s < 0 || s > stepCount; }),
                steps.end());
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    if (steps.empty()) return {};
    auto name = [stepCount](int s) {
        return s == 0 ? std::string("Tonic") : s == stepCount ? std::string("Period") : std::to_string(s);
    };
    std::string text = steps.size() == 1 ? "Step " : "Steps ";
    for (size_t i = 0; i < steps.size();) {
        size_t end = i;
        while (end + 1 < steps.size() && steps[end + 1] == steps[end] + 1) ++end;
        if (i > 0) text += ", ";
        // Three or more steps make a range. {0, 1, 2, 3, 5, 8} with stepCount 8 gives "Steps
        // Tonic-3, 5, Period", while a pair such as {1, 2} stays "Steps 1, 2".
        if (end - i >= 2) {
            text += name(steps[i]) + "-" + name(steps[end]);
            i = end + 1;
        } else {
            text += name(steps[i]);
            ++i;
        }
    }
    return text;
}

}  // namespace rareri
