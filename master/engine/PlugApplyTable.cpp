// Tuning-table edits (kind 20): inserting and removing steps, with the key
// mapping following so that mapped keys keep their ratios.
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace rareri {

// An active scale is recomputed by activeRefresh and its record is posted to the editor; an
// inactive scale only goes through morphRule. referenceNotice runs after either branch.
void Plug::tableRefresh(int scale, EDLEntryPtr& entry)
{
    if (isActive(scale)) {
        activeRefresh();
        postToEditor(entry);
    } else {
        morphRule(scale);
    }
    referenceNotice(scale);
}

// Saves into undo the step references of the edited scale's macros and, when global is set, of the
// global macros. Then it either restores the stored references (edit.restores) or lets follow
// shift them. The undo is always marked restores, so undoing puts back the exact references
// instead of running follow again.
void Plug::macroStepsFollow(int scale, const MacroStepsRecord& edit, MacroStepsRecord& undo,
                            const std::function<void(Macros&)>& follow)
{
    // The global macros play on the active scale's steps.
    const bool global = edit.restores ? edit.coversGlobalMacros : isActive(scale);
    // Each list is read and changed under its own mutex, so the before snapshot and the change
    // form one step.
    const auto take = [&](Macros& list, std::vector<MacroStepReferences>& before,
                          const std::vector<MacroStepReferences>& stored) {
        std::lock_guard<std::mutex> lock(list.mutex);
        before = list.stepReferences();
        if (edit.restores)
            list.restoreStepReferences(stored);
        else
            follow(list);
    };
    undo.restores = true;
    undo.coversGlobalMacros = global;
    take(scaleAt(scale)->macros, undo.scaleMacros, edit.scaleMacros);
    if (global) take(macros, undo.globalMacros, edit.globalMacros);
}

// Applies one tuning-table record and pushes its inverse. Single inserts invert to
// kRemoveSingleUndo, and kRemoveSingleUndo inverts to kInsertSingleLineUndo. kRemove and
// kRemoveUndo invert to kInsertUndo, and kInsertUndo inverts to kRemoveUndo. A rejected record
// returns before tableRefresh and pushes nothing.
void Plug::applyTuningTable(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    using T = TuningTableEDLEntry;
    auto& e = static_cast<T&>(*entry);
    if (!validScale(e.scale)) return;
    ScaleHandle& handle = scaleAt(e.scale);
    // Reads octsize under the scale lock. Each call takes the lock again, so the step count is
    // re-read after earlier edits.
    auto count = [&handle] {
        std::lock_guard<Scale> lock(*handle);
        return handle->definition.octsize;
    };
    // Records that are themselves undo or redo steps pass on the mapping and reference key they
    // carry, not the scale's current ones.
    auto undoWithRecordState = [&e](int32_t action) {
        auto undo = std::make_unique<T>(action, e.scale);
        undo->mapping = e.mapping;
        undo->refKey = e.refKey;
        return undo;
    };
    switch (e.action) {
        case T::kInsertSingleTable:
        case T::kInsertSingleTableUndo:
        case T::kInsertSingleLine:
        case T::kInsertSingleLineUndo: {
            if (e.ratios.size() != 1) return;
            const IndexedRatio item = e.ratios.front();
            std::unique_ptr<T> undo;
            // A fresh insert saves the scale's current mapping and reference key, so undoing it
            // restores them exactly.
            if (e.action == T::kInsertSingleTable || e.action == T::kInsertSingleLine) {
                std::lock_guard<Scale> lock(*handle);
                undo = std::make_unique<T>(T::kRemoveSingleUndo, e.scale);
                undo->mapping = handle->definition.mapping;
                undo->refKey = handle->definition.refkey;
            } else {
                undo = undoWithRecordState(T::kRemoveSingleUndo);
            }
            const int n = count();
            const int i = item.index;
            // The index must name an existing step, and the scale must hold fewer than
            // kMaxStepsPerPeriod steps; otherwise the record is dropped. For example, with n = 12
            // the indices 0 to 11 are accepted.
            if (i < 0 || i >= n || n >= kMaxStepsPerPeriod) return;
            {
                std::lock_guard<Scale> lock(*handle);
                // Only a table insert places the step with the record's midLog; the other three
                // actions insert the record's num/den ratio.
                if (e.action == T::kInsertSingleTable)
                    handle->insertStepMid(i, true, e.midLog);
                else
                    handle->insertStep(i, item.num, item.den);
                handle->setNumSteps(n + 1);
            }
            // kRemoveSingleUndo reads only the index, so the ratio fields are left at 1.0/1.0.
            undo->ratios.push_back({i, 1.0, 1.0});
            {
                std::lock_guard<Scale> lock(*handle);
                const int size = handle->definition.mapsize;
                // Mapping entries above the insertion point move up by one, so mapped keys keep
                // their ratios. For example, with i = 3 a key mapped to 5 becomes 6, while a key
                // mapped to 3 stays at 3.
                for (int k = 0; k < size; ++k) {
                    const int m = handle->definition.mapping[static_cast<size_t>(k)];
                    if (m > i) handle->setMappingEntry(k, m + 1, k == size - 1);
                }
                handle->rebuildMapping(true);
            }
            macroStepsFollow(e.scale, e.macroSteps, undo->macroSteps, [i](Macros& list) { list.stepInserted(i); });
            inverse.push_back(std::move(undo));
            break;
        }
        // Saves the removed step's ratio so that the inverse insert recreates it. It then sets the
        // mapping and reference key carried by the record instead of shifting the mapping.
        case T::kRemoveSingleUndo: {
            if (e.ratios.size() != 1) return;
            auto undo = undoWithRecordState(T::kInsertSingleLineUndo);
            const int i = e.ratios.front().index;
            const int n = count();
            if (i < 0 || i >= n) return;
            {
                std::lock_guard<Scale> lock(*handle);
                const Ratio r = handle->stepIndexRatio(i);
                undo->ratios.push_back({i, r.num, r.den});
                handle->deleteStep(i);
                handle->setNumSteps(n - 1);
                handle->setMapping(e.mapping, true);
                handle->setRefKey(e.refKey, true);
                handle->rebuildMapping(true);
            }
            macroStepsFollow(e.scale, e.macroSteps, undo->macroSteps, [i](Macros& list) { list.stepRemoved(i); });
            inverse.push_back(std::move(undo));
            break;
        }
        // Inserts each listed ratio in turn, re-reading the count so that each bound check sees
        // the earlier inserts. Items that fail the check are erased from the record itself, so the
        // inverse and the macro follow cover only the steps that were inserted.
        case T::kInsertUndo: {
            if (e.ratios.empty()) return;
            auto undo = undoWithRecordState(T::kRemoveUndo);
            for (size_t k = 0; k < e.ratios.size();) {
                const IndexedRatio& item = e.ratios[k];
                const int n = count();
                if (item.index < 0 || item.index >= n || n >= kMaxStepsPerPeriod) {
                    e.ratios.erase(e.ratios.begin() + static_cast<std::ptrdiff_t>(k));
                    continue;
                }
                std::lock_guard<Scale> lock(*handle);
                handle->insertStep(item.index, item.num, item.den);
                handle->setNumSteps(n + 1);
                ++k;
            }
            if (e.ratios.empty()) return;
            for (const IndexedRatio& item : e.ratios) undo->ratios.push_back({item.index, 1.0, 1.0});
            {
                std::lock_guard<Scale> lock(*handle);
                handle->setMapping(e.mapping, true);
                handle->setRefKey(e.refKey, true);
                // Restores the reference frequency that the removal saved in its inverse; a value
                // of zero or less leaves the frequency as it is.
                if (e.refFreq > 0.0) handle->setRefFreq(false, e.refFreq);
                handle->rebuildMapping(true);
            }
            macroStepsFollow(e.scale, e.macroSteps, undo->macroSteps, [&e](Macros& list) {
                for (const IndexedRatio& item : e.ratios) list.stepInserted(item.index);
            });
            inverse.push_back(std::move(undo));
            break;
        }
        case T::kRemove:
        case T::kRemoveUndo: {
            const int n = count();
            std::vector<IndexedRatio> items;
            // A repeated index counts once: a second deletion there would take a
            // neighbouring step, or the period.
            for (const IndexedRatio& item : e.ratios)
                if (item.index >= 0 && item.index < n - 1 &&
                    std::none_of(items.begin(), items.end(),
                                 [&item](const IndexedRatio& x) { return x.index == item.index; }))
                    items.push_back(item);
            // The filter accepts only indices up to n - 2, since index n - 1 is the period. For
            // example, with n = 12 the indices 0 to 10 pass. An empty list drops the record.
            if (items.empty()) return;
            // Sorting in descending order deletes from the top, so each lower index still names
            // the same step after the earlier deletions. For example, {2, 5} deletes 5 and then 2;
            // stepRemoved is called in the same order.
            std::sort(items.begin(), items.end(),
                      [](const IndexedRatio& a, const IndexedRatio& b) { return a.index > b.index; });
            std::unique_ptr<T> undo;
            if (e.action == T::kRemove) {
                std::lock_guard<Scale> lock(*handle);
                undo = std::make_unique<T>(T::kInsertUndo, e.scale);
                undo->mapping = handle->definition.mapping;
                undo->refKey = handle->definition.refkey;
            } else {
                undo = undoWithRecordState(T::kInsertUndo);
            }
            {
                std::lock_guard<Scale> lock(*handle);
                const ScaleDefinition& definition = handle->definition;
                // A copy taken before any deletion, so the frequency looked up after the removal
                // is the one the key had before it.
                const auto keyFreqs = definition.freqs;
                const int refKeyBefore = definition.refkey;
                undo->refFreq = definition.reffreq;
                for (const IndexedRatio& item : items) {
                    const Ratio r = handle->stepIndexRatio(item.index);
                    undo->ratios.push_back({item.index, r.num, r.den});
                    handle->deleteStep(item.index);
                    // definition is a reference, so octsize is read fresh each time and each
                    // deletion lowers the count by one.
                    handle->setNumSteps(definition.octsize - 1);
                }
                // A reference key the removal left unmapped has moved onto a
                // mapped key: that key keeps the frequency it had, and so do
                // all the steps that stay.
                if (definition.refkey != refKeyBefore)
                    handle->setRefFreq(true, keyFreqs[static_cast<size_t>(definition.refkey)]);
            }
            // The ratios were pushed in descending index order. Reversing them gives ascending
            // order, which is the order in which kInsertUndo inserts them one by one.
            std::reverse(undo->ratios.begin(), undo->ratios.end());
            macroStepsFollow(e.scale, e.macroSteps, undo->macroSteps, [&items](Macros& list) {
                for (const IndexedRatio& item : items) list.stepRemoved(item.index);
            });
            inverse.push_back(std::move(undo));
            break;
        }
        default: return;
    }
    // Only records that were applied reach this line; every rejected path has already returned.
    tableRefresh(e.scale, entry);
}

}  // namespace rareri
