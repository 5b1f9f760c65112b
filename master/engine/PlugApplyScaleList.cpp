// Scale-list edits (kind 8): reorder, insert, remove and load scales, with
// the active, morph and reference indexes following the list.
#include "master/engine/MacroScaleFollow.h"
#include "master/engine/Plug.h"
#include "master/engine/ScaleFileAlerts.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace rareri {

namespace {

// The indexes valid for a list of count scales, without repeats, highest first.
std::vector<int32_t> descendingValid(const std::vector<int32_t>& indices, int count)
{
    // For example, indices {3, -1, 3, 7, 1} with count 5 give {3, 1}.
    std::vector<int32_t> out;
    for (int32_t x : indices)
        if (x >= 0 && x < count && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

// The active, morph and reference indexes after inserts at positions, each
// counted in the list as it was when that scale went in. Inserts into an
// empty list leave them as the removal of every scale left them.
void followInserts(const std::vector<int32_t>& positions, bool intoEmptyList, int& active, int& morph,
                   int& reference)
{
    // Inserts into an empty list leave the indexes untouched; keepInList later bounds them.
    if (intoEmptyList) return;
    for (int32_t x : positions) {
        // For example, active 2 with inserts at {0, 5}: 0 <= 2 makes it 3, and 5 > 3 leaves it.
        if (x <= active) ++active;
        if (x <= morph) ++morph;
        // A reference of -1 means none and is never moved.
        if (reference >= 0 && x <= reference) ++reference;
    }
}

// The same after removals at positions, highest first.
void followRemovals(const std::vector<int32_t>& descending, int& active, int& morph, int& reference)
{
    // Highest first, each removal is compared with the index as already lowered. For example,
    // active 4 with removals {3, 1} becomes 3 and then 2.
    for (int32_t x : descending) {
        // The > 0 guards keep each index from going below 0.
        if (reference > 0 && x <= reference) --reference;
        if (morph > 0 && x <= morph) --morph;
        if (active > 0 && x <= active) --active;
    }
}

// The indexes kept within a list of count scales: the active and morph index
// on its last scale at most, a reference past its end none.
void keepInList(int count, int& active, int& morph, int& reference)
{
    // An empty list still gives last 0, so active and morph end at 0 there.
    const int last = std::max(0, count - 1);
    active = std::clamp(active, 0, last);
    morph = std::clamp(morph, 0, last);
    if (reference >= count) reference = -1;
}

// Where a scale position goes when scales went in at positions (each counted
// in the list as it was then), the list now holding count scales. Into a
// list that was empty there is nothing to follow.
std::function<int32_t(int32_t)> insertedPositions(std::vector<int32_t> positions, int count)
{
    // When every scale in the list was just inserted, the list was empty before, and positions map
    // to themselves.
    if (count == static_cast<int>(positions.size())) positions.clear();
    return [positions = std::move(positions)](int32_t index) {
        for (int32_t x : positions)
            if (x <= index) ++index;
        return index;
    };
}

bool isPermutation(const std::vector<int32_t>& order, int count)
{
    // An empty order is refused even for an empty list.
    if (order.empty() || static_cast<int>(order.size()) != count) return false;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int32_t x : order) {
        // A value out of range or repeated makes the order no permutation.
        if (x < 0 || x >= count || seen[static_cast<size_t>(x)]) return false;
        seen[static_cast<size_t>(x)] = true;
    }
    return true;
}

}  // namespace

// The Scale objects at the active, morph and reference index are kept, so a later fix-up can tell
// when the same index now holds another scale.
Plug::NotedSelection Plug::noteSelection()
{
    NotedSelection noted;
    auto object = [this](int i) {
        ScaleHandle* handle = scales.at(i);
        return handle ? handle->get() : nullptr;
    };
    noted.active = object(activeIndex.load());
    noted.morph = object(morphIndex.load());
    // A reference of -1 leaves noted.reference as constructed.
    if (referenceIndex.load() >= 0) noted.reference = object(referenceIndex.load());
    return noted;
}

void Plug::fixUpSelection(const NotedSelection& noted, int newActive, int newMorph, int newReference, bool byObject,
                          bool force, EDLEntryList& inverse)
{
    // With byObject, an index that stays the same still counts as moved when a different Scale
    // object now sits there.
    auto moved = [this, byObject](int index, int newIndex, Scale* was) {
        if (newIndex != index) return true;
        if (!byObject) return false;
        ScaleHandle* handle = scales.at(index);
        return (handle ? handle->get() : nullptr) != was;
    };
    // The selections below belong to this edit: no parameter undo steps. The
    // Scale and Morph Scale parameters follow them as for any selection
    // record.
    suppressParameterUndo.store(true);
    // Each selection change goes through applyEntry as a selection record (0 active, 1 morph), so
    // its own undo step lands in this edit's inverse list.
    if (moved(activeIndex.load(), newActive, noted.active)) {
        auto select = std::make_unique<ScaleEDLEntry>(newActive, 0, false);
        select->force = force;
        EDLEntryPtr record = std::move(select);
        applyEntry(record, inverse);
    }
    if (moved(morphIndex.load(), newMorph, noted.morph)) {
        auto select = std::make_unique<ScaleEDLEntry>(newMorph, 1, false);
        select->updateAdjusters = true;
        select->force = force;
        EDLEntryPtr record = std::move(select);
        applyEntry(record, inverse);
    }
    // The reference is set directly, without an undo step, and only the editor is told.
    fixUpReference(noted, newReference, byObject);
    suppressParameterUndo.store(false);
}

void Plug::fixUpReference(const NotedSelection& noted, int newReference, bool byObject)
{
    // The same index with another scale behind it also counts as a change when byObject is set.
    const int r = referenceIndex.load();
    bool changed = newReference != r;
    if (!changed && r >= 0 && byObject) {
        ScaleHandle* handle = scales.at(r);
        changed = (handle ? handle->get() : nullptr) != noted.reference;
    }
    if (!changed) return;
    referenceIndex.store(newReference);
    // The notice is a selection record of type 2 and goes only to the editor.
    auto notice = std::make_unique<ScaleEDLEntry>(newReference, 2, false);
    notice->updateAdjusters = true;
    EDLEntryPtr record = std::move(notice);
    relayToEditor(record);
}

void Plug::applyScaleList(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<ScaleListEDLEntry&>(*entry);
    switch (e.action) {
        // Selecting in the list changes nothing here; the record is only passed on to the editor.
        case ScaleListEDLEntry::kSelect: postToEditor(entry); break;
        case ScaleListEDLEntry::kMove: applyScaleListMove(e, entry, inverse); break;
        case ScaleListEDLEntry::kInsert: applyScaleListInsert(e, entry, inverse); break;
        case ScaleListEDLEntry::kInsertDefault:
        case ScaleListEDLEntry::kInsertDefaultCreator: applyScaleListInsertDefault(e, entry, inverse); break;
        case ScaleListEDLEntry::kInsertFiles: applyScaleListInsertFiles(e, entry, inverse); break;
        case ScaleListEDLEntry::kRemove:
        case ScaleListEDLEntry::kUndoRemove: applyScaleListRemove(e, entry, inverse); break;
        case ScaleListEDLEntry::kRemoveFiles: applyScaleListRemoveFiles(e, entry, inverse); break;
        case ScaleListEDLEntry::kLoad: applyScaleListLoad(e, entry, inverse); break;
        default: break;
    }
}

void Plug::applyScaleListMove(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    const int count = scales.size();
    // Anything but a full permutation of the present list is ignored. e.indices[p] names the old
    // position of the scale that ends up at p.
    if (!isPermutation(e.indices, count)) return;
    const NotedSelection noted = noteSelection();
    listBeingReplaced.store(true);
    scales.permute(e.indices);
    // Where the scale that was at old position x went.
    auto newPosition = [&e](int x) {
        // Unmoved positions skip the search. Each other position is looked up in the order.
        if (x < 0 || x >= static_cast<int>(e.indices.size()) || e.indices[static_cast<size_t>(x)] == x) return x;
        for (size_t p = 0; p < e.indices.size(); ++p)
            if (e.indices[p] == x) return static_cast<int>(p);
        return x;
    };
    const int a = newPosition(activeIndex.load());
    const int m = newPosition(morphIndex.load());
    const int r = referenceIndex.load() >= 0 ? newPosition(referenceIndex.load()) : referenceIndex.load();
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
    // The undo order is the inverse permutation. For example, order {2, 0, 1} gives the undo {1,
    // 2, 0}.
    for (int i = 0; i < count; ++i) undo->indices.push_back(newPosition(i));
    listBeingReplaced.store(false);
    inverse.push_back(std::move(undo));
    // The undo's own move takes the settings back.
    followMacroScales(*this, newPosition);
    postToEditor(entry);
    // byObject is false: after a move, only changed indexes need a new selection record.
    fixUpSelection(noted, a, m, r, false, false, inverse);
}

void Plug::applyScaleListInsert(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    if (e.indices.empty() || e.indices.size() != e.scales.size()) return;
    const NotedSelection noted = noteSelection();
    const bool intoEmptyList = scales.size() == 0;
    int32_t leftOut = 0;
    std::string firstLeftOut;
    listBeingReplaced.store(true);
    // i moves on only after a successful insert. Any item not inserted is erased from both lists,
    // so the remaining indices are exactly the scales now in the list.
    for (size_t i = 0; i < e.indices.size();) {
        ScaleHandlePtr& item = e.scales[i];
        const int32_t x = e.indices[i];
        bool inserted = false;
        // A null item or a position past the list's end is dropped silently. Only a full list
        // counts toward the notice.
        if (item && item->get() && x >= 0 && x <= scales.size()) {
            Scale* scale = item->release();
            inserted = insertScale(x, scale);
            if (!inserted) {  // list full: the item keeps its scale
                item->reset(scale);
                if (leftOut++ == 0) firstLeftOut = scale->definition.name;
            }
        }
        if (inserted) {
            ++i;
        } else {
            e.indices.erase(e.indices.begin() + static_cast<std::ptrdiff_t>(i));
            e.scales.erase(e.scales.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    listBeingReplaced.store(false);
    // The handles of inserted scales were emptied by release; dropped items lose their scales
    // here.
    e.scales.clear();
    if (leftOut > 0) postScaleFileErrors({scaleListFullNotice(leftOut, "scale", firstLeftOut)});
    if (e.indices.empty()) return;
    int a = activeIndex.load();
    int m = morphIndex.load();
    int r = referenceIndex.load();
    followInserts(e.indices, intoEmptyList, a, m, r);
    // A reference carried by the record (an undo of a removal) takes priority over the shifted
    // one.
    if (e.reference >= 0) r = e.reference;
    keepInList(scales.size(), a, m, r);
    const auto newPosition = insertedPositions(e.indices, scales.size());
    // The undo removes the same positions. It carries the record's selection, scale and
    // allowRemoveAll so a redo rebuilds the same record.
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kUndoRemove);
    undo->indices = std::move(e.indices);
    e.indices.clear();
    undo->selection = e.selection;
    undo->scale = e.scale;
    undo->allowRemoveAll = e.allowRemoveAll;
    pushWithRestores(std::move(undo), followMacroScales(*this, newPosition), inverse);
    // The active index comes from chosenActive, using the record's selection and the shifted
    // active index.
    const int newActive = chosenActive(e.selection, a);
    postToEditor(entry);
    fixUpSelection(noted, newActive, m, r, true, true, inverse);
}

void Plug::applyScaleListInsertDefault(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // The record's scale field is the insert position, which may be one past the end.
    const int position = e.scale;
    if (position < 0 || position > scales.size()) return;
    if (scales.full()) {
        postScaleFileErrors({scaleListFullNotice(1, "scale", "")});
        return;
    }
    // The source name also goes into the undo's file list, so undo removes the scale as if it had
    // been loaded from a file.
    const char* source = e.action == ScaleListEDLEntry::kInsertDefault ? "default" : "defaultCreator";
    const NotedSelection noted = noteSelection();
    const int activeBefore = activeIndex.load();
    listBeingReplaced.store(true);
    const bool inserted = insertNewScale(position, source);
    listBeingReplaced.store(false);
    if (!inserted) return;
    int m = morphIndex.load();
    int r = referenceIndex.load();
    // The morph and reference shift past the new scale, and the new scale becomes active.
    if (position <= m) ++m;
    if (r >= 0 && position <= r) ++r;
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemoveFiles);
    undo->indices = {position};
    undo->files = {source};
    undo->selection = {activeBefore};
    pushWithRestores(std::move(undo), followMacroScales(*this, insertedPositions({position}, scales.size())), inverse);
    postToEditor(entry);
    fixUpSelection(noted, position, m, r, true, true, inverse);
}

void Plug::applyScaleListInsertFiles(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    if (e.indices.empty() || e.indices.size() != e.files.size()) return;
    const NotedSelection noted = noteSelection();
    const int activeBefore = activeIndex.load();
    const bool intoEmptyList = scales.size() == 0;
    int firstInserted = -1;
    std::vector<ModelError> failures;
    // The files the full list has no room for, with those the record left out.
    int32_t leftOut = 0;
    std::string firstLeftOut;
    listBeingReplaced.store(true);
    // Files are tried in order. A failed file is erased from both lists, and i is not advanced.
    for (size_t i = 0; i < e.indices.size();) {
        const int32_t x = e.indices[i];
        const bool placeable = x >= 0 && x <= scales.size();
        // A placeable file meeting a full list is counted as left out, and the first such file's
        // name is kept.
        if (placeable && scales.full() && leftOut++ == 0) firstLeftOut = e.files[i];
        ModelError error;
        if (placeable && insertNewScale(x, e.files[i].c_str(), &error)) {
            if (firstInserted < 0) firstInserted = x;
            ++i;
            continue;
        }
        if (!error.message.empty()) failures.push_back(std::move(error));
        // The files after a file that did not load close the gap it leaves.
        if (placeable)
            for (size_t j = i + 1; j < e.indices.size(); ++j)
                if (e.indices[j] > x) --e.indices[j];
        e.indices.erase(e.indices.begin() + static_cast<std::ptrdiff_t>(i));
        e.files.erase(e.files.begin() + static_cast<std::ptrdiff_t>(i));
    }
    listBeingReplaced.store(false);
    // Counts carried in the record add to this pass's. The record's first name is used only when
    // this pass left none out.
    if (leftOut == 0) firstLeftOut = e.firstLeftOut;
    leftOut += e.leftOut;
    if (leftOut > 0) failures.push_back(scaleListFullNotice(leftOut, "file", firstLeftOut));
    // One alert names every file that did not load.
    postScaleFileErrors(failures);
    if (e.indices.empty()) {
        // When nothing loaded and the edit replaces the whole list, the undo steps gathered so far
        // in this edit are applied at once, and the edit ends empty.
        if (e.replacesList) undoStepsSoFar(inverse);
        return;
    }
    int a = activeIndex.load();
    int m = morphIndex.load();
    int r = referenceIndex.load();
    followInserts(e.indices, intoEmptyList, a, m, r);
    keepInList(scales.size(), a, m, r);
    const auto newPosition = insertedPositions(e.indices, scales.size());
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemoveFiles);
    undo->selection = {activeBefore};
    undo->indices = std::move(e.indices);
    undo->files = std::move(e.files);
    e.indices.clear();
    e.files.clear();
    pushWithRestores(std::move(undo), followMacroScales(*this, newPosition), inverse);
    postToEditor(entry);
    // The first file inserted becomes active. If it is missing, the shifted active index is used.
    fixUpSelection(noted, firstInserted >= 0 ? firstInserted : a, m, r, true, true, inverse);
}

void Plug::undoStepsSoFar(EDLEntryList& inverse)
{
    // The group takes the whole inverse list, so that list is empty when this returns.
    auto putBack = std::make_unique<EDLGroupUndoEntry>(false);
    putBack->children = std::move(inverse);
    inverse.clear();
    EDLEntryPtr record = std::move(putBack);
    EDLEntryList redo;  // nothing to redo: the group changed nothing
    applyEntry(record, redo);
}

void Plug::applyScaleListRemove(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    if (e.indices.empty()) return;
    std::vector<int32_t> removed = descendingValid(e.indices, scales.size());
    // Unless removing every scale is allowed, a record naming the whole list keeps one scale. For
    // example, with 3 scales and indices {1, 0, 2}, scale 1 stays and {2, 0} go.
    if (!e.allowRemoveAll && !removed.empty() && static_cast<int>(removed.size()) == scales.size()) {
        // One scale always stays: the first one the record names.
        const int32_t kept =
            *std::find_if(e.indices.begin(), e.indices.end(), [this](int32_t x) { return validScale(x); });
        removed.erase(std::find(removed.begin(), removed.end(), kept));
    }
    const NotedSelection noted = noteSelection();
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    undo->scale = e.scale;
    undo->allowRemoveAll = e.allowRemoveAll;
    // A first removal stores the current active index in its undo. An undone insert passes on the
    // selection its record held.
    if (e.action == ScaleListEDLEntry::kRemove)
        undo->selection = {activeIndex.load()};
    else
        undo->selection = e.selection;
    int a = activeIndex.load();
    int m = morphIndex.load();
    int r = referenceIndex.load();
    // A removed reference scale leaves none; undo puts it back with its scale.
    if (std::find(removed.begin(), removed.end(), r) != removed.end()) {
        undo->reference = r;
        r = -1;
    }
    followRemovals(removed, a, m, r);
    // The record's scale becomes active when it lies within the list left after the removal.
    if (e.scale >= 0 && e.scale < scales.size() - static_cast<int>(removed.size())) a = e.scale;
    listBeingReplaced.store(true);
    // One empty slot is made per removed scale, to be filled highest position last.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) undo->scales.push_back(nullptr);
    // Highest first, so the lower positions stay put; stored lowest first.
    size_t slot = removed.size();
    for (int32_t x : removed) {
        // For example, removed {5, 2}: 5 goes to slot 1 and 2 to slot 0. Indices {5, 2}, reversed
        // below to {2, 5}, then match the scales.
        undo->scales[--slot] = scales.take(x);
        undo->indices.push_back(x);
    }
    listBeingReplaced.store(false);
    e.indices.clear();
    // Nothing removed means no undo step.
    if (!undo->scales.empty()) {
        std::reverse(undo->indices.begin(), undo->indices.end());
        inverse.push_back(std::move(undo));
    }
    const bool allowAll = e.allowRemoveAll;
    postToEditor(entry);
    // Removing every scale leaves the active and morph index for the scales
    // that come next; the reference names no scale that is gone.
    if (allowAll)
        fixUpReference(noted, r, true);
    else
        fixUpSelection(noted, a, m, r, true, true, inverse);
}

void Plug::applyScaleListRemoveFiles(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    if (e.indices.empty()) return;
    const NotedSelection noted = noteSelection();
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
    undo->selection = {activeIndex.load()};
    // The undo reinserts by file name, so the removed scales are retired, not kept.
    const std::vector<int32_t> removed = descendingValid(e.indices, scales.size());
    int a = activeIndex.load();
    int m = morphIndex.load();
    int r = referenceIndex.load();
    followRemovals(removed, a, m, r);
    keepInList(scales.size() - static_cast<int>(removed.size()), a, m, r);
    listBeingReplaced.store(true);
    // Ascending order: the file names go in lowest position first, the same order the reversed
    // indices take below.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        ScaleHandle* handle = scales.at(*it);
        std::lock_guard<Scale> lock(*handle->get());
        undo->files.push_back(handle->get()->fileName);
    }
    for (int32_t x : removed) {
        retire(scales.take(x));
        undo->indices.push_back(x);
    }
    if (!undo->files.empty()) {
        std::reverse(undo->indices.begin(), undo->indices.end());
        inverse.push_back(std::move(undo));
    }
    listBeingReplaced.store(false);
    const std::vector<int32_t> selection = e.selection;
    e.indices.clear();
    postToEditor(entry);
    // An emptied list only gets its reference fixed; there is no active or morph scale to select.
    if (scales.size() > 0)
        fixUpSelection(noted, chosenActive(selection, a), m, r, true, true, inverse);
    else
        fixUpReference(noted, r, true);
}

void Plug::applyScaleListLoad(ScaleListEDLEntry& e, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    if (e.files.empty() || !validScale(e.scale)) return;
    auto undo = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    undo->files = e.files;
    undo->scale = e.scale;
    // Without a prepared scale, the file is loaded into the scale in place. With one, that scale
    // is swapped into the list and the old one retired.
    if (e.scales.empty() || !e.scales.front() || !e.scales.front()->get()) {
        ScaleHandle& handle = scaleAt(e.scale);
        std::lock_guard<Scale> lock(*handle);
        // The undo gives the scale back as it sounded (a copy keeps the
        // random amounts).
        auto saved = std::make_unique<ScaleHandle>(new Scale(*handle));
        // A failed load leaves no undo step, and the copy is freed.
        if (!loadScaleWithAlert(*handle, e.files.front())) return;
        // Undoing swaps the copy back through the other branch. In this branch the undo carries no
        // scale, so applying it loads the file again.
        undo->scales.push_back(std::move(saved));
    } else {
        listBeingReplaced.store(true);
        ScaleHandlePtr old = scales.exchange(e.scale, std::move(e.scales.front()));
        listBeingReplaced.store(false);
        e.scales.clear();
        retire(std::move(old));
    }
    // A loaded active scale gets the full refresh. A morph scale gets an update only while a type
    // 4 macro is active.
    if (isActive(e.scale))
        activeRefresh();
    else if (isMorph(e.scale) && hasActiveType4Macro())
        postUpdateEntry();
    inverse.push_back(std::move(undo));
    postToEditor(entry);
}

}  // namespace rareri
