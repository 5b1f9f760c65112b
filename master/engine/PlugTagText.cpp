// Texts of the active scale, the scale list and the per-step ranges of the
// tuning table, and the dispatch by tag range.
#include "master/engine/PlugTagText.h"

#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/engine/ExportLocationPath.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace rareri {

namespace {

// Tags 80000 to 80099 show export locations 0 to 99.
constexpr int kExportTableLocation = 80000;
constexpr int kExportLocationCount = 100;
constexpr int kScaleName = 563;
constexpr int kScaleInfo = 564;
constexpr int kSteps = 565;
constexpr int kMapSize = 566;
constexpr int kMapStartKey = 567;
constexpr int kRefKey = 569;
constexpr int kRefFreq = 570;
constexpr int kScaleInfoPeriod = 571;
constexpr int kScaleInfoPeriodLog = 572;
constexpr int kMacroAdjustment = 582;
constexpr int kAutoMapMenu = 613;
constexpr int kRefScale = 736;
constexpr int kGUICircleGraph = 745;
constexpr int kGUIScaleCreator = 753;
constexpr int kScaleCreatorMode = 758;
constexpr int kScale0Name = 1000;
constexpr int kScale0Type = 1500;
constexpr int kMaxScales = 128;
// Per-step ranges: base + k for step k = 0..2048.
constexpr int kTonicRatio = 2000;
constexpr int kTonicLog = 5000;
constexpr int kTonicFreq = 8000;
constexpr int kTonicInterval = 11000;
constexpr int kTonicKey = 14000;
constexpr int kRefTonicRatio = 26000;
constexpr int kRefTonicLog = 29000;
constexpr int kRefTonicInterval = 32000;
// Each per-step range covers step 0 through step kMaxStepsPerPeriod inclusive. The ranges start
// 3000 apart, which stepRangeText relies on when it divides by 3000.
constexpr int kStepRange = kMaxStepsPerPeriod + 1;

// scaleText indexes this table by the scale's creator index. An index outside it shows "-".
const char* const kCreatorShortNames[] = {"ET", "RANK 2", "MOS", "RANK 3", "RANK 3 PB", "HARM"};
// autoMapText picks the key set from the preset offset divided by 4, and the fill from the
// remainder minus 1.
const char* const kAutoMapKeySets[] = {"CHROMATIC", "WHITE", "BLACK"};
const char* const kAutoMapFills[] = {"RESTART", "DIVIDE", "SPREAD"};

bool inRange(int tag, int base, int count) { return tag >= base && tag < base + count; }

std::string joined(const std::vector<int>& values, const char* separator)
{
    std::string text;
    for (int v : values) {
        if (!text.empty()) text += separator;
        text += std::to_string(v);
        // The check runs after each number is appended, so the text can go past kTagTextSize by
        // one entry.
        if (text.size() >= kTagTextSize) break;  // the rest would be cut anyway
    }
    return text;
}

// The interval high / low of two whole-number ratios, reduced; false when a
// term of the result does not fit in 64 bits.
bool wholeInterval(uint64_t highNum, uint64_t highDen, uint64_t lowNum, uint64_t lowDen, uint64_t& num, uint64_t& den)
{
    // Terms are cross-cancelled before multiplying, so overflow is less likely: high/low is
    // (highNum·lowDen)/(highDen·lowNum). For example, 3/2 over 5/4 gives g1 1 and g2 2, then num
    // 3·2 = 6 and den 1·5 = 5, so 6/5.
    const uint64_t g1 = binaryGcd(highNum, lowNum), g2 = binaryGcd(highDen, lowDen);
    if (__builtin_mul_overflow(highNum / g1, lowDen / g2, &num)) return false;
    if (__builtin_mul_overflow(highDen / g2, lowNum / g1, &den)) return false;
    // The final reduction removes common factors that come from inputs not in lowest terms.
    const uint64_t g = binaryGcd(num, den);
    num /= g;
    den /= g;
    return true;
}

}  // namespace

void Plug::getDisplayText(int32_t tag, char* text, bool flag, int32_t precision)
{
    // The offset is passed on as offset / 1000 and offset % 1000. For example, offset 2005 is
    // passed as 2 and 5.
    if (tag >= kCreatorTagBase) {
        const int32_t offset = tag - kCreatorTagBase;
        creators.parameterText(offset / 1000, offset % 1000, text, flag, precision);
        return;
    }
    // For tags 0 to kRareriNumParams-1, the parameter text is written after this one, so the
    // parameter text wins.
    if (std::optional<std::string> own = PlugTagText(*this, flag, precision).text(tag)) copyTagText(text, *own);
    // Host parameters show their parameter's text.
    if (tag >= 0 && tag < kRareriNumParams) getParameterText(tag, text, flag, precision, getParameter(tag));
}

PlugTagText::PlugTagText(Plug& plug, bool flag, int precision)
    : plug(plug), editor(plug.editorObject()), flag(flag), precision(precision)
{}

std::optional<std::string> PlugTagText::text(int tag)
{
    // The tests run in order and the first match decides. scaleText gets every tag the earlier
    // tests do not claim, and answers nullopt for tags it does not know.
    if (tag >= 631 && tag <= 714) return macroText(tag);
    if ((tag >= 716 && tag <= 719) || inRange(tag, 17000, 9000)) return statsText(tag);
    if (tag == 720) return heldChordText();
    if (inRange(tag, kExportTableLocation, kExportLocationCount)) return exportLocationText(tag - kExportTableLocation);
    if ((tag >= 739 && tag <= 744) || tag == 746 || tag == 762 || tag == 771 || tag == 789 || tag == 792)
        return editorText(tag);
    // One span runs from kTonicRatio to the end of the kTonicKey range, and another covers the
    // three reference ranges. Tags in the gaps between ranges fall out in stepRangeText because
    // their k is at least kStepRange.
    if (inRange(tag, kTonicRatio, kTonicKey + kStepRange - kTonicRatio) ||
        inRange(tag, kRefTonicRatio, kRefTonicInterval + kStepRange - kRefTonicRatio))
        return stepRangeText(tag);
    return scaleText(tag);
}

std::optional<std::string> PlugTagText::exportLocationText(int i)
{
    // A location with no path shows "-".
    return exportLocationPath(rareriPreferences(), i).value_or("-");
}

std::string PlugTagText::intervalText(double num, double den)
{
    // In the editor's interval display mode 1 the ratio num/den is shown logarithmically.
    // Otherwise, or with no editor, it is shown as a ratio.
    const bool logarithmic = editor && editor->intervalDisplayMode.load() == 1;
    return logarithmic ? logText(num / den, plug.getLIMConvert(), precision) : ratioText(num, den, precision);
}

std::optional<std::string> PlugTagText::numberedScaleName(int index)
{
    // The number is one-based, so index 0 shows as "1 : name". An index out of range answers
    // nullopt, and each caller chooses its own fallback.
    if (index < 0 || index >= plug.scaleCount()) return std::nullopt;
    ScaleHandle& scale = plug.scaleAt(index);
    std::lock_guard<Scale> lock(*scale);
    return std::to_string(index + 1) + " : " + scale->definition.name;
}

std::optional<std::string> PlugTagText::adjustmentText(int k)
{
    const StepPublication step = plug.stepPublication(k);
    // Step 0 shows "-", as does -1 when there is no editor context step. So does a step that
    // neither the global nor the scale macros adjusted.
    if (k < 1 || (step.global == 1.0 && step.own == 1.0)) return "-";
    double factor = step.adjustment();
    // Unless the editor shows adjustments alone, the factor is multiplied by the active scale's
    // step value. The result is then the adjusted step itself, not just its factor.
    if (!editor || !editor->showsAdjustmentsAlone.load()) {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        factor *= active->definition.stepValue(k);
    }
    if (editor && editor->intervalDisplayMode.load() == 1) return logText(factor, plug.getLIMConvert(), precision);
    return decimalText(factor, precision, 3);
}

std::optional<std::string> PlugTagText::scaleText(int tag)
{
    if (inRange(tag, kScale0Name, kMaxScales) || inRange(tag, kScale0Type, kMaxScales)) {
        const bool name = tag < kScale0Type;
        const int i = tag - (name ? kScale0Name : kScale0Type);
        // Slots past the end of the list show an empty name and a "-" type.
        if (i >= plug.scaleCount()) return name ? "" : "-";
        ScaleHandle& scale = plug.scaleAt(i);
        std::lock_guard<Scale> lock(*scale);
        if (name) return scale->definition.name;
        // A scale with no scale cache shows FREE rather than a creator name.
        if (!scale->scaleCache) return "FREE";
        const int c = scale->creatorIndex;
        return c >= 0 && c < static_cast<int>(std::size(kCreatorShortNames)) ? kCreatorShortNames[c] : "-";
    }
    if (tag == kRefScale) {
        // -1 means no reference and -2 follows the morph scale. An index that names no scale shows
        // "-".
        int index = plug.referenceIndex.load();
        if (index == -1) return "NONE";
        if (index == -2) index = plug.morphIndex.load();
        return numberedScaleName(index).value_or("-");
    }
    if (tag == kGUICircleGraph) {
        ScaleHandle& reference = plug.referenceScale();
        std::lock_guard<Scale> lock(*reference);
        return reference->definition.name;
    }
    // With no editor the step is -1, which adjustmentText shows as "-".
    if (tag == kMacroAdjustment) return adjustmentText(editor ? editor->tuningTableContextStep() : -1);
    if (tag == kAutoMapMenu) return autoMapText();

    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> lock(*active);
    const ScaleDefinition& d = active->definition;
    const int octaveOffset = editor ? editor->noteNameOctaveOffset.load() : -2;
    switch (tag) {
        case kScaleName: return d.name;
        case kScaleInfo: return d.description;
        case kSteps: return std::to_string(d.octsize);
        case kMapSize: return std::to_string(d.mapsize);
        case kMapStartKey: return noteNumberText(d.tonickey, plug.noteNaming(), octaveOffset);
        case kRefKey: return noteNumberText(d.refkey, plug.noteNaming(), octaveOffset);
        case kRefFreq: return hertzText(d.reffreq, precision);
        case kScaleInfoPeriod: return ratioText(d.period, precision);
        case kScaleInfoPeriodLog: return intervalUnitsText(d.period.value(), plug.getLIMConvert(), precision);
        case kGUIScaleCreator: return plug.creators.creatorName(active->creatorIndex);
        // The creator mode's numbers are joined with spaces.
        case kScaleCreatorMode: return active->creatorMode.empty() ? "-" : joined(active->creatorMode, " ");
        default: return std::nullopt;
    }
}

std::optional<std::string> PlugTagText::autoMapText()
{
    int64_t preset = 0;
    int count = 0;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        preset = active->autoMappingTag;
        count = active->autoMappingNumOctaves;
    }
    // Tag -1 is OFF and 614 is the single continuous preset. Above 614, presets come in groups of
    // four per key set, and offsets 1 to 3 within a group pick the fill. For example, 623 gives k
    // = 9/4 = 2 (BLACK) and j = 1 (RESTART), shown with the count.
    if (preset == -1) return "OFF";
    if (preset == 614) return "CHROMATIC CONTINUOUS";
    const int64_t k = (preset - 614) / 4, j = (preset - 614) % 4;
    // Tags below 614, a remainder of 0, or a group past the third key set also have no text.
    if (preset < 614 || k > 2 || j < 1) return std::nullopt;  // a preset without a text
    return std::string(kAutoMapKeySets[k]) + " " + kAutoMapFills[j - 1] + " " + std::to_string(count);
}

std::optional<std::string> PlugTagText::stepRangeText(int tag)
{
    const bool reference = tag >= kRefTonicRatio;
    const int rangeBase = reference ? kRefTonicRatio : kTonicRatio;
    // 0 ratio, 1 log, 2 frequency, 3 interval, 4 keys; the reference scale
    // has ratio, log and interval.
    int range = (tag - rangeBase) / 3000;
    const int k = (tag - rangeBase) % 3000;
    if (reference && range == 2) range = 3;
    // Tags in the gap after a range's last step answer nullopt.
    if (k >= kStepRange) return std::nullopt;
    if (!reference && range == 2) return frequencyText(k);
    if (!reference && range == 4) return keysText(k);
    // Step 0 has no step below it to make an interval from.
    if (range == 3 && k == 0) return "-";
    ScaleHandle& scale = reference ? plug.referenceScale() : plug.activeScale();
    std::lock_guard<Scale> lock(*scale);
    if (range == 0) return ratioText(scale->definition.stepRatio(k), precision);
    // Step 0 is the unison, shown as a fixed 0.00.
    if (range == 1) return k == 0 ? "0.00" : logText(scale->definition.stepValue(k), plug.getLIMConvert(), precision);
    if (range == 3) return stepIntervalText(*scale, k);
    return std::nullopt;
}

std::optional<std::string> PlugTagText::stepIntervalText(Scale& scale, int k)
{
    // The interval runs from step k-1 up to step k. It is an exact reduced ratio when all four
    // terms are whole and the result fits in 64 bits, and a decimal otherwise.
    const Ratio low = scale.definition.stepRatio(k - 1), high = scale.definition.stepRatio(k);
    if (editor && editor->intervalDisplayMode.load() == 1)
        return logText(high.value() / low.value(), plug.getLIMConvert(), precision);
    constexpr double kTwoTo64 = 18446744073709551616.0;
    // The bound of 2^64 keeps the casts to uint64_t in range.
    auto whole = [](double x) { return x >= 1.0 && x < kTwoTo64 && isIntegral(x); };
    uint64_t num = 0, den = 0;
    if (whole(low.num) && whole(low.den) && whole(high.num) && whole(high.den) &&
        wholeInterval(static_cast<uint64_t>(high.num), static_cast<uint64_t>(high.den), static_cast<uint64_t>(low.num),
                      static_cast<uint64_t>(low.den), num, den)) {
        // 48 characters hold two 20-digit numbers, the slash and the terminator.
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%llu/%llu", static_cast<unsigned long long>(num),
                      static_cast<unsigned long long>(den));
        return buffer;
    }
    return decimalText(high.value() / low.value(), precision, 3);
}

std::optional<std::string> PlugTagText::frequencyText(int k)
{
    // Row k is shifted by the macro key offset and wrapped into 0 to octsize-1, even when the sum
    // is negative. For example, octsize 12, k 2 and offset -5 give ((-3 % 12) + 12) % 12 = 9.
    const int offset = plug.macroKeyOffset(false, true, nullptr);
    double frequency = 0.0;
    int s = 0;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        const ScaleDefinition& d = active->definition;
        s = ((k + offset) % d.octsize + d.octsize) % d.octsize;
        // Row octsize is the period row. With offset 0 it wraps to step 0, and its frequency is
        // step 0's multiplied by the period ratio.
        frequency = active->stepFrequency(s) * (k == d.octsize ? d.period.value() : 1.0);
    }
    const StepPublication step = plug.stepPublication(s);
    // The shown frequency is scaled by the published whole factor and by this step's macro
    // adjustment.
    frequency *= step.whole * step.adjustment();
    return decimalText(frequency, precision, 2);
}

std::optional<std::string> PlugTagText::keysText(int k)
{
    const int offset = plug.macroKeyOffset(false, true, nullptr);
    ScaleHandle& active = plug.activeScale();
    std::lock_guard<Scale> lock(*active);
    const ScaleDefinition& d = active->definition;
    // The period row has no keys of its own.
    if (k == d.octsize) return "-";
    const int s = ((k + offset) % d.octsize + d.octsize) % d.octsize;
    const int octaveOffset = editor ? editor->noteNameOctaveOffset.load() : -2;
    auto keyText = [&](int position) {
        int key = position + d.tonickey;
        // A key past 127 is moved down by one map size.
        if (key > 127) key -= d.mapsize;
        return noteNumberText(key, plug.noteNaming(), octaveOffset);
    };
    if (active->sort == 2) {
        // Ordered by mapping, a row stands for one map position: the key of
        // the last position of the step among the mapped ones up to the row.
        const int row = editor ? editor->tuningTableSelectedIndex.load() : -1;
        const int size = std::min(d.mapsize, static_cast<int>(d.mapping.size()));
        int found = -1;
        // The loop counts mapped entries (not -1) until it passes the selected row, and keeps the
        // last position of step s it saw. For example, with mapping {0,-1,1,0} and step 0, row 1
        // counts positions 0 and 2 and answers 0. Row 2 also reaches position 3 and answers 3. Row
        // -1 finds nothing.
        for (int position = 0, mapped = 0; position < size && mapped <= row; ++position) {
            const int entry = d.mapping[static_cast<size_t>(position)];
            if (entry == -1) continue;
            if (entry == s) found = position;
            ++mapped;
        }
        return found < 0 ? "-" : keyText(found);
    }
    std::string text;
    // Otherwise every map position of the step is shown, joined with commas.
    for (int position : active->mapPositionsOfStep(s)) {
        if (!text.empty()) text += ", ";
        text += keyText(position);
        if (text.size() >= kTagTextSize) break;  // the rest would be cut anyway
    }
    return text.empty() ? "-" : text;
}

}  // namespace rareri
