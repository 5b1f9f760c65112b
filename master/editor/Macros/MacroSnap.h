#pragma once
// The step lists' "Snap to ratio" and "Best approximations": a Bend group's
// amount, or a Switch step's value at the current switch position, brought
// to a whole-number ratio under the Setup's snap settings. The period of the
// active scale is the comma when it is a whole-number ratio.

#include "master/editor/Macros/MacroRows.h"
#include "master/editor/TuningTable/StepRecords.h"
#include "master/model/LIMConvert.h"
#include "master/model/Primes.h"
#include "master/model/Ratio.h"

#include <optional>
#include <string>
#include <vector>

namespace rareri {

// The Setup's snap settings, and a comma.
struct MacroSnapLimits : SnapLimits {
    Ratio comma{-1.0, 1.0};  // -1/1: none
};

// The Setup's snap settings, with the active scale's period as the comma.
MacroSnapLimits setupSnapLimits(Plug& plug);

// The value an entry's snap starts from: the group's amount, or the value at
// the switch position, or (unset) the step's own ratio in the active scale.
struct MacroEntryValue {
    Ratio value;
    bool set = true;
};
std::optional<MacroEntryValue> entryValue(const MacroPageAccess& page, const MacroFacts& facts, int entry,
                                          bool discrete);

// The ratio the snap gives; none when it fails (the text to show the user
// goes into *failure) or when it has nothing to change: an amount that is a
// whole-number ratio already, or a result equal to the set value.
std::optional<Ratio> snappedEntryValue(const MacroEntryValue& from, bool discrete, const MacroSnapLimits& limits,
                                       std::string* failure);

std::vector<RatioApproximation> entryApproximations(const MacroEntryValue& from, const MacroSnapLimits& limits);

// A chosen approximation, when it changes the entry.
std::optional<Ratio> approximationChange(const MacroEntryValue& from, const RatioApproximation& chosen);

}  // namespace rareri
