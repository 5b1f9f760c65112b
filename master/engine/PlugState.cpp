// The master's state: the framework's tree plus the scale list, the three
// scale indexes and the global macros. A load replaces the list while the
// edit worker is parked (kind 53), so no record sees a half-built list.
#include "Libraries/PlugBase/DeveloperLog.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <chrono>
#include <mutex>

cJSON* Plug::createStateJSON(bool isPreset)
{
    cJSON* tree = PlugBaseEDL::createStateJSON(isPreset);
    if (!tree) return nullptr;
    cJSON* list = cJSON_AddArrayToObject(tree, "scales");
    for (int i = 0; i < scales.size(); ++i) {
        ScaleHandle* handle = scales.at(i);
        if (!handle || !handle->get()) continue;
        std::lock_guard<Scale> lock(*handle->get());
        cJSON_AddItemToArray(list, handle->get()->toJSON());
    }
    cJSON_AddNumberToObject(tree, "activeScale", activeIndex.load());
    cJSON_AddNumberToObject(tree, "morphScale", morphIndex.load());
    cJSON_AddNumberToObject(tree, "refScaleIndex", referenceIndex.load());
    {
        std::lock_guard<std::mutex> lock(macros.mutex);
        cJSON_AddItemToObject(tree, "globalMacros", macros.toJSON());
    }
    return tree;
}

cJSON* Plug::parseStateJSON(const char* text, size_t length, bool isPreset)
{
    // Every scale is read and the macros checked before anything changes: a
    // state with an unreadable part is refused whole.
    std::vector<ScaleHandlePtr> loaded;
    if (!readStateScales(text, length, loaded)) return nullptr;
    // The worker cannot take the hand-over (stopped, held, or this is the
    // worker replaying an undo step): load on this thread at once.
    if (!isRunning() || isHeld() || isWorkerThread()) {
        // A drain that was running when the hold came ends its record first;
        // no new one starts while held, so the wait is short.
        if (!isWorkerThread()) waitWhileApplying();
        return parseDirectly(text, length, isPreset, loaded);
    }
    bool done = false;
    uint64_t discardedBefore = 0;
    {
        std::lock_guard<std::mutex> lock(stateLoad.mutex);
        discardedBefore = stateLoad.discardedPosts;
    }
    postEntry(std::make_unique<StateLoadEntry>(&done, &stateLoad));
    bool parked = false;
    {
        std::unique_lock<std::mutex> lock(stateLoad.mutex);
        // Ends when the worker parked, the post was dropped, or the worker stops.
        while (!done && stateLoad.discardedPosts == discardedBefore && isRunning())
            stateLoad.signal.wait_for(lock, std::chrono::milliseconds(10));
        parked = done;
    }
    cJSON* tree = parseDirectly(text, length, isPreset, loaded);
    if (parked) {
        {
            std::lock_guard<std::mutex> lock(stateLoad.mutex);
            stateLoad.loadActive = false;
        }
        stateLoad.signal.notify_all();
    }
    return tree;
}

bool Plug::readStateScales(const char* text, size_t length, std::vector<ScaleHandlePtr>& loaded)
{
    cJSON* tree = cJSON_ParseWithLength(text, length);
    if (!tree) return false;
    bool ok = true;
    const cJSON* list = cJSON_GetObjectItem(tree, "scales");
    if (cJSON_IsArray(list)) {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list)
        {
            if (static_cast<int>(loaded.size()) >= PlugScaleList::kCapacity)
                break;  // the list holds at most 128 scales
            auto scale =
                std::make_unique<Scale>([this] { return getLIMConvert(); }, this, kScaleMacroParamOffset, &creators);
            std::string error;
            {
                std::lock_guard<Scale> lock(*scale);
                ok = scale->fromJSON(item, &error);
            }
            if (!ok) {
                writeDebugLog("State: scale %d refused: %s", static_cast<int>(loaded.size()), error.c_str());
                break;
            }
            loaded.push_back(std::make_unique<ScaleHandle>(scale.release()));
        }
    }
    if (const cJSON* global = cJSON_GetObjectItem(tree, "globalMacros"); ok && global) {
        std::string error;
        ok = Macros::validateJSON(global, &error);
        if (!ok) writeDebugLog("State: global macros refused: %s", error.c_str());
    }
    cJSON_Delete(tree);
    if (!ok) loaded.clear();
    return ok;
}

cJSON* Plug::parseDirectly(const char* text, size_t length, bool isPreset, std::vector<ScaleHandlePtr>& loaded)
{
    loadingState.store(true);
    cJSON* tree = PlugBaseEDL::parseStateJSON(text, length, isPreset);
    if (tree) loadStateTree(tree, loaded);
    loadingState.store(false);
    return tree;
}

void Plug::loadStateTree(cJSON* tree, std::vector<ScaleHandlePtr>& loaded)
{
    if (!loaded.empty()) {
        listBeingReplaced.store(true);
        while (scales.size() > 0) retire(scales.take(scales.size() - 1));
        for (auto& handle : loaded) scales.insert(scales.size(), handle);
        auto index = [&](const char* key, int fallbackValue, int lowest) {
            const cJSON* node = cJSON_GetObjectItem(tree, key);
            const int value = cJSON_IsNumber(node) ? node->valueint : fallbackValue;
            return value >= lowest && value < scales.size() ? value : fallbackValue;
        };
        activeIndex.store(index("activeScale", 0, 0));
        morphIndex.store(index("morphScale", 0, 0));
        referenceIndex.store(index("refScaleIndex", -1, -2));
        listBeingReplaced.store(false);
    }
    if (const cJSON* global = cJSON_GetObjectItem(tree, "globalMacros")) {
        std::string error;
        if (!macros.fromJSON(global, false, 0, -1, &error))
            writeDebugLog("State: global macros refused: %s", error.c_str());
    }
    rebuildMorphMacros(-2, -1);
    requestTuningUpdate(true, -2, -1, -1, false);
    rebuildControlNoteFilter();
    publishNoteFilter();
    refreshAdjusterRatios(true);
    countHeldSteps();
    postEntry(makePlainEntry(kEDLStatsRequest));
    postReferenceFollowUps();
}
