// Keyboard records: played notes and single mapping entries (kind 21), whole
// mapping changes (kind 22) and steps dropped on the keyboard (kind 23).
#include "master/engine/KeyMapping.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// A click on the editor's keyboard carries no touch: every one plays at
// the same moderate loudness.
constexpr uint8_t kMouseVelocity = 100;

// Works out the key's pitch class, wrapped into 0..11 even for negative keys, and treats classes
// 1, 3, 6, 8 and 10 as black. For example, key 61 gives 1 (black), key -1 gives 11 (white) and key
// 131 gives 11 (white).
bool isBlackKey(int key)
{
    const int pc = ((key % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Returns -1 for a position outside the map size or past the end of the mapping vector, so an undo
// can store "no entry" for keys the map does not reach.
int entryAt(const ScaleDefinition& d, int position)
{
    if (position < 0 || position >= d.mapsize || position >= static_cast<int>(d.mapping.size())) return -1;
    return d.mapping[static_cast<size_t>(position)];
}

// Tonic, map size, mapping and reference key (and frequency) in one go.
void applyMappingState(Scale& s, int start, int size, const std::vector<int32_t>& mapping, int refKey, double refFreq)
{
    // The suspend flag is raised only while the tonic and size setters run, and lowered before
    // setMapping, which is passed false. The single rebuildMapping(true) at the end then sees
    // tonic, size, mapping and reference together.
    s.suspendMappingUpdates = true;
    s.setTonicKey(start, true);
    s.setMapSize(size);
    s.suspendMappingUpdates = false;
    s.setMapping(std::vector<int>(mapping.begin(), mapping.end()), false);
    // A reference key outside 0..kNumKeys-1 leaves the current one in place.
    if (refKey >= 0 && refKey < kNumKeys && refKey != s.definition.refkey) s.definition.refkey = refKey;
    // A negative frequency means "keep the current one". NaN and anything below 0.001 are raised
    // to 0.001. For example, 440 stays 440, 0 becomes 0.001 and -1 changes nothing.
    if (std::isnan(refFreq) || refFreq >= 0.0) {
        const double f = std::isnan(refFreq) ? 0.001 : std::max(refFreq, 0.001);
        if (f != s.definition.reffreq) s.definition.reffreq = f;
    }
    s.rebuildMapping(true);
}

// Snapshots the scale's present mapping state into an undo record. Without withFrequency, refFreq
// keeps whatever the new record was built with.
void copyCurrentState(const Scale& s, KeyboardMenuEDLEntry& into, bool withFrequency)
{
    into.mapStart = s.definition.tonickey;
    into.mapSize = s.definition.mapsize;
    into.refKey = s.definition.refkey;
    into.mapping.assign(s.definition.mapping.begin(), s.definition.mapping.end());
    if (withFrequency) into.refFreq = s.definition.reffreq;
}

// Carries the state stored in an incoming undo record over to the new record, so undoing that undo
// restores the same state.
void copyRecordState(const KeyboardMenuEDLEntry& from, KeyboardMenuEDLEntry& into)
{
    into.mapStart = from.mapStart;
    into.mapSize = from.mapSize;
    into.refKey = from.refKey;
    into.mapping = from.mapping;
    into.refFreq = from.refFreq;
}

}  // namespace

// Adjuster ratios are updated before the mapping undo is appended, so their inverse entries come
// first in the list. A scale that is not active gets only the undo, plus an update post when it is
// a morph source and a type-4 macro is active.
void Plug::mappingRefresh(int scale, EDLEntryPtr undo, EDLEntryPtr& entry, EDLEntryList& inverse)
{
    // Only the active scale drives adjusters, the note filter, held-step counts, the grid and held
    // notes, so those steps are skipped for any other scale.
    if (isActive(scale)) {
        updateAdjusterRatios(true, &inverse, false);
        refreshAdjusterRatios(false);
    }
    inverse.push_back(std::move(undo));
    if (isActive(scale) || (isMorph(scale) && hasActiveType4Macro())) postUpdateEntry();
    if (!isActive(scale)) return;
    publishNoteFilter();
    countHeldSteps();
    refreshGridController();
    releaseHeldNotes(inverse);
    postToEditor(entry);
}

// ---- Kind 21 ----

void Plug::applyKeyboard(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    using K = KeyboardEDLEntry;
    // The dispatcher sends only kind-21 records here, so the static cast relies on that routing.
    auto& e = static_cast<K&>(*entry);
    switch (e.action) {
        case K::kNoteOn:
        case K::kNoteOff: {
            if (e.noteNum < 0 || e.noteNum >= kNumKeys) return;  // no key: it must not stand in for key noteNum & 255
            const auto key = static_cast<uint8_t>(e.noteNum);
            const bool on = e.action == K::kNoteOn;
            // A note-off, or a note-on flagged update, removes every copy of the key before
            // anything else. An update note-on therefore moves the key to the end of heldNotes
            // instead of adding it twice.
            if (!on || e.update) heldNotes.erase(std::remove(heldNotes.begin(), heldNotes.end(), key), heldNotes.end());
            if (on) heldNotes.push_back(key);
            {
                ScaleHandle& active = activeScale();
                std::lock_guard<Scale> lock(*active);
                // The step is looked up under the scale lock, because the mapping it reads can
                // change on another thread.
                const int s = e.noteNum >= 0 && e.noteNum < kNumKeys ? stepOfKey(active->definition, e.noteNum) : -1;
                if (s >= 0 && s <= kMaxStepsPerPeriod) {
                    std::atomic<int>& counter = heldStepCounts[static_cast<size_t>(s)];
                    const int held = counter.load(std::memory_order_relaxed);
                    // The count never drops below zero. This keeps an unmatched note-off from
                    // driving it negative.
                    counter.store(on ? held + 1 : std::max(0, held - 1), std::memory_order_relaxed);
                    // The resolved step is written back into the record, so the editor sees which
                    // step the key sounded.
                    e.step = s;
                }
            }
            updateHeldNotesDisplay();
            postToEditor(entry);
            return;
        }
        // Mapping actions leave the switch and continue to the mapping code below it.
        case K::kMap:
        case K::kUndoMap:
        case K::kRedoMap:
        case K::kRemoveMap: break;
        case K::kMouseNoteOn:
        case K::kMouseNoteOff: {
            // The editor's keyboard: to the host's MIDI output, the preview
            // synth and the held-key display, as the grid controller's notes go.
            if (e.noteNum < 0 || e.noteNum >= kNumKeys) return;
            const bool on = e.action == K::kMouseNoteOn;
            const auto key = static_cast<uint8_t>(e.noteNum);
            // Uses standard MIDI status bytes: 0x90 for note-on and 0x80 for note-off, with
            // velocity 0 on release.
            const InternalMidiEvent played{on ? uint8_t{0x90} : uint8_t{0x80}, key, on ? kMouseVelocity : uint8_t{0}};
            hostMidiRing.push(played);
            // A key something else holds is let go first, so that the synth
            // never has two notes on one key; the host never sees that release.
            if (on && heldKeys[key].load() != 0) keyboardNoteRing.push({uint8_t{0x80}, key, uint8_t{0}});
            keyboardNoteRing.push(played);
            // The ring is drained here, so the preview synth and the display hear the click before
            // the next record runs.
            drainNoteRing(keyboardNoteRing);
            return;
        }
        default: return;
    }
    if (!validScale(e.scale)) return;
    // A record not yet flagged update is not applied. It becomes a kMap with update set and moves
    // into inverse, which leaves entry empty; no refresh or editor post follows.
    if (!e.update) {
        e.action = K::kMap;
        e.update = true;
        inverse.push_back(std::move(entry));
        return;
    }
    ScaleHandle& handle = scaleAt(e.scale);
    std::unique_ptr<K> undo;
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        // Reads the entry at the key before the change, so the undo can put it back.
        const int current = entryAt(d, e.noteNum);
        switch (e.action) {
            // Undo pairs: kMap undoes with kMap of the old entry, kUndoMap with kRedoMap of the
            // record's step, kRedoMap with kRemoveMap, and kRemoveMap with kRedoMap of the old
            // entry.
            case K::kMap: undo = std::make_unique<K>(K::kMap, e.scale, e.noteNum, current); break;
            case K::kUndoMap:
                undo = std::make_unique<K>(K::kRedoMap, e.scale, e.noteNum, e.step);
                undo->refKey = e.refKey;
                break;
            case K::kRedoMap: undo = std::make_unique<K>(K::kRemoveMap, e.scale, e.noteNum, -1); break;
            default: undo = std::make_unique<K>(K::kRedoMap, e.scale, e.noteNum, current); break;
        }
        // Every undo except kUndoMap's stores the current reference key. kUndoMap's undo keeps the
        // one the record carried.
        if (e.action != K::kUndoMap) undo->refKey = d.refkey;
        // kUndoMap and kRemoveMap write -1, which clears the key's entry.
        const int step = e.action == K::kMap || e.action == K::kRedoMap ? e.step : -1;
        handle->setMappingEntry(e.noteNum, step, true);
        if (e.refKey >= 0 && e.refKey < kNumKeys && e.refKey != handle->definition.refkey)
            handle->definition.refkey = e.refKey;
        handle->rebuildMapping(true);
    }
    mappingRefresh(e.scale, std::move(undo), entry, inverse);
}

// ---- Kind 22 ----

void Plug::applyKeyboardMenu(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    using M = KeyboardMenuEDLEntry;
    auto& e = static_cast<M&>(*entry);
    // Rejects actions outside kMap..kUndoKeyboardDropMap, so this relies on that order of the
    // enum.
    if (!validScale(e.scale) || e.action < M::kMap || e.action > M::kUndoKeyboardDropMap) return;
    ScaleHandle& handle = scaleAt(e.scale);
    EDLEntryPtr undo;
    switch (e.action) {
        case M::kMap:
        case M::kUndoMap:
        case M::kUndoKeyboardDropMap: {
            // Same deferral as kind 21: an unflagged record becomes kUndoMap with update set and
            // goes to inverse unapplied.
            if (!e.update) {
                e.action = M::kUndoMap;
                e.update = true;
                inverse.push_back(std::move(entry));
                return;
            }
            std::lock_guard<Scale> lock(*handle);
            // Undoing a drop rebuilds the kind-23 record with its drag steps. Redoing it then
            // replays the drop and recomputes the mapping, instead of restoring a fixed state.
            if (e.action == M::kUndoKeyboardDropMap && e.drop) {
                auto drop = std::make_unique<KeyboardDropEDLEntry>(e.scale, e.drop->dragKey, e.drop->altDown);
                drop->dragSteps = std::move(e.drop->dragSteps);
                undo = std::move(drop);
            } else {
                auto record = std::make_unique<M>(M::kUndoMap, e.scale);
                // A forward map snapshots the present state. If a drop came with it, the drop
                // moves into the undo, and the undo is tagged kUndoKeyboardDropMap so it can be
                // redone as a drop.
                if (e.action == M::kMap) {
                    if (e.drop) {
                        record->action = M::kUndoKeyboardDropMap;
                        record->drop = std::move(e.drop);
                    } else {
                        record->action = M::kMap;
                    }
                    copyCurrentState(*handle, *record, true);
                } else {
                    // An undo that carried a .kbm mapping or a preset tag keeps that tag on the
                    // new record, so redo goes back through the kbm or preset path.
                    if (e.kbmMapping) {
                        record->action = M::kUndoKbmMap;
                        record->kbmMapping = std::move(e.kbmMapping);
                    } else if (e.presetTag != kNoPresetTag) {
                        record->action = M::kUndoPresetMap;
                        record->presetTag = e.presetTag;
                        record->octaves = e.octaves;
                    }
                    copyRecordState(e, *record);
                }
                undo = std::move(record);
            }
            applyMappingState(*handle, e.mapStart, e.mapSize, e.mapping, e.refKey, e.refFreq);
            break;
        }
        case M::kPresetMap:
        case M::kUndoPresetMap: {
            std::lock_guard<Scale> lock(*handle);
            auto record = std::make_unique<M>(M::kUndoMap, e.scale);
            record->presetTag = e.presetTag;
            record->octaves = e.octaves;
            if (e.action == M::kPresetMap)
                copyCurrentState(*handle, *record, false);
            else
                copyRecordState(e, *record);
            undo = std::move(record);
            Scale& s = *handle;
            s.suspendMappingUpdates = true;
            // Tags 605 to 608 need a white tonic, and larger tags other than kNoPresetTag need a
            // black one.
            const bool white = e.presetTag >= 605 && e.presetTag <= 608;
            const bool black = e.presetTag > 608 && e.presetTag != kNoPresetTag;
            int tonic = s.definition.tonickey;
            // The tonic walks up to the nearest key of the needed colour, stopping at 127. Since
            // 127 is white, a black preset there drops to 126. For example, a tonic of 61 under a
            // white preset moves to 62, and 125 under a black one moves to 126.
            if (tonic == 127 && black)
                tonic = 126;
            else
                while (tonic < 127 && ((white && isBlackKey(tonic)) || (black && !isBlackKey(tonic)))) ++tonic;
            if (tonic != s.definition.tonickey) s.setTonicKey(tonic, true);
            // Between 1 and 10 octaves gives 12 keys per octave (3 octaves gives 36). Any other
            // count falls back to the scale size, capped at kNumKeys.
            const int size =
                e.octaves >= 1 && e.octaves <= 10 ? 12 * e.octaves : std::min(s.definition.octsize, kNumKeys);
            if (size != s.definition.mapsize) s.setMapSize(size);
            s.suspendMappingUpdates = false;
            s.autoMap(static_cast<int>(e.presetTag), true);
            if (e.refKey >= 0 && e.refKey < kNumKeys && e.refKey != s.definition.refkey) s.definition.refkey = e.refKey;
            s.rebuildMapping(true);
            break;
        }
        case M::kKbmMap:
        case M::kUndoKbmMap: {
            // Without a .kbm mapping nothing happens, and no undo is recorded.
            if (!e.kbmMapping) return;
            std::lock_guard<Scale> lock(*handle);
            auto record = std::make_unique<M>(M::kUndoMap, e.scale);
            record->presetTag = e.presetTag;
            if (e.action == M::kKbmMap)
                copyCurrentState(*handle, *record, true);
            else
                copyRecordState(e, *record);
            const KbmMapping& k = *e.kbmMapping;
            // The kbm mapping is padded with -1 up to kNumKeys, so keys past its end stay
            // unmapped.
            std::vector<int32_t> mapping(k.mapping.begin(), k.mapping.end());
            mapping.resize(kNumKeys, -1);
            // The kbm middle note becomes the tonic, and its reference note and frequency go
            // through the same checks as any mapping change.
            applyMappingState(*handle, k.middleNote, k.mapSize, mapping, k.referenceNote, k.referenceFrequency);
            record->kbmMapping = std::move(e.kbmMapping);
            undo = std::move(record);
            break;
        }
        // Only swaps the stored auto-mapping tag and octave count; the undo is another kSetAutoMap
        // carrying the old pair. An octave count outside 1..10 is stored as 0. No mapping is
        // rebuilt, so mappingRefresh is skipped.
        case M::kSetAutoMap: {
            {
                std::lock_guard<Scale> lock(*handle);
                auto record = std::make_unique<M>(M::kSetAutoMap, e.scale);
                record->presetTag = static_cast<uint64_t>(handle->autoMappingTag);
                record->octaves = handle->autoMappingNumOctaves;
                inverse.push_back(std::move(record));
                handle->autoMappingTag = static_cast<int64_t>(e.presetTag);
                handle->autoMappingNumOctaves = e.octaves >= 1 && e.octaves <= 10 ? e.octaves : 0;
            }
            if (isActive(e.scale)) postToEditor(entry);
            return;
        }
        case M::kUndoAutoMap:
            // The undo is not applied here. It becomes a preset map and moves to inverse for a
            // later pass.
            e.action = M::kPresetMap;
            inverse.push_back(std::move(entry));
            return;
        default: return;
    }
    mappingRefresh(e.scale, std::move(undo), entry, inverse);
}

// ---- Kind 23 ----

void Plug::applyKeyboardDrop(EDLEntryPtr& entry, EDLEntryList& inverse)
{
    auto& e = static_cast<KeyboardDropEDLEntry&>(*entry);
    if (!validScale(e.scale)) return;
    ScaleHandle& handle = scaleAt(e.scale);
    // The scale's state is copied under the lock. All of the drop arithmetic then works on the
    // copy, and the lock is released before it starts.
    int T = 0, M = 0, steps = 0, refKey = 60;
    double refFreq = kDefaultRefFreq;
    std::vector<int32_t> m;
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        T = d.tonickey;
        M = d.mapsize;
        steps = d.octsize;
        refKey = d.refkey;
        refFreq = d.reffreq;
        m.assign(d.mapping.begin(), d.mapping.end());
    }
    m.resize(kNumKeys, -1);
    const int K = e.dragKey;
    if (K < 0 || K >= kNumKeys) return;
    int S = T;
    int newSize = M;
    // growsDown holds when the map ends at or before key 128, or when the drop key is at or after
    // the tonic.
    const bool growsDown = T + M <= 128 || K >= T;
    if (growsDown) {
        // Dropping below the tonic moves the start down to K and shifts the old entries up by the
        // gap. For example, T=60, M=12, K=55 gives shift 5, positions 0..11 move to 5..16, newSize
        // is 17 and S is 55.
        if (K < T) {
            const int shift = T - K;
            newSize = std::min(M + shift, 128);
            std::vector<int32_t> moved(kNumKeys, -1);
            for (int p = 0; p + shift < kNumKeys && p < M; ++p)
                moved[static_cast<size_t>(p + shift)] = m[static_cast<size_t>(p)];
            m = moved;
            S = K;
        }
    } else if (K < 128 - M) {
        newSize = T + 1 - K;
        const int C = T + M - 128;
        std::vector<int32_t> moved = m;
        for (int k = 0; k < C; ++k) {
            const int from = 128 - T + k;
            const int to = newSize - C + k;
            if (from >= 0 && from < kNumKeys && to >= 0 && to < kNumKeys)
                moved[static_cast<size_t>(to)] = m[static_cast<size_t>(from)];
        }
        const int n = 2 * T + 1 - M - K - 128;
        for (int k = 0; k < n; ++k)
            if (128 - T + k >= 0 && 128 - T + k < kNumKeys) moved[static_cast<size_t>(128 - T + k)] = -1;
        m = moved;
    }
    int j = -1;
    // Each dragged step takes the next key after the previous one. With altDown, keys of the other
    // colour from K are skipped.
    for (size_t i = 0; i < e.dragSteps.size(); ++i) {
        j = j + 1;
        // Key colours repeat every 12 keys, past the last key too: a step
        // never lands on a key of the other colour, placing ends with the map.
        if (e.altDown)
            while (isBlackKey(K + j) != isBlackKey(K)) ++j;
        // p is the position relative to S. In the second branch it is offset by newSize; for
        // example, 100-120+21+j gives 1+j.
        const int p = growsDown ? K - S + j : K - S + newSize + j;
        if (p < 0 || p >= kNumKeys) break;
        m[static_cast<size_t>(p)] = e.dragSteps[i];
        // In the growsDown case the map size is extended to cover the last key placed.
        if (growsDown) newSize = std::max(newSize, p + 1);
    }
    // Entries naming a step at or beyond the scale's step count are cleared. For example, with 12
    // steps an entry of 12 becomes -1.
    for (int p = 0; p < newSize && p < kNumKeys; ++p)
        if (m[static_cast<size_t>(p)] >= steps) m[static_cast<size_t>(p)] = -1;

    // The drop is turned into a kind-22 kMap that owns the original drop record, so the undo and
    // the refresh go through applyKeyboardMenu.
    auto map = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kMap, e.scale);
    map->mapStart = S;
    map->mapSize = newSize;
    map->refKey = refKey;
    map->refFreq = refFreq;
    map->mapping = std::move(m);
    map->drop.reset(static_cast<KeyboardDropEDLEntry*>(entry.release()));
    EDLEntryPtr record = std::move(map);
    applyEntry(record, inverse);
}

}  // namespace rareri
