#pragma once
// The ratio a context click's snap menu works on: the period of the active
// scale, a ratio setting of the selected macro, or a ratio parameter of a
// scale creator. "Snap to ratio" turns it into the first small whole-number
// ratio the snap settings allow; "Best approximations" lists the candidates;
// either choice becomes the record that sets the target. The snap limits
// are the tuning table's (SnapLimits).

#include "Libraries/PlugBase/EDLEntry.h"
#include "master/editor/TuningTable/StepRecords.h"
#include "master/model/Ratio.h"

#include <optional>
#include <string>
#include <vector>

namespace rareri {

struct SnapTarget {
    enum class Kind { period, macroSetting, creatorParameter };
    Kind kind = Kind::period;
    int tag = 0;
    Ratio ratio;
    // Compound limits count modulo this ratio ({-1, 1}: none).
    Ratio period{-1.0, 1.0};
    // Where the record goes: the scale (the macro list's for a macro setting)
    // and the macro.
    int scale = 0;
    int macro = -1;
};

// Both parts whole numbers.
bool isWholeRatio(const Ratio& r);

// "Snap to ratio": none when the target already is a whole-number ratio or
// the snap fails (the failure's text then in *failure).
std::optional<Ratio> snappedRatio(const SnapTarget& target, const SnapLimits& settings, std::string* failure);

// The "Best approximations" entries: "3/2 (Prime limit=3, Error=...)".
std::vector<std::string> approximationTitles(const SnapTarget& target, const SnapLimits& settings);

// The records that make the target r, in posting order; none when r is the
// ratio the target holds.
std::vector<EDLEntryPtr> snapRecords(const SnapTarget& target, const Ratio& r);

}  // namespace rareri
