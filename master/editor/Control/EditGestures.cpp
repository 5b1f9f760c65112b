#include "master/editor/Control/EditGestures.h"

#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/TagRanges.h"
#include "master/engine/Plug.h"
#include "master/model/Macro.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <mutex>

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

bool isPeriodTag(int tag) { return tag == kScaleInfoPeriod || tag == kScaleInfoPeriodLog; }
bool isLogTag(int tag) { return stepIndexOfCell(tag, kTonicLog) >= 0; }

// A period gesture on a scale no creator made moves every step with it.
bool periodMovesSteps(int tag, const Scale& s) { return isPeriodTag(tag) && !s.scaleCache; }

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
    ScaleHandle& handle = plug.scaleAt(scale);
    int hostTag = tag;
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        if (groupsRecords(tag) && groupedGestures++ == 0) plug.beginEditGroup();
        switch (tag) {
            case kRefFreq:
            case kTonicFreq: templates.refFreq = RefFreqEDLEntry(scale, d.reffreq, false); break;
            case kSteps: templates.steps = StepsEDLEntry(scale, d.octsize, false); break;
            case kMapSize: templates.map = MapEDLEntry(scale, d.mapsize, d.tonickey, false); break;
            case kMapStartKey:
            case kRefKey:
                templates.refKey = RefKeyEDLEntry(scale, d.refkey, false);
                if (tag == kMapStartKey || handle->tonicLinked)
                    templates.map = MapEDLEntry(scale, d.mapsize, d.tonickey, false);
                break;
            default: break;
        }
        if (isPeriodTag(tag)) templates.period = PeriodEDLEntry(scale, d.period.num, d.period.den, false);
        const int row = rowOfTag(tag);
        if (row >= 0 || periodMovesSteps(tag, *handle)) snapshotRows(tag, row, isPeriodTag(tag));
        if (row >= 0) hostTag = kStep1Ratio + row;
        snapshotCreatorValue(tag, *handle);
    }
    if (tag == kParamScale || tag == kParamMorphScale) {
        plug.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
        plug.beginUndoGroup();
    }
    plug.beginEdit(hostTag);
}

bool EditGestures::groupsRecords(int tag)
{
    switch (tag) {
        case kSteps:
        case kMapSize:
        case kMapStartKey:
        case kRefKey:
        case kRefFreq:
        case kScaleInfoPeriod:
        case kScaleInfoPeriodLog:
        // A macro's dragged settings: its ranges, priorities and snap limits.
        case kMacroRefFreqRange:
        case kMacroRefFreqRange + 1:  // in hertz up
        case kMacroRefFreqRange + 2:  // in hertz down
        case kMacroRefFreqStep:
        case kMacroPAdjPriority:
        case kMacroPAdjPriorityNum:
        case kMacroPAdjRange:
        case kMacroScaleMorphShift:
        case kMacroRandomRange:
        case kMacroExpandRange:
        case kMacroCollapseRange:
        case kMacroSnapPrimeLimit:
        case kMacroSnapError:
        case kMacroSnapTenneyHeight:
        case kMacroSnapCompoundLimit: return true;
        default: return controlRoute(tag) == ControlRoute::creatorValue;
    }
}

void EditGestures::snapshotCreatorValue(int tag, Scale& s)
{
    ScaleCreators& creators = plug.scaleCreators();
    const auto cp = controlRoute(tag) == ControlRoute::creatorValue ? creatorParameterOf(tag, creators) : std::nullopt;
    if (!cp) return;
    creatorStarts[tag] = {scale, s.creatorParameterCell(creators.parameterGroupRow(cp->creator, cp->parameter),
                                                       creators.parameterGroupIndex(cp->creator, cp->parameter))};
}

void EditGestures::postCreatorUndo(int tag, int scaleIndex)
{
    auto found = creatorStarts.find(tag);
    if (found == creatorStarts.end()) return;
    const CreatorStart start = found->second;
    creatorStarts.erase(found);
    ScaleCreators& creators = plug.scaleCreators();
    const auto cp = creatorParameterOf(tag, creators);
    if (!cp || start.scale != scaleIndex) return;
    CreatorValue now;
    {
        ScaleHandle& handle = plug.scaleAt(scaleIndex);
        std::lock_guard<Scale> lock(*handle);
        now = handle->creatorParameterCell(creators.parameterGroupRow(cp->creator, cp->parameter),
                                           creators.parameterGroupIndex(cp->creator, cp->parameter));
    }
    const CreatorValue& was = start.value;
    auto record = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChangeUndoRedo, scaleIndex, tag);
    switch (creatorSpec(creators, *cp).valueType) {
        case kCreatorValueInt:
            if (now.intValue == was.intValue) return;
            record->paramVal1 = was.intValue;
            break;
        case kCreatorValueFloat:
            if (now.floatValue == was.floatValue) return;
            record->paramVal1 = was.floatValue;
            break;
        default:
            if (now.ratio.num == was.ratio.num && now.ratio.den == was.ratio.den) return;
            record->paramVal1 = was.ratio.num;
            record->paramVal2 = was.ratio.den;
            break;
    }
    // Already in effect: the engine files it as the gesture's undo step.
    record->update = false;
    plug.postEntry(std::move(record));
}

void EditGestures::snapshotRows(int tag, int row, bool period)
{
    ScaleHandle& handle = plug.scaleAt(scale);
    const LIMConvert measure = plug.getLIMConvert();
    std::vector<int>& rows = gestureRows[tag];
    rows.clear();
    const int count = handle->definition.octsize;
    for (int i = 0; i < kSteps; ++i) {
        const bool moved = period ? i < count - 1 : (i == row || (i < count && isStepSelected && isStepSelected(i)));
        if (!moved) continue;
        const Ratio r = handle->stepIndexRatio(i);
        if (isLogTag(tag) || period) startUnits[static_cast<size_t>(i)] = static_cast<float>(measure.ratioToUnits(r.value()));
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
        Ratio period;
        bool tonicLinked;
    } now{};
    {
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        now = {d.octsize, d.mapsize, d.tonickey, d.refkey, d.reffreq, d.period, handle->tonicLinked};
    }
    auto matches = [target](int32_t templateScale) { return templateScale == target; };
    switch (tag) {
        case kSteps:
            if (matches(templates.steps.scale) && templates.steps.numSteps != now.steps) postCopy(plug, templates.steps);
            break;
        case kRefFreq:
        case kTonicFreq:
            if (matches(templates.refFreq.scale) && templates.refFreq.freq != now.refFreq)
                postCopy(plug, templates.refFreq);
            break;
        default: break;
    }
    if (isPeriodTag(tag) && matches(templates.period.scale) &&
        (templates.period.num != now.period.num || templates.period.den != now.period.den)) {
        auto copy = std::make_unique<PeriodEDLEntry>(templates.period);
        copy->update = false;
        group->children.push_back(std::move(copy));
    }
    addRowRecords(tag, target, *group);
    if (!group->children.empty()) plug.postEntry(std::move(group));
    postCreatorUndo(tag, target);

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
            if (matches(templates.map.scale) && templates.map.size != now.mapSize) postCopy(plug, templates.map);
            break;
        default: break;
    }
    if (groupsRecords(tag) && groupedGestures > 0 && --groupedGestures == 0) plug.endEditGroup();
    if (tracking) open.erase(std::remove(open.begin(), open.end(), tag), open.end());
}

}  // namespace rareri
