// Typed entry of the control layer: tuning-table cells, scale settings,
// settings of the selected macro, creator parameters and export locations.
#include "master/editor/Control/ControlArea.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/Alerts.h"
#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/Control/TuningCellEntry.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/editor/Control/TypedSettings.h"
#include "master/editor/Macros/MacroSettings.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleInfo/MapRecords.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace rareri {

namespace {

constexpr int kSynthVolumeTag = 6;
constexpr int kScaleCreatorModeTag = 758;
constexpr int kMacroParamFirst = 8;
constexpr int kMacroParamLast = 299;
constexpr int kMacrosPerList = 146;
constexpr int kTransposeMacro = 7;
constexpr int kReferenceStepMacro = 9;
constexpr int kPlainOffsetOfSignedMacros = 64;
constexpr int kRangeTag = 655;
constexpr int kRangeHzUpTag = 656;
constexpr int kRangeHzDownTag = 657;
constexpr int kSnapPrimeLimitTag = 686;
constexpr int kSnapErrorTag = 687;
constexpr int kSnapTenneyHeightTag = 688;
constexpr int kSnapCompoundLimitTag = 689;
constexpr double kSmallestSnapError = 1.000005776243187;  // 0.01 cent
constexpr double kMinFrequency = 0.001;
constexpr double kFrequencySpan = 21999.999;

// The whole-number settings of a macro that take a typed number here (the
// Transpose type, which also takes its names, is the macro view's).
bool isWholeMacroSetting(int tag)
{
    return tag == kMacroPAdjPriority || tag == kMacroPAdjPriorityNum || tag == kMacroPAdjPickup ||
           tag == kMacroScaleMorphScale || tag == kMacroRandomMode;
}

// A typed mode pattern: step sizes, whole numbers from 1, separated by
// blanks; an empty text and "-" (how the field shows none) are no pattern.
// Nothing for any other text.
std::optional<std::vector<int32_t>> typedModePattern(const char* text)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* at = text;
    const char* const end = text + std::strlen(text);
    while (blank(*at)) ++at;
    if (*at == '-') {
        for (++at; blank(*at);) ++at;
        if (at != end) return std::nullopt;
        return std::vector<int32_t>{};
    }
    std::vector<int32_t> pattern;
    while (at != end) {
        int32_t step = 0;
        const auto [after, error] = std::from_chars(at, end, step);
        if (!digit(*at) || error != std::errc() || step < 1 || (after != end && !blank(*after))) return std::nullopt;
        pattern.push_back(step);
        for (at = after; blank(*at);) ++at;
    }
    return pattern;
}

}  // namespace

void ControlArea::enterExportLocation(int row, const char* text)
{
    VaneGlobalPreferences* preferences = &rareriPreferences();
    JsonPtr locations = preferences->findValue("ExportLocations");
    cJSON* item = cJSON_GetArrayItem(locations.get(), row);
    if (!cJSON_IsString(cJSON_GetObjectItem(item, "path"))) return;
    cJSON_ReplaceItemInObject(item, "path", cJSON_CreateString(text));
    preferences->setJSON("ExportLocations", locations.release());
}

bool ControlArea::refuseTypedText(int tag, const char* text)
{
    alertRefusedText(text);
    showUnchanged(tag);
    return true;
}

void ControlArea::showUnchanged(int tag)
{
    // The field took the editor's value of its tag on ending the entry, 0
    // for these: echoed, that 0 would be where the next wheel notch or drag
    // starts. Their views read the model again at the idle step instead.
    if (tag == kSteps || tag == kMapSize || tag == kRefFreq)
        editor.markStale({View::scaleInfo});
    else if (macroSettingOf(tag) || tag == kRangeHzUpTag || tag == kRangeHzDownTag)
        editor.markStale({View::macroSettings});
    else
        showTag(tag, editor.getTagValue(tag));
}

bool ControlArea::enterText(int tag, const char* text)
{
    if (!text) return false;
    // Preferences are no part of the engine's state: no hold.
    if (editor.preferenceEntryOf(tag) >= 0) return enterPreference(tag, text);
    if (tag == kCustomCommaRatio) {
        enterCustomComma(text);
        return true;
    }
    EngineHold hold = editGestures.hold();
    editGestures.followActiveScale();
    plug.stateChangedFlag.set();
    if (isTuningCellTag(tag)) {
        enterCellText(tag, text, hold);
        return true;
    }
    if (tag >= kCreatorParamBase && tag < kCreatorMenuBase) return enterCreatorValue(tag, text, hold);
    if (tag >= kExportTableLocation && tag < kExportTableLocation + kExportTableRows) {
        enterExportLocation(tag - kExportTableLocation, text);
        return true;
    }
    return enterScaleSetting(tag, text, hold);
}

void ControlArea::enterCellText(int tag, const char* text, const EngineHold& hold)
{
    ScaleHandle& scale = plug.activeScale();
    std::lock_guard<Scale> lock(*scale);
    auto selected = [this](int i) { return editGestures.isStepSelected && editGestures.isStepSelected(i); };
    // The views a step's record leaves behind: marked here where no record
    // comes back to mark them.
    const auto stale = [this] {
        editor.markStale({View::tableValues, View::tableDerived, View::scaleInfo, View::keyboard, View::graphs});
    };
    // Written directly only while no record waits: one still queued or carried
    // would be applied after this and overwrite the typed value.
    if (writesDirectly(plug, hold)) {
        // Written into the scale without a record.
        CellEntryContext context{*scale,
                                 plug.getLIMConvert(),
                                 editor.valueDisplay,
                                 selected,
                                 [this](int t, double v) { showTag(t, static_cast<float>(v)); },
                                 stale,
                                 editGestures.gestureStartUnits()};
        if (!enterTuningCellText(tag, text, context))
            alertRefusedText(text);
        else if (tag == kScaleInfoPeriod || tag == kScaleInfoPeriodLog)
            editGestures.periodWritten();
        stale();
        return;
    }
    // A drain still runs: the edit is worked out on a copy and posted as
    // records, so the model is only written by the worker.
    Scale copy(*scale);
    CellEntryContext context{copy,           plug.getLIMConvert(), editor.valueDisplay, selected, [](int, double) {},
                             [] {},          editGestures.gestureStartUnits()};
    if (!enterTuningCellText(tag, text, context)) {
        alertRefusedText(text);
        stale();
        return;
    }
    const int target = editGestures.gestureScale();
    auto group = std::make_unique<EDLGroupEntry>(true);
    const ScaleDefinition& before = scale->definition;
    const ScaleDefinition& after = copy.definition;
    for (int i = 0; i < before.octsize - 1; ++i) {
        const Ratio a = scale->stepIndexRatio(i), b = copy.stepIndexRatio(i);
        if (a.num != b.num || a.den != b.den)
            group->children.push_back(std::make_unique<RatioEDLEntry>(target, b.num, b.den, true, i));
    }
    if (after.period.num != before.period.num || after.period.den != before.period.den)
        group->children.push_back(std::make_unique<PeriodEDLEntry>(target, after.period.num, after.period.den, true));
    if (after.reffreq != before.reffreq)
        group->children.push_back(std::make_unique<RefFreqEDLEntry>(target, after.reffreq, true));
    if (group->children.empty())
        stale();  // text naming the values the cell has
    else
        plug.postEntry(std::move(group));
}

bool ControlArea::enterCreatorValue(int tag, const char* text, const EngineHold& hold)
{
    ScaleCreators& creators = plug.scaleCreators();
    const auto cp = creatorParameterOf(tag, creators);
    if (!cp) return true;  // no such parameter: nothing changes
    const CreatorParamSpec& spec = creatorSpec(creators, *cp);
    double first = 0.0, second = 0.0;
    switch (spec.valueType) {
        case kCreatorValueRatio: {
            ScaleHandle& scale = plug.activeScale();
            std::lock_guard<Scale> lock(*scale);
            // A plain number is a size in the interval measure where the
            // creator shows the parameter so; a ratio stays a ratio.
            const int display = creatorRatioDisplay(creators, *cp);
            const bool units =
                (display == kCreatorRatioSizeDisplay ||
                 (display == kCreatorRatioTableCell && editor.valueDisplay != kValuesAsRatios)) &&
                !std::strpbrk(text, "/:");
            // What a tuning-table RATIO cell refuses ("0", "0/5", beyond
            // 2^20) is refused here too, with its alert, not held at 2^-20.
            const LIMConvert measure = plug.getLIMConvert();
            const std::optional<TypedRatio> r =
                parseTypedRatio(text, *scale, 0, DecimalRule::refuse, units ? &measure : nullptr);
            if (!r) return refuseCreatorText(text, refusedTextMessage);
            first = r->ratio.num;
            second = r->ratio.den;
            break;
        }
        case kCreatorValueFloat: first = creators.parseParameterText(cp->creator, cp->parameter, text); break;
        case kCreatorValueInt: first = std::trunc(creators.parseParameterText(cp->creator, cp->parameter, text)); break;
        default: break;
    }
    // Text that is not one number alone ("nan", letters, "12/2", "3abc") is
    // no value of these fields: the creators read it as NaN, and it is
    // refused. An infinite or too large value is held at the parameter's
    // end by the creator.
    if (std::isnan(first) || std::isnan(second)) return refuseCreatorText(text, notAValueText);
    changeCreatorParameter(tag, first, second, hold);
    // The field took the editor's value of its tag on ending the entry (0
    // for these), and a value typed as it is marks no parameter changed:
    // the creator's controls read the scale again at the idle step.
    editor.markStale({View::creatorPanel});
    return true;
}

bool ControlArea::refuseCreatorText(const char* text, std::string (*message)(const std::string&))
{
    alertRefusedText(text, message);
    editor.markStale({View::creatorPanel});
    return true;
}

bool ControlArea::enterScaleSetting(int tag, const char* text, const EngineHold& hold)
{
    const int scaleIndex = editGestures.gestureScale();
    if (tag == kScaleName || tag == kScaleInfo || (tag >= kScale0Name && tag < kScale0Name + 128)) {
        const int target = tag >= kScale0Name ? tag - kScale0Name : scaleIndex;
        if (tag == kScaleInfo)
            plug.postEntry(std::make_unique<ScaleDescriptionEDLEntry>(target, text));
        else
            plug.postEntry(std::make_unique<ScaleNameEDLEntry>(target, text));
        return true;
    }
    ScaleHandle& scale = plug.activeScale();
    // A count or a frequency without a number, or a frequency without a
    // pitch ("0", "-440"), is refused, not read as 0; one too large is held
    // at the largest.
    const std::optional<double> number = tag == kRefFreq ? typedFrequency(text) : parseTypedNumber(text);
    if ((tag == kSteps || tag == kMapSize || tag == kRefFreq) && (!number || (tag == kRefFreq && !(*number > 0.0))))
        return refuseTypedText(tag, text);
    switch (tag) {
        case kSteps:
        case kMapSize: {
            if (tag == kMapSize) {
                // A typed size replaces a creator's automatic mapping.
                bool automatic = false;
                {
                    std::lock_guard<Scale> lock(*scale);
                    automatic = holdsAutoMapping(*scale);
                }
                if (automatic) plug.postEntry(autoMapClearingRecord(scaleIndex));
            }
            const int n = static_cast<int>(std::clamp(std::trunc(*number), 1.0, tag == kSteps ? kMaxTableSteps : 128.0));
            EDLEntryPtr change;
            if (tag == kSteps)
                change = std::make_unique<StepsEDLEntry>(scaleIndex, n, true, false);
            else {
                std::lock_guard<Scale> lock(*scale);
                change = std::make_unique<MapEDLEntry>(scaleIndex, n, scale->definition.tonickey, true, false);
            }
            int refKeyBefore = 0;
            std::unique_ptr<KeyboardMenuEDLEntry> mappingUndo;
            {
                std::lock_guard<Scale> lock(*scale);
                const ScaleDefinition& d = scale->definition;
                refKeyBefore = d.refkey;
                // Typed as it is: no record comes back to show the count.
                if (n == (tag == kSteps ? d.octsize : d.mapsize)) showUnchanged(tag);
                const auto first = d.mapping.begin();
                const auto last = first + std::clamp(d.mapsize, 0, static_cast<int>(d.mapping.size()));
                const bool loses = tag == kSteps ? std::any_of(first, last, [n](int step) { return step >= n; })
                                                 : n < d.mapsize;
                if (loses) {
                    // Keeps the mapping the new count changes undoable.
                    mappingUndo = std::make_unique<KeyboardMenuEDLEntry>(KeyboardMenuEDLEntry::kUndoMap, scaleIndex);
                    mappingUndo->mapStart = d.tonickey;
                    mappingUndo->mapSize = d.mapsize;
                    mappingUndo->refKey = d.refkey;
                    mappingUndo->octaves = -1;
                    mappingUndo->refFreq = d.reffreq;
                    mappingUndo->mapping.assign(d.mapping.begin(), d.mapping.end());
                    mappingUndo->update = false;
                }
            }
            // Posted (a drain runs, or a record such as the automatic map's
            // clearing waits): whether the count moves the reference key is
            // known only once it is applied.
            if (!writesDirectly(plug, hold)) {
                postWithMappingFollowUp(std::move(change), std::move(mappingUndo), scaleIndex, refKeyBefore);
                return true;
            }
            applyNow(plug, std::move(change));
            int refKeyNow = 0;
            {
                std::lock_guard<Scale> lock(*scale);
                refKeyNow = scale->definition.refkey;
            }
            if (mappingUndo)
                plug.postEntry(std::move(mappingUndo));
            else if (refKeyNow != refKeyBefore)
                plug.postEntry(std::make_unique<RefKeyEDLEntry>(scaleIndex, refKeyBefore, false));
            return true;
        }
        case kMapStartKey:
        case kRefKey: {
            const auto hex = rareriPreferences().getString("MIDI Note Format");
            const bool hexNumbers = hex && strcasecmp(hex->c_str(), "Hex") == 0;
            const int key = parseNoteText(text, editor.octaveLabellingStart, hexNumbers);
            bool known = key >= 0;
            int mapSize = 0;
            bool movesStart = tag == kMapStartKey;
            bool startTaken = false;
            bool unchanged = false;
            {
                std::lock_guard<Scale> lock(*scale);
                const ScaleDefinition& d = scale->definition;
                mapSize = d.mapsize;
                if (tag == kRefKey && known)
                    known = std::find(scale->mappedKeys.begin(), scale->mappedKeys.end(), key) != scale->mappedKeys.end();
                // A new map start (a linked reference note moves it too) keeps
                // to the colour of a creator's key layout.
                movesStart = movesStart || scale->tonicLinked;
                startTaken = known && movesStart && takesMapStart(*scale, key);
                unchanged = (tag != kRefKey || key == d.refkey) && (!startTaken || key == d.tonickey);
            }
            if (!known || (tag == kMapStartKey && !startTaken)) {
                // Refused: the fields read the unchanged values again.
                editor.markStale({View::scaleInfo});
                return true;
            }
            if (tag == kRefKey)
                applyNowOrPost(plug, hold, std::make_unique<RefKeyEDLEntry>(scaleIndex, key, true));
            if (startTaken)
                applyNowOrPost(plug, hold, std::make_unique<MapEDLEntry>(scaleIndex, mapSize, key, true, false));
            else if (movesStart)
                editor.markStale({View::scaleInfo});  // the map start refused alone
            if (unchanged) editor.markStale({View::scaleInfo});  // no record changes them
            return true;
        }
        case kRefFreq: {
            const double v = std::clamp(*number, kMinFrequency, kFrequencySpan);
            if (writesDirectly(plug, hold)) {
                {
                    std::lock_guard<Scale> lock(*scale);
                    scale->setRefFreq(true, v);
                }
                // Written without a record: the table's rows (the tonic's
                // FREQ cell among them) and this field read their values
                // again, so a drag there starts from the new frequency.
                editor.markStale({View::tableValues, View::scaleInfo});
            } else {
                bool unchanged = false;
                {
                    std::lock_guard<Scale> lock(*scale);
                    unchanged = v == scale->definition.reffreq;
                }
                if (unchanged) showUnchanged(tag);  // the record changes nothing
                plug.postEntry(std::make_unique<RefFreqEDLEntry>(scaleIndex, v, true));
            }
            showTag(kRefFreq, static_cast<float>((v - kMinFrequency) / kFrequencySpan));
            return true;
        }
        case kScaleCreatorModeTag: {
            std::optional<std::vector<int32_t>> pattern = typedModePattern(text);
            if (!pattern) {
                Alerts::post("Orvix Rareri", ("\"" + std::string(text) +
                                              "\" is no mode pattern: type step sizes, whole numbers from 1, "
                                              "separated by spaces. Nothing was changed.")
                                                 .c_str());
                return true;
            }
            auto mode = std::make_unique<CreatorModeEDLEntry>(scaleIndex);
            mode->creatorMode = std::move(*pattern);
            auto group = std::make_unique<EDLGroupEntry>(true);
            {
                std::lock_guard<Scale> lock(*scale);
                group->children.push_back(std::make_unique<RefKeyEDLEntry>(scaleIndex, scale->definition.refkey, false));
            }
            group->children.push_back(std::move(mode));
            plug.postEntry(std::move(group));
            return true;
        }
        case kParamScale:
        case kParamMorphScale: {
            // The number typed is the number the field and the list show,
            // which counts the scales from 1.
            if (!number) return refuseTypedText(tag, text);
            const double shown = std::trunc(*number);
            const int index = static_cast<int>(std::clamp(shown - 1.0, 0.0, double(plug.scaleCount() - 1)));
            showTag(tag, plug.toNormalised(tag, static_cast<float>(index)));
            return true;
        }
        case kSynthVolumeTag: {
            // Text that is no number ("nan" among it) counts as 0 dB; a
            // level below a double's range ("-1e400") is silence. A number
            // with text left over ("-6x") is refused, not read in part.
            if (!number && parseLeadingTypedNumber(text)) return refuseTypedText(tag, text);
            const double typed = number ? *number : parseNumber(text);
            const double db = std::isnan(typed) ? 0.0 : std::min(typed, 0.0);
            const float gain = db >= -200.0 ? std::pow(10.0f, static_cast<float>(db) / 20.0f) : 0.0f;
            showTag(kSynthVolumeTag, db >= -200.0 ? plug.toNormalised(kSynthVolumeTag, gain) : 0.0f);
            return true;
        }
        default: break;
    }
    if (isMacroRatioParam(tag, true) || tag == kSnapPrimeLimitTag || tag == kSnapTenneyHeightTag ||
        tag == kSnapCompoundLimitTag || tag == kRangeHzUpTag || tag == kRangeHzDownTag || isWholeMacroSetting(tag))
        return enterMacroSetting(tag, text);
    if (tag >= kMacroParamFirst && tag <= kMacroParamLast) {
        if (!number) return refuseTypedText(tag, text);
        // The tag names the list: the global macros' parameters come first,
        // then the active scale's, whatever list the selection is in.
        const bool scaleList = tag >= kMacroParamFirst + kMacrosPerList;
        const int n = (tag - kMacroParamFirst) % kMacrosPerList;
        int type = -1;
        {
            Macros& list = scaleList ? scale->macros : plug.macros;
            std::lock_guard<std::mutex> lock(list.mutex);
            if (n < list.count()) type = list.macros[static_cast<size_t>(n)]->type;
        }
        const bool signedMacro = type == kTransposeMacro || type == kReferenceStepMacro;
        // Whole numbers; a number too large for any macro is held at its end.
        const double whole = std::clamp(std::trunc(*number), -1e6, 1e6);
        const float plain = static_cast<float>(whole + (signedMacro ? kPlainOffsetOfSignedMacros : 0));
        showTag(tag, plug.toNormalised(tag, plain));
        return true;
    }
    return false;
}

void ControlArea::postWithMappingFollowUp(EDLEntryPtr change, EDLEntryPtr mappingUndo, int scaleIndex,
                                          int refKeyBefore)
{
    // A drain still runs: the worker applies the new count later, so whether
    // it moves the reference key is not known yet. The previous key (or the
    // whole previous mapping) is recorded with it in one group, ahead of the
    // change: an undo then puts the count back first, and the key, mapped
    // again, after it.
    auto group = std::make_unique<EDLGroupEntry>(true);
    if (mappingUndo)
        group->children.push_back(std::move(mappingUndo));
    else
        group->children.push_back(std::make_unique<RefKeyEDLEntry>(scaleIndex, refKeyBefore, false));
    group->children.push_back(std::move(change));
    plug.postEntry(std::move(group));
}

bool ControlArea::enterMacroSetting(int tag, const char* text)
{
    const int selected = editor.selectedMacro;
    if (selected < 0) return true;
    const int scaleIndex = selected >= kMacrosPerList ? editGestures.gestureScale() : -1;
    const int macro = selected % kMacrosPerList;
    if (isWholeMacroSetting(tag)) {
        enterWholeMacroSetting(tag, text);
        return true;
    }
    if (tag == kSnapPrimeLimitTag || tag == kSnapTenneyHeightTag || tag == kSnapCompoundLimitTag) {
        const std::optional<double> v = parseTypedNumber(text);
        if (!v) return refuseTypedText(tag, text);
        double value = 0.0;
        if (tag == kSnapPrimeLimitTag) {
            value = static_cast<double>(*typedPrimeLimit(text));
        } else {
            const double highest = tag == kSnapTenneyHeightTag ? 100.0 : 10.0;
            value = std::clamp(std::floor(*v), 0.0, highest);
        }
        // A new edit inside the gesture's edit group, as a drag's: one undo
        // step, and the redo list is cleared; the value it has already makes
        // none.
        if (value != macroParamNow(scaleIndex, macro, tag)) plug.postEntry(std::make_unique<MacroParamEDLEntry>(scaleIndex, macro, tag, value));
        // On the control's own grid, so that the next drag or wheel step starts from the value.
        const std::optional<MacroSetting> setting = macroSettingOf(tag);
        showTag(tag, static_cast<float>(setting ? setting->controlOf(value) : macroParamToNormalised(tag, value)));
        return true;
    }
    // The range in Hz above or below the reference frequency sets the
    // reference-frequency range ratio.
    const bool inHertz = tag == kRangeHzUpTag || tag == kRangeHzDownTag;
    const int ratioTag = inHertz ? kRangeTag : tag;
    Ratio current;
    {
        Macros& list = scaleIndex < 0 ? plug.macros : plug.scaleAt(scaleIndex)->macros;
        std::lock_guard<std::mutex> lock(list.mutex);
        const Ratio* r = plug.macroRatioParam(selected, ratioTag, scaleIndex);
        if (!r) return true;  // the selected macro has no such setting
        current = *r;
    }
    const bool asRatio = editor.valueDisplay == 0 || std::strpbrk(text, "/:");
    Ratio typed;
    if (inHertz) {
        ScaleHandle& scale = plug.activeScale();
        std::lock_guard<Scale> lock(*scale);
        const double f = scale->definition.reffreq;
        const std::optional<double> hertz = typedFrequency(text);
        if (!hertz) return refuseTypedText(tag, text);
        const double q = (*hertz + f) / f;
        typed = {tag == kRangeHzUpTag ? q : 1.0 / q, 1.0};
        if (!(typed.num > 0.0)) typed = {kMinRatio, 1.0};
        if (typed.num > kMaxRatio) typed = {kMaxRatio, 1.0};
    } else if (asRatio) {
        ScaleHandle& scale = plug.activeScale();
        std::lock_guard<Scale> lock(*scale);
        const auto ratio = typedRatioOrAlert(text, *scale);
        if (!ratio) {
            showUnchanged(tag);
            return true;
        }
        typed = *ratio;
    } else {
        // Sizes in the measure's units, or cents with "c", as the step
        // lists read them; other text (a frequency) is refused.
        ScaleHandle& scale = plug.activeScale();
        std::lock_guard<Scale> lock(*scale);
        const auto interval = typedIntervalOrAlert(text, *scale, editor.valueDisplay, plug.getLIMConvert());
        if (!interval) {
            showUnchanged(tag);
            return true;
        }
        typed = *interval;
    }
    if (tag == kSnapErrorTag) {
        // At least 0.01 cent, at most an octave.
        if (typed.value() < kSmallestSnapError) typed = {kSmallestSnapError, 1.0};
        if (typed.value() > 2.0) typed = {2.0, 1.0};
    }
    typed = makeClampedRatio(typed.num, typed.den);
    if (typed.num == current.num && typed.den == current.den) {
        showUnchanged(tag);
        return true;
    }
    plug.postEntry(std::make_unique<MacroIntervalParamEDLEntry>(scaleIndex, macro, ratioTag, typed.num, typed.den));
    showTag(ratioTag, static_cast<float>(ratioToSliderValue(typed)));
    return true;
}

std::optional<double> ControlArea::macroParamNow(int scaleIndex, int macro, int tag)
{
    Macros& list = scaleIndex < 0 ? plug.macros : plug.scaleAt(scaleIndex)->macros;
    std::lock_guard<std::mutex> lock(list.mutex);
    if (macro < 0 || macro >= list.count()) return std::nullopt;
    return list.macros[static_cast<size_t>(macro)]->getParam(tag);
}

void ControlArea::enterWholeMacroSetting(int tag, const char* text)
{
    const int selected = editor.selectedMacro;
    const int scaleIndex = selected >= kMacrosPerList ? editGestures.gestureScale() : -1;
    const int macro = selected % kMacrosPerList;
    const MacroSetting setting = *macroSettingOf(tag);
    // Text without a number is refused, not read as 0; a number too large
    // is held at the setting's end.
    const std::optional<double> number = parseTypedNumber(text);
    if (!number) {
        refuseTypedText(tag, text);
        return;
    }
    const std::optional<double> current = macroParamNow(scaleIndex, macro, tag);
    if (!current) return;
    const bool adjusterMode = macroParamNow(scaleIndex, macro, kMacroPAdjMode).value_or(0.0) != 0.0;
    double typed = std::trunc(*number);
    double highest = setting.hi;
    // The morph scale is typed as the field shows it, counting from 1.
    if (tag == kMacroScaleMorphScale) {
        typed -= 1.0;
        highest = std::max(0, plug.scaleCount() - 1);
    }
    // "OFF" needs the adjuster's mode.
    if (tag == kMacroPAdjPickup && !adjusterMode) highest = 1.0;
    const double value = std::clamp(typed, setting.lo, highest);
    if (value == *current) {
        showUnchanged(tag);  // no record comes back to show the value
        return;
    }
    plug.postEntry(std::make_unique<MacroParamEDLEntry>(scaleIndex, macro, tag, value));
    showTag(tag, static_cast<float>(setting.controlOf(value)));
}

}  // namespace rareri
