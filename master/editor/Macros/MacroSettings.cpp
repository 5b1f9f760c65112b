/*
 * Describes each macro setting tag by a kind and, where the kind needs one, a plain range lo..hi,
 * and converts between plain values and the 0..1 control values the editors use. kSettings is the
 * single table; macroSettingOf finds a tag by linear search, and macroSettingTags lists the tags
 * once, in table order. Ratios go through the slider mapping and snap errors through a cents scale
 * from 0.01 to 1200. Entry settings are not normalised: their control value is the clamped plain
 * value itself.
 */
#include "master/editor/Macros/MacroSettings.h"

#include "master/model/Ratio.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

using K = MacroSettingKind;

// A tag absent from this table has no setting.
const MacroSetting kSettings[] = {
    {kMacroRefFreqRange, K::ratio},      {kMacroRefFreqStep, K::ratio},
    {kMacroPAdjPriority, K::integer, 0, 4}, {kMacroPAdjPriorityNum, K::integer, 0, 127},
    {kMacroPAdjRange, K::ratio},         {kMacroPAdjPickup, K::integer, 0, 2},
    // A morph is per step or per note, to the same step or the nearest.
    {kMacroPAdjMode, K::onOff},          {kMacroScaleMorphType, K::onOff},
    {kMacroScaleMorphMode, K::onOff},    {kMacroScaleMorphShift, K::ratio},
    {kMacroScaleMorphFixedScale, K::onOff}, {kMacroScaleMorphScale, K::entry, 0, 127},
    {kMacroRandomRange, K::ratio},       {kMacroRandomMode, K::integer, 0, 3},
    {kMacroExpandRange, K::ratio},       {kMacroCollapseRange, K::ratio},
    {kMacroSnapPrimeLimit, K::integer, 2, 1230}, {kMacroSnapError, K::snapError},
    {kMacroSnapTenneyHeight, K::decimal, 0, 100}, {kMacroSnapCompoundLimit, K::integer, 0, 10},
    {kMacroTransposeType, K::integer, 0, 4}, {kMacroTransposeAdaptive, K::onOff},
    {kMacroTransposeAllowDrift, K::onOff}, {kMacroTransposeDriftScale, K::integer, -3, 127},
};

}  // namespace

double MacroSetting::coarse(bool fineAdjust) const
{
    switch (kind) {
        // One plain step. For example, priority 0..4 gives 0.25, and the Tenney height 0..100
        // gives 0.01.
        case K::integer: return 1.0 / (hi - lo);
        case K::decimal: return 1.0 / (hi - lo);
        case K::onOff:
        case K::entry: return 1.0;
        // With fineAdjust the ratio and snap-error steps swap, so coarse becomes the small step
        // and fine the large one.
        case K::ratio: return fineAdjust ? 0.0005 : 0.05;
        case K::snapError: return fineAdjust ? 0.001 : 0.1;
    }
    return 0.05;
}

double MacroSetting::fine(bool fineAdjust) const
{
    switch (kind) {
        case K::integer:
        case K::onOff:
        case K::entry: return coarse(fineAdjust);
        // A hundredth of one plain unit, such as 0.0001 for the Tenney height.
        case K::decimal: return 0.01 / (hi - lo);
        case K::ratio: return fineAdjust ? 0.05 : 0.0005;
        case K::snapError: return fineAdjust ? 0.1 : 0.001;
    }
    return 0.0005;
}

double MacroSetting::neutral() const
{
    constexpr double kFiftyCents = 0.0416586808860302;  // (50 - 0.01) / 1199.99
    constexpr int kNeutralPrimeLimit = 5;
    switch (kind) {
        case K::ratio: return 0.5;
        case K::snapError: return kFiftyCents;
        // The prime limit rests at the control value of limit 5, as computed by controlOf; every
        // other setting rests at 0.
        default: return tag == kMacroSnapPrimeLimit ? controlOf(kNeutralPrimeLimit) : 0.0;
    }
}

double MacroSetting::plainOf(double control) const
{
    // The snap limits and the Tenney height follow the macro's own value curves.
    if (isMacroSnapIntegerParam(tag)) return macroParamFromNormalised(tag, control);
    // A non-finite control reads as 0, and any other value is clamped to 0..1.
    const double v = std::isfinite(control) ? std::clamp(control, 0.0, 1.0) : 0.0;
    switch (kind) {
        // For example, priority with control 0.6 gives 0 + round(2.4) = 2.
        case K::integer: return lo + std::round(v * (hi - lo));
        case K::decimal: return lo + v * (hi - lo);
        case K::onOff: return v >= 0.5 ? 1.0 : 0.0;
        // Entries round the raw control, not v, since they are stored as plain values.
        case K::entry: return std::clamp(std::isfinite(control) ? std::round(control) : 0.0, lo, hi);
        case K::ratio:
        case K::snapError: return ratioOf(v).value();
    }
    return 0.0;
}

double MacroSetting::controlOf(double plain) const
{
    switch (kind) {
        case K::integer:
        case K::decimal: return std::clamp((plain - lo) / (hi - lo), 0.0, 1.0);
        case K::onOff: return plain != 0.0 ? 1.0 : 0.0;
        case K::entry: return std::clamp(plain, lo, hi);
        case K::ratio:
        case K::snapError: return controlOfRatio(Ratio{plain, 1.0});
    }
    return 0.0;
}

Ratio MacroSetting::ratioOf(double control) const
{
    const double v = std::isfinite(control) ? std::clamp(control, 0.0, 1.0) : 0.0;
    if (kind == K::snapError) {
        // Control 0 gives 0.01 cents and control 1 gives 1200 cents, which is a ratio of
        // 2^(1200/1200) = 2.
        const double cents = v * 1199.99 + 0.01;
        return clampIntervalRatio(std::exp2(cents / 1200.0), 1.0);
    }
    return makeClampedRatio(sliderValueToRatio(v), 1.0);
}

double MacroSetting::controlOfRatio(Ratio r) const
{
    if (kind == K::snapError) return std::clamp(intervalToNormalised(r), 0.0, 1.0);
    return std::clamp(ratioToSliderValue(r), 0.0, 1.0);
}

std::optional<MacroSetting> macroSettingOf(int tag)
{
    // The first entry with the tag is the one returned.
    for (const MacroSetting& s : kSettings)
        if (s.tag == tag) return s;
    return std::nullopt;
}

const std::vector<int>& macroSettingTags()
{
    // Built once, on the first call, from the table.
    static const std::vector<int> tags = [] {
        std::vector<int> all;
        for (const MacroSetting& s : kSettings) all.push_back(s.tag);
        return all;
    }();
    return tags;
}

}  // namespace rareri
