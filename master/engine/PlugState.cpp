// The master's state: the framework's tree plus the scale list, the global
// macros, the scale-select MIDI settings and the reference index. A load replaces the list while the
// edit worker is parked (kind 53), so no record sees a half-built list.
#include "Libraries/PlugBase/DeveloperLog.h"
#include "Libraries/PlugBase/JsonText.h"
#include "Platform/os/Alerts.h"
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

namespace rareri {

namespace {

constexpr const char* kStateAlertTitle = "Orvix Rareri";

// The scale-select MIDI settings of the active [0] and morph [1] scale:
// control kind, control word, step-control word.
constexpr const char* kMidiKeys[2][3] = {{"activeScaleMidiControl", "activeScaleMidi", "activeScaleStepMidi"},
                                         {"morphScaleMidiControl", "morphScaleMidi", "morphScaleStepMidi"}};

// The scale list and the global macros, under the keys of this version or
// of states saved before it.
const cJSON* scaleListNode(const cJSON* tree)
{
    const cJSON* list = cJSON_GetObjectItem(tree, "scaleList");
    return list ? list : cJSON_GetObjectItem(tree, "scales");
}

const cJSON* globalMacrosNode(const cJSON* tree)
{
    const cJSON* list = cJSON_GetObjectItem(tree, "macros");
    return list ? list : cJSON_GetObjectItem(tree, "globalMacros");
}

// Keys only a master's state has: a state with none of them is another
// product's, or no state at all.
constexpr const char* kMasterKeys[] = {"scaleList", "scales", "macros", "globalMacros",
                                       "activeScale", "morphScale", "refScaleIndex"};

// An index the state names, when present: a whole number in lo..hi.
bool indexUsable(const cJSON* tree, const char* key, int lo, int hi)
{
    const cJSON* node = cJSON_GetObjectItem(tree, key);
    if (!node) return true;
    return cJSON_IsNumber(node) && node->valuedouble >= lo && node->valuedouble <= hi &&
           node->valuedouble == std::floor(node->valuedouble);
}

int intItem(const cJSON* tree, const char* key, int fallback)
{
    const cJSON* node = cJSON_GetObjectItem(tree, key);
    return cJSON_IsNumber(node) && std::isfinite(node->valuedouble) ? node->valueint : fallback;
}

}  // namespace

cJSON* Plug::createStateJSON(bool isPreset)
{
    cJSON* tree = engineStateJSON(isPreset);
    if (tree && editorLink) editorLink->writeEditorState(tree);
    return tree;
}

cJSON* Plug::engineStateJSON(bool isPreset)
{
    cJSON* tree = PlugBaseEDL::createStateJSON(isPreset);
    if (!tree) return nullptr;
    cJSON* list = cJSON_AddArrayToObject(tree, "scaleList");
    {
        // The list as it stands between two changes: a move or removal on
        // the worker waits for the save rather than reorder it half-way.
        const auto unchanged = scales.holdChanges();
        for (int i = 0; i < scales.size(); ++i) {
            ScaleHandle* handle = scales.at(i);
            if (!handle || !handle->get()) continue;
            std::lock_guard<Scale> lock(*handle->get());
            cJSON_AddItemToArray(list, handle->get()->toJSON());
        }
    }
    {
        std::lock_guard<std::mutex> lock(macros.mutex);
        cJSON_AddItemToObject(tree, "macros", macros.toJSON());
    }
    const ScaleSelectWords selection[2] = {scaleSelectMidi[0].load(), scaleSelectMidi[1].load()};
    for (int s = 0; s < 2; ++s) cJSON_AddNumberToObject(tree, kMidiKeys[s][0], selection[s].control);
    for (int s = 0; s < 2; ++s) cJSON_AddNumberToObject(tree, kMidiKeys[s][1], selection[s].word);
    for (int s = 0; s < 2; ++s) cJSON_AddNumberToObject(tree, kMidiKeys[s][2], selection[s].stepWord);
    cJSON_AddNumberToObject(tree, "refScaleIndex", referenceIndex.load());
    cJSON_AddNumberToObject(tree, "versionNumber", kRareriVersion);
    return tree;
}

bool Plug::isOwnStateTree(const cJSON* tree)
{
    for (const char* key : kMasterKeys)
        if (cJSON_HasObjectItem(tree, key)) return true;
    return false;
}

cJSON* Plug::parseStateJSON(const char* text, size_t length, bool isPreset)
{
    // Every scale is read and the macros checked before anything changes: a
    // state with an unreadable part is refused whole.
    std::vector<ScaleHandlePtr> loaded;
    std::vector<std::string> repairs;
    if (!readStateScales(text, length, loaded, repairs)) return nullptr;
    cJSON* tree = handOverStateLoad(text, length, isPreset, loaded);
    if (tree)
        for (const std::string& repair : repairs) {
            writeDebugLog("State: %s", repair.c_str());
            Alerts::post(kStateAlertTitle, repair.c_str());
        }
    return tree;
}

cJSON* Plug::handOverStateLoad(const char* text, size_t length, bool isPreset, std::vector<ScaleHandlePtr>& loaded)
{
    // The worker cannot take the hand-over (stopped, held by this thread's
    // own operation, or this is the worker replaying an undo step): load on
    // this thread at once. Another thread's hold (the editor's typed value,
    // say) ends with its operation, not with this load: the hand-over then
    // waits for it, as the worker takes the record once it is released.
    if (!isRunning() || isHeldByThisThread() || isWorkerThread()) {
        // A drain that was running when the hold came ends its record first;
        // no new one starts while held, so the wait is short.
        if (!isWorkerThread()) waitWhileApplying();
        return parseDirectly(text, length, isPreset, loaded);
    }
    // A record the queue could not take is posted again: the load waits for
    // the worker to park and never runs beside it.
    bool parked = false;
    while (!parked && isRunning()) {
        const auto ticket = std::make_shared<StateLoadTicket>();
        postEntry(std::make_unique<StateLoadEntry>(ticket, &stateLoad));
        std::unique_lock<std::mutex> lock(stateLoad.mutex);
        // Ends when the worker parked, the record was dropped, or the worker stops.
        while (!ticket->done && !ticket->dropped && isRunning())
            stateLoad.signal.wait_for(lock, std::chrono::milliseconds(10));
        parked = ticket->done;
    }
    // A stopped worker applies nothing more once its last record has ended.
    if (!parked) waitWhileApplying();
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

bool Plug::readStateScales(const char* text, size_t length, std::vector<ScaleHandlePtr>& loaded,
                           std::vector<std::string>& repairs)
{
    cJSON* tree = cJSON_ParseWithLength(text, length);
    if (!tree) return false;
    bool ok = true;
    // A master's state refused: the user keeps the current list and state,
    // and is told why the load did nothing.
    auto refuse = [&ok](const std::string& why) {
        writeDebugLog("State refused: %s", why.c_str());
        const std::string message = why + ": it was not loaded, and the current scales are kept.";
        Alerts::post(kStateAlertTitle, message.c_str());
        ok = false;
    };
    const cJSON* list = scaleListNode(tree);
    if (!isOwnStateTree(tree)) {
        writeDebugLog("State refused: it is another product's");
        ok = false;
    } else if (list && (!cJSON_IsArray(list) || cJSON_GetArraySize(list) == 0)) {
        // A master always has at least one scale.
        refuse("The state holds no scales");
    }
    // A state without a scale list keeps the current one and reads the rest.
    if (ok && list) {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list)
        {
            if (static_cast<int>(loaded.size()) >= PlugScaleList::kCapacity) {
                // The list holds at most 128 scales: the rest are left out, and the user is told.
                repairs.push_back("The state holds " + std::to_string(cJSON_GetArraySize(list)) +
                                  " scales: only the first " + std::to_string(PlugScaleList::kCapacity) +
                                  " were loaded.");
                break;
            }
            auto scale =
                std::make_unique<Scale>([this] { return getLIMConvert(); }, this, kScaleMacroParamOffset, &creators);
            std::string error, repaired;
            bool read = false;
            {
                std::lock_guard<Scale> lock(*scale);
                read = scale->fromJSON(item, &error, &repaired);
            }
            const int number = static_cast<int>(loaded.size()) + 1;
            if (!read) {
                refuse("The state holds a scale that cannot be read (scale " + std::to_string(number) + ": " + error + ")");
                break;
            }
            if (!repaired.empty()) repairs.push_back("Scale " + std::to_string(number) + " of the state: " + repaired + ".");
            loaded.push_back(std::make_unique<ScaleHandle>(scale.release()));
        }
    }
    // The active and morph index name a scale of the list. The reference is
    // only a view's choice: one that names no scale is read as none.
    const int last = (list ? static_cast<int>(loaded.size()) : scaleCount()) - 1;
    for (const auto& [key, name] : {std::pair{"activeScale", "active"}, std::pair{"morphScale", "morph"}}) {
        if (ok && !indexUsable(tree, key, 0, last))
            refuse(std::string("The state names a ") + name + " scale that is not in its list");
    }
    if (const cJSON* global = globalMacrosNode(tree); ok && global) {
        std::string error;
        if (!Macros::validateJSON(global, &error)) {
            if (!error.empty() && error.back() == '.') error.pop_back();
            refuse("The state holds global macros that cannot be read (" + error + ")");
        }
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
        // Replaced whole, so a save beside the load writes one list or the
        // other. The old handles wait in the retired queue: the editor may
        // hold them.
        for (ScaleHandlePtr& replaced : scales.replaceAll(loaded)) retire(std::move(replaced));
        listBeingReplaced.store(false);
    }
    // The active and morph scale are the Scale and Morph Scale parameters the
    // framework just read; a state saved before them names the indexes.
    const int last = std::max(0, scales.size() - 1);
    auto selection = [&](const char* legacyKey, int32_t parameter, std::atomic<int>& index, std::atomic<int>& seen) {
        const int stored = intItem(tree, legacyKey, -1);
        const int chosen = stored >= 0 && stored <= last
                               ? stored
                               : std::clamp(static_cast<int>(std::lround(getPlain(parameter))), 0, last);
        index.store(chosen);
        if (stored >= 0) PlugBaseEDL::setParameter(parameter, toNormalised(parameter, static_cast<float>(chosen)));
        // The value itself: one past the list is taken, not a move by the host.
        seen.store(static_cast<int>(std::lround(getPlain(parameter))));
    };
    // A selection waiting for its parameter belongs to the replaced state.
    for (std::atomic<int>& following : selectionToFollow) following.store(-1);
    selection("activeScale", kParamScale, activeIndex, lastScaleParameter);
    selection("morphScale", kParamMorphScale, morphIndex, lastMorphParameter);
    referenceIndex.store(indexUsable(tree, "refScaleIndex", -2, scales.size() - 1) ? intItem(tree, "refScaleIndex", -1)
                                                                                  : -1);
    static constexpr int kMidiDefaults[3] = {0, 0, -1};
    for (size_t s = 0; s < 2; ++s) {
        scaleSelectMidi[s].store({intItem(tree, kMidiKeys[s][0], kMidiDefaults[0]),
                                  intItem(tree, kMidiKeys[s][1], kMidiDefaults[1]),
                                  intItem(tree, kMidiKeys[s][2], kMidiDefaults[2])});
    }
    // Checked before anything changed: a list that cannot be read refused
    // the whole state.
    if (const cJSON* global = globalMacrosNode(tree)) macros.fromJSON(global, false, -1, -1, nullptr);
    // The parameters were applied before the lists above were in place: the
    // next change of one is judged against the value it holds now, and the
    // tables just read are kept as saved.
    seeMacroTriggerValues();
    // The loaded values are no user's gesture: a controller moves them at once.
    clearPickupTargets();
    rebuildMorphMacros(-2, -1);
    requestTuningUpdate(true, -2, -1, -1, false);
    rebuildControlNoteFilter();
    publishNoteFilter();
    refreshAdjusterRatios(true);
    countHeldSteps();
    followStateLoadOnGrid();
    postEntry(makePlainEntry(kEDLStatsRequest));
    postReferenceFollowUps();
    // Still with the worker parked: the editor's keys name its page and
    // selected macro, which the records posted above and the edits queued
    // behind the load read. The read waits for nothing the worker does (off
    // the editor's thread it keeps a copy for the editor's next idle step).
    if (editorLink) editorLink->readEditorState(tree);
}

}  // namespace rareri
