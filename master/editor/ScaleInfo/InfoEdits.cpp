/*
 * Turns gestures on the scale information controls into engine records for the active scale and
 * posts them to the plug. Most setters read the active scale under its own lock and return without
 * posting when nothing would change. Otherwise they gather records into a list that postGroup
 * wraps in one group entry, skipping null records. With each edit goes a record that restores what
 * the edit may disturb, either the old map or the reference key, so undoing the group brings both
 * back. Every post is made after the lock's scope has closed.
 */
#include "master/editor/ScaleInfo/InfoEdits.h"

#include "Platform/os/Alerts.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace rareri {

namespace {

// Automatic-mapping tags from the white pattern's first tag onward are pattern mappings. Those at
// or past the black pattern's first tag use the black keys (see patternKeys).
constexpr int kFirstWhitePatternTag = kAutoMapMenuWhite;
constexpr int kFirstBlackPatternTag = kAutoMapMenuBlack;

// The frequency a reference-frequency field's value 0..1 stands for.
double fieldFrequency(float value) { return double(value) * 21999.999 + 0.001; }

}  // namespace

// Worked examples: a = 30 rounds up to 36, the scan stops at 48 and returns 36. a = 120 rounds to
// 132; the scan passes 118, 119 and 130 before 142 exceeds it, and 130 is clamped to kNumKeys. a =
// 1 skips the rounding and returns 1.
int snappedMapSize(int a)
{
    if (a <= 0) return 0;
    // Rounds up by a whole 12 even from a multiple, so 24 becomes 36.
    if (a >= 2) a = 12 * (a / 12 + 1);
    static constexpr int kSizes[] = {1, 12, 24, 36, 48, 60, 72, 84, 96, 118};
    int size = 1;
    // The candidates rise without end, so the loop returns as soon as one exceeds a.
    for (int k = 0;; ++k)
        for (int s : kSizes) {
            const int candidate = s + 118 * k;
            if (candidate > a) return std::min(size, kNumKeys);
            size = candidate;
        }
}

// Keys must ascend, since the last key not above v wins. With keys 0, 2, 4, 5 and v = 3 the result
// is 2.
int snapToKeyPattern(const std::vector<int>& keys, int v)
{
    int best = 0;
    for (int key : keys)
        if (key <= v) best = key;
    return best;
}

InfoEdits::InfoEdits(Plug& plug, const std::vector<int>& whiteKeys, const std::vector<int>& blackKeys)
    : plug(plug), whiteKeys(whiteKeys), blackKeys(blackKeys)
{}

int InfoEdits::activeIndex() const { return plug.activeIndex.load(); }

void InfoEdits::post(EDLEntryPtr entry) { plug.postEntry(std::move(entry)); }

void InfoEdits::postGroup(std::vector<EDLEntryPtr> entries)
{
    // The group clears the redo history only when one of its records does
    // (a reset of the step count or the map keeps it).
    const bool newEdit =
        std::any_of(entries.begin(), entries.end(), [](const EDLEntryPtr& e) { return e && e->newEdit; });
    auto group = std::make_unique<EDLGroupEntry>(newEdit);
    for (EDLEntryPtr& entry : entries)
        if (entry) group->children.push_back(std::move(entry));
    // An empty or all-null list posts nothing.
    if (!group->children.empty()) post(std::move(group));
}

bool InfoEdits::change(int tag, float value, bool alt)
{
    // A NaN value is accepted (true) but ignored for tags in the scale name .. tonic link range.
    // For any other tag it is left to other handlers.
    if (std::isnan(value)) return tag >= kScaleName && tag <= kLinkTonicKey;
    switch (tag) {
        case kScaleName:
        case kScaleInfo: return true;  // their texts arrive as typed text
        case kSteps: setSteps(int(value)); return true;
        case kMapSize: setMapSize(int(value)); return true;
        case kMapSizeSnap: setMapSize(snappedMapSize(int(value))); return true;
        case kMapStartKey: setMapStart(int(value)); return true;
        case kRefKey: setRefKey(int(value)); return true;
        case kRefFreq:
            // The field value is clamped to 0..1 first, so the frequency stays within 0.001 ..
            // 22000.
            post(std::make_unique<RefFreqEDLEntry>(activeIndex(), fieldFrequency(std::clamp(value, 0.0f, 1.0f))));
            return true;
        case kScaleInfoPeriod:
        case kScaleInfoPeriodLog: setPeriod(value, alt); return true;
        case kLinkTonicKey: setLink(value != 0.0f, alt); return true;
        default: return false;
    }
}

void InfoEdits::setDescription(const std::string& text)
{
    post(std::make_unique<ScaleDescriptionEDLEntry>(activeIndex(), text));
}

EDLEntryPtr InfoEdits::savedMap(const Scale& scale, int index)
{
    auto map = mapRecord(scale.definition, index);
    // Kept by the engine as the undo step that brings this map back.
    map->update = false;
    return map;
}

EDLEntryPtr InfoEdits::autoMapClearing(const Scale& scale)
{
    if (!holdsAutoMapping(scale)) return nullptr;
    return autoMapClearingRecord(activeIndex());
}

const std::vector<int>* InfoEdits::patternKeys(const Scale& scale) const
{
    // Null unless the scale has a scale cache and holds a pattern mapping. Tags at or past the
    // black pattern's first tag pick the black keys.
    if (!scale.scaleCache || scale.autoMappingTag < kFirstWhitePatternTag) return nullptr;
    return scale.autoMappingTag < kFirstBlackPatternTag ? &whiteKeys : &blackKeys;
}

void InfoEdits::setSteps(int n)
{
    // Counts out of range are dropped before any lock is taken.
    if (n < 1 || n > kMaxStepsPerPeriod) return;
    const int s = activeIndex();
    std::vector<EDLEntryPtr> records;
    // The adjuster update request leads the group, ahead of the restoring record and the new
    // count.
    records.push_back(makePlainEntry(kEDLAdjusterUpdateRequest));
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        // Returning here discards the records gathered so far, so nothing is posted for an
        // unchanged count.
        if (n == d.octsize) return;
        // Only the first mapsize entries count, bounded by the mapping vector's length.
        const auto end = d.mapping.begin() + std::min<ptrdiff_t>(d.mapsize, ptrdiff_t(d.mapping.size()));
        // A mapped step at or past the new count would lose its target. With n = 5, a map naming
        // step 7 is saved whole; otherwise only the reference key is saved.
        const bool pointsBeyond = std::any_of(d.mapping.begin(), end, [n](int step) { return step >= n; });
        // Undoing the change brings back the mapping or the reference key
        // it may move.
        if (pointsBeyond)
            records.push_back(savedMap(*handle, s));
        else
            records.push_back(std::make_unique<RefKeyEDLEntry>(s, d.refkey, false));
    }
    records.push_back(std::make_unique<StepsEDLEntry>(s, n, true));
    postGroup(std::move(records));
}

void InfoEdits::setMapSize(int size)
{
    // Sizes outside 1 .. kNumKeys are ignored.
    if (size < 1 || size > kNumKeys) return;
    const int s = activeIndex();
    std::vector<EDLEntryPtr> records;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        if (size == d.mapsize) return;
        // This may push null when no automatic mapping is held; postGroup drops it.
        records.push_back(autoMapClearing(*handle));
        // Shrinking drops keys, so the whole map is saved for undo. Growing only needs the
        // reference key restored.
        if (size < d.mapsize)
            records.push_back(savedMap(*handle, s));
        else
            records.push_back(std::make_unique<RefKeyEDLEntry>(s, d.refkey, false));
        // The map start key stays where it is; only the size changes.
        records.push_back(std::make_unique<MapEDLEntry>(s, size, d.tonickey, true));
    }
    postGroup(std::move(records));
}

void InfoEdits::setMapStart(int key)
{
    if (key < 0 || key >= kNumKeys) return;
    ScaleHandle& handle = plug.activeScale();
    int size = 0;
    {
        std::lock_guard<Scale> lock(*handle);
        // A pattern mapping snaps the key down before the comparison, so a move that snaps onto
        // the current start posts nothing.
        if (const std::vector<int>* keys = patternKeys(*handle)) key = snapToKeyPattern(*keys, key);
        if (key == handle->definition.tonickey) return;
        // The size is copied out so the record can be built after the lock is released.
        size = handle->definition.mapsize;
    }
    post(std::make_unique<MapEDLEntry>(activeIndex(), size, key, true));
}

std::vector<int> InfoEdits::referenceKeyChoices()
{
    ScaleHandle& handle = plug.activeScale();
    std::lock_guard<Scale> lock(*handle);
    // Unlinked, only a mapped key can be the reference; the white- or
    // black-key list is for a linked creator scale, whose tonic moves along.
    if (!handle->tonicLinked) return handle->mappedKeys;
    if (const std::vector<int>* keys = patternKeys(*handle)) return *keys;
    std::vector<int> all(kNumKeys);
    for (int k = 0; k < kNumKeys; ++k) all[size_t(k)] = k;
    return all;
}

void InfoEdits::setRefKey(int index)
{
    // index is a position in the choice list, not a key. Choices 60, 62, 64 with index 1 give key
    // 62.
    const std::vector<int> choices = referenceKeyChoices();
    if (index < 0 || index >= int(choices.size())) return;
    const int key = choices[size_t(index)];
    const int s = activeIndex();
    std::vector<EDLEntryPtr> records;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        if (key == handle->definition.refkey) return;
        records.push_back(std::make_unique<RefKeyEDLEntry>(s, key, true));
        // With a linked tonic, the map start moves to the new reference key and keeps its size.
        if (handle->tonicLinked) records.push_back(std::make_unique<MapEDLEntry>(s, handle->definition.mapsize, key));
    }
    postGroup(std::move(records));
}

void InfoEdits::setPeriod(float value, bool rescale)
{
    // One record for the whole move: the engine sets the period from the
    // field's position and, with Alt, every step with it, then recomputes once.
    auto period = std::make_unique<PeriodEDLEntry>(activeIndex(), 1.0, 1.0, true);
    // Positions beyond 0..1 are clamped.
    period->slider = std::clamp(value, 0.0f, 1.0f);
    period->rescale = rescale;
    std::vector<EDLEntryPtr> records;
    // The adjuster update request goes ahead of the period record in the same group.
    records.push_back(makePlainEntry(kEDLAdjusterUpdateRequest));
    records.push_back(std::move(period));
    postGroup(std::move(records));
}

void InfoEdits::setLink(bool link, bool alt)
{
    const int s = activeIndex();
    std::vector<EDLEntryPtr> records;
    if (link) {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        // Linking needs the map start key to play a step. A map size below 1, an empty mapping or
        // -1 as the first entry refuses it.
        if (d.mapsize < 1 || d.mapping.empty() || d.mapping[0] == -1) {
            Alerts::post("Orvix Rareri", "Map start key has no mapping, cannot link reference note.");
            // The switch is set back to off so the control matches the scale, and nothing is
            // posted.
            plug.setParameterAutomated(kLinkTonicKey, 0.0f);
            return;
        }
        // When the keys are already equal, only the link record is posted, with or without Alt.
        if (d.tonickey != d.refkey) {
            // With Alt every note keeps its pitch: the reference becomes the
            // map start key at the frequency it plays now.
            if (alt) records.push_back(std::make_unique<RefFreqEDLEntry>(s, handle->stepFrequency(d.mapping[0])));
            records.push_back(std::make_unique<RefKeyEDLEntry>(s, d.refkey, true));
        }
    }
    // Unlinking comes straight here and posts only the link record, with no check on the map.
    records.push_back(std::make_unique<TonicLinkEDLEntry>(s, link));
    postGroup(std::move(records));
}

// Each case compares one field with the saved definition and returns true without posting when
// they already match. Unknown tags return false.
bool InfoEdits::resetToSaved(int tag)
{
    const int s = activeIndex();
    std::vector<EDLEntryPtr> records;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        const ScaleDefinition& saved = handle->savedDefinition;
        switch (tag) {
            case kScaleInfoPeriod:
            case kScaleInfoPeriodLog:
                // Numerator and denominator are compared separately, so 4/2 against a saved 2/1
                // counts as a change.
                if (d.period.num == saved.period.num && d.period.den == saved.period.den) return true;
                records.push_back(makePlainEntry(kEDLAdjusterUpdateRequest));
                records.push_back(std::make_unique<PeriodEDLEntry>(s, saved.period.num, saved.period.den, true));
                break;
            case kSteps:
                if (d.octsize == saved.octsize) return true;
                records.push_back(std::make_unique<StepsEDLEntry>(s, saved.octsize, true, false));
                break;
            case kMapStartKey:
                if (d.tonickey == saved.tonickey) return true;
                records.push_back(std::make_unique<MapEDLEntry>(s, d.mapsize, saved.tonickey, true, false));
                break;
            case kMapSize:
            case kMapSizeSnap:
                if (d.mapsize == saved.mapsize) return true;
                records.push_back(std::make_unique<MapEDLEntry>(s, saved.mapsize, d.tonickey, true, false));
                break;
            case kRefKey: {
                // A saved key outside 0 .. kNumKeys-1 is ignored.
                if (d.refkey == saved.refkey || saved.refkey < 0 || saved.refkey >= kNumKeys) return true;
                // Only a saved reference key that the current map plays.
                if (std::find(handle->mappedKeys.begin(), handle->mappedKeys.end(), saved.refkey) ==
                    handle->mappedKeys.end())
                    return true;
                records.push_back(std::make_unique<RefKeyEDLEntry>(s, saved.refkey, true));
                break;
            }
            case kRefFreq:
                if (d.reffreq == saved.reffreq) return true;
                records.push_back(std::make_unique<RefFreqEDLEntry>(s, saved.reffreq, true));
                break;
            case kScaleInfo:
                if (d.description == saved.description) return true;
                records.push_back(std::make_unique<ScaleDescriptionEDLEntry>(s, saved.description));
                break;
            default: return false;
        }
    }
    postGroup(std::move(records));
    return true;
}

void InfoEdits::loadScaleFile(const std::string& path)
{
    const int s = activeIndex();
    bool fromCreator = false;
    {
        ScaleHandle& handle = plug.activeScale();
        std::lock_guard<Scale> lock(*handle);
        // A scale cache marks a scale built by a creator, which is left before the load.
        fromCreator = handle->scaleCache != nullptr;
    }
    // Posted on its own ahead of the group, not inside it.
    post(makePlainEntry(kEDLAdjusterUpdateRequest));
    std::vector<EDLEntryPtr> records;
    if (fromCreator)
        records.push_back(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kExitScaleCreatorCancel, s, -1));
    auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    // The load targets the scale index read at entry, not whichever scale is active when the
    // engine applies it.
    load->scale = s;
    load->files.push_back(path);
    records.push_back(std::move(load));
    postGroup(std::move(records));
}

}  // namespace rareri
