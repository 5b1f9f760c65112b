#pragma once
// The macro settings controls: which setting each tag edits, its kind, its
// range and how a control's 0..1 value maps to it. Ratio settings use the
// ±20-octave slider; the snap error is 0.01 .. 1200 cents; whole-number
// settings step through their range one value per drag step; a chosen entry
// (the morph scale's menu) is its own plain value.

#include "master/model/Macro.h"

#include <optional>
#include <vector>

namespace rareri {

enum class MacroSettingKind { ratio, snapError, integer, decimal, onOff, entry };

struct MacroSetting {
    int tag;
    MacroSettingKind kind;
    double lo = 0.0;
    double hi = 1.0;
    // Drag steps of the control (coarse, fine), in 0..1 units. The ratio
    // settings and the snap error follow "Default Tuning Adjust": with
    // fineAdjust ("Fine") the plain drag is the fine one.
    double coarse(bool fineAdjust) const;
    double fine(bool fineAdjust) const;
    // The control's value while no macro is selected, and its default: the
    // middle of a ratio slider (1/1), 50 cents of snap error, the prime
    // limit 5 (index 5 of the prime table), else 0.
    double neutral() const;
    // The setting's plain value of a control value, and back.
    double plainOf(double control) const;
    double controlOf(double plain) const;
    // The ratio of a ratio or snap-error control value, clamped as stored.
    Ratio ratioOf(double control) const;
    double controlOfRatio(Ratio r) const;
};

// The setting a control tag edits; none for other tags.
std::optional<MacroSetting> macroSettingOf(int tag);
// Every setting tag, for refreshing the controls.
const std::vector<int>& macroSettingTags();

}  // namespace rareri
