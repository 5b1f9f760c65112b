// Whether an edit group ended where it began: each value its undo records
// would set, taken from the oldest record that sets it (undo applies that one
// last), is compared with the model's value now. Only the records' own values
// are read: the cost follows the group, not the size of the state.
#include "master/creators/ScaleCreators.h"
#include "master/engine/Plug.h"
#include "master/engine/PrimeCells.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <mutex>

namespace rareri {

namespace {

// One value a record sets: its kind, scale (-1 the global macros), and the
// index, tag and item within them.
struct Target {
    // Fields a record kind does not use stay 0, so two records meet on one Target only when every
    // field matches.
    int32_t kind = 0;
    int32_t scale = 0;
    int64_t index = 0;
    uint64_t tag = 0;
    int64_t item = 0;
    // The defaulted comparison orders by kind, then scale, index, tag and item, which is the order
    // the map keeps and undoChangesNothing walks.
    auto operator<=>(const Target&) const = default;
};

// A number or a ratio; a keyboard map's mapping is the record's own.
struct Value {
    // A plain number uses first alone; a ratio keeps its numerator in first and its denominator in
    // second.
    double first = 0.0;
    double second = 0.0;
    // Points into the keyboard record's own vector, so it stays readable only while that record
    // lives; undoChangesNothing reads it before it returns.
    const std::vector<int32_t>* mapping = nullptr;
};

// Both map values share the kind and scale of a Target, and this index tells size (0) from start
// (1).
enum : int64_t { kMapSizeIndex, kMapStartIndex };

// A creator parameter's tag: 100000 + 1000 x creator + parameter.
constexpr int32_t kFirstCreatorParameterTag = 100000;

// Collects, for each value the given records set, the value seen first; a later record setting the
// same target is ignored.
class UndoValues {
public:
    // False for a record whose values are not known here: the group stays.
    bool add(const EDLEntry& entry)
    {
        // A kind not handled below, or a record without its update or apply flag, returns false so
        // the whole group counts as changing something.
        switch (entry.kind) {
            case kEDLGroup:
            case kEDLGroupUndo: {
                // The child applied last by an undo is the one whose value stays.
                const auto& children = static_cast<const EDLGroupEntry&>(entry).children;
                // The two group kinds visit their children in opposite orders: a plain group from
                // its last child back, an undo group from its first, and the child visited first
                // keeps its value. Nested groups recurse; a null child rejects the group.
                if (entry.kind == kEDLGroupUndo) {
                    for (const EDLEntryPtr& child : children)
                        if (!child || !add(*child)) return false;
                } else {
                    for (auto child = children.rbegin(); child != children.rend(); ++child)
                        if (!*child || !add(**child)) return false;
                }
                return true;
            }
            case kEDLSteps: {
                const auto& e = static_cast<const StepsEDLEntry&>(entry);
                // A steps record that is not an update says nothing here and rejects the group.
                return e.update && set({kEDLSteps, e.scale}, {double(e.numSteps)});
            }
            case kEDLMap: {
                const auto& e = static_cast<const MapEDLEntry&>(entry);
                if (!e.update) return false;
                // A size or start of -1 is not part of this record, so it may set neither and
                // still return true.
                if (e.size != -1) set({kEDLMap, e.scale, kMapSizeIndex}, {double(e.size)});
                if (e.start != -1) set({kEDLMap, e.scale, kMapStartIndex}, {double(e.start)});
                return true;
            }
            case kEDLRefFreq: {
                const auto& e = static_cast<const RefFreqEDLEntry&>(entry);
                return e.update && set({kEDLRefFreq, e.scale}, {e.freq});
            }
            case kEDLRefKey: {
                const auto& e = static_cast<const RefKeyEDLEntry&>(entry);
                return e.update && set({kEDLRefKey, e.scale}, {double(e.noteNum)});
            }
            case kEDLPeriod: {
                const auto& e = static_cast<const PeriodEDLEntry&>(entry);
                // Only a period record with a negative slider is used; one carrying a slider value
                // rejects the group.
                if (!e.update || e.slider >= 0.0f) return false;
                // Each step ratio carried with the period is recorded under the ratio kind, so it
                // is compared the same way as a plain ratio edit.
                for (const IndexedRatio& r : e.steps) set({kEDLRatio, e.scale, r.index}, {r.num, r.den});
                return set({kEDLPeriod, e.scale}, {e.num, e.den});
            }
            case kEDLRatio: {
                const auto& e = static_cast<const RatioEDLEntry&>(entry);
                return e.update && set({kEDLRatio, e.ratioIndex, e.step}, {e.num, e.den});
            }
            case kEDLAdjusterRatio: {
                const auto& e = static_cast<const AdjusterRatioEDLEntry&>(entry);
                if (!e.apply) return false;
                // Every step of an adjuster record sets its own ratio; an empty step list still
                // returns true.
                for (const AdjusterStep& s : e.steps) set({kEDLRatio, e.scale, s.step}, {s.num, s.den});
                return true;
            }
            case kEDLScaleCreator: {
                const auto& e = static_cast<const ScaleCreatorEDLEntry&>(entry);
                // Only parameter changes are understood, and only tags at or above 100000; e.g.
                // tag 102005 names creator 2, parameter 5, decoded again in undoChangesNothing.
                const bool parameter = e.action == ScaleCreatorEDLEntry::kParamChange ||
                                       e.action == ScaleCreatorEDLEntry::kParamChangeUndoRedo;
                return parameter && e.update && e.index >= kFirstCreatorParameterTag &&
                       set({kEDLScaleCreator, e.scale, e.index}, {e.paramVal1, e.paramVal2});
            }
            case kEDLMacroParam: {
                const auto& e = static_cast<const MacroParamEDLEntry&>(entry);
                return e.apply && set({kEDLMacroParam, e.scale, e.macro, e.tag}, {e.paramValue});
            }
            case kEDLMacroIntervalParam: {
                const auto& e = static_cast<const MacroIntervalParamEDLEntry&>(entry);
                return e.apply &&
                       set({kEDLMacroIntervalParam, e.scale, e.macro, e.tag}, {e.paramValueNum, e.paramValueDen});
            }
            case kEDLMacro: {
                // A step amount, or a discrete value at one switch position.
                const auto& e = static_cast<const MacroEDLEntry&>(entry);
                const bool amount = e.action == MacroEDLEntry::kRatioModAmt;
                if (!e.apply || (!amount && e.action != MacroEDLEntry::kRatioModDiscreteVal)) return false;
                // Packs the step mod and switch position into one item: mod 2 at position 3 gives
                // 2 × kSwitchValueCount + 3, and an amount uses position 0. The action goes in the
                // tag, so an amount and a discrete value of one mod never share a target.
                const int64_t item = int64_t(e.stepModIndex) * kSwitchValueCount + (amount ? 0 : e.discreteValIndex);
                return set({kEDLMacro, e.scale, e.macro, uint64_t(e.action), item}, {e.value, e.value2});
            }
            case kEDLPrimeTableParam: {
                const auto& e = static_cast<const PrimeTableParamEDLEntry&>(entry);
                // Only the macro prime table is understood; another table rejects the group.
                if (!e.apply || e.tableTag != kGUIMacroPrimeTable) return false;
                // A cell named twice keeps the later value.
                for (auto c = e.paramChanges.rbegin(); c != e.paramChanges.rend(); ++c)
                    set({kEDLPrimeTableParam, e.scale, e.macro, e.tag, c->index}, {c->value});
                return true;
            }
            case kEDLKeyboardMenu: {
                // A whole keyboard map put back: its start, size, mapping and
                // reference key and frequency.
                const auto& e = static_cast<const KeyboardMenuEDLEntry&>(entry);
                // Only a whole-map undo that is an update, not a drop, with no mapping file and a
                // known reference frequency is understood.
                if (e.action != KeyboardMenuEDLEntry::kUndoMap || !e.update || e.drop || e.kbmMapping ||
                    std::isnan(e.refFreq))
                    return false;
                set({kEDLMap, e.scale, kMapStartIndex}, {double(e.mapStart)});
                set({kEDLMap, e.scale, kMapSizeIndex}, {double(e.mapSize)});
                // A reference key outside 0..kNumKeys-1 is left out rather than compared.
                if (e.refKey >= 0 && e.refKey < kNumKeys) set({kEDLRefKey, e.scale}, {double(e.refKey)});
                // A negative frequency is left out; others are compared with at least 0.001, the
                // lowest value recorded here.
                if (e.refFreq >= 0.0) set({kEDLRefFreq, e.scale}, {std::max(e.refFreq, 0.001)});
                return set({kEDLKeyboardMenu, e.scale}, {0.0, 0.0, &e.mapping});
            }
            default: return false;
        }
    }

    // Read only after every record is added, so each target holds its earliest value.
    const std::map<Target, Value>& values() const { return firstValues; }

private:
    // emplace leaves an existing key untouched, which is what keeps the first value; returning
    // true lets callers chain it with &&.
    bool set(const Target& target, const Value& value)
    {
        firstValues.emplace(target, value);
        return true;
    }
    std::map<Target, Value> firstValues;
};

// Exact comparison of numerator and denominator, so 4/2 does not match 2/1.
bool sameRatio(const Ratio& r, const Value& v) { return r.num == v.first && r.den == v.second; }

bool isMacroTarget(int32_t kind)
{
    // These kinds live in a macro list rather than a scale definition and are checked by
    // macroValueStands.
    return kind == kEDLMacroParam || kind == kEDLMacroIntervalParam || kind == kEDLMacro ||
           kind == kEDLPrimeTableParam;
}

// Whether a macro's value is the one its record would set.
bool macroValueStands(Macros& list, const Target& target, const Value& value)
{
    // The list's own mutex guards its macros for the whole comparison.
    std::lock_guard<std::mutex> lock(list.mutex);
    // An index past the list, as when a macro was removed, counts as a change.
    if (target.index < 0 || target.index >= list.count()) return false;
    Macro* macro = list.macros[size_t(target.index)].get();
    switch (target.kind) {
        case kEDLMacroParam: return macro->getParam(static_cast<int32_t>(target.tag)) == value.first;
        case kEDLMacroIntervalParam: {
            const Ratio* now = macro->ratioParamPtr(static_cast<int32_t>(target.tag));
            return now && sameRatio(*now, value);
        }
        case kEDLMacro: {
            // Undoes the packing done in UndoValues::add: item 2 × kSwitchValueCount + 3 gives mod
            // 2, position 3.
            const auto mod = size_t(target.item / kSwitchValueCount);
            const auto position = size_t(target.item % kSwitchValueCount);
            // The tag holds the record's action, so it tells an amount from a discrete value.
            if (target.tag == MacroEDLEntry::kRatioModAmt)
                return mod < macro->stepMods.size() && sameRatio(macro->stepMods[mod].amount, value);
            return mod < macro->discreteStepMods.size() &&
                   sameRatio(macro->discreteStepMods[mod].values[position], value);
        }
        case kEDLPrimeTableParam: {
            const PrimeSettings& table = macro->primeSettings.get();
            // The item is the cell's row in the prime table; a row past its end counts as a
            // change.
            if (target.item < 0 || target.item >= int64_t(table.size())) return false;
            return primeCell(table[size_t(target.item)], target.tag, kTagSnapPrimeTableEnable,
                             kTagSnapPrimeTableMinExp) == value.first;
        }
        default: return false;
    }
}

}  // namespace

// True only when every record is understood and each first value equals the model's value now; an
// empty list gives true, a null record false.
bool Plug::undoChangesNothing(const std::vector<const EDLEntry*>& filed)
{
    UndoValues undo;
    // Adding in list order lets the earliest filed record win a target.
    for (const EDLEntry* entry : filed)
        if (!entry || !undo.add(*entry)) return false;
    ScaleCreators& creators = scaleCreators();
    for (const auto& [target, value] : undo.values()) {
        if (isMacroTarget(target.kind)) {
            // Scale -1 takes the global macros; no list means a change.
            Macros* list = macroList(target.scale);
            if (!list || !macroValueStands(*list, target, value)) return false;
            continue;
        }
        if (!validScale(target.scale)) return false;
        ScaleHandle& handle = scaleAt(target.scale);
        // Holding the scale lock keeps the definition steady while its values are read.
        std::lock_guard<Scale> lock(*handle);
        const ScaleDefinition& d = handle->definition;
        switch (target.kind) {
            case kEDLSteps:
                if (d.octsize != value.first) return false;
                break;
            case kEDLMap:
                // A map target's index picks the size or the start (the tonic key) to compare.
                if ((target.index == kMapSizeIndex ? d.mapsize : d.tonickey) != value.first) return false;
                break;
            case kEDLRefFreq:
                if (d.reffreq != value.first) return false;
                break;
            case kEDLRefKey:
                if (d.refkey != value.first) return false;
                break;
            case kEDLPeriod:
                if (!sameRatio(d.period, value)) return false;
                break;
            case kEDLKeyboardMenu:
                // Compares lengths and all entries, so a map that grew or shrank counts as a
                // change.
                if (!std::equal(d.mapping.begin(), d.mapping.end(), value.mapping->begin(), value.mapping->end()))
                    return false;
                break;
            case kEDLRatio:
                // Step indices 0 through kStepSlots are valid; others count as a change.
                if (target.index < 0 || target.index >= kStepSlots + 1) return false;
                if (!sameRatio(handle->stepIndexRatio(int(target.index)), value)) return false;
                break;
            case kEDLScaleCreator: {
                // Recovers the creator and parameter from the tag: 102005 − 100000 = 2005, so c =
                // 2 and p = 5.
                const int c = int(target.index - kFirstCreatorParameterTag) / 1000;
                const int p = int(target.index - kFirstCreatorParameterTag) - c * 1000;
                const int row = creators.parameterGroupRow(c, p);
                const int column = creators.parameterGroupIndex(c, p);
                const CreatorParamSpec* spec = creators.spec(row, column);
                if (!spec) return false;
                const CreatorValue& now = handle->creatorParameterCell(row, column);
                // The parameter's value type picks which field of the cell to compare; an unknown
                // type counts as a change.
                switch (spec->valueType) {
                    case kCreatorValueInt:
                        if (now.intValue != value.first) return false;
                        break;
                    case kCreatorValueFloat:
                        if (now.floatValue != value.first) return false;
                        break;
                    case kCreatorValueRatio:
                        if (now.ratio.num != value.first || now.ratio.den != value.second) return false;
                        break;
                    default: return false;
                }
                break;
            }
            default: return false;
        }
    }
    return true;
}

}  // namespace rareri
