/*
 * Builds the undo records of the scale-list commands from the plug's list as it stands. For
 * removals and list replacements, followUpsOfList walks the plug's own macros and each scale's
 * macros under their locks, and uses followRemovals to emit a parameter record wherever a morph
 * target or drift scale would move. The load-folder record groups those follow-ups, then a removal
 * of every row, then an insert of the files. The save-to-new record groups a copy with an optional
 * reset. scaleFilesOfFolder and movedOrder are helpers that record nothing.
 */
#include "master/editor/ScaleList/ScaleListRecords.h"

#include "master/editor/Control/EngineHold.h"

#include "master/editor/ScaleList/ScaleExport.h"
#include "master/engine/Plug.h"
#include "master/engine/PlugScaleList.h"

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>

namespace rareri {

namespace {

// An index after removals, highest first: the engine's own rule for its
// active and morph indexes.
int32_t followRemovals(int32_t index, const std::vector<int32_t>& descending)
{
    // Highest first matters, because each removal at or below the index pulls it down one and
    // index 0 never drops. Example: index 4 with {4, 3} goes to 3, then 2; taken lowest first, {3,
    // 4} would stop at 3.
    for (int32_t x : descending)
        if (index > 0 && x <= index) --index;
    return index;
}

// scale is the owning scale's index before removal, or -1 for the plug's own list. remaining is
// how many scales the removal leaves.
void followUpsOfList(Macros& list, int32_t scale, const std::vector<int32_t>& descending, int remaining,
                     EDLEntryList& out)
{
    std::lock_guard<std::mutex> lock(list.mutex);
    for (size_t m = 0; m < list.macros.size(); ++m) {
        const Macro& macro = *list.macros[m];
        const int32_t macroIndex = int32_t(m);
        // With no scale left, a morph target is cleared as one group, and only when its switch or
        // index is set. Any set drift scale goes to -3.
        if (remaining == 0) {
            if (macro.fixedScale || macro.scaleIndex != 0) {
                auto clear = std::make_unique<EDLGroupEntry>();
                clear->children.push_back(
                    std::make_unique<MacroParamEDLEntry>(scale, macroIndex, kMacroScaleMorphFixedScale, 0.0));
                clear->children.push_back(
                    std::make_unique<MacroParamEDLEntry>(scale, macroIndex, kMacroScaleMorphScale, 0.0));
                out.push_back(std::move(clear));
            }
            if (macro.driftScale >= 0)
                out.push_back(
                    std::make_unique<MacroParamEDLEntry>(scale, macroIndex, kMacroTransposeDriftScale, -3.0, false));
            continue;
        }
        // A target that goes keeps a record even where its position stays:
        // the undo puts the scale back, and the target with it.
        const int32_t morph = followRemovals(macro.scaleIndex, descending);
        // The second test catches a removed target whose index stays, such as target 0 with scale
        // 0 removed.
        if (morph != macro.scaleIndex || std::ranges::find(descending, macro.scaleIndex) != descending.end())
            out.push_back(std::make_unique<MacroParamEDLEntry>(scale, macroIndex, kMacroScaleMorphScale, morph));
        if (macro.driftScale >= 0) {
            const int32_t drift = followRemovals(macro.driftScale, descending);
            if (drift != macro.driftScale)
                out.push_back(
                    std::make_unique<MacroParamEDLEntry>(scale, macroIndex, kMacroTransposeDriftScale, drift, false));
        }
    }
}

// d_type is trusted for regular files and for other known types that are not links. For unknown
// types and links, stat follows the link, so a link to a regular file counts.
bool isFileEntry(const std::string& path, const dirent* entry)
{
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

EDLEntryList macroIndexFollowUps(Plug& plug, const std::vector<int32_t>& removed)
{
    const int count = plug.scaleCount();
    // Out-of-range and repeated indexes are dropped. Example: 5 scales with removed {1, 1, 7} give
    // {1} and remaining 4.
    std::vector<int32_t> descending;
    for (int32_t x : removed)
        if (x >= 0 && x < count && std::find(descending.begin(), descending.end(), x) == descending.end())
            descending.push_back(x);
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EDLEntryList out;
    if (descending.empty()) return out;
    const int remaining = count - int(descending.size());
    followUpsOfList(plug.macros, -1, descending, remaining, out);
    for (int i = 0; i < count; ++i) {
        ScaleHandle& scale = plug.scaleAt(i);
        std::lock_guard<Scale> lock(*scale);
        followUpsOfList(scale->macros, i, descending, remaining, out);
    }
    return out;
}

std::vector<std::string> scaleFilesOfFolder(const std::string& folder)
{
    std::vector<std::string> files;
    const std::string base = folderWithSlash(folder);
    DIR* dir = opendir(base.c_str());
    if (!dir) return files;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = base + entry->d_name;
        if (isScaleFilePath(path) && isFileEntry(path, entry)) files.push_back(path);
    }
    closedir(dir);
    // Sorting compares plain bytes, so "B" comes before "a" whatever the locale.
    std::sort(files.begin(), files.end());
    return files;
}

EDLEntryPtr makeLoadFolderRecord(Plug& plug, const std::vector<std::string>& files)
{
    const int count = plug.scaleCount();
    std::vector<int32_t> all(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) all[size_t(i)] = i;
    auto group = std::make_unique<EDLGroupEntry>();
    // Macro targets beyond the new list follow it down as on any removal.
    std::vector<int32_t> beyond;
    // Rows from kept on get no new scale, so they count as removed for the macros. Example: 10
    // scales and 3 files give beyond 3..9 and remaining 3, and a morph target at 7 follows down to
    // 2.
    const size_t kept = std::min(files.size(), size_t(PlugScaleList::kCapacity));
    for (int i = int(kept); i < count; ++i) beyond.push_back(i);
    // The follow-ups read the list as it stands, so they come first in the group, before every row
    // is removed.
    group->children = macroIndexFollowUps(plug, beyond);
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = std::move(all);
    remove->allowRemoveAll = true;
    group->children.push_back(std::move(remove));
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
    // A folder without one good file keeps the old list.
    insert->replacesList = true;
    for (size_t i = 0; i < kept; ++i) {
        insert->files.push_back(files[i]);
        insert->indices.push_back(int32_t(i));
    }
    // The files past the list's capacity are named in the load's alert.
    if (kept < files.size()) {
        // Example: 130 files with room for 128 give leftOut 2, with the 129th file named.
        insert->leftOut = int32_t(files.size() - kept);
        insert->firstLeftOut = files[kept];
    }
    group->children.push_back(std::move(insert));
    return group;
}

std::unique_ptr<ScaleListEDLEntry> makeInsertFilesRecord(Plug& /*plug*/, const std::vector<std::string>& files, int target)
{
    if (files.empty()) return nullptr;
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
    for (size_t i = 0; i < files.size(); ++i) {
        insert->files.push_back(files[i]);
        insert->indices.push_back(target + int32_t(i));
    }
    return insert;
}

std::string copiedScaleName(const std::string& name) { return name + " (copy)"; }

std::unique_ptr<ScaleListEDLEntry> makeCopiesRecord(Plug& plug, const std::vector<int32_t>& sources, int target)
{
    // Copied as the user last edited them, an edit still queued included.
    letQueuedRecordsApply(plug);
    const int count = plug.scaleCount();
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    // Sources keep their order and are not deduplicated, so a repeated index gives two copies.
    for (int32_t source : sources) {
        if (source < 0 || source >= count) continue;
        ScaleHandle& original = plug.scaleAt(source);
        std::unique_ptr<Scale> copy;
        {
            std::lock_guard<Scale> lock(*original);
            copy = std::make_unique<Scale>(*original);
        }
        copy->restoreReference();
        copy->definition.name = copiedScaleName(copy->definition.name);
        // A new scale: its Randomise macros play new amounts.
        copy->macros.redrawRandomValues();
        insert->scales.push_back(std::make_unique<ScaleHandle>(copy.release()));
        // Indexes count the copies already in, so skipped sources leave no gap: sources {2, 9, 3}
        // with 5 scales and target 6 give 6 and 7.
        insert->indices.push_back(target + int32_t(insert->indices.size()));
    }
    if (insert->scales.empty()) return nullptr;
    return insert;
}

EDLEntryPtr makeSaveToNewScaleRecord(Plug& plug, int scale, int item)
{
    static constexpr int32_t kResets[] = {ResetEDLEntry::kNone, ResetEDLEntry::kNone, ResetEDLEntry::kTable,
                                          ResetEDLEntry::kMapping, ResetEDLEntry::kAll};
    // A full list takes no copy, so the scale keeps its edits.
    if (item < 1 || item > 4 || plug.scaleCount() >= PlugScaleList::kCapacity) return nullptr;
    // The copy goes right after the scale and is made before the reset runs, so it carries the
    // unsaved edits. The reset acts on the original at its unchanged index.
    std::unique_ptr<ScaleListEDLEntry> copy = makeCopiesRecord(plug, {scale}, scale + 1);
    if (!copy) return nullptr;
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(std::move(copy));
    if (kResets[item] != ResetEDLEntry::kNone)
        group->children.push_back(std::make_unique<ResetEDLEntry>(kResets[item], scale, nullptr));
    return group;
}

std::vector<int32_t> movedOrder(int count, const std::vector<int32_t>& sources, int destination)
{
    std::vector<int32_t> moving;
    for (int32_t x : sources)
        if (x >= 0 && x < count && std::find(moving.begin(), moving.end(), x) == moving.end()) moving.push_back(x);
    std::sort(moving.begin(), moving.end());
    std::vector<int32_t> order;
    for (int32_t i = 0; i < count; ++i)
        if (!std::binary_search(moving.begin(), moving.end(), i)) order.push_back(i);
    // Moving rows go before the first staying row at or after destination, or at the end. Example:
    // count 5, sources {3, 1}, destination 2 gives staying {0, 2, 4} and the result {0, 1, 3, 2,
    // 4}.
    const auto at = std::find_if(order.begin(), order.end(), [destination](int32_t x) { return x >= destination; });
    order.insert(at, moving.begin(), moving.end());
    return order;
}

}  // namespace rareri
