#include "master/editor/Control/EditGestures.h"

#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/TagRanges.h"
#include "master/engine/Plug.h"
#include "master/model/Macro.h"
#include "master/model/Macros.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace rareri {

namespace {

// The step index a cell tag edits (ratio, log, frequency or interval
// column), -1 for other tags.
int rowOfTag(int tag)
{
    for (int base : {kTonicRatio, kTonicLog, kTonicFreq, kTonicInterval})
        if (int row = stepIndexOfCell(tag, base); row >= 0) return row;
    return -1;
}

// The selected macro's step amounts and discrete values, and the enable
// column of its prime table (its exponent columns are the macro's parameter
// ids).
constexpr int kMacroStepAmount = 651;
constexpr int kMacroDiscreteValue = 654;
constexpr int kMacroPrimeTableEnable = 704;

constexpr int kGlobalMacroBase = 8;
constexpr int kScaleMacroBase = 154;
constexpr int kLastMacroParameter = 299;

bool isMacroParameter(int tag) { return tag >= kGlobalMacroBase && tag <= kLastMacroParameter; }

bool isPeriodTag(int tag) { return tag == kScaleInfoPeriod || tag == kScaleInfoPeriodLog; }
bool isLogTag(int tag) { return stepIndexOfCell(tag, kTonicLog) >= 0; }

template <class Record>
void postCopy(Plug& plug, const Record& templ)
{
    auto copy = std::make_unique<Record>(templ);
    copy->update = false;
    copy->newEdit = true;
    plug.postEntry(std::move(copy));
}

}  // namespace

EditGestures::EditGestures(Plug& effect, RecordTemplates& records) : plug(effect), templates(records)
{
    scale = plug.activeIndex.load();
}

EngineHold EditGestures::hold() { return EngineHold(plug, signal); }

void EditGestures::followActiveScale()
{
    if (!tracking) return;
    const int active = plug.activeIndex.load();
    if (editing() && active != scale) {
        tracking = false;
        // Each open gesture ends on the old scale and begins again on the new
        // one with its own tag.
        const std::vector<int> restarting = open;
        for (int gesture : restarting) endEdit(gesture);
        scale = active;
        for (int gesture : restarting) beginEdit(gesture);
        tracking = true;
    } else if (!editing()) {
        scale = active;
    }
}

void EditGestures::beginEdit(int tag)
{
    EngineHold held = hold();
    if (tracking) {
        followActiveScale();
        open.push_back(tag);
    }
    const int row = rowOfTag(tag);
    const bool creatorValue = controlRoute(tag) == ControlRoute::creatorValue;
    // Adjuster ratios pending from before become an undo step of their own
    // ahead of the gesture's group, so that the gesture's undo step holds
    // only its own change (and one that ends where it began drops nothing
    // else). Without the hold the worker may be editing the macro lists: it
    // brings the ratios up to date itself, in turn.
    if (tag == kSteps || row >= 0 || isPeriodTag(tag) || creatorValue) {
        if (held.obtained())
            plug.updateAdjusterRatios(true, nullptr, false);
        else
            plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    }
    if (groupsRecords(tag) && groupedGestures++ == 0) plug.beginEditGroup();
    ScaleHandle& handle = plug.scaleAt(scale);
    int hostTag = tag;
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        switch (tag) {
            case kRefFreq:
            case kTonicFreq: templates.refFreq = RefFreqEDLEntry(scale, d.reffreq, false); break;
            case kSteps: templates.steps = StepsEDLEntry(scale, d.octsize, false); break;
            case kScaleInfoPeriod:
            case kScaleInfoPeriodLog:
                templates.period = PeriodEDLEntry(scale, d.period.num, d.period.den, false);
                periodWrittenDirectly = false;
                break;
            // A plain drag or wheel over MAP SIZE reports under its snap
            // tag: the same gesture.
            case kMapSize:
            case kMapSizeSnap: templates.map = MapEDLEntry(scale, d.mapsize, d.tonickey, false); break;
            case kMapStartKey:
            case kRefKey:
                templates.refKey = RefKeyEDLEntry(scale, d.refkey, false);
                if (tag == kMapStartKey || handle->tonicLinked)
                    templates.map = MapEDLEntry(scale, d.mapsize, d.tonickey, false);
                break;
            default: break;
        }
        if (row >= 0) snapshotRows(tag, row);
        if (row >= 0) hostTag = kStep1Ratio + row;
        snapshotCreatorState(tag, *handle);
        // No statistics of the passing values: they follow the result.
        if (suspendsStatistics(tag)) plug.setStatsSuspended(true, true);
    }
    if (row >= 0 && rowGesture) rowGesture(true);
    if (tag == kParamScale || tag == kParamMorphScale) {
        plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
        plug.beginUndoGroup();
    }
    if (isMacroParameter(tag))
        beginMacroRows(tag);
    else
        plug.beginEdit(hostTag);
}

EditGestures::MacroKind EditGestures::macroKind(int parameter)
{
    const bool global = parameter < kScaleMacroBase;
    ScaleHandle& active = plug.activeScale();
    Macros& list = global ? plug.macros : active->macros;
    std::lock_guard<std::mutex> lock(list.mutex);
    const int n = parameter - (global ? kGlobalMacroBase : kScaleMacroBase);
    const Macro* macro = n < list.count() ? list.macros[size_t(n)].get() : nullptr;
    if (!macro || macro->bypass) return {};
    return {macro->type == kMacroTypePriorityAdjuster,
            macro->type == kMacroTypeTranspose && macro->transposeType >= 2 && macro->allowDrift};
}

void EditGestures::beginMacroRows(int tag)
{
    const int base = tag < kScaleMacroBase ? kGlobalMacroBase : kScaleMacroBase;
    MacroGestureHolds& holds = macroGestureHolds[tag];
    // Gestures on one tag overlap (a wheel run over the value a drag holds,
    // or both restarted on another scale): the first begins the undo group
    // and the host gestures, the last one's end closes them.
    if (holds.gestures++ > 0) return;
    if (selectedMacroRows) {
        plug.beginUndoGroup();
        startMacroValues[size_t(tag - base)] = plug.getParameter(tag);
        // The rows taken along are those selected at the start.
        std::vector<int>& rows = macroGestureRows[tag];
        rows = selectedMacroRows();
        for (int j : rows) {
            if (j < 0 || j >= int(startMacroValues.size())) continue;
            startMacroValues[size_t(j)] = plug.getParameter(base + j);
            if (macroKind(base + j).adjuster) {
                plug.setStatsSuspended(true, true);
                plug.setParameterEditing(base + j, true);
                holds.editingMarks.push_back(base + j);
            } else if (j != tag - base) {
                plug.beginEdit(base + j);
                holds.hostGestures.push_back(base + j);
            }
        }
    }
    // A global priority adjuster is marked as edited instead of automated.
    if (base == kGlobalMacroBase && macroKind(tag).adjuster) return;
    plug.beginEdit(tag);
    holds.hostGestures.push_back(tag);
}

void EditGestures::endMacroRows(int tag)
{
    const int base = tag < kScaleMacroBase ? kGlobalMacroBase : kScaleMacroBase;
    const MacroKind own = macroKind(tag);
    MacroGestureHolds holds;
    if (const auto held = macroGestureHolds.find(tag); held != macroGestureHolds.end()) {
        if (--held->second.gestures > 0) return;
        holds = std::move(held->second);
        macroGestureHolds.erase(held);
    }
    // The tag's own gesture, begun last, ends first.
    for (auto parameter = holds.hostGestures.rbegin(); parameter != holds.hostGestures.rend(); ++parameter)
        plug.endEdit(*parameter);
    for (int parameter : holds.editingMarks) plug.setParameterEditing(parameter, false);
    const auto found = macroGestureRows.find(tag);
    if (found == macroGestureRows.end()) return;
    const std::vector<int> rows = std::move(found->second);
    macroGestureRows.erase(found);
    bool drifting = own.driftingTranspose;
    for (int j : rows)
        if (j >= 0 && j < int(startMacroValues.size())) drifting = drifting || macroKind(base + j).driftingTranspose;
    plug.endUndoGroup();
    if (own.adjuster || !holds.editingMarks.empty()) plug.setStatsSuspended(false, true);
    // A drifting Transpose publishes what it drifted to.
    if (drifting) plug.postUpdateEntry();
}

void EditGestures::moveSelectedMacros(int tag, float value)
{
    if (!isMacroParameter(tag) || !selectedMacroRows || std::isnan(value)) return;
    const int base = tag < kScaleMacroBase ? kGlobalMacroBase : kScaleMacroBase;
    const int m = tag - base;
    // Within the gesture its rows, from where they began; outside one the
    // selected rows, from where they stand.
    const auto found = macroGestureRows.find(tag);
    const bool gesture = found != macroGestureRows.end();
    const std::vector<int> rows = gesture ? found->second : selectedMacroRows();
    if (std::find(rows.begin(), rows.end(), m) == rows.end()) return;
    auto startOf = [&](int j) { return gesture ? startMacroValues[size_t(j)] : plug.getParameter(base + j); };
    const float delta = value - startOf(m);
    for (int j : rows)
        if (j != m && j >= 0 && j < int(startMacroValues.size()))
            plug.setParameterAutomated(base + j, std::clamp(startOf(j) + delta, 0.0f, 1.0f));
}

bool EditGestures::suspendsStatistics(int tag)
{
    return tag == kSteps || isPeriodTag(tag) || rowOfTag(tag) >= 0 || controlRoute(tag) == ControlRoute::creatorValue;
}

bool EditGestures::groupsRecords(int tag)
{
    switch (tag) {
        case kSteps:
        case kMapSize:
        case kMapSizeSnap:
        case kMapStartKey:
        case kRefKey:
        case kRefFreq:
        case kTonicFreq:  // the tuning table's tonic frequency
        case kScaleInfoPeriod:
        case kScaleInfoPeriodLog:
        // A macro's dragged settings: its ranges, priorities, modes and
        // snap limits.
        case kMacroRefFreqRange:
        case kMacroRefFreqRange + 1:  // in hertz up
        case kMacroRefFreqRange + 2:  // in hertz down
        case kMacroRefFreqStep:
        case kMacroPAdjPriority:
        case kMacroPAdjPriorityNum:
        case kMacroPAdjRange:
        case kMacroPAdjPickup:
        case kMacroRandomMode:
        case kMacroTransposeType:
        case kMacroScaleMorphScale:
        case kMacroScaleMorphShift:
        case kMacroRandomRange:
        case kMacroExpandRange:
        case kMacroCollapseRange:
        case kMacroSnapPrimeLimit:
        case kMacroSnapError:
        case kMacroSnapTenneyHeight:
        case kMacroSnapCompoundLimit:
        // A macro's step amounts and discrete values, dragged or turned by
        // the wheel, and the cells of its prime table.
        case kMacroStepAmount:
        case kMacroDiscreteValue:
        case kMacroPrimeTableEnable:
        case kMacroSnapPrimeTableMinExp:
        case kMacroSnapPrimeTableMaxExp: return true;
        // A tuning-table cell or a graph's step marker: the records of its
        // moves and the rows that moved with them.
        default: return rowOfTag(tag) >= 0 || controlRoute(tag) == ControlRoute::creatorValue;
    }
}

void EditGestures::snapshotCreatorState(int tag, Scale& s)
{
    ScaleCreators& creators = plug.scaleCreators();
    const auto cp = controlRoute(tag) == ControlRoute::creatorValue ? creatorParameterOf(tag, creators) : std::nullopt;
    const bool period = isPeriodTag(tag) && s.scaleCache;
    if (!cp && !period) return;
    const int creator = cp ? cp->creator : s.creatorIndex;
    // A second gesture on the creator (the wheel over one of its values
    // while another is dragged) keeps the first one's start: the last one's
    // end records the lot.
    if (auto shared = creatorStarts.find(creator); shared != creatorStarts.end() && shared->second.scale == scale) {
        shared->second.gestures.push_back(tag);
        return;
    }
    CreatorStart start;
    start.scale = scale;
    start.creator = creator;
    start.gestures = {tag};
    for (int p = 0; p < creators.parameterCount(start.creator); ++p)
        start.values.push_back(s.creatorParameterCell(creators.parameterGroupRow(start.creator, p),
                                                      creators.parameterGroupIndex(start.creator, p)));
    // A creator lays its keys out again: without an automatic layout the
    // whole map, with one only the reference key is the user's.
    const ScaleDefinition& d = s.definition;
    start.automaticMap = s.autoMappingTag != -1;
    start.mapStart = d.tonickey;
    start.mapSize = d.mapsize;
    start.refKey = d.refkey;
    start.refFreq = d.reffreq;
    start.mapping.assign(d.mapping.begin(), d.mapping.end());
    creatorStarts[creator] = std::move(start);
}

void EditGestures::addCreatorUndoRecords(int tag, int scaleIndex, EDLGroupEntry& group, bool movesPending)
{
    auto found = std::find_if(creatorStarts.begin(), creatorStarts.end(), [tag](const auto& start) {
        const std::vector<int>& gestures = start.second.gestures;
        return std::find(gestures.begin(), gestures.end(), tag) != gestures.end();
    });
    if (found == creatorStarts.end()) return;
    std::vector<int>& gestures = found->second.gestures;
    gestures.erase(std::find(gestures.begin(), gestures.end(), tag));
    if (!gestures.empty()) return;
    const CreatorStart start = std::move(found->second);
    creatorStarts.erase(found);
    if (start.scale != scaleIndex) return;
    ScaleCreators& creators = plug.scaleCreators();
    ScaleHandle& handle = plug.scaleAt(scaleIndex);
    std::lock_guard<Scale> lock(*handle);
    const ScaleDefinition& d = handle->definition;
    // Moves still waiting for the worker are not in the scale yet: what they
    // may change is recorded as changed, and the worker drops an undo step
    // that, once they are applied, changes nothing.
    if (!start.automaticMap) {
        const bool mapChanged = movesPending || d.tonickey != start.mapStart || d.mapsize != start.mapSize ||
                                d.refkey != start.refKey ||
                                !std::equal(start.mapping.begin(), start.mapping.end(), d.mapping.begin(),
                                            d.mapping.end());
        if (mapChanged) {
            auto map = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kUndoMap, scaleIndex);
            map->mapStart = start.mapStart;
            map->mapSize = start.mapSize;
            map->refKey = start.refKey;
            map->refFreq = start.refFreq;
            map->mapping = start.mapping;
            map->update = false;
            group.children.push_back(std::move(map));
        }
    } else if (movesPending || d.refkey != start.refKey) {
        group.children.push_back(std::make_unique<RefKeyEDLEntry>(scaleIndex, start.refKey, false));
    }
    for (int p = 0; p < creators.parameterCount(start.creator) && p < int(start.values.size()); ++p) {
        const CreatorValue& was = start.values[size_t(p)];
        const CreatorValue& now = handle->creatorParameterCell(creators.parameterGroupRow(start.creator, p),
                                                               creators.parameterGroupIndex(start.creator, p));
        const CreatorParamSpec* spec = creators.spec(creators.parameterGroupRow(start.creator, p),
                                                     creators.parameterGroupIndex(start.creator, p));
        if (!spec) continue;
        auto record = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChangeUndoRedo, scaleIndex,
                                                             kCreatorParamBase + 1000 * start.creator + p);
        switch (spec->valueType) {
            case kCreatorValueInt:
                if (!movesPending && now.intValue == was.intValue) continue;
                record->paramVal1 = was.intValue;
                break;
            case kCreatorValueFloat:
                if (!movesPending && now.floatValue == was.floatValue) continue;
                record->paramVal1 = was.floatValue;
                break;
            case kCreatorValueRatio:
                if (!movesPending && now.ratio.num == was.ratio.num && now.ratio.den == was.ratio.den) continue;
                record->paramVal1 = was.ratio.num;
                record->paramVal2 = was.ratio.den;
                break;
            default: continue;
        }
        // Already in effect: the engine files it as the gesture's undo step.
        record->update = false;
        group.children.push_back(std::move(record));
    }
}

void EditGestures::snapshotRows(int tag, int row)
{
    ScaleHandle& handle = plug.scaleAt(scale);
    const LIMConvert measure = plug.getLIMConvert();
    std::vector<int>& rows = gestureRows[tag];
    rows.clear();
    const int count = handle->definition.octsize;
    for (int i = 0; i < kStepIndexes; ++i) {
        const bool moved = i == row || (i < count && isStepSelected && isStepSelected(i));
        if (!moved) continue;
        const Ratio r = handle->stepIndexRatio(i);
        if (isLogTag(tag)) startUnits[static_cast<size_t>(i)] = static_cast<float>(measure.ratioToUnits(r.value()));
        templates.ratios[static_cast<size_t>(i)] = RatioEDLEntry(scale, r.num, r.den, false, i);
        rows.push_back(i);
    }
}

void EditGestures::addRowRecords(int tag, int scaleIndex, EDLGroupEntry& group)
{
    auto found = gestureRows.find(tag);
    if (found == gestureRows.end()) return;
    ScaleHandle& handle = plug.scaleAt(scaleIndex);
    for (int i : found->second) {
        const RatioEDLEntry& templ = templates.ratios[static_cast<size_t>(i)];
        Ratio now;
        {
            std::lock_guard<Scale> lock(*handle);
            now = handle->stepIndexRatio(i);
        }
        if (templ.ratioIndex != scaleIndex || (templ.num == now.num && templ.den == now.den)) continue;
        auto copy = std::make_unique<RatioEDLEntry>(templ);
        copy->update = false;
        group.children.push_back(std::move(copy));
    }
    gestureRows.erase(found);
}

void EditGestures::endEdit(int tag)
{
    EngineHold held = hold();
    const int target = tracking ? plug.activeIndex.load() : scale;
    ScaleHandle& handle = plug.scaleAt(target);
    auto group = std::make_unique<EDLGroupEntry>(true);
    const int row = rowOfTag(tag);
    struct Now {
        int steps, mapSize, mapStart, refKey;
        double refFreq;
        bool tonicLinked;
        Ratio period;
    } now{};
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        now = {d.octsize, d.mapsize, d.tonickey, d.refkey, d.reffreq, handle->tonicLinked, d.period};
    }
    auto matches = [target](int32_t templateScale) { return templateScale == target; };
    bool changed = false;
    switch (tag) {
        case kSteps:
            if (matches(templates.steps.scale) && templates.steps.numSteps != now.steps) {
                postCopy(plug, templates.steps);
                changed = true;
            }
            break;
        case kRefFreq:
        case kTonicFreq:
            if (matches(templates.refFreq.scale) && templates.refFreq.freq != now.refFreq)
                postCopy(plug, templates.refFreq);
            break;
        case kScaleInfoPeriod:
        case kScaleInfoPeriodLog:
            // The statistics follow a period the gesture changed.
            changed = matches(templates.period.scale) &&
                      (templates.period.num != now.period.num || templates.period.den != now.period.den);
            break;
        default: break;
    }
    // A creator's own records (its settings, the map it laid out) and the
    // rows' records: one undo step. A period drag's records undo themselves,
    // the period and the steps it moved together; a period typed straight
    // into the scale has none, so its old value follows the creator's records.
    addCreatorUndoRecords(tag, target, *group, !writesDirectly(plug, held));
    if (isPeriodTag(tag) && std::exchange(periodWrittenDirectly, false) && changed) {
        auto period = std::make_unique<PeriodEDLEntry>(templates.period);
        period->update = false;
        group->children.push_back(std::move(period));
    }
    addRowRecords(tag, target, *group);
    changed = changed || !group->children.empty();
    if (!group->children.empty()) plug.postEntry(std::move(group));
    if (suspendsStatistics(tag)) plug.setStatsSuspended(false, changed);

    if (isMacroParameter(tag))
        endMacroRows(tag);
    else
        plug.endEdit(row >= 0 ? kStep1Ratio + row : tag);
    const bool mapChanged = matches(templates.map.scale) && templates.map.start != now.mapStart;
    const bool refKeyChanged = matches(templates.refKey.scale) && templates.refKey.noteNum != now.refKey;
    switch (tag) {
        case kParamScale:
        case kParamMorphScale: plug.endUndoGroup(); break;
        case kRefKey:
        case kMapStartKey:
            if (mapChanged && (tag == kMapStartKey || now.tonicLinked)) postCopy(plug, templates.map);
            if (refKeyChanged) postCopy(plug, templates.refKey);
            break;
        case kMapSize:
        case kMapSizeSnap:
            if (matches(templates.map.scale) && templates.map.size != now.mapSize) postCopy(plug, templates.map);
            break;
        default: break;
    }
    if (row >= 0 && rowGesture) rowGesture(false);
    if (groupsRecords(tag) && groupedGestures > 0 && --groupedGestures == 0) plug.endEditGroup();
    if (tracking) open.erase(std::remove(open.begin(), open.end(), tag), open.end());
}

}  // namespace rareri
